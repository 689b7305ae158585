#pragma once
// The chart's view state and the commands that change it: mode buttons,
// zoom, pan, the view-move dialog, and which controls each mode enables.
#include <string>

#include "chart/projection.h"

namespace zib {

enum ViewMode : int { kViewHorizon = 0, kViewIndex = 1, kViewEquatorial = 2 };

struct ZoomEntry {
  double fieldWidthDeg;
  double moveStepDeg;
  int moveStepIndex;
};
inline constexpr ZoomEntry kZoomTable[7] = {{1, 0.2, 0},  {5, 1, 0},   {10, 1, 0},  {30, 5, 1},
                                            {60, 10, 2}, {90, 15, 3}, {120, 15, 3}};
inline constexpr double kIndexFieldWidthDeg = 220.0;
inline constexpr const char* kHorizonDirectionNames[8] = {"北", "北東", "東", "南東", "南", "南西", "西", "北西"};
// Steps of the view-move dialog, degrees, and its item captions.
inline constexpr double kViewMoveSteps[4] = {1, 5, 10, 15};
inline constexpr const char* kViewMoveStepCaptions[4] = {" 1 度", " 5 度", "10 度", "15 度"};
inline constexpr const char* kViewMoveDirCaptions[4] = {"北へ", "南へ", "東へ", "西へ"};
enum ViewMoveDir : int { kMoveNorth = 0, kMoveSouth = 1, kMoveEast = 2, kMoveWest = 3 };

// Enabled state of the controls that depend on the view mode.
struct ModeControls {
  bool menuViewMove, menuTraceAsat;
  bool starAlg, bscNo, fstar;  // SpeedButtonIsStarAlg, IsBscNo, IsFstar
  bool messier, ngc, ic, ugc, horizLine;
  bool zoomIn, zoomOut;
  bool moveNorth, moveSouth, moveEast, moveWest;
  bool shift, resetPos, rsvNext;
};

class ChartView {
 public:
  int viewMode = kViewHorizon;
  bool indexNorth = true;
  int horizonDirection = 0;
  int zoomIndex = 5;
  double fieldWidthDeg = kIndexFieldWidthDeg;
  double moveStep = 5 * kDegToRad;
  int moveStepIndex = 0;
  ChartProjection proj;

  // Zoom table entry (an index outside 0..6 is held at the nearest end).
  void ZoomTo(int index);

  // Mode buttons; each returns whether the view changed (repaint).
  bool SelectHorizonMap();
  bool SelectIndexChart();
  // Equatorial chart; when the telescope is connected its position
  // becomes the centre.
  bool SelectEquatorialChart(bool connected, double telescopeRa, double telescopeDec);

  bool ZoomIn();
  bool ZoomOut();
  // Pan buttons; each returns whether a repaint is due.
  bool MoveNorth();
  bool MoveSouth();
  bool MoveEast();
  bool MoveWest();
  // The view-move dialog's "設定": one move by the chosen step and direction.
  void ApplyViewMove(int stepIndex, int direction);

  // Prepares the projection before a repaint of the current mode.
  void PrepareRepaint();

  ModeControls Controls(bool connected, int reservationCount) const;

  // "RA %02d:%05.2lf, DC%c%02d:%04.1lf" for the pointer, equatorial chart only
  // (empty in the other modes).
  std::string MouseReadout(int x, int y) const;

  // The mouse on the equatorial chart. The wheel zooms one step of the zoom
  // table per notch (120 units of angle; forward zooms in), keeping the sky
  // position under the pointer where it is. Dragging with the left button
  // pans: the sky position grabbed stays under the pointer. A press that
  // moves less than kDragThreshold pixels before its release is a click
  // (the pick). Each returns whether a repaint is due.
  static constexpr int kWheelNotch = 120;
  static constexpr int kDragThreshold = 4;
  bool Wheel(int angleDelta, int x, int y);
  void Press(int x, int y);
  bool DragTo(int x, int y);
  // True when the press was a click, not a drag.
  bool Release();

 private:
  // Moves the centre so that (alpha, delta) is seen at pixel (x, y).
  void KeepSkyPointAt(double alpha, double delta, int x, int y);

  int wheelRest_ = 0;
  bool pressed_ = false, dragging_ = false;
  int pressX_ = 0, pressY_ = 0;
  double grabAlpha_ = 0, grabDelta_ = 0;
};

}  // namespace zib
