#include "control/receive_thread.h"

#include <cstdio>
#include <string>

namespace zib {

namespace {

// One hand-over carries at most this much; a longer burst is handed over in
// pieces of this size.
constexpr std::size_t kMaxHandOver = 1024;
// Reads of at most this many characters.
constexpr std::size_t kBlock = 80;
// The longest "<CE-%u>" text.
constexpr std::size_t kMaxErrorText = 16;
// A device that keeps saying "readable" but gives nothing is treated as gone
// after this many empty wake-ups in a row, so the thread never spins.
constexpr int kMaxEmptyWakeups = 50;

void AppendErrors(std::string& acc, std::uint32_t flags) {
  if (flags == 0) return;
  char text[24];
  std::snprintf(text, sizeof text, "<CE-%u>", static_cast<unsigned>(flags));
  acc += text;
}

}  // namespace

ReceiveThread::ReceiveThread(ILinkTransport& transport, HandOver handOver, Lost lost)
    : transport_(transport), handOver_(std::move(handOver)), lost_(std::move(lost)) {
  thread_ = std::thread([this] { Run(); });
}

ReceiveThread::~ReceiveThread() { Stop(); }

void ReceiveThread::Stop() {
  terminate_ = true;
  transport_.Interrupt();
  if (thread_.joinable()) thread_.join();
}

void ReceiveThread::Run() {
  std::string acc;
  acc.reserve(kMaxHandOver);
  char block[kBlock + 1];
  int emptyWakeups = 0;
  while (!terminate_) {
    const WaitResult w = transport_.WaitReadable(-1);
    if (terminate_ || w == WaitResult::Interrupted) break;
    if (w == WaitResult::Timeout) continue;
    bool lost = w == WaitResult::Closed;
    std::size_t total = 0;
    while (!lost && !terminate_) {
      const ReadResult r = transport_.Read(block, kBlock);
      AppendErrors(acc, r.errors);
      acc.append(block, r.count);
      total += r.count;
      if (r.closed) lost = true;
      // Hand over before the next block (and an error text) could pass the bound.
      if (acc.size() + kBlock + kMaxErrorText > kMaxHandOver) {
        handOver_(acc);
        acc.clear();
      }
      if (r.count == 0) break;
    }
    if (!acc.empty()) {
      handOver_(acc);
      acc.clear();
    }
    if (!lost && total == 0) {
      if (++emptyWakeups >= kMaxEmptyWakeups) lost = true;
    } else {
      emptyWakeups = 0;
    }
    if (lost) {
      if (!terminate_) lost_();
      break;
    }
  }
}

}  // namespace zib
