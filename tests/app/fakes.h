#pragma once
// Stand-ins for the platform: a clock that tells a set time and records
// attempts to set it, a UI sink that records requests, a message box that
// answers from a script, and a settings store in memory.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/chart_clock.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "platform/ui_sink.h"

namespace zib::test {

// Also read by the one-second cycle's thread, hence the lock.
class FakeClock final : public IClock {
 public:
  SetClockStatus answer = SetClockStatus::Ok;
  std::vector<LocalDateTime> sets;
  void Set(const LocalDateTime& t) {
    std::lock_guard lock(mu_);
    now_ = t;
  }
  // The computer's own zone (hours east): Set gives its local time.
  double zoneHours = 9.0;
  LocalDateTime Now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  LocalDateTime NowUtc() const override {
    std::lock_guard lock(mu_);
    return ZoneTimeFromUtc(now_, -zoneHours);
  }
  SetClockResult SetLocal(const LocalDateTime& t) override {
    sets.push_back(t);
    return {answer, ""};
  }

 private:
  mutable std::mutex mu_;
  LocalDateTime now_;
};

class RecordingSink final : public IUiSink {
 public:
  std::string panels[4];
  int panelWrites[4] = {0, 0, 0, 0};
  int repaints = 0, refreshes = 0;
  void SetStatusPanel(int panel, const std::string& text) override {
    panels[panel] = text;
    ++panelWrites[panel];
  }
  void Repaint() override { ++repaints; }
  void RefreshCommands() override { ++refreshes; }
  void ShowMessage(const std::string&, const std::string&, MsgIcon) override {}
  void CloseProgress(bool) override {}
  void Post(std::function<void()> fn) override { fn(); }
};

class ScriptedMessageBox final : public IMessageBox {
 public:
  struct Shown {
    std::string caption, text;
    MsgIcon icon;
    MsgButtons buttons;
  };
  std::deque<MsgAnswer> answers;
  std::vector<Shown> shown;
  MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon, MsgButtons buttons) override {
    shown.push_back({caption, text, icon, buttons});
    if (answers.empty()) return MsgAnswer::Cancel;
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

class MemoryStore final : public ISettingsStore {
 public:
  std::optional<RegistryKey> key;
  int writes = 0;
  bool failWrite = false;  // a write that fails and leaves the key as it was
  StoreReadResult Read() override {
    StoreReadResult r;
    if (key) {
      r.status = StoreReadResult::Opened;
      r.key = *key;
    }
    return r;
  }
  StoreWriteResult Write(const RegistryKey& k) override {
    ++writes;
    if (failWrite) return {false, "full"};
    key = k;
    return {true, ""};
  }
  StoreDeleteResult Delete() override {
    if (!key) return StoreDeleteResult::Absent;
    key.reset();
    return StoreDeleteResult::Deleted;
  }
  std::string Location() const override { return "memory"; }
};

}  // namespace zib::test
