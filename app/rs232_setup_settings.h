#pragma once
// The connection dialog works on the controller settings of the control
// library; these map the settings record to them and take its result back.
#include "app/settings.h"
#include "control/rs232_setup.h"

namespace zib {

// The stored controller settings and the port chosen last time.
Rs232SetupInput Rs232SetupInputOf(const Settings& s);

// The dialog's result into the running settings: the controller and mount
// settings, both alarms and both stops, the slow-down pair, and the port
// (CommPortName; CommPortNo is left as it is). The tube position is east for
// any mount but the German one. The serial line choices, the error-test mode
// and logging are not settings and stay in the request.
void ApplyConnectRequest(const ConnectRequest& r, Settings& s);

}  // namespace zib
