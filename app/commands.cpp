#include "app/commands.h"

namespace zib {

namespace {

constexpr bool E = true, D = false;   // enabled / disabled
constexpr bool V = true, H = false;   // visible / hidden
constexpr bool S = true, N = false;   // separator before / none
constexpr bool C = true, P = false;   // checkable / plain

constexpr CmdInfo M(Cmd id, const char* name, int menu, const char* caption, const char* shortcut, bool sep,
                    bool checkable, bool enabled, bool visible, bool checked = false) {
  return {id, name, Place::Menu, menu, caption, shortcut, "", sep, checkable, enabled, visible, checked};
}
constexpr CmdInfo B(Cmd id, const char* name, Place place, const char* caption, const char* hint, bool checkable,
                    bool enabled, bool checked = false) {
  return {id, name, place, -1, caption, "", hint, N, checkable, enabled, V, checked};
}

#define ID(x) Cmd::x, #x

constexpr std::array<CmdInfo, kCmdCount> kTable = {{
    M(ID(MenuSaveScr), 0, "画面保存(&S)...", "", N, P, E, V),
    M(ID(MenuDispLog), 0, "ログ表示(&D)...", "Ctrl+L", S, P, E, V),
    M(ID(MenuSaveLog), 0, "ログ保存(&L)...", "", N, P, E, V),
    M(ID(MenuClearLog), 0, "ログ消去(&C)...", "", N, P, E, V),
    M(ID(MenuLoadRsv), 0, "予約ﾃﾞｰﾀ読出し(&R)...", "", S, P, E, V),
    M(ID(MenuEditRsv), 0, "予約データ編集(&E)...", "", N, P, E, V),
    M(ID(MenuSaveRsv), 0, "予約ﾃﾞｰﾀ保存(&H)...", "", N, P, E, V),
    M(ID(MenuClrRsv), 0, "予約ﾃﾞｰﾀクリア(&K)...", "", N, P, E, V),
    M(ID(MenuSet), 0, "環境設定(&P)...", "Ctrl+E", S, P, E, V),
    M(ID(MenuExit), 0, "終了(&X)", "Ctrl+X", S, P, E, V),

    M(ID(MenuToolBarSet), 1, "ﾂｰﾙﾊﾞｰ設定(&S)", "", N, C, E, V, true),
    M(ID(MenuToolBarView), 1, "ﾂｰﾙﾊﾞｰ視界(&V)", "", N, C, E, V, true),
    M(ID(MenuStsBarDisp), 1, "ｽﾃｰﾀｽﾊﾞｰ表示(&D)", "", N, C, E, V, true),

    M(ID(MenuSetTime), 2, "設定(&S)...", "", N, P, E, V),
    M(ID(MenuFwdTime), 2, "進む(&F)", "Ctrl+F", N, P, E, V),
    M(ID(MenuBwdTime), 2, "戻る(&B)", "Ctrl+B", N, P, E, V),
    M(ID(MenuResetTime), 2, "ﾘｾｯﾄ(&R)", "Ctrl+R", N, P, E, V),
    M(ID(MenuTraceObj), 2, "移動体のトレース(&M)", "", S, C, E, H),
    M(ID(MenuTraceAsat), 2, "人工衛星のトレース(&A)", "", N, C, E, H),
    M(ID(MenuTimeSet), 2, "時刻合せ(&T)...", "", N, P, E, V),

    M(ID(MenuCon), 3, "設定(&C)...", "Ctrl+C", N, P, E, V),
    M(ID(MenuViewMove), 3, "移動(&V)...", "Ctrl+V", N, P, D, V),

    M(ID(MenuConnect), 4, "接続(&T)...", "Ctrl+T", N, P, E, V),
    M(ID(MenuRIDID2), 4, "E-DAVE2設定(&E)...", "", N, P, D, H),
    M(ID(MenuDisconnect), 4, "切断(&D)", "", N, P, D, V),
    M(ID(MenuSendComm), 4, "ｺﾏﾝﾄﾞ送信(&C)", "", S, P, D, H),
    M(ID(MenuDeliver), 4, "導入(&M)...", "Ctrl+M", N, P, E, V),
    M(ID(MenuShift), 4, "移動(&B)...", "Ctrl+N", N, P, D, V),
    M(ID(MenuSync), 4, "同期(&Y)...", "Ctrl+Y", N, P, D, V),
    M(ID(MenuRevPos), 4, "反転導入(&R)", "", N, P, D, H),
    M(ID(MenuTrkMoveObj), 4, "移動体追尾(&K)...", "", N, C, D, H),
    M(ID(MenuLearnDrvErr), 4, "導入エラー学習(&L)", "", S, C, D, V),
    M(ID(MenuPntErrParm), 4, "機械誤差...", "", N, P, E, V),
    M(ID(MenuGetImage), 4, "撮像(&G)", "Ctrl+G", S, P, D, V),
    M(ID(MenuSaveImage), 4, "保存(&S)", "Ctrl+S", N, P, D, V),
    M(ID(MenuAutoDrive), 4, "自動運転(&A)...", "Ctrl+A", S, C, D, V),
    M(ID(MenuAutoDrivePause), 4, "一時停止(&P)", "Ctrl+P", N, C, D, V),

    M(ID(MenuCvtComet), 5, "Comet変換(&C)", "", N, P, E, H),
    M(ID(MenuCvtAstorb), 5, "Astorb変換(&B)...", "", N, P, E, H),
    M(ID(MenuCvtAsat), 5, "人工衛星変換(&S)", "", N, P, E, H),
    M(ID(MenuPlotAstorb), 5, "小惑星表示(&M)", "", S, C, E, H),

    M(ID(MenuAbout), kHelpMenu, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "", N, P, E, V),

    B(ID(SpeedButtonIndex), Place::ToolBarSet, "索引", "索引ﾓｰﾄﾞ", C, E),
    B(ID(SpeedButtonSetTime), Place::ToolBarSet, "時設", "時間設定", P, E),
    B(ID(SpeedButtonCon), Place::ToolBarSet, "視設", "視界設定", P, E),
    B(ID(SpeedButtonAltaz), Place::ToolBarSet, "地平", "地平ﾓｰﾄﾞ", C, E, true),
    B(ID(SpeedButtonPolar), Place::ToolBarSet, "赤道", "赤道ﾓｰﾄﾞ", C, E),
    B(ID(SpeedButtonTimeSet), Place::ToolBarSet, "時合", "時刻合せ", P, E),
    B(ID(SpeedButtonConnect), Place::ToolBarSet, "接続", "回線接続", P, E),
    B(ID(SpeedButtonDisconnect), Place::ToolBarSet, "切断", "回線切断", P, D),
    B(ID(SpeedButtonDeliver), Place::ToolBarSet, "導入", "天体の導入", P, E),
    B(ID(SpeedButtonShift), Place::ToolBarSet, "ｼﾌﾄ", "視野移動", P, D),
    B(ID(SpeedButtonResetPos), Place::ToolBarSet, "戻る", "基準点に戻す", P, D),
    B(ID(SpeedButtonSync), Place::ToolBarSet, "同期", "望遠鏡と同期", P, D),
    B(ID(SpeedButtonRsvNext), Place::ToolBarSet, "予次", "次の予約天体", P, D),
    B(ID(SpeedButtonManual), Place::ToolBarSet, "移動", "位置のマニュアル移動", P, D),

    B(ID(SpeedButtonZoomIn), Place::ToolBarView, "ｽﾞｰﾑｲﾝ", "ｽﾞｰﾑｲﾝ", P, E),
    B(ID(SpeedButtonZoomOut), Place::ToolBarView, "ｽﾞｰﾑｱｳﾄ", "ｽﾞｰﾑｱｳﾄ", P, E),
    B(ID(SpeedButtonMoveNorth), Place::ToolBarView, "北へ", "北へ", P, E),
    B(ID(SpeedButtonMoveSouth), Place::ToolBarView, "南へ", "南へ", P, E),
    B(ID(SpeedButtonMoveEast), Place::ToolBarView, "東へ", "東へ", P, E),
    B(ID(SpeedButtonMoveWest), Place::ToolBarView, "西へ", "西へ", P, E),
    B(ID(SpeedButtonIsConLine), Place::ToolBarView, "星座線", "星座線", C, E, true),
    B(ID(SpeedButtonIsConName), Place::ToolBarView, "星座名", "星座名", C, E),
    B(ID(SpeedButtonIsStarName), Place::ToolBarView, "名称", "名称", C, E),
    B(ID(SpeedButtonIsStarAlg), Place::ToolBarView, "略符", "略符", C, E),
    B(ID(SpeedButtonIsBscNo), Place::ToolBarView, "星表番号", "星表番号", C, E),
    B(ID(SpeedButtonIsFstar), Place::ToolBarView, "微光星", "微光星", C, E),
    B(ID(SpeedButtonIsPlanet), Place::ToolBarView, "惑星", "惑星", C, E, true),
    B(ID(SpeedButtonIsComet), Place::ToolBarView, "彗星", "彗星", C, E),
    B(ID(SpeedButtonIsM), Place::ToolBarView, "Ｍ", "Ｍ", C, E),
    B(ID(SpeedButtonIsNgc), Place::ToolBarView, "NGC", "NGC", C, E),
    B(ID(SpeedButtonIsIc), Place::ToolBarView, "IC", "IC", C, E),
    B(ID(SpeedButtonIsUgc), Place::ToolBarView, "UGC", "UGC", C, E),
    B(ID(SpeedButtonIsHorizLine), Place::ToolBarView, "地線", "地線", C, E),
    B(ID(SpeedButtonFwdTime), Place::ToolBarView, "時間進む", "時間進む", P, E),
    B(ID(SpeedButtonBwdTime), Place::ToolBarView, "時間戻る", "時間戻る", P, E),
    B(ID(SpeedButtonResetTime), Place::ToolBarView, "現在", "現在", P, E),
    B(ID(SpeedButtonRealTime), Place::ToolBarView, "実時", "実時", C, E),

    B(ID(PopupToolBarSet), Place::PopupToolBar, "ﾂｰﾙﾊﾞｰ設定", "", C, E, true),
    B(ID(PopupToolBarView), Place::PopupToolBar, "ﾂｰﾙﾊﾞｰ視界", "", C, E, true),
    B(ID(PopupStsBarShow), Place::PopupStatusBar, "ｽﾃｰﾀｽﾊﾞｰを表示する", "", C, E, true),
    B(ID(PopupStsBarHide), Place::PopupStatusBar, "ｽﾃｰﾀｽﾊﾞｰを隠す", "", C, E),
}};

#undef ID

constexpr bool TableInOrder() {
  for (int i = 0; i < kCmdCount; ++i)
    if (static_cast<int>(kTable[static_cast<size_t>(i)].id) != i) return false;
  return true;
}
static_assert(TableInOrder(), "the command table follows the order of Cmd");

}  // namespace

const std::array<CmdInfo, kCmdCount>& CommandTable() { return kTable; }
const CmdInfo& Info(Cmd c) { return kTable[static_cast<size_t>(c)]; }

CommandModel::CommandModel() {
  for (const auto& i : kTable) checked_[static_cast<size_t>(i.id)] = i.checked;
}

bool CommandModel::HeldByAutoDrive(Cmd c) {
  switch (c) {
    case Cmd::MenuGetImage:
    case Cmd::MenuSaveImage:
    case Cmd::MenuDeliver:
    case Cmd::MenuSync:
    case Cmd::MenuLearnDrvErr:
    case Cmd::MenuShift:
    case Cmd::MenuTrkMoveObj:
    case Cmd::MenuRevPos:
    case Cmd::SpeedButtonSetTime:
    case Cmd::SpeedButtonTimeSet:
    case Cmd::SpeedButtonResetTime:
    case Cmd::SpeedButtonRealTime:
    case Cmd::SpeedButtonDeliver:
    case Cmd::SpeedButtonSync:
    case Cmd::SpeedButtonManual:
    case Cmd::SpeedButtonShift:
    case Cmd::SpeedButtonResetPos:
    case Cmd::SpeedButtonRsvNext: return true;
    default: return false;
  }
}

bool CommandModel::MenuEnabled(int menu) const {
  if (menu == kMenuTime && autoDrive_ != AutoDriveHold::Off) return false;
  if (menu == kMenuTime || menu == kMenuConvert) return !linkOpen_;
  return true;
}

void CommandModel::SetRealTime(bool on) {
  realTime_ = on;
  if (on) {
    checked_[static_cast<size_t>(Cmd::MenuTraceObj)] = false;
    checked_[static_cast<size_t>(Cmd::MenuTraceAsat)] = false;
  }
}

void CommandModel::ApplyInputFiles(const std::function<bool(const char*)>& exists) {
  for (const auto& f : kFileItems) fileShown_[static_cast<size_t>(f.cmd)] = exists(f.file);
}

void CommandModel::LinkOpened(int targetScope, int mountId) {
  linkOpen_ = true;
  scope_ = targetScope;
  mount_ = mountId;
  positionKnown_ = false;
  if (scope_ == kScopeDave) trkShown_ = true;
  if (scope_ == kScopeDave && mount_ == kMountGerman) revShown_ = true;
  SetRealTime(true);  // the chart follows the clock while connected
}

void CommandModel::LinkClosed() {
  linkOpen_ = false;
  positionKnown_ = false;
  checked_[static_cast<size_t>(Cmd::MenuLearnDrvErr)] = false;
  checked_[static_cast<size_t>(Cmd::MenuTrkMoveObj)] = false;
  SetRealTime(false);
}

void CommandModel::SetViewMode(int mode, bool southIndex) {
  viewMode_ = mode;
  southIndex_ = southIndex;
  painted_.reset();
}

std::optional<ModeControls> CommandModel::Controls() const {
  if (!viewMode_) return std::nullopt;
  ChartView v;
  v.viewMode = *viewMode_;
  v.indexNorth = !southIndex_;
  return v.Controls(linkOpen_, reservations_);
}

CmdState CommandModel::State(Cmd c) const {
  const CmdInfo& info = Info(c);
  const size_t i = static_cast<size_t>(c);
  CmdState s{info.enabled, info.visible, checked_[i]};
  const std::optional<int> mode = viewMode_;
  const std::optional<ModeControls> mc = Controls();
  // A control of the view mode; before the first mode is set, its state in
  // the table.
  auto byMode = [&](bool ModeControls::*field) { return mc ? (*mc).*field : info.enabled; };
  const bool equatorial = !mode || *mode == kViewEquatorial;
  const bool dave = scope_ == kScopeDave;
  switch (c) {
    case Cmd::MenuToolBarSet:
    case Cmd::PopupToolBarSet: s.checked = toolBarSet_; break;
    case Cmd::MenuToolBarView:
    case Cmd::PopupToolBarView: s.checked = toolBarView_; break;
    case Cmd::MenuStsBarDisp:
    case Cmd::PopupStsBarShow: s.checked = statusBar_; break;
    case Cmd::PopupStsBarHide: s.checked = !statusBar_; break;

    case Cmd::MenuFwdTime:
    case Cmd::MenuBwdTime:
    case Cmd::MenuResetTime:
    case Cmd::SpeedButtonFwdTime:
    case Cmd::SpeedButtonBwdTime:
    case Cmd::SpeedButtonResetTime: s.enabled = !realTime_ && !linkOpen_; break;
    case Cmd::SpeedButtonSetTime:
    case Cmd::SpeedButtonTimeSet: s.enabled = !linkOpen_; break;
    case Cmd::SpeedButtonRealTime:
      s.enabled = !linkOpen_;
      s.checked = realTime_;
      break;
    case Cmd::MenuTraceObj:
      s.visible = fileShown_[i];
      s.enabled = !realTime_;
      break;
    case Cmd::MenuTraceAsat:
      s.visible = fileShown_[i];
      s.enabled = !realTime_ && byMode(&ModeControls::menuTraceAsat);
      break;
    case Cmd::MenuCvtComet:
    case Cmd::MenuCvtAstorb:
    case Cmd::MenuCvtAsat: s.visible = fileShown_[i]; break;
    case Cmd::MenuPlotAstorb:
      s.visible = fileShown_[i];
      s.enabled = painted_ ? painted_->plotAstorb : equatorial;
      s.checked = s.checked && s.enabled;
      break;
    case Cmd::MenuViewMove: s.enabled = byMode(&ModeControls::menuViewMove); break;

    case Cmd::MenuConnect:
    case Cmd::MenuPntErrParm:
    case Cmd::SpeedButtonConnect: s.enabled = !linkOpen_; break;
    case Cmd::MenuDisconnect:
    case Cmd::SpeedButtonDisconnect:
    case Cmd::MenuGetImage:
    case Cmd::MenuSaveImage:
    case Cmd::MenuShift: s.enabled = linkOpen_; break;
    case Cmd::SpeedButtonShift: s.enabled = mc ? mc->shift : linkOpen_; break;
    case Cmd::SpeedButtonResetPos: s.enabled = mc ? mc->resetPos : linkOpen_; break;
    case Cmd::SpeedButtonRsvNext: s.enabled = mc ? mc->rsvNext : linkOpen_ && reservations_ > 1; break;
    case Cmd::SpeedButtonManual: s.enabled = linkOpen_ && dave; break;
    case Cmd::MenuTrkMoveObj:
      s.visible = trkShown_;
      s.enabled = linkOpen_ && dave && movingObject_;
      break;
    case Cmd::MenuRevPos:
      s.visible = revShown_;
      s.enabled = linkOpen_ && dave && mount_ == kMountGerman;
      break;
    case Cmd::MenuRIDID2:
      s.visible = edave2Answered_;
      s.enabled = linkOpen_ && edave2Answered_;
      break;
    case Cmd::MenuSync:
    case Cmd::SpeedButtonSync:
    case Cmd::MenuLearnDrvErr: s.enabled = positionKnown_; break;

    case Cmd::MenuDeliver:
    case Cmd::SpeedButtonDeliver: s.enabled = painted_ ? painted_->deliver : equatorial; break;
    case Cmd::SpeedButtonIsStarAlg: s.enabled = byMode(&ModeControls::starAlg); break;
    case Cmd::SpeedButtonIsBscNo: s.enabled = byMode(&ModeControls::bscNo); break;
    case Cmd::SpeedButtonIsFstar: s.enabled = byMode(&ModeControls::fstar); break;
    case Cmd::SpeedButtonIsM: s.enabled = byMode(&ModeControls::messier); break;
    case Cmd::SpeedButtonIsNgc: s.enabled = byMode(&ModeControls::ngc); break;
    case Cmd::SpeedButtonIsIc: s.enabled = byMode(&ModeControls::ic); break;
    case Cmd::SpeedButtonIsUgc: s.enabled = byMode(&ModeControls::ugc); break;
    case Cmd::SpeedButtonIsHorizLine: s.enabled = byMode(&ModeControls::horizLine); break;
    case Cmd::SpeedButtonZoomIn: s.enabled = byMode(&ModeControls::zoomIn); break;
    case Cmd::SpeedButtonZoomOut: s.enabled = byMode(&ModeControls::zoomOut); break;
    case Cmd::SpeedButtonMoveNorth:
      s.enabled = painted_ && painted_->moveNorth ? *painted_->moveNorth : byMode(&ModeControls::moveNorth);
      break;
    case Cmd::SpeedButtonMoveSouth:
      s.enabled = painted_ && painted_->moveSouth ? *painted_->moveSouth : byMode(&ModeControls::moveSouth);
      break;
    case Cmd::SpeedButtonMoveEast: s.enabled = byMode(&ModeControls::moveEast); break;
    case Cmd::SpeedButtonMoveWest: s.enabled = byMode(&ModeControls::moveWest); break;
    case Cmd::SpeedButtonAltaz: s.checked = mode ? *mode == kViewHorizon : s.checked; break;
    case Cmd::SpeedButtonIndex: s.checked = mode ? *mode == kViewIndex : s.checked; break;
    case Cmd::SpeedButtonPolar: s.checked = mode ? *mode == kViewEquatorial : s.checked; break;
    case Cmd::MenuAutoDrive:
      s.enabled = linkOpen_ && autoDrive_ != AutoDriveHold::Paused;
      s.checked = autoDrive_ != AutoDriveHold::Off;
      break;
    case Cmd::MenuAutoDrivePause:
      s.enabled = autoDrive_ == AutoDriveHold::Running || autoDrive_ == AutoDriveHold::Paused;
      s.checked = autoDrive_ == AutoDriveHold::Paused;
      break;
    default: break;
  }
  if (autoDrive_ != AutoDriveHold::Off && HeldByAutoDrive(c)) s.enabled = false;
  return s;
}

}  // namespace zib
