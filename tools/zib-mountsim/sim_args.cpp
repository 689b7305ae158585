#include "sim_args.h"

#include "cli_text.h"

namespace zib::mountsim {

namespace {

bool ToInt(const std::string& s, long lo, long hi, long* v) {
  double d = 0;
  if (!cli::ToDouble(s, d) || d != static_cast<double>(static_cast<long>(d))) return false;
  const long x = static_cast<long>(d);
  if (x < lo || x > hi) return false;
  *v = x;
  return true;
}

bool ToRange(const std::string& s, double lo, double hi, double* v) {
  double d = 0;
  if (!cli::ToDouble(s, d) || d < lo || d > hi) return false;
  *v = d;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: zib-mountsim [options]\n"
         "  --kind edave2|lx200|temma   controller to behave as (edave2)\n"
         "  --pty | --tcp PORT          pseudo-terminal (default) or TCP on 127.0.0.1\n"
         "  --mount german|fork|altaz   mount (german)\n"
         "  --steps-ra N --steps-dc N   E-DAVE2 steps per turn until the program sets them\n"
         "  --old                       E-DAVE2 without the version command\n"
         "  --cm-length 29|33           length of the LX200 sync reply (33)\n"
         "  --pnt-err P1,P2,P3,P4       mechanical pointing error in degrees (0,0,0,0)\n"
         "  --pnt-noise ARCSEC          random pointing scatter per slew (seeded by --seed)\n"
         "faults:\n"
         "  --drop-reply N              drop every Nth reply\n"
         "  --drop-probability P        drop replies with probability P\n"
         "  --garble P                  corrupt a character of a reply with probability P\n"
         "  --split                     send each reply in two bursts\n"
         "  --delay MS                  hold each reply back MS milliseconds\n"
         "  --silent-after N            ignore everything after N commands\n"
         "  --silent-for S              ... for S seconds only\n"
         "  --error-on CODE             answer commands beginning with CODE with an error\n"
         "  --error-while-slewing       ... only while a slew runs\n"
         "  --refuse CODE               refuse commands beginning with CODE\n"
         "  --ignore-stop               neither obey nor answer the stop command\n"
         "  --hangup-after S            drop the link S seconds after connecting\n"
         "  --noise BYTES               send BYTES random bytes ahead of the first reply\n"
         "  --seed N                    seed of the fault generator (1)\n"
         "  --verbose                   say what the mount does on stderr\n";
}

bool ParseArgs(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  Options& o = out->options;
  Faults& f = o.faults;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    auto bad = [&](const std::string& v) {
      *error = "bad value for " + a + ": " + v;
      return false;
    };
    std::string v;
    long n = 0;
    double d = 0;
    if (a == "--help" || a == "-h") {
      out->help = true;
    } else if (a == "--pty") {
      out->tcp = false;
    } else if (a == "--old") {
      o.old = true;
    } else if (a == "--split") {
      f.split = true;
    } else if (a == "--ignore-stop") {
      f.ignoreStop = true;
    } else if (a == "--error-while-slewing") {
      f.errorOnlyWhileSlewing = true;
    } else if (a == "--verbose" || a == "-v") {
      out->verbose = true;
    } else if (!value(&v)) {
      if (a.rfind("--", 0) != 0) *error = "unexpected argument: " + a;
      else if (a != "--kind" && a != "--tcp" && a != "--mount" && a != "--steps-ra" && a != "--steps-dc" &&
               a != "--cm-length" && a != "--drop-reply" && a != "--drop-probability" && a != "--garble" &&
               a != "--delay" && a != "--silent-after" && a != "--silent-for" && a != "--error-on" &&
               a != "--refuse" && a != "--hangup-after" && a != "--noise" && a != "--seed" &&
               a != "--pnt-err" && a != "--pnt-noise")
        *error = "unknown option: " + a;
      return false;
    } else if (a == "--kind") {
      if (v == "edave2") o.kind = Kind::EDave2;
      else if (v == "lx200") o.kind = Kind::Lx200;
      else if (v == "temma") o.kind = Kind::Temma;
      else return bad(v);
    } else if (a == "--tcp") {
      if (!ToInt(v, 0, 65535, &n)) return bad(v);
      out->tcp = true;
      out->port = static_cast<int>(n);
    } else if (a == "--mount") {
      if (v == "german") o.mount = Mount::German;
      else if (v == "fork") o.mount = Mount::Fork;
      else if (v == "altaz") o.mount = Mount::AltAz;
      else return bad(v);
    } else if (a == "--steps-ra" || a == "--steps-dc") {
      if (!ToInt(v, 1, 0x7FFFFFFF, &n)) return bad(v);
      (a == "--steps-ra" ? o.stepsRa : o.stepsDc) = static_cast<std::int32_t>(n);
    } else if (a == "--cm-length") {
      if (v != "29" && v != "33") return bad(v);
      o.syncReplyLength = v == "29" ? 29 : 33;
    } else if (a == "--drop-reply") {
      if (!ToInt(v, 1, 1000000, &n)) return bad(v);
      f.dropEvery = static_cast<int>(n);
    } else if (a == "--drop-probability" || a == "--garble") {
      if (!ToRange(v, 0.0, 1.0, &d)) return bad(v);
      (a == "--garble" ? f.garbleProbability : f.dropProbability) = d;
    } else if (a == "--delay") {
      if (!ToRange(v, 0.0, 600000.0, &d)) return bad(v);
      f.delay = d / 1000.0;
    } else if (a == "--silent-after") {
      if (!ToInt(v, 0, 100000000, &n)) return bad(v);
      f.silentAfter = static_cast<int>(n);
    } else if (a == "--silent-for") {
      if (!ToRange(v, 0.0, 1e6, &d)) return bad(v);
      f.silentFor = d;
    } else if (a == "--error-on" || a == "--refuse") {
      if (v.empty()) return bad(v);
      (a == "--refuse" ? f.refuse : f.errorOn) = v;
    } else if (a == "--hangup-after") {
      if (!ToRange(v, 0.0, 1e6, &d)) return bad(v);
      f.hangupAfter = d;
    } else if (a == "--noise") {
      if (!ToInt(v, 1, 100000000, &n)) return bad(v);
      f.noiseBytes = static_cast<std::size_t>(n);
    } else if (a == "--pnt-err") {
      std::size_t start = 0;
      for (int k = 0; k < 4; ++k) {
        const std::size_t comma = v.find(',', start);
        if ((k < 3) != (comma != std::string::npos)) return bad(v);
        const std::string part = v.substr(start, k < 3 ? comma - start : std::string::npos);
        if (!ToRange(part, -10.0, 10.0, &d)) return bad(v);
        o.pntErrDeg[k] = d;
        start = comma + 1;
      }
    } else if (a == "--pnt-noise") {
      if (!ToRange(v, 0.0, 3600.0, &d)) return bad(v);
      o.pntNoiseArcsec = d;
    } else if (a == "--seed") {
      if (!ToInt(v, 0, 0xFFFFFFFFL, &n)) return bad(v);
      f.seed = static_cast<std::uint32_t>(n);
    } else {
      *error = "unknown option: " + a;
      return false;
    }
  }
  return true;
}

}  // namespace zib::mountsim
