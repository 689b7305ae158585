#pragma once
// The link as a command sink.
#include "control/command_sink.h"
#include "control/mount_link.h"

namespace zib {

class MountLinkSink : public ScopeCommandSink {
 public:
  explicit MountLinkSink(MountLink& link) : link_(link) {}
  void ClearReplies() override { link_.ClearReplies(); }
  bool Send(int code) override { return link_.SendScopeCommand(code); }

 private:
  MountLink& link_;
};

}  // namespace zib
