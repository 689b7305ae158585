#pragma once
// The command line of zib-mountsim.
#include <string>
#include <vector>

#include "mount_simulator.h"

namespace zib::mountsim {

struct CommandLine {
  Options options;
  bool tcp = false;  // listen on TCP instead of making a pseudo-terminal
  int port = 0;
  bool verbose = false;
  bool help = false;
};

// False with a message in *error for an unknown option or a bad value.
bool ParseArgs(const std::vector<std::string>& args, CommandLine* out, std::string* error);
std::string Usage();

}  // namespace zib::mountsim
