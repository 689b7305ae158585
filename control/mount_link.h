#pragma once
// The open link to a mount controller: the connect sequence, the single
// write path, the received text and the reply queue, reply processing with
// the E-DAVE2 handshake and parameter transfer, the disconnect sequence and
// the communication log "Zib.log". Plain C++.
//
// Locks: the program lock (the caller's) is the outer lock; every public
// call except AppendReceived is made with it held. The link's own lock
// guards the received text, the reply queue and the write path; the receive
// thread's hand-over takes only that lock. Nothing here waits for the user
// interface: panels and message boxes go through IUiSink, which returns at
// once.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "control/link_buffers.h"
#include "control/link_types.h"
#include "control/receive_thread.h"
#include "control/scope_commands.h"
#include "control/telescope_state.h"
#include "platform/clock.h"
#include "platform/transport.h"
#include "platform/ui_sink.h"

namespace zib {

// Texts of the link.
inline constexpr const char* kCaptionConfirm = "確認";
inline constexpr const char* kMsgConnecting = "接続の手続き中";
inline constexpr const char* kMsgCannotOpen = "通信ポートを開けません。";
inline constexpr const char* kMsgCannotInit = "通信ポートの初期化ができませんでした。";
inline constexpr const char* kCaptionLastError = "GetLastError";
inline constexpr const char* kMsgLogOpenFailed = "ログファイルのオープンに失敗！！";
inline constexpr const char* kMsgConnected = "接続しました";
inline constexpr const char* kMsgDisconnected = "回線を切断しました";
inline constexpr const char* kMsgDeviceLost = "回線が切断されました（装置が応答しません）";
inline constexpr const char* kMsgNoCommunication = "通信が出来ません";
inline constexpr const char* kMsgTransferFailed = "E-DAVE2のコマンド送信に失敗しました";
inline constexpr const char* kMsgTransferDone = "E-DAVE2のコマンド送信が完了しました";
inline constexpr const char* kMsgParserFailure = "受信データに矛盾発生！！";
inline constexpr const char* kMsgCommandError = "コマンドエラー";
inline constexpr const char* kMsgCommFailed = "通信に失敗しました";
inline constexpr const char* kMsgParamHint = "制御ﾒﾆｭｰからE-DAVE2の設定を変更できます";
inline constexpr const char* kMsgNotIdle = "アイドル状態でない";
inline constexpr const char* kLogFileName = "Zib.log";

// What the link asks of the program around it (the main window's objects).
// Called with the program lock held; none may wait for the user.
class ILinkHost {
 public:
  virtual ~ILinkHost() = default;
  virtual double NowJdUT() = 0;          // the current instant
  virtual double LocalSidereal() = 0;    // radians
  virtual LocalDateTime LocalNow() = 0;  // the computer's local date and time
  // A pause between start-up lines (tests record it instead of sleeping).
  virtual void Pause(int ms) = 0;
  // Azimuth and altitude (radians) of an apparent place at the current instant.
  virtual void Horizontal(double ra, double dec, double& az, double& alt) = 0;
  // The running settings (with preRA, preDC, preHA) are written to the store.
  virtual void SaveSettings(const TelescopeState& s) = 0;
  // Menus and buttons of an opened link (real-time mode forced on; for the
  // LX200 the chart labels become English).
  virtual void LinkOpened(const TelescopeState& s) = 0;
  // Menus and buttons restored; real-time mode off.
  virtual void LinkClosed(const TelescopeState& s) = 0;
  // The E-DAVE2 parameter command shown and enabled, or hidden and disabled.
  virtual void ParameterCommand(bool shown) = 0;
  virtual void WaitCursor(bool on) = 0;
  // A "GP" reply outside the handshake: the position update of the cycle.
  virtual void PositionReply() {}
  // A controller error abandoned the goto: moving-object tracking unchecked.
  virtual void GotoAbandoned() {}
};

class MountLink {
 public:
  MountLink(IUiSink& sink, ILinkHost& host, TransportOpener opener, std::filesystem::path programDir);
  ~MountLink();
  MountLink(const MountLink&) = delete;
  MountLink& operator=(const MountLink&) = delete;

  TelescopeState& state() { return state_; }
  const TelescopeState& state() const { return state_; }
  bool IsOpen() const { return transport_ != nullptr; }

  // The connect sequence; false when the port could not be opened or set up.
  bool OpenLink(const ConnectRequest& req);
  // Writes the command of the configured controller and queues its replies.
  // False when nothing was written (no such command, no link, queue full,
  // write refused).
  bool SendScopeCommand(int code);
  // Once per control cycle while connected.
  void ProcessReplies();
  // The control cycle's part of the link: a device that went away is
  // closed, otherwise the replies are processed.
  void Cycle();
  void ClearReplies();
  void TemmaStartup();
  // "切断": position recorded, settings saved, closing; LX200 and Temma
  // close at once, the E-DAVE2 on its stop reply.
  void MenuDisconnectClick();
  // Stops the receive thread, closes the port and restores the menus. Asked
  // for during reply processing, it runs when the processing ends. Never
  // called from the receive thread.
  void CloseLink();
  // The parameter transfer 16 → 17 → 18 → 19, with its own 5-second watch.
  void StartParameterTransfer();

  // A line of the communication log (when logging).
  void Note(std::string_view text);

  // The receive thread's hand-over (any thread; takes only the link lock).
  void AppendReceived(std::string_view burst);
  // Set by the receive thread when the device went away.
  bool LostPending() const { return lost_.load(); }

  // Commands written since the link was made (each text counts once).
  std::uint64_t SentCount();

  // For the tests and the benchmarks.
  std::string WaitingText();
  int QueuedReplies();
  std::size_t DroppedCharacters();

 private:
  // Ok: consumed, go on; Last: consumed, stop; Stop: stop (the replies were
  // cleared); Fail: parser failure; Closed: the link is to close.
  enum class Parse { Ok, Last, Fail, Stop, Closed };

  bool SendLocked(int code);
  bool WriteLocked(const std::string& text);
  void ClearLocked();
  Parse ParseEDave2(const ReplyEntry& e, std::string_view reply);
  Parse ParseLx200(const ReplyEntry& e, std::string_view reply);
  Parse ParseTemma(const ReplyEntry& e, std::string_view reply);
  void StartTracking();
  void RecordPosition();
  void HandleLost();
  void Log(std::string_view text);
  void CloseLog();
  void Panel(const std::string& text) { sink_.SetStatusPanel(3, text); }
  void Message(const char* caption, const char* text) { sink_.ShowMessage(caption, text, MsgIcon::Warning); }

  IUiSink& sink_;
  ILinkHost& host_;
  TransportOpener opener_;
  std::filesystem::path programDir_;
  TelescopeState state_;

  // RxBuffer, ReplyQueue, the write path. Recursive: a host callback made
  // during reply processing may send a command.
  std::recursive_mutex mu_;
  RxBuffer rx_;
  ReplyQueue queue_;
  std::unique_ptr<ILinkTransport> transport_;
  std::unique_ptr<ReceiveThread> receiver_;
  std::atomic<bool> lost_{false};
  std::FILE* log_ = nullptr;
  bool closeRequested_ = false;  // CloseLink asked for during reply processing
  bool inProcess_ = false;       // reply processing is running
  std::uint64_t sent_ = 0;       // commands written
};

}  // namespace zib
