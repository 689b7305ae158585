// Costs of the mount link: reply processing per reply, and the processor
// time the link takes while connected and idle (its receive thread waits
// without spinning).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "link_fakes.h"

namespace {

using namespace zib;

struct Rig {
  std::shared_ptr<test::FakeTransport::Shared> sh = std::make_shared<test::FakeTransport::Shared>();
  test::FakeHost host;
  test::LinkSink sink;
  std::unique_ptr<MountLink> link;

  explicit Rig(int scope) {
    link = std::make_unique<MountLink>(
        sink, host,
        [this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
          return std::make_unique<test::FakeTransport>(sh);
        },
        ".");
    ConnectRequest r;
    r.ctl.TargetScope = scope;
    link->OpenLink(r);
    link->state().handshake = false;
    link->ClearReplies();
  }
};

// One poll of the cycle (position and status) and its two replies.
void BM_ProcessRepliesEDave2Poll(benchmark::State& state) {
  Rig rig(kScopeEDave2);
  for (auto _ : state) {
    rig.link->ClearReplies();
    rig.link->SendScopeCommand(kCmdPosition);
    rig.link->SendScopeCommand(kCmdStatus);
    rig.link->AppendReceived("GP#00001234#0000ABCD#\rSTI##I###\r");
    rig.link->ProcessReplies();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ProcessRepliesEDave2Poll);

// Thirty-two acknowledgements waiting in one burst.
void BM_ProcessRepliesBurstOf32(benchmark::State& state) {
  Rig rig(kScopeEDave2);
  std::string burst;
  for (int i = 0; i < ReplyQueue::kCapacity; ++i) burst += "OK\r";
  for (auto _ : state) {
    rig.link->ClearReplies();
    for (int i = 0; i < ReplyQueue::kCapacity; ++i) rig.link->SendScopeCommand(kCmdResume);
    rig.link->AppendReceived(burst);
    rig.link->ProcessReplies();
  }
  state.SetItemsProcessed(state.iterations() * ReplyQueue::kCapacity);
}
BENCHMARK(BM_ProcessRepliesBurstOf32);

// Processor time of the whole process over two seconds with a link open
// and one cycle per second, as a share of one core.
void BM_ConnectedIdleCpu(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig(kScopeEDave2);
    const std::clock_t c0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < 2; ++s) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      rig.link->Cycle();
    }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
  }
}
BENCHMARK(BM_ConnectedIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

