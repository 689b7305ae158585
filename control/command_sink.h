#pragma once
// Where the dialogs' logic sends controller commands: the link in the
// program, a recorder in the tests.
namespace zib {

class ScopeCommandSink {
 public:
  virtual ~ScopeCommandSink() = default;
  virtual void ClearReplies() = 0;
  virtual bool Send(int code) = 0;
};

}  // namespace zib
