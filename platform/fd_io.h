#pragma once
// Waiting, reading and writing on a file descriptor with an interrupt
// descriptor beside it, shared by the serial and TCP links. Linux only.
#include <cstddef>

#include "platform/transport.h"

namespace zib::fdio {

// An eventfd that, once signalled, stays readable (so every later wait on it
// returns at once). -1 when none could be made.
int MakeInterruptFd();
void SignalInterrupt(int efd);

// Blocks in poll() until fd has input, fd is gone (hang-up, error), efd is
// signalled or timeoutMs passes (< 0: no time-out). Input still waiting on a
// device that has hung up is reported as Readable first.
WaitResult Wait(int fd, int efd, int timeoutMs);

// Writes all n bytes on a non-blocking fd, waiting for room at most
// timeoutMs in all. Refused when the first write fails at once with nothing
// sent; Failed when it stops part way or runs out of time.
WriteResult WriteAll(int fd, const char* data, std::size_t n, int timeoutMs, bool socket);

// Closes fd if it is open and sets it to -1.
void CloseFd(int& fd);

}  // namespace zib::fdio
