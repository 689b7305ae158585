#pragma once
// The four-parameter model of the mount's mechanical pointing errors and
// its fit from two syncs. P1 is the collimation error, P2 the
// non-perpendicularity of the axes, P3 and P4 the polar-axis misalignment
// (altazimuth mounts: the same terms in azimuth and altitude). Radians.
// Plain functions over a small record.
#include <array>
#include <string>
#include <vector>

namespace zib {

inline constexpr const char* kMsgLearnFailed = "導入エラーの学習に失敗しました！！";
inline constexpr const char* kMsgLearnDone = "導入エラーの学習が終了しました";
inline constexpr const char* kMsgLearnStart = "自動導入＆同期処理を２回行って下さい";
inline constexpr const char* kMsgLearnStopQuestion = "導入エラーの学習を中止しますか？";

// Targets farther than this from the equator (or the horizon) get no correction.
inline constexpr double kPointingLimitDeg = 85.0;

// One learning sample: the errors of both axes and the two angles where
// they were measured (hour angle and declination, or azimuth and altitude).
struct PointingSample {
  double err1 = 0, err2 = 0;
  double angle1 = 0, angle2 = 0;
};

struct PointingModel {
  double P1 = 0, P2 = 0, P3 = 0, P4 = 0;
  std::array<PointingSample, 2> samples{};
  int sampleCount = 0;
  bool learning = false;
  bool errorTestMode = false;
};

// Where and how a correction is asked for.
struct PointingGeometry {
  int mountId = 0;        // kMountGermanEq, kMountFork, kMountAltAz
  int scopePos = 0;       // 0 tube east, 1 tube west
  double lst = 0;         // local sidereal time, radians
  double latitude = 0;    // site latitude, radians
  bool reverseSlew = false;
};

// Messages are shown with the caption "確認"; the stop question with "Zib".

// Correction of the first and second axis (dRA, dDec or dAz, dAlt).
struct PointingCorrection {
  double d1 = 0, d2 = 0;
  bool operator==(const PointingCorrection&) const = default;
};

PointingCorrection ApplyPointingModel(const PointingModel& m, double ra, double dec, const PointingGeometry& g);

// Azimuth (from north through east, 0..2π) and altitude of hour angle ha
// and declination dec at latitude lat; and back.
void HorizontalFromEquatorial(double ha, double dec, double lat, double& az, double& alt);
void EquatorialFromHorizontal(double az, double alt, double lat, double& ha, double& dec);

// The sample a sync takes: target (where the telescope really points) and
// scope (where the system believed it pointed).
PointingSample MakePointingSample(double targetRA, double targetDC, double scopeRA, double scopeDC,
                                  const PointingGeometry& g);

// Solves a x = b in place (x returned in b) by LU decomposition with scaled
// partial pivoting; returns the determinant, 0 when singular (also a row of
// zeros or a pivot lost in rounding).
double SolveLinear2(std::array<std::array<double, 2>, 2> a, std::array<double, 2>& b);

struct LearnResult {
  bool ok = false;
  std::vector<std::string> logLines;  // "------", "P1 = %+.4lf" … in degrees
  std::string message;                // shown with caption "確認"
};
// Fits P1..P4 from the two samples. On failure the model keeps its old values.
LearnResult LearnPointingModel(PointingModel& m);

// Whether a slew uses the correction: the slew dialog's choice, forced off
// while learning is on outside error-test mode (the samples must measure
// the raw error).
bool CorrectionInUse(const PointingModel& m, bool chosen);

// Learning switched on or off by the menu command. While on, confirmStop is
// asked whether to stop; returns the message to show when learning starts.
struct LearnToggle {
  bool askStop = false;     // the question was asked
  std::string message;      // "自動導入＆同期処理を２回行って下さい" when switched on
};
LearnToggle ToggleLearning(PointingModel& m, bool confirmStop);

// Adds a sample while learning; on the second runs the fit and switches
// learning off. Returns the fit's result when it ran.
struct SampleOutcome {
  bool fitted = false;
  LearnResult fit;
};
SampleOutcome AddLearningSample(PointingModel& m, const PointingSample& s);

}  // namespace zib
