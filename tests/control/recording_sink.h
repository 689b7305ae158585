#pragma once
// A command sink that records what the dialogs' logic sends.
#include <string>
#include <vector>

#include "control/command_sink.h"

namespace zib {

struct RecordingSink : ScopeCommandSink {
  // -1 stands for ClearReplies.
  std::vector<int> calls;
  bool accept = true;
  void ClearReplies() override { calls.push_back(-1); }
  bool Send(int code) override {
    calls.push_back(code);
    return accept;
  }
};

}  // namespace zib
