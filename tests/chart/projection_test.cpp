#include "chart/projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/view.h"

namespace zib {
namespace {

constexpr double kDeg = kDegToRad;

ChartProjection Equatorial(double a0, double d0, double fieldDeg, int w = 800, int h = 600) {
  ChartProjection p;
  p.SetChartRect(w, h);
  p.alpha0 = a0;
  p.delta0 = d0;
  p.SelectProjectionKind(fieldDeg);
  p.ComputeScale(fieldDeg);
  p.ComputeVisibleRegion();
  return p;
}

TEST(Projection, KindByCentreAndFieldWidth) {
  struct Case { double dec, field; int kind; } cases[] = {
      {45, 90, kProjPolar},   {45, 120, kProjPolar}, {45, 60, kProjPseudoConic}, {45, 1, kProjPseudoConic},
      {60, 90, kProjPolar},   {60, 60, kProjPseudoConic}, {60.1, 1, kProjPolar}, {60.1, 60, kProjPolar},
      {30, 90, kProjCylindrical}, {-45, 30, kProjPseudoConic}, {-89, 5, kProjPolar}, {0, 120, kProjCylindrical},
  };
  for (const auto& c : cases) {
    ChartProjection p;
    p.delta0 = c.dec * kDeg;
    p.SelectProjectionKind(c.field);
    EXPECT_EQ(p.kind, c.kind) << c.dec << " " << c.field;
  }
}

TEST(Projection, EveryKindRoundTripsWithinAPixel) {
  for (double d0 : {90.0, 75.0, 45.0, 10.0, 0.0, -20.0, -50.0, -80.0, -90.0}) {
    for (int zoom = 0; zoom < 7; ++zoom) {
      const double field = kZoomTable[zoom].fieldWidthDeg;
      const ChartProjection p = Equatorial(1.0, d0 * kDeg, field);
      // The centre itself comes back exactly (α0 only matters off the pole).
      double a, d;
      p.UnprojectEquatorial(p.centerX, p.centerY, a, d);
      EXPECT_NEAR(d, d0 * kDeg, 1e-9) << d0 << " " << field;
      if (std::fabs(d0) < 90) {
        EXPECT_NEAR(a, 1.0, 1e-9) << d0 << " " << field;
      }
      // Forward then inverse of points across the chart lands within a pixel.
      for (int gx = 0; gx <= 4; ++gx) {
        for (int gy = 0; gy <= 4; ++gy) {
          const int x = p.left + (p.right - p.left) * gx / 4;
          const int y = p.top + (p.bottom - p.top) * gy / 4;
          p.UnprojectEquatorial(x, y, a, d);
          if (std::fabs(d) >= kPi / 2) continue;
          int x2, y2;
          p.ProjectEquatorial(a, d, x2, y2);
          EXPECT_LE(std::abs(x2 - x), 1) << d0 << " " << field << " " << x << "," << y;
          EXPECT_LE(std::abs(y2 - y), 1) << d0 << " " << field << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(Projection, ScaleSpansTheFieldAlongTheMeridianAndEastIsLeft) {
  ChartProjection p = Equatorial(2.0, 10 * kDeg, 30, 800, 600);
  int x0, y0, x1, y1, xe, ye;
  p.ProjectEquatorial(2.0, 10 * kDeg, x0, y0);
  p.ProjectEquatorial(2.0, 11 * kDeg, x1, y1);
  EXPECT_NEAR(y0 - y1, 800.0 / 30.0, 1.0);  // one degree north: 1/30 of the larger side, upwards
  p.ProjectEquatorial(2.0 + 1 * kDeg, 10 * kDeg, xe, ye);
  EXPECT_LT(xe, x0);  // east to the left
}

TEST(Projection, PoleAtTheCentreIsInViewAndTheWholeRaRangeSearched) {
  const ChartProjection p = Equatorial(0.3, kPi / 2, 30);
  EXPECT_EQ(p.kind, kProjPolar);
  EXPECT_TRUE(p.poleInView);
  EXPECT_EQ(p.alphaMin, 0.0);
  EXPECT_EQ(p.alphaMax, kTwoPi);
  EXPECT_EQ(p.deltaMax, kPi / 2);
  int x, y;
  p.ProjectEquatorial(1.7, kPi / 2, x, y);
  EXPECT_EQ(x, p.centerX);
  EXPECT_EQ(y, p.centerY);
  const ChartProjection s = Equatorial(0.3, -kPi / 2, 30);
  EXPECT_TRUE(s.poleInView);
  EXPECT_EQ(s.deltaMin, -kPi / 2);
  // Far from the pole the pole is out of view and the region is finite.
  const ChartProjection far = Equatorial(0.3, 70 * kDeg, 10);
  EXPECT_FALSE(far.poleInView);
  EXPECT_LT(far.deltaMax, 80 * kDeg);
}

TEST(Projection, RegionAcrossZeroHours) {
  ChartProjection p;
  p.SetChartRect(800, 600);
  p.alphaMin = 350 * kDeg;
  p.alphaMax = 10 * kDeg;
  p.deltaMin = -kPi / 2;
  p.deltaMax = kPi / 2;
  EXPECT_TRUE(p.InRightAscensionWindow(359 * kDeg));
  EXPECT_TRUE(p.InRightAscensionWindow(1 * kDeg));
  EXPECT_FALSE(p.InRightAscensionWindow(180 * kDeg));
  // A real chart centred on 0h shows the same behaviour, and the pixel test
  // keeps everything inside the rectangle.
  const ChartProjection q = Equatorial(0.0, 0.0, 30);
  EXPECT_GT(q.alphaMin, q.alphaMax);
  int x, y;
  EXPECT_TRUE(q.CullEquatorial(359 * kDeg, 0.0, x, y));
  EXPECT_TRUE(q.CullEquatorial(1 * kDeg, 0.0, x, y));
  EXPECT_FALSE(q.CullEquatorial(180 * kDeg, 0.0, x, y));
  EXPECT_FALSE(q.CullEquatorial(0.0, 40 * kDeg, x, y));
}

TEST(Projection, HorizonMapWindowAndCulling) {
  ChartProjection p;
  p.SetChartRect(800, 400);
  p.azimuth0 = 0;
  p.SetHorizonWindow();
  EXPECT_NEAR(p.azimuthMin, 270 * kDeg, 1e-12);
  EXPECT_NEAR(p.azimuthMax, 90 * kDeg, 1e-12);
  int x, y;
  ASSERT_TRUE(p.CullHorizon(300 * kDeg, 20 * kDeg, x, y));
  EXPECT_LT(x, p.centerX);
  ASSERT_TRUE(p.CullHorizon(60 * kDeg, 20 * kDeg, x, y));
  EXPECT_GT(x, p.centerX);
  EXPECT_FALSE(p.CullHorizon(180 * kDeg, 20 * kDeg, x, y));
  EXPECT_FALSE(p.CullHorizon(10 * kDeg, 0.9 * kDeg, x, y));
  EXPECT_TRUE(p.CullHorizon(10 * kDeg, 1.0 * kDeg, x, y));
  // The zenith at the top edge, the point straight ahead at the bottom
  // centre, 90° to the side H pixels from the centre.
  p.ProjectHorizon(0.0, kPi / 2, x, y);
  EXPECT_EQ(x, p.centerX);
  EXPECT_NEAR(y, p.top, 1);  // 90° is H pixels above the bottom row
  p.ProjectHorizon(0.0, 0.0, x, y);
  EXPECT_EQ(x, p.centerX);
  EXPECT_EQ(y, p.bottom);
  p.ProjectHorizon(90 * kDeg, 0.0, x, y);
  EXPECT_EQ(x, p.centerX + 400);
}

TEST(Projection, FarPointsStayIntegers) {
  // Lines to points far outside the chart at the largest zoom must not
  // overflow the pixel type.
  const ChartProjection p = Equatorial(0.0, 0.0, 1);
  int x, y;
  p.ProjectEquatorial(kPi, 80 * kDeg, x, y);
  EXPECT_LT(x, p.left);
  EXPECT_LT(y, p.top);
  EXPECT_EQ(RoundPixelOffset(1e300), 268435456);
  EXPECT_EQ(RoundPixelOffset(-2.5), -3);
  EXPECT_EQ(RoundPixelOffset(2.5), 3);
  EXPECT_EQ(RoundPixelOffset(std::nan("")), -268435456);
}

TEST(ChartView, ZoomPanAndModeControls) {
  ChartView v;
  EXPECT_FALSE(v.ZoomIn());  // other modes: nothing
  v.SelectEquatorialChart(false, 0, 0);
  v.ZoomTo(0);
  EXPECT_FALSE(v.ZoomIn());
  v.ZoomTo(6);
  EXPECT_FALSE(v.ZoomOut());
  EXPECT_EQ(v.fieldWidthDeg, 120);
  EXPECT_TRUE(v.ZoomIn());
  EXPECT_EQ(v.fieldWidthDeg, 90);
  EXPECT_NEAR(v.moveStep, 15 * kDeg, 1e-15);

  v.proj.delta0 = 85 * kDeg;
  EXPECT_TRUE(v.MoveNorth());
  EXPECT_EQ(v.proj.delta0, kPi / 2);  // clamped
  EXPECT_FALSE(v.MoveNorth());
  v.proj.alpha0 = 355 * kDeg;
  v.MoveEast();
  EXPECT_NEAR(v.proj.alpha0, 10 * kDeg, 1e-12);

  ChartView h;  // horizon map facing north
  h.MoveEast();
  EXPECT_STREQ(kHorizonDirectionNames[h.horizonDirection], "北西");
  ChartView h2;
  h2.MoveWest();
  EXPECT_STREQ(kHorizonDirectionNames[h2.horizonDirection], "北東");

  ChartView ix;
  ix.SelectIndexChart();
  EXPECT_FALSE(ix.MoveNorth());  // already north
  EXPECT_TRUE(ix.MoveSouth());
  EXPECT_EQ(ix.proj.delta0, -kPi / 2);
  ModeControls c = ix.Controls(true, 3);
  EXPECT_TRUE(c.moveNorth);
  EXPECT_FALSE(c.moveSouth);
  EXPECT_FALSE(c.zoomIn);
  EXPECT_FALSE(c.rsvNext);
  c = v.Controls(true, 2);
  EXPECT_TRUE(c.rsvNext && c.shift && c.ngc && c.menuViewMove);
  EXPECT_FALSE(v.Controls(false, 2).shift);
  EXPECT_TRUE(h.Controls(false, 0).menuTraceAsat);
  EXPECT_FALSE(h.Controls(false, 0).horizLine);
}

TEST(ChartView, ViewMoveIsOneMoveAndTheRepaintRestoresTheZoomStep) {
  ChartView v;
  v.SelectEquatorialChart(false, 0, 0);
  v.ZoomTo(3);
  v.proj.delta0 = 0;
  v.ApplyViewMove(3, kMoveSouth);
  EXPECT_NEAR(v.proj.delta0, -15 * kDeg, 1e-15);
  v.ApplyViewMove(1, kMoveWest);
  EXPECT_NEAR(v.proj.alpha0, kTwoPi - 5 * kDeg, 1e-12);
  v.proj.SetChartRect(640, 480);
  v.PrepareRepaint();
  EXPECT_NEAR(v.moveStep, 5 * kDeg, 1e-15);
  EXPECT_EQ(v.moveStepIndex, 1);
}

TEST(ChartView, MouseReadoutOnTheEquatorialChartOnly) {
  ChartView v;
  v.proj.SetChartRect(640, 480);
  EXPECT_EQ(v.MouseReadout(10, 10), "");
  v.SelectEquatorialChart(true, 6.0 * 15 * kDeg, -(16 + 43 / 60.0) * kDeg);
  v.PrepareRepaint();
  EXPECT_EQ(v.MouseReadout(v.proj.centerX, v.proj.centerY), "RA 06:00.00, DC-16:43.0");
}

}  // namespace
}  // namespace zib

namespace zib {
namespace {

// The sky position under a pixel of the view as it stands.
void SkyAt(ChartView& v, int x, int y, double& a, double& d) {
  v.PrepareRepaint();
  v.proj.UnprojectEquatorial(x, y, a, d);
}

TEST(ChartViewMouse, WheelZoomsOneStepPerNotchAboutThePointer) {
  struct Case { int startZoom, angleDelta, wantZoom; int x, y; double ra0, dec0; } cases[] = {
      {5, 120, 4, 500, 100, 80, 10},     // forward: in
      {3, -120, 4, 100, 400, 200, -40},  // back: out
      {4, 240, 2, 320, 240, 10, 50},     // two notches
      {0, 120, 0, 200, 200, 0, 0},       // at the end of the table nothing happens
      {6, -360, 6, 200, 200, 0, 0},
      {2, 240, 0, 600, 50, 300, 70},
  };
  for (const auto& c : cases) {
    ChartView v;
    v.proj.SetChartRect(640, 480);
    v.SelectEquatorialChart(true, c.ra0 * kDeg, c.dec0 * kDeg);
    v.ZoomTo(c.startZoom);
    double a0, d0;
    SkyAt(v, c.x, c.y, a0, d0);
    const bool changed = v.Wheel(c.angleDelta, c.x, c.y);
    EXPECT_EQ(changed, c.wantZoom != c.startZoom) << c.startZoom << " " << c.angleDelta;
    EXPECT_EQ(v.zoomIndex, c.wantZoom) << c.startZoom << " " << c.angleDelta;
    EXPECT_EQ(v.fieldWidthDeg, kZoomTable[c.wantZoom].fieldWidthDeg);
    // The sky under the pointer stays there (within a pixel of the new field).
    double a1, d1;
    SkyAt(v, c.x, c.y, a1, d1);
    const double pixel = kZoomTable[c.wantZoom].fieldWidthDeg / 640 * kDeg;
    EXPECT_NEAR(std::remainder(a1 - a0, kTwoPi) * std::cos(d0), 0, pixel) << c.startZoom << " " << c.angleDelta;
    EXPECT_NEAR(d1, d0, pixel) << c.startZoom << " " << c.angleDelta;
    if (changed && (c.x != v.proj.centerX || c.y != v.proj.centerY)) {
      // zooming about a point off-centre moves the centre
      EXPECT_GT(std::hypot(std::remainder(v.proj.alpha0 - c.ra0 * kDeg, kTwoPi), v.proj.delta0 - c.dec0 * kDeg),
                pixel);
    }
  }
  // Small steps of a fine wheel add up to a notch.
  ChartView v;
  v.proj.SetChartRect(640, 480);
  v.SelectEquatorialChart(true, 0, 0);
  v.ZoomTo(5);
  EXPECT_FALSE(v.Wheel(60, 320, 240));
  EXPECT_EQ(v.zoomIndex, 5);
  EXPECT_TRUE(v.Wheel(60, 320, 240));
  EXPECT_EQ(v.zoomIndex, 4);
  // Only the equatorial chart zooms.
  ChartView h;
  h.proj.SetChartRect(640, 480);
  EXPECT_FALSE(h.Wheel(120, 320, 240));
  EXPECT_EQ(h.zoomIndex, 5);
}

TEST(ChartViewMouse, DragPansAndAClickStaysAClick) {
  ChartView v;
  v.proj.SetChartRect(640, 480);
  v.SelectEquatorialChart(true, 90 * kDeg, 20 * kDeg);
  v.ZoomTo(4);
  double a0, d0;
  SkyAt(v, 200, 150, a0, d0);
  v.Press(200, 150);
  // Under the threshold: no pan yet, and released it is a click.
  EXPECT_FALSE(v.DragTo(202, 152));
  EXPECT_EQ(v.proj.alpha0, 90 * kDeg);
  EXPECT_TRUE(v.Release());
  // A drag: the grabbed sky point follows the pointer, then no click.
  v.Press(200, 150);
  EXPECT_TRUE(v.DragTo(260, 150));
  EXPECT_TRUE(v.DragTo(300, 220));
  double a1, d1;
  SkyAt(v, 300, 220, a1, d1);
  const double pixel = kZoomTable[4].fieldWidthDeg / 640 * kDeg;
  EXPECT_NEAR(std::remainder(a1 - a0, kTwoPi) * std::cos(d0), 0, pixel);
  EXPECT_NEAR(d1, d0, pixel);
  // Dragged right and down, the sky came along: east is left, so the sky
  // east and north of the old centre is now at the centre.
  EXPECT_GT(std::remainder(v.proj.alpha0 - 90 * kDeg, kTwoPi), 0);
  EXPECT_GT(v.proj.delta0, 20 * kDeg);
  // Back within the threshold of the press it keeps panning once started.
  EXPECT_TRUE(v.DragTo(201, 151));
  EXPECT_FALSE(v.Release());
  // No button held: a move is not a drag.
  EXPECT_FALSE(v.DragTo(100, 100));
  // A drag toward the pole stops with the centre on it.
  v.Press(320, 10);
  v.DragTo(320, 470);
  v.DragTo(320, 479);
  EXPECT_LE(v.proj.delta0, kPi / 2);
  v.Release();
  // Other views: a press and release is a click, a move pans nothing.
  ChartView h;
  h.proj.SetChartRect(640, 480);
  h.Press(10, 10);
  EXPECT_FALSE(h.DragTo(200, 200));
  EXPECT_TRUE(h.Release());
}

}  // namespace
}  // namespace zib
