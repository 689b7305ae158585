#pragma once
// What a repaint of the chart and a pick read besides the view: the stored
// chart settings (filled by the main window from its settings record), the
// window's run-time states (menu check marks, the moving-object trace, the
// telescope), and the data sources that stay open for the whole run.
#include <array>
#include <filesystem>
#include <optional>

#include "astro/orbit.h"

namespace zib {

class CatalogFiles;
class HipCatalog;
class GscCatalog;
class SatelliteTracer;

// The chart's share of the stored settings, under their store names, with
// the same defaults.
struct ChartOptions {
  // Colour indices into the 16-entry colour table (held at the ends when
  // outside 0..15).
  int StarCol = 11;
  int PlanetCol = 9;
  int CometCol = 15;
  int AsterCol = 15;
  int NgcIcCol = 10;
  int GxCol = 10;
  int ConNameCol = 9;
  int BackCol = 0;
  int GridCol = 12;
  int ScalCol = 15;
  // Layers and labels.
  bool IsStarName = false;
  bool IsStarAlg = false;
  bool IsPlanet = true;
  bool IsConName = false;
  bool IsComet = false;
  bool IsM = false;
  bool IsNgc = false;
  bool IsIc = false;
  bool IsUgc = false;
  bool IsGx = true;
  bool IsNb = true;
  bool IsPl = true;
  bool IsOc = true;
  bool IsGb = true;
  bool IsConLine = true;
  bool IsBscNo = false;
  bool IsGrid = true;
  bool IsScale = true;
  bool IsHorizLine = false;
  bool IsFstar = false;
  int EtcMag = 18;   // deep-sky, comet and asteroid magnitude limit; 99 = none
  int EtcSize = 1;   // smallest deep-sky size, arcminutes
  int StarMag = 12;  // Hipparcos and GSC limit
  int LangMode = 0;  // 0 Japanese, 1 English, 2 abbreviation
  int FStarCatID = 0;  // 0 "Fstar.dat", 1 Hipparcos, 2 GSC
  bool PrecMode = false;
  bool EpochMode = false;
  // The telescope marker: field circle (arcminutes; 0 shows the CCD frame).
  int ScopeScale = 60;
  int CcdSizeH = 24;
  int CcdSizeV = 18;
  // Read by an accepted pick while the telescope is connected.
  int TargetScope = 2;  // 2 E-DAVE2
  int MountId = 0;      // 0 German, 1 fork, 2 altazimuth
  int AltAlarm = 85;    // degrees
  int DCAlarm = 90;     // degrees
};

// Trace objects in the order of the chart time dialog.
enum TraceObject : int {
  kTraceComet = 0,
  kTraceSun = 1,
  kTraceMoon = 2,
  kTraceMercury = 3,  // … kTraceMercury + 6 Neptune
};
inline constexpr int kTraceObjects = 10;

// Units of the chart's time step, as the time dialog offers them.
enum StepUnit : int { kStepSeconds = 0, kStepMinutes = 1, kStepHours = 2, kStepDays = 3 };

struct TraceSettings {
  bool on = false;  // MenuTraceObj checked
  int count = 10;   // positions per object, 1..99
  std::array<bool, kTraceObjects> objects{true, false, false, false, false, false, false, false, false, false};
  bool line = false;          // join the positions by lines
  double timeStep = 1.0 / 24;  // days
  int stepUnit = kStepHours;   // chooses the form of the time labels
};

// The telescope's current position in the chart's epoch (radians).
struct TelescopePosition {
  double ra = 0;
  double dec = 0;
};

// The window's states that a repaint reads.
struct ChartRuntime {
  TraceSettings trace;
  bool traceSatellites = false;     // MenuTraceAsat checked
  bool plotAsteroids = false;       // MenuPlotAstorb checked
  bool trackMovingObject = false;   // MenuTrkMoveObj checked
  std::optional<OrbitElements> trackedObject;  // the picked comet or asteroid
  bool connected = false;           // the telescope link is open
  bool synchronised = false;        // the telescope position has been synchronised
  std::optional<TelescopePosition> telescope;  // drawn when known
};

// Data sources kept by the main window for the whole run. Any of them may
// be missing; its layers are then left out.
struct ChartCaches;

struct ChartSources {
  CatalogFiles* files = nullptr;
  HipCatalog* hip = nullptr;
  GscCatalog* gsc = nullptr;
  // The satellite element file stays open between repaints; without a
  // tracer the satellite layer opens the file for the one repaint.
  SatelliteTracer* satellites = nullptr;
  // The program's own folder: "Aster.bin", "Asat.elm" and the work files.
  std::filesystem::path folder = ".";
  // Kept between repaints by the owner of the chart (chart/chart_caches.h);
  // without it each repaint computes everything afresh.
  ChartCaches* caches = nullptr;
};

}  // namespace zib
