#pragma once
// Sets a serial speed the termios speed table does not hold (Linux termios2
// with BOTHER), kept apart because its header clashes with <termios.h>.
namespace zib {
// 0 on success, else the errno of the refusal.
int SetCustomBaud(int fd, int baud);
// The output speed the device reports in bit/s, or -1.
int ReadBaud(int fd);
}  // namespace zib
