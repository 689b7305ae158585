#pragma once
// Automatic operation ("自動運転"): unattended imaging over a mosaic of
// fields around the reference position or over the reservation list, with
// the camera control program driven through its batch documents. Here are
// the parameters and their dialog (TFormAutoDrv), the timing of a run in
// ten-second windows, the mosaic's order of fields, and the camera
// commands. The main window's side (the commands held during a run, the
// slews, the report) is in Shell (app/shell_auto_drive.cpp). Plain C++.
//
// A run, window by window (a window is the ten seconds the one-second cycle
// counts, from a second 0, 1 or 2 of each ten): the counter starts at the
// slew time, the telescope being on the first field; "GetImage.kmr" is
// opened at once. When the counter reaches slew + exposure, "SaveImage.kmr"
// is opened; when it reaches the cycle length (slew + exposure + transfer)
// the next field is slewed to and the counter starts again at 0; when it
// reaches the slew time, "GetImage.kmr" again. The camera documents are
// opened only with the camera linked and outside test mode. A pause stops
// the counting; the run ends at the step after the last field.
#include <array>
#include <filesystem>
#include <string>

#include "control/manual_motion.h"

namespace zib {

class IDocumentOpener;

// Texts.
inline constexpr const char* kAutoDrvCaption = "Zib - 自動運転パラメタ";
inline constexpr const char* kMsgNoReservations = "予約データがありません！！";
inline constexpr const char* kMsgNoReferencePoint = "基準点が指定されていません！！";
inline constexpr const char* kMsgNoCameraControl = "カメラ制御はできません";
inline constexpr const char* kMsgAutoDriveEnds = "自動運転を終了します！！";
inline constexpr const char* kMsgAutoDriveSlewFailed = "導入できないため自動運転を中止します";
inline constexpr const char* kMsgAutoDriveLinkLost = "通信が切断されたため自動運転を中止します";
inline constexpr const char* kReportAutoDriveStart = "自動運転開始";
inline constexpr const char* kReportAutoDriveEnd = "自動運転終了";
inline constexpr const char* kPanelAutoDriveReservation = "自動運転中（予約モード）";
inline constexpr const char* kPanelAutoDriveMosaic = "自動運転中（モザイクモード）";
inline constexpr const char* kPanelAutoDrivePaused = "自動運転を一時停止します";
inline constexpr const char* kPanelAutoDriveRunning = "自動運転中";

// The camera control program's batch documents, in the program's folder.
inline constexpr const char* kGetImageBatch = "GetImage.kmr";
inline constexpr const char* kSaveImageBatch = "SaveImage.kmr";
inline constexpr const char* kMsgNoGetImageBatch = "撮像制御バッチがありません";
inline constexpr const char* kMsgNoSaveImageBatch = "保存制御バッチがありません";
inline constexpr const char* kMsgGetImageFailed = "撮像バッチの実行に失敗しました";
inline constexpr const char* kMsgSaveImageFailed = "保存バッチの実行に失敗しました";

// The dialog's captions.
inline constexpr const char* kAutoDrvModeCaption = "モード(&M)";
inline constexpr std::array<const char*, 2> kAutoDrvModeItems = {"モザイク", "予  約"};
inline constexpr const char* kAutoDrvPath1Caption = "第１方向(&F)";
inline constexpr std::array<const char*, 3> kAutoDrvPath1Items = {"１回", "２回", "３回"};
inline constexpr const char* kAutoDrvPath2Caption = "第２方向(&S)";
inline constexpr std::array<const char*, 3> kAutoDrvPath2Items = {"1回", "2回", "3回"};
inline constexpr const char* kAutoDrvRaCaption = "赤経(&R)";
inline constexpr std::array<const char*, 2> kAutoDrvRaItems = {"東", "西"};
inline constexpr const char* kAutoDrvDcCaption = "赤緯(&D)";
inline constexpr std::array<const char*, 2> kAutoDrvDcItems = {"北", "南"};
inline constexpr const char* kAutoDrvMovesCaption = "移動回数(&I)";
inline constexpr const char* kAutoDrvCameraCaption = "カメラと連動(&A)";
inline constexpr const char* kAutoDrvTestCaption = "テストモード(&T)";
inline constexpr const char* kAutoDrvExpCaption = "露光時間（&E)";
inline constexpr const char* kAutoDrvTrnCaption = "転送時間(&T)";
inline constexpr const char* kAutoDrvDrvCaption = "導入時間(&D)";
inline constexpr const char* kAutoDrvUnitNote = "※単位は秒";
inline constexpr const char* kAutoDrvSumNote = "※導入間隔は総和";
inline constexpr const char* kAutoDrvOkCaption = "開始(&G)";
inline constexpr const char* kAutoDrvCancelCaption = "取消";

inline constexpr int kAutoMosaic = 0, kAutoReservation = 1;

// Ranges of the dialog's spin fields: times in seconds, the move count.
struct SpinRange {
  int min, max, step;
};
inline constexpr SpinRange kExposureRange{10, 3600, 10};
inline constexpr SpinRange kTransferRange{10, 120, 10};
inline constexpr SpinRange kSlewTimeRange{20, 300, 10};
inline constexpr SpinRange kMovesRange{1, 99, 1};
// One press of a spin button: a step up or down, stopping at the ends.
int Spin(const SpinRange& r, int value, bool up);

// The parameters, kept for the run of the program (not stored). Times in
// units of ten seconds.
struct AutoDriveParams {
  int mode = kAutoMosaic;
  bool cameraLinked = true;
  bool testMode = false;
  int exposure = 6, transfer = 2, slew = 3;
  int passes1 = 1, passes2 = 1;  // 1..3
  int ra2dir = 1;                // 0 east "東", 1 west "西"
  int dc2dir = 0;                // 0 north "北", 1 south "南"
  int moves2 = 3;                // 1..99
  int CycleLength() const { return exposure + transfer + slew; }
};

// The dialog's fields: the pass groups as item indices (passes − 1), the
// times in seconds.
struct AutoDrvFields {
  int mode = kAutoMosaic;
  int path1Index = 0, path2Index = 0;
  int ra2dir = 1, dc2dir = 0;
  int shft2Max = 3;
  bool ccdCntl = true, testMode = false;
  int expSec = 60, trnSec = 20, drvSec = 30;
};
AutoDrvFields AutoDrvFieldsOf(const AutoDriveParams& p);

// The dialog's logic: filled from the parameters, the spin buttons, the
// mosaic controls enabled only in mode "モザイク", the "%4d" texts.
class AutoDrvModel {
 public:
  void FormShow(const AutoDriveParams& p) { f_ = AutoDrvFieldsOf(p); }
  AutoDrvFields& fields() { return f_; }
  const AutoDrvFields& fields() const { return f_; }
  bool MosaicControlsEnabled() const { return f_.mode == kAutoMosaic; }
  void SpinMoves(bool up) { f_.shft2Max = Spin(kMovesRange, f_.shft2Max, up); }
  void SpinExposure(bool up) { f_.expSec = Spin(kExposureRange, f_.expSec, up); }
  void SpinTransfer(bool up) { f_.trnSec = Spin(kTransferRange, f_.trnSec, up); }
  void SpinSlewTime(bool up) { f_.drvSec = Spin(kSlewTimeRange, f_.drvSec, up); }
  std::string MovesText() const;
  std::string ExposureText() const;
  std::string TransferText() const;
  std::string SlewTimeText() const;

 private:
  AutoDrvFields f_;
};

// What happens at a ten-second window of a run.
enum class AutoDriveEvent { None, GetImage, SaveImage, Step };

// The timing of a run.
class AutoDriveClock {
 public:
  // At the start: the counter at the slew time, the first field reached.
  void Start(int exposure, int transfer, int slew);
  // One ten-second window (not counted while paused).
  AutoDriveEvent Window();
  int counter() const { return counter_; }
  int length() const { return exposure_ + transfer_ + slew_; }

 private:
  int exposure_ = 6, transfer_ = 2, slew_ = 3;
  int counter_ = 3;
};

// The mosaic: rows of fields along the slew dialog's direction (its "回数"
// fields a row, one field-shift step apart), each row passed passes1 times;
// moves2 rows one step apart in the second direction (right ascension, with
// its sense, for a first direction north or south; declination otherwise);
// the whole passed passes2 times. The field-shift counters k (field in the
// row), r (pass of the row), s (row) and t (pass of the mosaic) run through
// it in that order; field (k, s) lies (k − 1) steps along the first
// direction and (s − 1) steps along the second from the reference position.
struct MosaicPattern {
  int direction = 0;  // 0 "北" 1 "南" 2 "東" 3 "西"
  double stepEW = 0, stepNS = 0;  // radians (east-west already over cos δ)
  int count = 3;                  // fields in a row
  int passes1 = 1, passes2 = 1, moves2 = 3;
  int ra2dir = 1, dc2dir = 0;
  double refRa = 0, refDec = 0;
};
struct MosaicField {
  bool complete = false;  // the pattern is done: no field
  double ra = 0, dec = 0;
  std::string recordName;  // "***" for the reference, " **" a row's first field, "  *" the others
};
// The field after the one the counters stand on; the counters advance.
MosaicField NextMosaicField(FieldShiftCounters& c, const MosaicPattern& p);
// Fields in the whole pattern.
inline int MosaicFieldCount(const MosaicPattern& p) { return p.count * p.passes1 * p.moves2 * p.passes2; }

// "撮像(&G)" and "保存(&S)": the batch document in the program's folder is
// opened; the message to show (caption "確認", warning icon) when it is
// missing or could not be opened, empty when it was launched.
enum class CameraBatch { GetImage, SaveImage };
std::string LaunchCameraBatch(IDocumentOpener* opener, const std::filesystem::path& folder, CameraBatch which);

}  // namespace zib
