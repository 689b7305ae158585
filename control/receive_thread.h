#pragma once
// The receive thread of an open link: it waits for input without spinning,
// reads blocks of at most 80 characters until nothing is left, and hands
// each burst over in one call. Line errors are inserted into the text as
// "<CE-%u>" (the reply that holds them then fails to parse). When the device
// or peer disappears it reports that once and ends. Plain C++.
#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/transport.h"

namespace zib {

class ReceiveThread {
 public:
  using HandOver = std::function<void(std::string_view burst)>;
  using Lost = std::function<void()>;

  // Starts the thread at once. transport must outlive the thread.
  ReceiveThread(ILinkTransport& transport, HandOver handOver, Lost lost);
  // Stops and joins (see Stop).
  ~ReceiveThread();
  ReceiveThread(const ReceiveThread&) = delete;
  ReceiveThread& operator=(const ReceiveThread&) = delete;

  // Sets the terminate flag, interrupts the transport's wait and joins.
  // Must not be called from inside handOver or lost. Safe to call twice.
  void Stop();

 private:
  void Run();

  ILinkTransport& transport_;
  HandOver handOver_;
  Lost lost_;
  std::atomic<bool> terminate_{false};
  std::thread thread_;
};

}  // namespace zib
