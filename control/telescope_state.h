#pragma once
// The telescope's state while the program runs: the running controller
// settings, the positions, the E-DAVE2 counters and status characters and
// the flags of the link, the handshake, the parameter transfer and the
// slews. A plain record; the link, the control cycle and the dialogs read
// and write it under the program lock.
#include <cstdint>

#include "control/link_types.h"

namespace zib {

// Command codes of SendScopeCommand (the same numbers for every controller).
enum ScopeCommand : int {
  kCmdPosition = 0,     // position query (first axis)
  kCmdPosition2 = 1,    // position query (second axis)
  kCmdSendRA = 2,       // target right ascension (LX200)
  kCmdSendDC = 3,       // target declination (LX200)
  kCmdGoto = 4,
  kCmdSync = 5,
  kCmdResume = 6,       // resume the drive (E-DAVE2 "SP1")
  kCmdStatus = 7,       // "ST"
  kCmdReadSteps = 8,    // "RD"
  kCmdManualMove = 9,
  kCmdSetSteps = 10,
  kCmdStop = 11,
  kCmdAltAzRates = 12,
  kCmdReadSlowDown = 13,
  kCmdSetSlowDown = 14,
  kCmdVersion = 15,
  kCmdParamSlowDown = 16,
  kCmdParamHandSlowDown = 17,
  kCmdParamBacklash = 18,
  kCmdParamRate = 19,
};
inline constexpr int kScopeCommandCount = 20;

struct TelescopeState {
  // --- running settings (copied from the connection dialog at connect)
  ControllerSettings ctl;
  int32_t ManualSpeed = 2;   // speed index of manual moves; -1 the tracking rate
  int32_t ManualDir = 0;     // 0 north, 1 west, 2 south, 3 east
  bool ManualRevRA = false;  // manual right-ascension reverse
  bool ManualRevDC = false;  // manual declination reverse
  int32_t SlowDownArrRA = 10;  // arrival slow-down of the parameter dialog (arcminutes)
  int32_t SlowDownArrDC = 10;
  int32_t SlowDownWorkRA = 10;  // the working pair sent at connect (arcminutes)
  int32_t SlowDownWorkDC = 10;
  int32_t SlowDownHandRA = 15;  // hand-box slow-down (arcminutes)
  int32_t SlowDownHandDC = 15;
  double BacklashDC = 0.0;  // arcminutes
  int32_t DriveMode = 0;    // 0 sidereal, 1 × 0.9997, 2 DriveRate100 %
  int32_t DriveRate100 = 70;
  bool errorTestMode = false;
  bool logging = false;

  // --- site, refreshed by the caller before a command that needs it
  double siteLatDeg = 35.0;
  double siteLongDeg = 135.0;

  // --- positions, radians
  double targetRA = 0, targetDC = 0;
  double scopeRA = 0, scopeDC = 0;
  double preRA = 0, preDC = 0, preHA = 0;
  double refRA = 0, refDC = 0;
  double cmdRA = 0, cmdDC = 0;    // commanded target (after the pointing correction)
  double corrRA = 0, corrDC = 0;  // pointing correction in use
  double corrStartRA = 0, corrStartDC = 0;  // the correction at the place the slew starts from
  double startRA = 0, startDC = 0;  // slew start, base of the counter conversion
  double curAz = 0, curAlt = 0;     // altazimuth mount
  double savedRA = 0, savedDC = 0;  // the real target during a reverse slew

  // --- E-DAVE2 counters and status
  int32_t countRA = 0, countDC = 0;
  int32_t baseRA = 0, baseDC = 0;
  double countTimeBase = 0;  // Julian day (UT) of the bases
  double countTime = 0;      // Julian day (UT) the counters were read
  char statusRA = ' ', statusDC = ' ';
  int correctionCount = 0;

  // --- the next goto's steps and directions, set by the caller before code 4
  int64_t gotoStepsRA = 0, gotoStepsDC = 0;  // absolute values
  char gotoDirRA = 'F', gotoDirDC = 'F';

  // --- flags
  bool positionValid = false;
  bool gotoBusy = false;
  bool gotoDone = true;
  bool revPhase = false;
  bool revRequest = false;
  bool manualMove = false;
  bool closing = false;
  bool useCorrection = false;
  bool trackMoveObj = false;
  bool moonTracking = false;
  bool handshake = false;
  bool versionQuery = false;
  bool transfer = false;
  bool altAzTrackingStarted = false;
  bool temmaMode = false;
  bool paramCommandShown = false;  // E-DAVE2 parameter command shown and enabled
  // An abandoned slew's stop ("SP1") not yet answered: the cycle sends it
  // again until the controller acknowledges it.
  bool stopPending = false;

  // --- time stamps, Julian day (UT)
  double handshakeStamp = 0;
  double transferStamp = 0;
};

}  // namespace zib
