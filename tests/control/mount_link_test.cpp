#include "control/mount_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link_fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

using test::FakeHost;
using test::FakeTransport;
using test::LinkSink;

constexpr double kPi = std::numbers::pi;

std::vector<std::string> SplitCommands(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find(end, from);
    if (at == std::string::npos) break;
    out.push_back(text.substr(from, at - from));
    from = at + end.size();
  }
  return out;
}

// A scripted E-DAVE2: the replies it gives to each command.
struct EDave2Script {
  std::string version = "VR#EDAVE2-V2.1#\r";
  char statusRA = 'I', statusDC = 'I';
  uint32_t counterRA = 0x00001234, counterDC = 0xFFFFFFFE;
  bool silent = false;
  bool silentToStop = false;
  std::string answerTo19 = "OK\r";

  std::string Answer(const std::string& text) const {
    if (silent) return "";
    std::string out;
    for (const std::string& c : SplitCommands(text, "\r")) {
      char buf[64];
      if (c == "GP") {
        std::snprintf(buf, sizeof buf, "GP#%08X#%08X#\r", counterRA, counterDC);
        out += buf;
      } else if (c == "ST") {
        std::snprintf(buf, sizeof buf, "ST%c##%c###\r", statusRA, statusDC);
        out += buf;
      } else if (c == "VR") {
        out += version;
      } else if (c == "SP0" && silentToStop) {
      } else if (c.rfind("RD&", 0) == 0) {
        out += answerTo19;
      } else {
        out += "OK\r";
      }
    }
    return out;
  }
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sh = std::make_shared<FakeTransport::Shared>();
    link = std::make_unique<MountLink>(
        sink, host,
        [this](const std::string& name, std::string* error) -> std::unique_ptr<ILinkTransport> {
          openedName = name;
          if (openFails) {
            *error = "No such file or directory";
            return nullptr;
          }
          return std::make_unique<FakeTransport>(sh);
        },
        programDir.empty() ? dir.path() : programDir);
    link->state().siteLatDeg = 35.0;
    link->state().siteLongDeg = 139.5;
  }

  // A fresh link, transport, host and sink for the next case of a table.
  void Reset() {
    link.reset();
    host = FakeHost{};
    sink.panel3.clear();
    sink.boxes.clear();
    sink.repaints = 0;
    SetUp();
  }

  ConnectRequest Request(int scope, int mount = kMountGermanEq) {
    ConnectRequest r;
    r.conn.port = "/dev/ttyUSB0";
    r.ctl.TargetScope = scope;
    r.ctl.MountId = mount;
    return r;
  }

  void UseEDave2(const EDave2Script& script) {
    std::lock_guard lk(sh->mu);
    sh->controller = [script](const std::string& text) { return script.Answer(text); };
  }
  void Answer(std::function<std::string(const std::string&)> fn) {
    std::lock_guard lk(sh->mu);
    sh->controller = std::move(fn);
  }

  std::vector<std::string> Writes() {
    std::lock_guard lk(sh->mu);
    return sh->writes;
  }
  std::string LastWrite() {
    std::lock_guard lk(sh->mu);
    return sh->writes.empty() ? std::string() : sh->writes.back();
  }
  void ClearWrites() {
    std::lock_guard lk(sh->mu);
    sh->writes.clear();
  }
  // What the controller answered so far reaches the link.
  void Deliver() {
    std::string a;
    {
      std::lock_guard lk(sh->mu);
      a.swap(sh->answers);
    }
    if (!a.empty()) link->AppendReceived(a);
  }
  // One control cycle, `seconds` after the last.
  void Cycle(double seconds = 1.0) {
    host.Step(seconds);
    Deliver();
    link->Cycle();
  }

  // Connects an equatorial E-DAVE2 and runs its handshake to the end.
  void ConnectEDave2(const EDave2Script& script = {}) {
    UseEDave2(script);
    ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
    for (int i = 0; i < 6 && link->state().handshake; ++i) Cycle();
    ASSERT_FALSE(link->state().handshake);
    ASSERT_TRUE(link->IsOpen());
    ClearWrites();
  }

  test::TempDir dir;
  std::filesystem::path programDir;
  std::shared_ptr<FakeTransport::Shared> sh;
  FakeHost host;
  LinkSink sink;
  std::string openedName;
  bool openFails = false;
  std::unique_ptr<MountLink> link;
};

// --- the connection handshake

TEST_F(LinkTest, EDave2HandshakeRunsItsSixStepsOnePerCycle) {
  UseEDave2({});
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
  EXPECT_EQ(openedName, "/dev/ttyUSB0");
  EXPECT_TRUE(link->state().handshake);
  const std::vector<std::string> expected = {
      "RD#0007BB85#0007BB85\r", "PA#00#00\r", "ST\r", "VR\r", "DVRAF1\r", "GP\r",
  };
  for (int cycle = 1; cycle <= 6; ++cycle) {
    SCOPED_TRACE(cycle);
    EXPECT_EQ(Writes().size(), static_cast<std::size_t>(cycle));
    EXPECT_TRUE(link->state().handshake);
    Cycle();
  }
  // Six seconds after the connect: each step started the watch again.
  EXPECT_EQ(Writes(), expected);
  EXPECT_FALSE(link->state().handshake);
  EXPECT_TRUE(link->IsOpen());
  EXPECT_FALSE(sink.Shown(kMsgNoCommunication));
  EXPECT_TRUE(sink.Shown(kMsgParamHint));
  EXPECT_EQ(host.paramCommand, std::vector<bool>{true});
  EXPECT_EQ(link->state().baseRA, 0x1234);
  EXPECT_EQ(link->state().baseDC, -2);  // two's complement counter
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_FALSE(host.waitCursor);
}

TEST_F(LinkTest, HandshakeStepsFourSecondsApartNeverTripTheWatch) {
  UseEDave2({});
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
  for (int i = 0; i < 6; ++i) Cycle(4.0);
  EXPECT_FALSE(link->state().handshake);
  EXPECT_TRUE(link->IsOpen());
  EXPECT_FALSE(sink.Shown(kMsgNoCommunication));
}

TEST_F(LinkTest, SilentControllerClosesTheLinkAfterFiveSeconds) {
  EDave2Script s;
  s.silent = true;
  UseEDave2(s);
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
  for (int i = 0; i < 5; ++i) Cycle();
  EXPECT_TRUE(link->IsOpen());  // exactly 5 s is not yet more than 5 s
  Cycle();
  EXPECT_FALSE(link->IsOpen());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, kCaptionConfirm);
  EXPECT_EQ(sink.boxes[0].text, kMsgNoCommunication);
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(sink.LastPanel(), kMsgDisconnected);
  EXPECT_FALSE(sh->dtr);
  EXPECT_TRUE(sh->closed);
}

TEST_F(LinkTest, OlderControllerRefusingTheVersionQueryHidesTheParameterCommand) {
  EDave2Script s;
  s.version = "?\r";
  ConnectEDave2(s);
  EXPECT_EQ(host.paramCommand, std::vector<bool>{false});
  EXPECT_FALSE(link->state().paramCommandShown);
  EXPECT_FALSE(sink.Shown(kMsgParamHint));
  EXPECT_FALSE(sink.Paneled(kMsgCommandError));
}

TEST_F(LinkTest, UnansweredVersionQueryStartsTrackingAfterFiveSeconds) {
  EDave2Script s;
  s.version = "";
  UseEDave2(s);
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
  for (int i = 0; i < 4; ++i) Cycle();
  ASSERT_TRUE(link->state().versionQuery);
  Cycle(6.0);  // the watch: the query is given up, tracking started
  EXPECT_FALSE(link->state().versionQuery);
  EXPECT_EQ(LastWrite(), "DVRAF1\r");
  EXPECT_EQ(host.paramCommand, std::vector<bool>{false});
  Cycle();
  Cycle();
  EXPECT_FALSE(link->state().handshake);
  EXPECT_TRUE(link->IsOpen());
}

TEST_F(LinkTest, HandshakeFailures) {
  struct C {
    const char* name;
    std::function<void(EDave2Script&, ConnectRequest&)> setup;
    const char* box;    // message box, or null
    const char* panel;  // fourth panel before the close, or null
  };
  const C cases[] = {
      {"an axis not idle", [](EDave2Script& s, ConnectRequest&) { s.statusDC = 'B'; }, kMsgNotIdle, nullptr},
      {"zero steps per turn", [](EDave2Script&, ConnectRequest& r) { r.ctl.CycleStepDC = 0; }, nullptr,
       kMsgCommFailed},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    EDave2Script s;
    ConnectRequest r = Request(kScopeEDave2);
    c.setup(s, r);
    UseEDave2(s);
    ASSERT_TRUE(link->OpenLink(r));
    for (int i = 0; i < 6 && link->IsOpen(); ++i) Cycle();
    EXPECT_FALSE(link->IsOpen());
    if (c.box) {
      EXPECT_TRUE(sink.Shown(c.box));
    }
    if (c.panel) {
      EXPECT_TRUE(sink.Paneled(c.panel));
    }
    EXPECT_EQ(host.closed, 1);
    EXPECT_FALSE(link->state().handshake);
  }
}

TEST_F(LinkTest, AltAzimuthHandshakeWithContinueSendsRatesOnce) {
  UseEDave2({});
  ConnectRequest r = Request(kScopeEDave2, kMountAltAz);
  r.ctl.ScopeDir = 1;
  ASSERT_TRUE(link->OpenLink(r));
  // Connect: set steps and resume; position known at once.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"RD#0007BB85#0007BB85\r", "SP1\r"}));
  EXPECT_TRUE(link->state().positionValid);
  for (int i = 0; i < 6 && link->state().handshake; ++i) Cycle();
  EXPECT_FALSE(link->state().handshake);
  const std::vector<std::string> w = Writes();
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(w[2], "ST\r");
  EXPECT_EQ(w[3].substr(0, 7), "SP1\rVB#");
  EXPECT_EQ(w[4], "GP\r");  // one poll for the two replies of "SP1" + "VB"
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[5].substr(0, 3), "VB#");  // new rates once the handshake is complete
  EXPECT_TRUE(link->state().altAzTrackingStarted);
}

// --- the parameter transfer

TEST_F(LinkTest, ParameterTransferChainAndItsOwnWatch) {
  struct C {
    const char* name;
    std::string answerTo19;
    double secondsBeforeStart;
    bool silentAfter16;
    const char* message;
  };
  const C cases[] = {
      {"acknowledged", "OK\r", 0, false, kMsgTransferDone},
      {"refused by an older controller", "?\r", 0, false, kMsgTransferDone},
      {"started a minute after the connect", "OK\r", 60, false, kMsgTransferDone},
      {"never answered", "OK\r", 0, true, kMsgTransferFailed},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    EDave2Script s;
    s.answerTo19 = c.answerTo19;
    ConnectEDave2(s);
    host.Step(c.secondsBeforeStart);
    TelescopeState& st = link->state();
    st.SlowDownArrRA = 300;
    st.SlowDownHandRA = 300;
    st.BacklashDC = 60;
    st.DriveMode = 1;
    if (c.silentAfter16) {
      Answer([](const std::string&) { return std::string(); });
    }
    link->StartParameterTransfer();
    EXPECT_TRUE(st.transfer);
    for (int i = 0; i < 8 && st.transfer; ++i) Cycle(c.silentAfter16 ? 2.0 : 4.0);
    EXPECT_FALSE(st.transfer);
    EXPECT_TRUE(sink.Shown(c.message));
    EXPECT_TRUE(link->IsOpen());
    if (!c.silentAfter16) {
      EXPECT_EQ(Writes(), (std::vector<std::string>{"PA#1B#00\r", "SL#1B#01\r", "BL#00000000#0000057F\r",
                                                    "RD&00506604\r"}));
      EXPECT_FALSE(sink.Shown(kMsgTransferFailed));
    }
  }
}

// --- reply processing

TEST_F(LinkTest, TwoRepliesInOneBurstAndOneReplySplitInTwo) {
  ConnectEDave2();
  link->state().gotoStepsRA = 100;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_EQ(link->QueuedReplies(), 2);
  EXPECT_TRUE(link->state().gotoBusy);
  link->AppendReceived("OK\rOK\r");
  link->ProcessReplies();
  EXPECT_EQ(link->QueuedReplies(), 0);

  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  link->AppendReceived("GP#00000010#000");
  link->ProcessReplies();
  EXPECT_EQ(link->QueuedReplies(), 1);
  EXPECT_EQ(host.positionReplies, 0);
  link->AppendReceived("00020#\r");
  link->ProcessReplies();
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_EQ(host.positionReplies, 1);
  EXPECT_EQ(link->state().countRA, 16);
  EXPECT_EQ(link->state().countDC, 32);
  EXPECT_EQ(link->WaitingText(), "");
}

TEST_F(LinkTest, EDave2ReplyTable) {
  struct C {
    const char* name;
    int code;
    bool gotoRunning;
    std::string reply;
    std::string panel;       // last text of the fourth panel ("" none)
    int queuedAfter;         // replies still waited for
    std::string lastWrite;   // "" nothing written after the command
  };
  const C cases[] = {
      {"error with two characters during a slew: abort and resume", kCmdStatus, true, "!E1\r", "エラー発生(!E1)", 1,
       "SP1\r"},
      {"error directly followed by CR", kCmdStatus, true, "!\r", "エラー発生(!)", 1, "SP1\r"},
      {"error while idle: nothing to abort, shown once", kCmdPosition, false, "!E2\r", "エラー発生(!E2)", 0, ""},
      {"refusal of a poll", kCmdStatus, false, "?\r", kMsgCommandError, 0, ""},
      {"status with letters", kCmdStatus, true, "STB##M###\r", "", 0, ""},
      {"status with a digit", kCmdStatus, false, "ST1##I###\r", kMsgParserFailure, 0, ""},
      {"status with a lower-case letter", kCmdStatus, false, "STi##I###\r", kMsgParserFailure, 0, ""},
      {"position not hexadecimal", kCmdPosition, false, "GP#0000ZZ10#00000020#\r", kMsgParserFailure, 0, ""},
      {"position without GP", kCmdPosition, false, "XX#00000010#00000020#\r", kMsgParserFailure, 0, ""},
      {"position with a line error inside", kCmdPosition, false, "GP#000<CE-4>#00000020#\r", kMsgParserFailure, 0,
       ""},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ConnectEDave2();
    if (c.gotoRunning) {
      ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
      link->AppendReceived("OK\rOK\r");
      link->ProcessReplies();
    }
    ClearWrites();
    sink.panel3.clear();
    ASSERT_TRUE(link->SendScopeCommand(c.code));
    link->AppendReceived(c.reply);
    link->ProcessReplies();
    link->ProcessReplies();  // a second pass shows nothing new
    EXPECT_EQ(sink.LastPanel(), c.panel);
    EXPECT_EQ(sink.panel3.size(), c.panel.empty() ? 0u : 1u) << ::testing::PrintToString(sink.panel3);
    EXPECT_EQ(link->QueuedReplies(), c.queuedAfter);
    const std::vector<std::string> w = Writes();
    EXPECT_EQ(w.size() > 1 ? w.back() : std::string(), c.lastWrite);
    if (c.gotoRunning && c.reply[0] == '!') {
      EXPECT_FALSE(link->state().gotoBusy);
      EXPECT_TRUE(link->state().gotoDone);
      EXPECT_EQ(host.abandoned, 1);
    }
  }
}

TEST_F(LinkTest, GarbledReplyRecoversAtTheNextPoll) {
  ConnectEDave2();
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  EXPECT_FALSE(link->SendScopeCommand(kCmdPosition2));  // E-DAVE2: nothing is sent
  link->AppendReceived("GP#00\x01\x02ZZ10#00000020#\r");
  link->ProcessReplies();
  EXPECT_EQ(sink.LastPanel(), kMsgParserFailure);
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_EQ(link->WaitingText(), "");
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  link->AppendReceived("GP#00000100#00000200#\r");
  link->ProcessReplies();
  EXPECT_EQ(link->state().countRA, 256);
  EXPECT_EQ(host.positionReplies, 1);
}

TEST_F(LinkTest, ReceivedTextThroughTheReceiveThread) {
  ConnectEDave2();
  ASSERT_TRUE(link->SendScopeCommand(kCmdResume));
  {
    std::lock_guard lk(sh->mu);
    sh->input.push_back("OK");
    sh->input.push_back("\r");
    sh->cv.notify_all();
  }
  for (int i = 0; i < 2000 && link->WaitingText() != "OK\r"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(link->WaitingText(), "OK\r");
  link->ProcessReplies();
  EXPECT_EQ(link->QueuedReplies(), 0);
}

TEST_F(LinkTest, RandomBytesNeverGrowTheBufferAndGoodRepliesWorkAfterwards) {
  ConnectEDave2();
  std::mt19937 rng(7);
  std::string chunk(4096, '\0');
  for (int n = 0; n < 256; ++n) {  // 1 MB
    for (char& ch : chunk) ch = static_cast<char>(rng() & 0xFF);
    if (n % 8 == 0) link->SendScopeCommand(kCmdPosition);
    link->AppendReceived(chunk);
    ASSERT_LE(link->WaitingText().size(), RxBuffer::kCapacity);
    link->ProcessReplies();
    ASSERT_LE(link->QueuedReplies(), ReplyQueue::kCapacity);
  }
  EXPECT_GT(link->DroppedCharacters(), 0u);
  link->ClearReplies();  // the cycle clears before each poll
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  link->AppendReceived("GP#00000001#00000002#\r");
  link->ProcessReplies();
  EXPECT_EQ(link->state().countDC, 2);
  EXPECT_TRUE(link->IsOpen());
}

TEST_F(LinkTest, QueueFullWritesNothingMore) {
  ConnectEDave2();
  for (int i = 0; i < ReplyQueue::kCapacity; ++i) ASSERT_TRUE(link->SendScopeCommand(kCmdStatus));
  EXPECT_FALSE(link->SendScopeCommand(kCmdStatus));
  EXPECT_EQ(Writes().size(), static_cast<std::size_t>(ReplyQueue::kCapacity));
  // A goto needs two slots.
  link->AppendReceived("STI##I###\r");
  link->ProcessReplies();
  EXPECT_FALSE(link->SendScopeCommand(kCmdGoto));
  EXPECT_TRUE(link->SendScopeCommand(kCmdResume));
}

TEST_F(LinkTest, WriteErrors) {
  ConnectEDave2();
  {
    std::lock_guard lk(sh->mu);
    sh->writeResult = WriteResult::Refused;
    sh->errorFlags = 4;
  }
  EXPECT_FALSE(link->SendScopeCommand(kCmdStatus));
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_EQ(sink.LastPanel(), "[CE-4]");
  {
    std::lock_guard lk(sh->mu);
    sh->writeResult = WriteResult::Failed;
    sh->errorFlags = 8;
  }
  EXPECT_TRUE(link->SendScopeCommand(kCmdStatus));  // counted as sent
  EXPECT_EQ(link->QueuedReplies(), 1);
  EXPECT_EQ(sink.LastPanel(), "[CE-8]");
}

TEST_F(LinkTest, WhatSendingDoesToTheState) {
  ConnectEDave2();
  TelescopeState& s = link->state();
  // Goto: the slew starts from the last slew position, less the correction.
  s.preRA = 1.0;
  s.preDC = 0.5;
  s.corrRA = 0.01;
  s.corrDC = 0.02;
  s.statusRA = s.statusDC = 'I';
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_DOUBLE_EQ(s.startRA, 1.01);
  EXPECT_DOUBLE_EQ(s.startDC, 0.48);
  EXPECT_EQ(s.statusRA, ' ');
  EXPECT_EQ(s.statusDC, ' ');
  EXPECT_TRUE(s.gotoBusy);
  EXPECT_FALSE(s.gotoDone);
  // The axes started from the last position less its own correction.
  s.corrStartRA = 0.004;
  s.corrStartDC = 0.005;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_DOUBLE_EQ(s.startRA, 1.006);
  EXPECT_DOUBLE_EQ(s.startDC, 0.485);
  // In error-test mode the start is not corrected.
  s.errorTestMode = true;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_DOUBLE_EQ(s.startRA, 1.0);
  link->ClearReplies();
  // Altazimuth: the current place, the base of the count, is shifted by the
  // target's correction less the start's; in error-test mode it is not.
  s.ctl.MountId = kMountAltAz;
  s.curAz = 2.0;
  s.curAlt = 0.7;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_DOUBLE_EQ(s.curAz, 2.0);
  EXPECT_DOUBLE_EQ(s.curAlt, 0.7);
  s.errorTestMode = false;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_DOUBLE_EQ(s.curAz, 1.994);
  EXPECT_DOUBLE_EQ(s.curAlt, 0.685);
  s.ctl.MountId = kMountGermanEq;
  s.errorTestMode = true;
  link->ClearReplies();
  // Manual move: flagged, and cleared by the resume's reply.
  s.ManualDir = 0;
  ASSERT_TRUE(link->SendScopeCommand(kCmdManualMove));
  EXPECT_TRUE(s.manualMove);
  ASSERT_TRUE(link->SendScopeCommand(kCmdResume));
  link->AppendReceived("OK\rOK\r");
  link->ProcessReplies();
  EXPECT_FALSE(s.manualMove);
  // Steps per turn read back; a garbled count is a parser failure.
  ASSERT_TRUE(link->SendScopeCommand(kCmdReadSteps));
  link->AppendReceived("RD#00001000#00002000#\r");
  link->ProcessReplies();
  EXPECT_EQ(s.ctl.CycleStepRA, 0x1000);
  EXPECT_EQ(s.ctl.CycleStepDC, 0x2000);
  ASSERT_TRUE(link->SendScopeCommand(kCmdReadSteps));
  link->AppendReceived("RD#0000100G#00002000#\r");
  link->ProcessReplies();
  EXPECT_EQ(sink.LastPanel(), kMsgParserFailure);
  EXPECT_EQ(s.ctl.CycleStepRA, 0x1000);
}

TEST_F(LinkTest, AltAzimuthRatesStopNearTheZenith) {
  UseEDave2({});
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2, kMountAltAz)));
  for (int i = 0; i < 6 && link->state().handshake; ++i) Cycle();
  TelescopeState& s = link->state();
  s.positionValid = true;
  s.curAlt = 0.5;
  ASSERT_TRUE(link->SendScopeCommand(kCmdAltAzRates));
  EXPECT_TRUE(s.altAzTrackingStarted);
  EXPECT_EQ(LastWrite().substr(0, 4), "SP1\r");
  const int repaints = sink.repaints;
  ASSERT_TRUE(link->SendScopeCommand(kCmdAltAzRates));
  EXPECT_EQ(LastWrite().substr(0, 3), "VB#");  // started: no SP1 again
  EXPECT_EQ(sink.repaints, repaints);
  s.curAlt = 86.4 * kPi / 180;  // above AltAlarm 85
  ASSERT_TRUE(link->SendScopeCommand(kCmdAltAzRates));
  EXPECT_EQ(LastWrite(), "VB#00000000#00000000\rSP0\r");
  EXPECT_FALSE(s.altAzTrackingStarted);
  EXPECT_EQ(sink.LastPanel(), "天頂付近(h=86ﾟ)、運転停止中！！");
}

TEST_F(LinkTest, Lx200TargetTextsRecordTheCommandedTarget) {
  ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
  TelescopeState& s = link->state();
  s.targetRA = 0.1;
  s.corrRA = 0.2;
  s.targetDC = 0.3;
  s.corrDC = 0.05;
  ASSERT_TRUE(link->SendScopeCommand(kCmdSendRA));
  ASSERT_TRUE(link->SendScopeCommand(kCmdSendDC));
  EXPECT_NEAR(s.cmdRA, 2 * kPi - 0.1, 1e-12);
  EXPECT_NEAR(s.cmdDC, 0.35, 1e-12);
  EXPECT_EQ(Writes().back(), "#:Sd+20\xDF" "03#");
}

// --- LX200 and Temma

TEST_F(LinkTest, Lx200RepliesAndTheirMessages) {
  struct C {
    const char* name;
    int code;
    std::string reply;
    std::string panel;
    int queuedAfter;
  };
  const std::string cm29 = " M31 EX GAL MAG 3.5 SZ178.0'#";
  const std::string cm33 = "M31 EX GAL MAG 3.5 SZ178.0' 2000#";
  const C cases[] = {
      {"RA accepted", kCmdSendRA, "1", "", 0},
      {"RA refused", kCmdSendRA, "0", "SendRA error !!", 0},
      {"Dec refused", kCmdSendDC, "0", "SendDC error !!", 0},
      {"goto accepted", kCmdGoto, "0", "", 0},
      {"goto refused with a text", kCmdGoto, "1Object Below Horizon#", "GOTO error !!", 0},
      {"sync of 29", kCmdSync, cm29, cm29, 0},
      {"sync of 33", kCmdSync, cm33, cm33, 0},
      {"sync never ended", kCmdSync, std::string(40, 'x'), "SYNC error !!", 0},
      {"RA query", kCmdPosition, "05:30.6#", "", 0},
      {"RA query garbled", kCmdPosition, "05:3X.6#", kMsgParserFailure, 0},
      {"Dec query", kCmdPosition2, "-12\xDF" "30#", "", 0},
      {"Dec query garbled", kCmdPosition2, "-12\xDF" "30X", kMsgParserFailure, 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
    sink.panel3.clear();
    ASSERT_TRUE(link->SendScopeCommand(c.code));
    link->AppendReceived(c.reply);
    link->ProcessReplies();
    EXPECT_EQ(sink.LastPanel(), c.panel);
    EXPECT_EQ(link->QueuedReplies(), c.queuedAfter);
    EXPECT_EQ(link->WaitingText(), "");
  }
  // The two position replies were read.
  Reset();
  ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
  link->SendScopeCommand(kCmdPosition);
  link->SendScopeCommand(kCmdPosition2);
  link->AppendReceived("05:30.6#-12\xDF" "30#");
  link->ProcessReplies();
  EXPECT_NEAR(link->state().scopeRA, (5 + 30.6 / 60) * kPi / 12, 1e-12);
  EXPECT_NEAR(link->state().scopeDC, -12.5 * kPi / 180, 1e-12);
}

TEST_F(LinkTest, Lx200SlewSequenceTwentyTimesWithoutAnyClear) {
  ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
  Answer([](const std::string& t) { return t.rfind("#:MS", 0) == 0 ? std::string("0") : std::string("1"); });
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(link->SendScopeCommand(kCmdSendRA));
    ASSERT_TRUE(link->SendScopeCommand(kCmdSendDC));
    ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
    Cycle();
    EXPECT_EQ(link->QueuedReplies(), 0);
  }
  EXPECT_FALSE(sink.Paneled("GOTO error !!"));
}

TEST_F(LinkTest, TemmaStartupLinesAndReplies) {
  link->state().siteLongDeg = 139.9999;
  link->state().siteLatDeg = -33.8667;
  ConnectRequest r = Request(kScopeTemma);
  r.conn.baudIndex = 8;
  r.conn.parityIndex = 1;
  ASSERT_TRUE(link->OpenLink(r));
  EXPECT_EQ(sh->applied.baud, 19200);
  EXPECT_EQ(sh->applied.parity, Parity::Even);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"K14000\r\n", "I-3352\r\n", "N261213\r\n", "J210509\r\n", "Z\r\n"}));
  EXPECT_EQ(host.pauses, (std::vector<int>{80, 80, 100, 100}));
  EXPECT_TRUE(link->state().temmaMode);
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_NEAR(link->state().scopeDC, -33.8667 * kPi / 180, 1e-12);

  link->SendScopeCommand(kCmdGoto);
  link->AppendReceived("R0\r\n");
  link->ProcessReplies();
  EXPECT_EQ(sink.LastPanel(), kMsgConnected);
  link->SendScopeCommand(kCmdSync);
  link->AppendReceived("R1\r\n");
  link->ProcessReplies();
  EXPECT_EQ(sink.LastPanel(), "SYNC error !!");
  link->SendScopeCommand(kCmdPosition);
  link->AppendReceived("E05306+4530X\r\n");
  link->ProcessReplies();
  EXPECT_NEAR(link->state().scopeRA, (5 + 30.6 / 60) * kPi / 12, 1e-12);
  EXPECT_NEAR(link->state().scopeDC, (45.5) * kPi / 180, 1e-12);
  link->SendScopeCommand(kCmdPosition);
  link->AppendReceived("E05306+4530X\n\r");  // CR not at character 12
  link->ProcessReplies();
  EXPECT_EQ(sink.LastPanel(), kMsgParserFailure);
  EXPECT_FALSE(link->SendScopeCommand(kCmdStatus));  // no such Temma command
}

// --- connect

TEST_F(LinkTest, PortThatCannotBeOpened) {
  openFails = true;
  EXPECT_FALSE(link->OpenLink(Request(kScopeEDave2)));
  EXPECT_FALSE(link->IsOpen());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "確認");
  EXPECT_EQ(sink.boxes[0].text, "通信ポートを開けません。");
  EXPECT_EQ(sink.panel3, (std::vector<std::string>{"接続の手続き中", ""}));
  EXPECT_FALSE(host.waitCursor);
  EXPECT_EQ(host.opened, 0);
}

TEST_F(LinkTest, PortSettingsRefused) {
  sh->configureOk = false;
  EXPECT_FALSE(link->OpenLink(Request(kScopeEDave2)));
  EXPECT_FALSE(link->IsOpen());
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "GetLastError");
  EXPECT_EQ(sink.boxes[0].text, "The parameter is incorrect.");
  EXPECT_EQ(sink.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(sink.boxes[1].caption, "確認");
  EXPECT_EQ(sink.boxes[1].text, "通信ポートの初期化ができませんでした。");
  EXPECT_TRUE(sh->closed);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(sink.LastPanel(), "");
  EXPECT_EQ(host.opened, 0);
}

TEST_F(LinkTest, InitialPositionByControllerAndTubeDirection) {
  struct C {
    const char* name;
    int scope;
    int dir;  // ScopeDir
    double ra, dc;
    bool valid;
  };
  const double lst = 2.0, preHA = 0.5, preRA = 1.2, preDC = 0.3, lat = 35.0 * kPi / 180;
  const C cases[] = {
      {"E-DAVE2 zenith", kScopeEDave2, 0, lst, lat, false},
      {"E-DAVE2 continue", kScopeEDave2, 1, lst - preHA, preDC, true},
      {"LX200 zenith", kScopeLx200, 0, lst, 0.0, false},
      {"LX200 continue", kScopeLx200, 1, lst - preHA, preDC, false},
      {"Temma zenith", kScopeTemma, 0, lst, lat, false},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    host.lst = lst;
    TelescopeState& s = link->state();
    s.preRA = preRA;
    s.preDC = preDC;
    s.preHA = preHA;
    ConnectRequest r = Request(c.scope);
    r.ctl.ScopeDir = c.dir;
    ASSERT_TRUE(link->OpenLink(r));
    EXPECT_NEAR(s.scopeRA, c.ra, 1e-12);
    EXPECT_NEAR(s.scopeDC, c.dc, 1e-12);
    EXPECT_EQ(s.positionValid, c.valid);
    EXPECT_NEAR(s.targetRA, c.ra, 1e-12);
    if (c.dir == 0) {
      EXPECT_EQ(s.preRA, lst);
      EXPECT_EQ(s.preHA, 0.0);
    }
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(sink.LastPanel(), kMsgConnected);
    EXPECT_TRUE(sh->dtr);
  }
}

TEST_F(LinkTest, CommunicationLog) {
  ConnectRequest r = Request(kScopeEDave2);
  r.logging = true;
  UseEDave2({});
  ASSERT_TRUE(link->OpenLink(r));
  for (int i = 0; i < 6; ++i) Cycle();
  link->MenuDisconnectClick();
  Cycle();
  EXPECT_FALSE(link->IsOpen());
  std::ifstream in(dir.path() / "Zib.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  EXPECT_EQ(log.rfind("Zib logging start..\r\nSend: RD#0007BB85#0007BB85\r\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("Rcv: OK\r\r\n"), std::string::npos);
  EXPECT_NE(log.find("Rcv: GP#00001234#FFFFFFFE#\r\r\n"), std::string::npos);
  EXPECT_NE(log.find("Connection completed!!\r\n"), std::string::npos);
  EXPECT_NE(log.find("Send: SP0\r\r\n"), std::string::npos);
}

TEST_F(LinkTest, LogFileThatCannotBeCreated) {
  programDir = dir.path() / "missing" / "folder";
  Reset();
  ConnectRequest r = Request(kScopeLx200);
  r.logging = true;
  ASSERT_TRUE(link->OpenLink(r));
  EXPECT_TRUE(sink.Paneled(kMsgLogOpenFailed));
  EXPECT_FALSE(link->state().logging);
  EXPECT_EQ(sink.LastPanel(), kMsgConnected);
}

// --- disconnect

TEST_F(LinkTest, DisconnectLx200AndTemmaClosesAtOnce) {
  for (int scope : {kScopeLx200, kScopeTemma}) {
    SCOPED_TRACE(scope);
    Reset();
    host.lst = 1.0;
    ASSERT_TRUE(link->OpenLink(Request(scope)));
    link->state().scopeRA = 2.5;
    link->state().scopeDC = 0.25;
    link->MenuDisconnectClick();
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.saved.preRA, 2.5);
    EXPECT_EQ(host.saved.preDC, 0.25);
    EXPECT_NEAR(host.saved.preHA, 1.0 - 2.5 + 2 * kPi, 1e-12);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(sink.LastPanel(), kMsgDisconnected);
    EXPECT_FALSE(sh->dtr);
    EXPECT_TRUE(sh->closed);
    EXPECT_FALSE(link->state().temmaMode);
    EXPECT_FALSE(link->state().positionValid);
  }
}

TEST_F(LinkTest, DisconnectEDave2ClosesOnTheStopReply) {
  ConnectEDave2();
  // A poll whose reply never came sits at the head of the queue.
  Answer([](const std::string& t) { return t == "SP0\r" ? std::string("OK\r") : std::string(); });
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  link->MenuDisconnectClick();
  EXPECT_TRUE(link->IsOpen());
  EXPECT_EQ(LastWrite(), "SP0\r");
  EXPECT_EQ(link->QueuedReplies(), 1);
  EXPECT_EQ(host.saves, 1);
  Cycle();
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(sink.LastPanel(), kMsgDisconnected);
}

TEST_F(LinkTest, StopReplyThatNeverComesLeavesTheLinkOpenAndDisconnectWorksAgain) {
  EDave2Script s;
  s.silentToStop = true;
  ConnectEDave2(s);
  link->MenuDisconnectClick();
  for (int i = 0; i < 10; ++i) Cycle();
  EXPECT_TRUE(link->IsOpen());
  EXPECT_TRUE(link->state().closing);
  Answer([](const std::string&) { return std::string("OK\r"); });
  link->MenuDisconnectClick();
  EXPECT_EQ(host.saves, 2);
  Cycle();
  EXPECT_FALSE(link->IsOpen());
}

TEST_F(LinkTest, DisconnectAltAzimuthClosesOnTheLastOfItsTwoReplies) {
  UseEDave2({});
  ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2, kMountAltAz)));
  for (int i = 0; i < 6 && link->state().handshake; ++i) Cycle();
  ASSERT_FALSE(link->state().handshake);
  link->MenuDisconnectClick();
  EXPECT_EQ(LastWrite(), "VB#00000000#00000000\rSP0\r");
  EXPECT_EQ(link->QueuedReplies(), 2);
  link->AppendReceived("OK\r");
  link->ProcessReplies();
  EXPECT_TRUE(link->IsOpen());
  link->AppendReceived("OK\r");
  link->ProcessReplies();
  EXPECT_FALSE(link->IsOpen());
}

TEST_F(LinkTest, DeviceLostClosesTheLinkAndSavesThePosition) {
  ConnectEDave2();
  link->state().scopeRA = 0.75;
  {
    std::lock_guard lk(sh->mu);
    sh->hungUp = true;
    sh->cv.notify_all();
  }
  for (int i = 0; i < 2000 && !link->LostPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(link->LostPending());
  EXPECT_TRUE(link->IsOpen());  // closed by the cycle, not by the receive thread
  link->Cycle();
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(sink.LastPanel(), kMsgDeviceLost);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.saved.preRA, 0.75);
  EXPECT_EQ(host.closed, 1);
  EXPECT_FALSE(link->LostPending());
  EXPECT_FALSE(link->SendScopeCommand(kCmdPosition));
  // The link can be opened again.
  sh->hungUp = false;
  sh->interrupted = false;
  EXPECT_TRUE(link->OpenLink(Request(kScopeLx200)));
}

}  // namespace
}  // namespace zib
