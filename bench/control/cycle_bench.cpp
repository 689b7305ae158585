// Cost of the telescope's part of the one-second cycle (completion check,
// reply processing with the position update, the poll), while a slew runs
// and while the mount tracks, against a controller that answers at once.
// As in the program, Qt's application object exists and each second starts
// from a clean upper vector state, as the window's tick leaves it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/vector_state.h"
#include "cycle_fakes.h"
#include "link_fakes.h"

namespace {

using namespace zib;

struct Rig {
  std::shared_ptr<test::FakeTransport::Shared> sh = std::make_shared<test::FakeTransport::Shared>();
  test::CycleHost host;
  test::LinkSink sink;
  std::unique_ptr<MountLink> link;
  std::unique_ptr<ControlCycle> cycle;
  char status = 'I';
  uint32_t counter = 1000;

  explicit Rig(int mount) {
    link = std::make_unique<MountLink>(
        sink, host,
        [this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
          return std::make_unique<test::FakeTransport>(sh);
        },
        ".");
    cycle = std::make_unique<ControlCycle>(*link, sink, host);
    host.cycle = cycle.get();
    sh->controller = [this](const std::string& text) {
      std::string out;
      std::size_t from = 0;
      for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', from)) {
        const std::string c = text.substr(from, at - from);
        from = at + 1;
        char buf[64];
        if (c == "GP") {
          counter += 6;
          std::snprintf(buf, sizeof buf, "GP#%08X#%08X#\r", counter, 2000u);
          out += buf;
        } else if (c == "ST") {
          std::snprintf(buf, sizeof buf, "ST%c##%c###\r", status, status);
          out += buf;
        } else if (c == "VR") {
          out += "VR#EDAVE2-V2.1#\r";
        } else {
          out += "OK\r";
        }
      }
      return out;
    };
    ConnectRequest r;
    r.ctl.TargetScope = kScopeEDave2;
    r.ctl.MountId = mount;
    link->OpenLink(r);
    for (int i = 0; i < 10 && link->state().handshake; ++i) Second();
    link->state().curAz = 3.0;
    link->state().curAlt = 0.6;
  }
  void Second() {
    ClearUpperVectorState();
    host.Step(1.0);
    std::string a;
    {
      std::lock_guard lk(sh->mu);
      a.swap(sh->answers);
      sh->writes.clear();
    }
    if (!a.empty()) link->AppendReceived(a);
    cycle->Run(host.local);
  }
};

void BM_CycleWhileSlewing(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  rig.status = 'B';  // never arrives
  rig.link->state().targetRA = Normalize2Pi(rig.host.lst - 0.7);
  rig.link->state().targetDC = 0.2;
  rig.cycle->StartGoto(GotoAnswer::Yes, "star", rig.host.local);
  for (auto _ : state) rig.Second();
  state.counters["slewing"] = rig.link->state().gotoBusy ? 1 : 0;
}
BENCHMARK(BM_CycleWhileSlewing)->Arg(kMountGermanEq)->Arg(kMountAltAz)->Unit(benchmark::kMicrosecond);

void BM_CycleWhileTracking(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) rig.Second();
  state.counters["stationary"] = rig.link->state().gotoDone ? 1 : 0;
}
BENCHMARK(BM_CycleWhileTracking)->Arg(kMountGermanEq)->Arg(kMountAltAz)->Unit(benchmark::kMicrosecond);

}  // namespace
