#include "scope_cli.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "astro/calendar.h"
#include "astro/context.h"
#include "cli_text.h"
#include "control/rs232_setup.h"
#include "control/scope_commands.h"

namespace zib::scope {

namespace {

constexpr double kPi = std::numbers::pi;

// Texts of this tool (the link's own messages come from the link).
constexpr const char* kMsgSlewTimeout = "導入が終わりませんでした（中止しました）";
constexpr const char* kMsgFlipHint = "（--flip yes で反転導入、--flip no で反転せずに導入）";
constexpr const char* kMsgNoSuchCommand = "この制御装置にはこのコマンドがありません";
constexpr const char* kMsgNotSent = "コマンドを送信できませんでした";
constexpr const char* kMsgSynced = "同期しました";
constexpr const char* kMsgStopped = "停止しました";
constexpr const char* kMsgIdle = "待機中のコマンドはありません";

// Panel texts and message boxes of the link that end a command as failed.
bool IsFailure(const std::string& t) {
  static const char* const kTexts[] = {kMsgParserFailure, kMsgCommandError, kMsgNoCommunication, kMsgNotIdle,
                                       kMsgCommFailed,    kMsgDeviceLost,   kMsgCannotOpen,      kMsgCannotInit,
                                       kMsgTransferFailed, "SendRA error !!", "SendDC error !!",  "GOTO error !!",
                                       "SYNC error !!"};
  if (t.rfind("エラー発生", 0) == 0) return true;
  return std::any_of(std::begin(kTexts), std::end(kTexts), [&](const char* k) { return t == k; });
}

std::string JsonString(const std::string& s) {
  std::string o = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      o += '\\';
      o += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      o += buf;
    } else {
      o += c;
    }
  }
  return o + "\"";
}

std::string Num(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// "05:35.5" (hours and minutes to a tenth), "-05°23'" (whole arcminutes).
std::string HoursText(double hours) {
  long tenths = std::lround(hours * 600.0) % (24 * 600);
  if (tenths < 0) tenths += 24 * 600;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld.%ld", tenths / 600, tenths % 600 / 10, tenths % 10);
  return buf;
}
std::string DegreesText(double deg) {
  const long minutes = std::lround(std::fabs(deg) * 60.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02ld°%02ld'", deg < 0 && minutes != 0 ? '-' : '+', minutes / 60, minutes % 60);
  return buf;
}

// "a:b:c" or a decimal number, sign on the whole.
bool ParseSexagesimal(const std::string& text, double* value) {
  if (text.empty()) return false;
  const bool negative = text[0] == '-';
  const std::string body = (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
  const std::vector<std::string> parts = cli::Split(body, ':');
  if (parts.size() > 3) return false;
  double v = 0, scale = 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    double x = 0;
    if (!cli::ToDouble(parts[i], x) || x < 0 || (parts[i][0] == '-' || parts[i][0] == '+')) return false;
    if (i > 0 && x >= 60) return false;
    v += x / scale;
    scale *= 60;
  }
  *value = negative ? -v : v;
  return true;
}

template <std::size_t N>
std::optional<int> IndexOf(const std::string& v, const std::array<const char*, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (v == names[i]) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

bool ParseHours(const std::string& text, double* hours) {
  double h = 0;
  if (!ParseSexagesimal(text, &h) || h < 0 || h >= 24) return false;
  *hours = h;
  return true;
}

bool ParseDegrees(const std::string& text, double* deg) {
  double d = 0;
  if (!ParseSexagesimal(text, &d) || d < -90 || d > 90) return false;
  *deg = d;
  return true;
}

std::string Usage() {
  return "使い方: zib-scope [オプション] ポート コマンド...\n"
         "  ポート           /dev/serial/by-id/…, /dev/ttyUSB0 などの装置名、または host:port\n"
         "コマンド (順に実行):\n"
         "  position         望遠鏡の位置を読む\n"
         "  sync 赤経 赤緯    位置を合わせる (赤経 05:35:17 または 5.588 時, 赤緯 -05:23:28 または -5.39 度)\n"
         "  goto 赤経 赤緯    導入する\n"
         "  stop             停止する\n"
         "  wait             待機中のコマンドがなくなるまで待つ\n"
         "  disconnect       切断する\n"
         "オプション:\n"
         "  --kind edave2|lx200|temma       制御装置 (edave2)\n"
         "  --mount german|fork|altaz       架台 (german)\n"
         "  --speed low|middle|high         導入速度 (high)\n"
         "  --side east|west                鏡筒の位置 (east)\n"
         "  --start zenith|continue         接続時の鏡筒の向き (zenith)\n"
         "  --steps-ra N --steps-dc N       1回転のステップ数 (506757)\n"
         "  --slowdown-ra M --slowdown-dc M 減速開始 (分角 0..300, 10)\n"
         "  --rev-ra --rev-dc               モーター逆転\n"
         "  --baud N --data 7|8 --parity none|even|odd|mark|space\n"
         "  --stop-bits 1|1.5|2 --flow hardware|xonxoff|none\n"
         "                                  通信設定 (既定は制御装置ごとの値)\n"
         "  --lon 度 --lat 度 --height m --tz 時間   観測地 (135, 35, 0, +9)\n"
         "  --cycles N                      応答を待つ周期の数 (10)\n"
         "  --flip yes|no                   子午線を越える導入で反転するか (指定なしでは導入しない)\n"
         "  --slew-timeout 秒               導入を待つ時間 (600)\n"
         "  --log                           通信ログ Zib.log を取る\n"
         "  --json                          結果を1行1オブジェクトの JSON で出す\n";
}

bool ParseArgs(const std::vector<std::string>& args, Args* out, std::string* error) {
  Args a;
  ControllerSettings& c = a.req.ctl;
  c = ControllerSettings{};
  std::optional<int> baud, data, parity, stop, flow;
  std::optional<std::string> port;
  std::size_t i = 0;
  auto value = [&](std::string* v) {
    if (i + 1 >= args.size()) {
      *error = args[i] + " に値がありません";
      return false;
    }
    *v = args[++i];
    return true;
  };
  auto bad = [&](const std::string& opt, const std::string& v) {
    *error = opt + " の値が正しくありません: " + v;
    return false;
  };
  for (; i < args.size(); ++i) {
    const std::string& o = args[i];
    std::string v;
    if (o == "--help" || o == "-h") {
      out->help = true;
      return true;
    } else if (o == "--json") {
      a.json = true;
    } else if (o == "--log") {
      a.req.logging = true;
    } else if (o == "--rev-ra") {
      c.MotorRevDrvRA = true;
    } else if (o == "--rev-dc") {
      c.MotorRevDrvDC = true;
    } else if (o == "--kind") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 3>{"lx200", "temma", "edave2"});
      if (!k) return bad(o, v);
      c.TargetScope = *k;
    } else if (o == "--mount") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 3>{"german", "fork", "altaz"});
      if (!k) return bad(o, v);
      c.MountId = *k;
    } else if (o == "--speed") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 3>{"low", "middle", "high"});
      if (!k) return bad(o, v);
      c.MotorSpeed = *k;
    } else if (o == "--side") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 2>{"east", "west"});
      if (!k) return bad(o, v);
      c.ScopePos = *k;
    } else if (o == "--start") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 2>{"zenith", "continue"});
      if (!k) return bad(o, v);
      c.ScopeDir = *k;
    } else if (o == "--steps-ra" || o == "--steps-dc") {
      if (!value(&v)) return false;
      int32_t n = 0;
      if (!ParseDigits(v, n) || n == 0) return bad(o, v);
      (o == "--steps-ra" ? c.CycleStepRA : c.CycleStepDC) = n;
    } else if (o == "--slowdown-ra" || o == "--slowdown-dc") {
      if (!value(&v)) return false;
      int32_t n = 0;
      if (!ParseDigits(v, n) || n > kSlowDownMax) return bad(o, v);
      (o == "--slowdown-ra" ? c.SlowDownRA : c.SlowDownDC) = n;
    } else if (o == "--baud") {
      if (!value(&v)) return false;
      double x = 0;
      const int* at = cli::ToDouble(v, x) ? std::find(std::begin(kBaudRates), std::end(kBaudRates), static_cast<int>(x))
                                          : std::end(kBaudRates);
      if (at == std::end(kBaudRates) || static_cast<double>(*at) != x) return bad(o, v);
      baud = static_cast<int>(at - std::begin(kBaudRates));
    } else if (o == "--data") {
      if (!value(&v)) return false;
      data = IndexOf(v, std::array<const char*, 2>{"7", "8"});
      if (!data) return bad(o, v);
    } else if (o == "--parity") {
      if (!value(&v)) return false;
      parity = IndexOf(v, std::array<const char*, 5>{"none", "even", "odd", "mark", "space"});
      if (!parity) return bad(o, v);
    } else if (o == "--stop-bits") {
      if (!value(&v)) return false;
      stop = IndexOf(v, std::array<const char*, 3>{"1", "1.5", "2"});
      if (!stop) return bad(o, v);
    } else if (o == "--flow") {
      if (!value(&v)) return false;
      flow = IndexOf(v, std::array<const char*, 3>{"hardware", "xonxoff", "none"});
      if (!flow) return bad(o, v);
    } else if (o == "--flip") {
      if (!value(&v)) return false;
      const auto k = IndexOf(v, std::array<const char*, 2>{"yes", "no"});
      if (!k) return bad(o, v);
      a.flip = *k == 0 ? Args::Flip::Yes : Args::Flip::No;
    } else if (o == "--slew-timeout") {
      if (!value(&v)) return false;
      int32_t n = 0;
      if (!ParseDigits(v, n) || n < 1 || n > 86400) return bad(o, v);
      a.slewSeconds = n;
    } else if (o == "--lon" || o == "--lat" || o == "--height" || o == "--tz" || o == "--cycles") {
      if (!value(&v)) return false;
      double x = 0;
      if (!cli::ToDouble(v, x)) return bad(o, v);
      if (o == "--lon") {
        if (x < -180 || x > 360) return bad(o, v);
        a.lon = x > 180 ? x - 360 : x;
      } else if (o == "--lat") {
        if (x < -90 || x > 90) return bad(o, v);
        a.lat = x;
      } else if (o == "--height") {
        a.height = x;
      } else if (o == "--tz") {
        if (x < -14 || x > 14) return bad(o, v);
        a.tz = x;
      } else {
        if (x < 1 || x > 3600 || x != std::floor(x)) return bad(o, v);
        a.replyCycles = static_cast<int>(x);
      }
    } else if (!o.empty() && o[0] == '-' && o.size() > 1) {
      *error = "知らないオプションです: " + o;
      return false;
    } else if (!port) {
      port = o;
    } else if (o == "position" || o == "stop" || o == "wait" || o == "disconnect") {
      a.steps.push_back({o});
    } else if (o == "sync" || o == "goto") {
      Step s{o};
      if (i + 2 >= args.size()) {
        *error = o + " には赤経と赤緯が必要です";
        return false;
      }
      if (!ParseHours(args[i + 1], &s.raHours)) return bad(o, args[i + 1]);
      if (!ParseDegrees(args[i + 2], &s.decDeg)) return bad(o, args[i + 2]);
      i += 2;
      a.steps.push_back(s);
    } else {
      *error = "知らないコマンドです: " + o;
      return false;
    }
  }
  if (!port || port->empty()) {
    *error = "ポートを指定して下さい";
    return false;
  }
  // The connection dialog's rules: the controller's serial preset, the
  // German mount for the LX200 and the Temma, the tube east on any other.
  a.req.conn = ControllerPreset(c.TargetScope, ConnSettings{});
  a.req.conn.port = *port;
  if (baud) a.req.conn.baudIndex = *baud;
  if (data) a.req.conn.dataBitsIndex = *data;
  if (parity) a.req.conn.parityIndex = *parity;
  if (stop) a.req.conn.stopBitsIndex = *stop;
  if (flow) a.req.conn.flowIndex = *flow;
  if (c.TargetScope != kScopeEDave2) c.MountId = kMountGermanEq;
  if (c.MountId != kMountGermanEq) c.ScopePos = 0;
  *out = std::move(a);
  return true;
}

// --- what the link asks of the tool

class Session::Sink final : public IUiSink {
 public:
  struct Event {
    bool box;
    std::string text;
  };
  void SetStatusPanel(int panel, const std::string& text) override {
    std::lock_guard lk(mu_);
    if (panel == 3) events_.push_back({false, text});
  }
  void Repaint() override {}
  void RefreshCommands() override {}
  void ShowMessage(const std::string&, const std::string& text, MsgIcon) override {
    std::lock_guard lk(mu_);
    events_.push_back({true, text});
  }
  void CloseProgress(bool) override {}
  void Post(std::function<void()> fn) override { fn(); }

  std::size_t Count() {
    std::lock_guard lk(mu_);
    return events_.size();
  }
  std::vector<Event> Since(std::size_t from) {
    std::lock_guard lk(mu_);
    return {events_.begin() + static_cast<std::ptrdiff_t>(std::min(from, events_.size())), events_.end()};
  }
  std::string LastPanel() {
    std::lock_guard lk(mu_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (!it->box) return it->text;
    return {};
  }

 private:
  std::mutex mu_;
  std::vector<Event> events_;
};

class Session::Host final : public ILinkHost, public ICycleHost {
 public:
  Host(const Args& a, const Environment& env) : env_(env) {
    ctx_.tLong = a.lon;
    ctx_.gLat = a.lat;
    ctx_.Hobs = a.height;
    ctx_.TimeZone = a.tz;
    ctx_.InitSite();
  }
  double NowJdUT() override { return env_.nowJdUT(); }
  double LocalSidereal() override {
    ctx_.SetTime(false, env_.nowJdUT());
    return ctx_.LocalSidereal;
  }
  LocalDateTime LocalNow() override {
    const CalendarDate d = JdToCalendar(env_.nowJdUT() + ctx_.TimeZone / 24.0);
    const double day = std::floor(d.day);
    long ms = std::lround((d.day - day) * 86400000.0);
    ms = std::min(ms, 86399999L);
    LocalDateTime t;
    t.year = d.year;
    t.month = d.month;
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
  }
  void Pause(int ms) override {
    if (env_.pause) env_.pause(ms);
  }
  void Horizontal(double ra, double dec, double& az, double& alt) override {
    const double phi = ctx_.gLat * kPi / 180.0;
    const double h = LocalSidereal() - ra;
    alt = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h));
    az = std::atan2(-std::cos(dec) * std::sin(h), std::sin(dec) * std::cos(phi) - std::cos(dec) * std::sin(phi) * std::cos(h));
    if (az < 0) az += 2 * kPi;
  }
  void Equatorial(double az, double alt, double& ra, double& dec) override {
    const double phi = ctx_.gLat * kPi / 180.0;
    dec = std::asin(std::sin(phi) * std::sin(alt) + std::cos(phi) * std::cos(alt) * std::cos(az));
    const double h = std::atan2(-std::cos(alt) * std::sin(az),
                                std::sin(alt) * std::cos(phi) - std::cos(alt) * std::sin(phi) * std::cos(az));
    ra = std::fmod(LocalSidereal() - h + 4 * kPi, 2 * kPi);
  }
  // Nothing is followed from the command line.
  bool MovingObjectPlace(bool, double&, double&) override { return false; }
  // The tool keeps no settings store.
  void SaveSettings(const TelescopeState&) override {}
  void LinkOpened(const TelescopeState&) override {}
  void LinkClosed(const TelescopeState&) override {}
  void ParameterCommand(bool) override {}
  void WaitCursor(bool) override {}
  // The link's reports go to the slew state machine.
  void PositionReply() override {
    if (cycle) cycle->OnPositionReply();
  }
  void GotoAbandoned() override {
    if (cycle) cycle->OnGotoAbandoned();
  }

  ControlCycle* cycle = nullptr;

 private:
  const Environment& env_;
  TAaContext ctx_;
};

// --- the session

Session::Session(const Args& args, Environment env, ICycleDriver& driver, std::ostream& out, std::ostream& err)
    : args_(args), env_(std::move(env)), driver_(driver), out_(out), err_(err) {
  sink_ = std::make_unique<Sink>();
  host_ = std::make_unique<Host>(args_, env_);
  link_ = std::make_unique<MountLink>(*sink_, *host_, env_.opener, env_.workDir);
  link_->state().siteLatDeg = args_.lat;
  link_->state().siteLongDeg = args_.lon;
  cycle_ = std::make_unique<ControlCycle>(*link_, *sink_, *host_);
  host_->cycle = cycle_.get();
}

Session::~Session() {
  driver_.Stop();
  host_->cycle = nullptr;
  cycle_.reset();
  link_.reset();
}

void Session::Emit(const std::string& command, bool ok, const std::string& text, const std::string& jsonFields) {
  if (args_.json) {
    out_ << "{\"command\": " << JsonString(command) << ", \"ok\": " << (ok ? "true" : "false")
         << ", \"message\": " << JsonString(text) << jsonFields << "}\n";
  } else if (ok) {
    out_ << text << "\n";
  } else {
    err_ << "zib-scope: " << command << ": " << text << "\n";
  }
  out_.flush();
}

bool Session::Fail(const std::string& command, const std::string& text) {
  Emit(command, false, text, "");
  return false;
}

std::string Session::FailureSince(std::size_t from) {
  for (const Sink::Event& e : sink_->Since(from))
    if (IsFailure(e.text)) return e.text;
  return {};
}

int Session::Run() {
  driver_.Start([this] {
    std::lock_guard lock(mu_);
    // While a goto runs, the program's control cycle (polls, arrival,
    // correcting slews, the second leg of a reverse slew), once a second;
    // otherwise, and between seconds, only the replies are read.
    const double jd = env_.nowJdUT();
    if (slewing_ && jd != lastCycleJd_) {
      lastCycleJd_ = jd;
      cycle_->Run(host_->LocalNow());
    } else {
      link_->Cycle();
    }
  });
  bool ok = Connect();
  for (std::size_t i = 0; ok && i < args_.steps.size(); ++i) ok = RunStep(args_.steps[i]);
  // Whatever happened, a link still open is closed as "切断" closes it.
  bool open = false;
  {
    std::lock_guard lock(mu_);
    open = link_->IsOpen();
    if (open) link_->MenuDisconnectClick();
  }
  for (int i = 0; open && i < args_.replyCycles; ++i) {
    driver_.AwaitCycle();
    std::lock_guard lock(mu_);
    open = link_->IsOpen();
  }
  if (open) {
    std::lock_guard lock(mu_);
    link_->CloseLink();
  }
  driver_.Stop();
  return ok ? 0 : 1;
}

bool Session::Connect() {
  const std::size_t from = sink_->Count();
  bool opened = false;
  {
    std::lock_guard lock(mu_);
    opened = link_->OpenLink(args_.req);
  }
  if (!opened) {
    const std::string f = FailureSince(from);
    return Fail("connect", f.empty() ? kMsgCannotOpen : f);
  }
  // The E-DAVE2 handshake runs one step a cycle; its own watch ends it.
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (!link_->IsOpen() || !link_->state().handshake) break;
    }
    driver_.AwaitCycle();
  }
  std::lock_guard lock(mu_);
  const std::string f = FailureSince(from);
  if (!link_->IsOpen() || !f.empty()) return Fail("connect", f.empty() ? sink_->LastPanel() : f);
  const char* kinds[] = {"lx200", "temma", "edave2"};
  Emit("connect", true, kMsgConnected,
       ", \"port\": " + JsonString(args_.req.conn.port) + ", \"kind\": " +
           JsonString(kinds[std::clamp(args_.req.ctl.TargetScope, 0, 2)]));
  return true;
}

bool Session::RunStep(const Step& s) {
  if (s.name == "position") return Position();
  if (s.name == "sync") return Sync(s);
  if (s.name == "stop") return Stop();
  if (s.name == "wait") return Wait();
  if (s.name == "disconnect") return Disconnect();
  return Goto(s);
}

bool Session::Goto(const Step& s) {
  const std::size_t from = sink_->Count();
  int sideBefore = 0;
  {
    std::lock_guard lock(mu_);
    if (!link_->IsOpen()) return Fail("goto", sink_->LastPanel());
    TelescopeState& st = link_->state();
    st.targetRA = st.refRA = s.raHours * kPi / 12.0;
    st.targetDC = st.refDC = s.decDeg * kPi / 180.0;
    sideBefore = st.ctl.ScopePos;
    const LocalDateTime now = host_->LocalNow();
    GotoStart g = cycle_->StartGoto(GotoAnswer::None, "goto", now);
    if (g.needQuestion) {
      if (args_.flip == Args::Flip::Ask) return Fail("goto", std::string(kMsgMeridianQuestion) + kMsgFlipHint);
      g = cycle_->StartGoto(args_.flip == Args::Flip::Yes ? GotoAnswer::Yes : GotoAnswer::No, "goto", now);
    }
    if (!g.started) {
      const std::string f = FailureSince(from);
      return Fail("goto", f.empty() ? kMsgNotSent : f);
    }
    // No window here: the arrival is waited for below.
    cycle_->ProgressClosed(true);
    slewing_ = true;
  }
  for (int i = 0; i < args_.slewSeconds; ++i) {
    driver_.AwaitCycle();
    std::lock_guard lock(mu_);
    const std::string f = FailureSince(from);
    const TelescopeState& st = link_->state();
    if (!f.empty() || !link_->IsOpen()) {
      slewing_ = false;
      return Fail("goto", f.empty() ? sink_->LastPanel() : f);
    }
    if (!st.gotoDone) continue;
    slewing_ = false;
    // Done without "導入完了": abandoned on the way (an altazimuth mount's
    // zenith stop), with the program's panel text as the reason.
    bool arrived = false;
    for (const Sink::Event& e : sink_->Since(from))
      if (!e.box && e.text == kMsgGotoComplete) arrived = true;
    if (!arrived) return Fail("goto", sink_->LastPanel());
    const double ra = st.scopeRA * 12.0 / kPi, dec = st.scopeDC * 180.0 / kPi;
    Emit("goto", true, std::string(kMsgGotoComplete) + " 赤経 " + HoursText(ra) + " 赤緯 " + DegreesText(dec),
         ", \"ra_hours\": " + Num(ra, 6) + ", \"dec_deg\": " + Num(dec, 6) + ", \"reverse\": " +
             (st.ctl.ScopePos != sideBefore ? "true" : "false"));
    return true;
  }
  std::lock_guard lock(mu_);
  cycle_->Abort();
  slewing_ = false;
  return Fail("goto", kMsgSlewTimeout);
}

bool Session::SendAndAwait(const std::vector<int>& codes, const char* what) {
  const std::size_t from = sink_->Count();
  {
    std::lock_guard lock(mu_);
    if (!link_->IsOpen()) return Fail(what, sink_->LastPanel());
    for (const int code : codes) {
      if (BuildCommand(link_->state(), code).text.empty()) return Fail(what, kMsgNoSuchCommand);
      if (!link_->SendScopeCommand(code)) return Fail(what, kMsgNotSent);
    }
  }
  for (int i = 0; i < args_.replyCycles; ++i) {
    driver_.AwaitCycle();
    std::lock_guard lock(mu_);
    const std::string f = FailureSince(from);
    if (!f.empty()) return Fail(what, f);
    if (!link_->IsOpen()) return Fail(what, sink_->LastPanel());
    if (link_->QueuedReplies() == 0) return true;
  }
  std::lock_guard lock(mu_);
  link_->ClearReplies();
  return Fail(what, kMsgNoCommunication);
}

bool Session::Position() {
  int scope = 0;
  {
    std::lock_guard lock(mu_);
    scope = link_->state().ctl.TargetScope;
  }
  const std::vector<int> codes =
      scope == kScopeLx200 ? std::vector<int>{kCmdPosition, kCmdPosition2} : std::vector<int>{kCmdPosition};
  if (!SendAndAwait(codes, "position")) return false;
  std::lock_guard lock(mu_);
  const TelescopeState& st = link_->state();
  if (scope == kScopeEDave2) {
    // The counters as the controller reports them; turning them into a
    // place is the control cycle's business.
    Emit("position", true,
         "カウンタ 赤経軸 " + std::to_string(st.countRA) + " 赤緯軸 " + std::to_string(st.countDC),
         ", \"count_ra\": " + std::to_string(st.countRA) + ", \"count_dc\": " + std::to_string(st.countDC));
  } else {
    const double ra = st.scopeRA * 12.0 / kPi, dec = st.scopeDC * 180.0 / kPi;
    Emit("position", true, "赤経 " + HoursText(ra) + " 赤緯 " + DegreesText(dec),
         ", \"ra_hours\": " + Num(ra, 6) + ", \"dec_deg\": " + Num(dec, 6));
  }
  return true;
}

bool Session::Sync(const Step& s) {
  int scope = 0;
  {
    std::lock_guard lock(mu_);
    TelescopeState& st = link_->state();
    scope = st.ctl.TargetScope;
    st.targetRA = s.raHours * kPi / 12.0;
    st.targetDC = s.decDeg * kPi / 180.0;
  }
  const std::size_t from = sink_->Count();
  const std::vector<int> codes =
      scope == kScopeLx200 ? std::vector<int>{kCmdSendRA, kCmdSendDC, kCmdSync} : std::vector<int>{kCmdSync};
  if (!SendAndAwait(codes, "sync")) return false;
  // The LX200 answers with a text of its own, shown on the panel.
  std::string reply;
  if (scope == kScopeLx200) {
    for (const Sink::Event& e : sink_->Since(from))
      if (!e.box) reply = e.text;
  }
  std::string text = kMsgSynced;
  text += " 赤経 " + HoursText(s.raHours) + " 赤緯 " + DegreesText(s.decDeg);
  if (!reply.empty()) text += " (" + reply + ")";
  Emit("sync", true, text,
       ", \"ra_hours\": " + Num(s.raHours, 6) + ", \"dec_deg\": " + Num(s.decDeg, 6) + ", \"reply\": " +
           JsonString(reply));
  return true;
}

bool Session::Stop() {
  if (!SendAndAwait({kCmdStop}, "stop")) return false;
  Emit("stop", true, kMsgStopped, "");
  return true;
}

bool Session::Wait() {
  for (int i = 0; i <= args_.replyCycles; ++i) {
    {
      std::lock_guard lock(mu_);
      if (!link_->IsOpen()) return Fail("wait", sink_->LastPanel());
      const TelescopeState& st = link_->state();
      if (link_->QueuedReplies() == 0 && !st.handshake && !st.transfer) {
        Emit("wait", true, kMsgIdle, "");
        return true;
      }
    }
    driver_.AwaitCycle();
  }
  return Fail("wait", kMsgNoCommunication);
}

bool Session::Disconnect() {
  const std::size_t from = sink_->Count();
  {
    std::lock_guard lock(mu_);
    if (!link_->IsOpen()) return Fail("disconnect", sink_->LastPanel());
    link_->MenuDisconnectClick();
  }
  for (int i = 0; i < args_.replyCycles; ++i) {
    {
      std::lock_guard lock(mu_);
      if (!link_->IsOpen()) break;
    }
    driver_.AwaitCycle();
  }
  std::lock_guard lock(mu_);
  if (link_->IsOpen()) {
    // The stop was never answered: the port is closed all the same.
    link_->CloseLink();
    return Fail("disconnect", kMsgNoCommunication);
  }
  const std::string f = FailureSince(from);
  if (!f.empty()) return Fail("disconnect", f);
  Emit("disconnect", true, kMsgDisconnected, "");
  return true;
}

}  // namespace zib::scope
