#pragma once
// Stand-ins around the mount link: a transport that records what is written
// and can be fed input or hung up, a host that tells a set instant and
// records what the link asks of the program, and a UI sink that records
// panels and message boxes.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "control/mount_link.h"

namespace zib::test {

class FakeTransport final : public ILinkTransport {
 public:
  struct Shared {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> writes;  // every Write, as written
    std::deque<std::string> input;    // bursts the receive thread will read
    bool interrupted = false;
    bool hungUp = false;
    bool closed = false;
    bool dtr = false;
    int purges = 0;
    bool configureOk = true;
    std::string configureError = "The parameter is incorrect.";
    WriteResult writeResult = WriteResult::Ok;
    std::uint32_t errorFlags = 0;
    LineSettings applied;
    // Answers a written text (the scripted controller); its answer is kept
    // in `answers` until the test delivers it.
    std::function<std::string(const std::string&)> controller;
    std::string answers;
  };

  explicit FakeTransport(std::shared_ptr<Shared> sh) : sh_(std::move(sh)) {}

  bool Configure(const LineSettings& s, std::string* error) override {
    std::lock_guard lk(sh_->mu);
    sh_->applied = s;
    if (!sh_->configureOk && error) *error = sh_->configureError;
    return sh_->configureOk;
  }
  void SetDtr(bool on) override {
    std::lock_guard lk(sh_->mu);
    sh_->dtr = on;
  }
  void Purge() override {
    std::lock_guard lk(sh_->mu);
    ++sh_->purges;
  }
  WriteResult Write(const char* data, std::size_t n) override {
    std::lock_guard lk(sh_->mu);
    if (sh_->writeResult == WriteResult::Refused) return WriteResult::Refused;
    sh_->writes.emplace_back(data, n);
    if (sh_->controller) sh_->answers += sh_->controller(sh_->writes.back());
    return sh_->writeResult;
  }
  std::uint32_t ErrorFlags() const override {
    std::lock_guard lk(sh_->mu);
    return sh_->errorFlags;
  }
  WaitResult WaitReadable(int) override {
    std::unique_lock lk(sh_->mu);
    sh_->cv.wait(lk, [&] { return sh_->interrupted || sh_->hungUp || !sh_->input.empty(); });
    if (sh_->interrupted) return WaitResult::Interrupted;
    if (!sh_->input.empty()) return WaitResult::Readable;
    return WaitResult::Closed;
  }
  ReadResult Read(char* buf, std::size_t n) override {
    std::lock_guard lk(sh_->mu);
    ReadResult r;
    if (sh_->input.empty()) {
      r.closed = sh_->hungUp;
      return r;
    }
    std::string& front = sh_->input.front();
    r.count = std::min(n, front.size());
    front.copy(buf, r.count);
    front.erase(0, r.count);
    if (front.empty()) sh_->input.pop_front();
    return r;
  }
  void Interrupt() override {
    std::lock_guard lk(sh_->mu);
    sh_->interrupted = true;
    sh_->cv.notify_all();
  }
  void Close() override {
    std::lock_guard lk(sh_->mu);
    sh_->closed = true;
  }
  std::string Name() const override { return "fake"; }

 private:
  std::shared_ptr<Shared> sh_;
};

// An E-DAVE2 that answers every command at once: "OK", or the position,
// status and version texts of its wire format.
struct EDave2ScriptLite {
  std::string Answer(const std::string& text) const {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', from)) {
      const std::string c = text.substr(from, at - from);
      from = at + 1;
      if (c == "GP") {
        out += "GP#00000100#00000200#\r";
      } else if (c == "ST") {
        out += "STI##I###\r";
      } else if (c == "VR") {
        out += "VR#EDAVE2-V2.1#\r";
      } else {
        out += "OK\r";
      }
    }
    return out;
  }
};

class FakeHost final : public ILinkHost {
 public:
  double jd = 2461000.5;
  double lst = 1.0;
  LocalDateTime local{2026, 12, 13, 21, 5, 9, 0};
  std::vector<int> pauses;
  int saves = 0;
  TelescopeState saved;
  int opened = 0, closed = 0;
  std::vector<bool> paramCommand;
  bool waitCursor = false;
  int positionReplies = 0, abandoned = 0;

  void Step(double seconds) { jd += seconds / 86400.0; }

  double NowJdUT() override { return jd; }
  double LocalSidereal() override { return lst; }
  LocalDateTime LocalNow() override { return local; }
  void Pause(int ms) override { pauses.push_back(ms); }
  void Horizontal(double, double, double& az, double& alt) override {
    az = 3.0;
    alt = 0.5;
  }
  void SaveSettings(const TelescopeState& s) override {
    ++saves;
    saved = s;
  }
  void LinkOpened(const TelescopeState&) override { ++opened; }
  void LinkClosed(const TelescopeState&) override { ++closed; }
  void ParameterCommand(bool shown) override { paramCommand.push_back(shown); }
  void WaitCursor(bool on) override { waitCursor = on; }
  void PositionReply() override { ++positionReplies; }
  void GotoAbandoned() override { ++abandoned; }
};

class LinkSink final : public IUiSink {
 public:
  struct Box {
    std::string caption, text;
    MsgIcon icon;
  };
  std::mutex mu;
  std::vector<std::string> panel3;  // every text of the fourth panel, in order
  std::vector<Box> boxes;
  int repaints = 0;
  std::vector<bool> progressClosed;  // every CloseProgress, with its ok

  void SetStatusPanel(int panel, const std::string& text) override {
    std::lock_guard lk(mu);
    if (panel == 3) panel3.push_back(text);
  }
  void Repaint() override { ++repaints; }
  void RefreshCommands() override {}
  void ShowMessage(const std::string& caption, const std::string& text, MsgIcon icon) override {
    std::lock_guard lk(mu);
    boxes.push_back({caption, text, icon});
  }
  void CloseProgress(bool ok) override {
    std::lock_guard lk(mu);
    progressClosed.push_back(ok);
  }
  void Post(std::function<void()> fn) override { fn(); }

  std::string LastPanel() {
    std::lock_guard lk(mu);
    return panel3.empty() ? std::string() : panel3.back();
  }
  bool Shown(const std::string& text) {
    std::lock_guard lk(mu);
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text == text; });
  }
  bool Paneled(const std::string& text) {
    std::lock_guard lk(mu);
    return std::find(panel3.begin(), panel3.end(), text) != panel3.end();
  }
};

}  // namespace zib::test
