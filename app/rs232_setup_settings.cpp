#include "app/rs232_setup_settings.h"

#include "app/link_settings.h"

namespace zib {

Rs232SetupInput Rs232SetupInputOf(const Settings& s) {
  Rs232SetupInput in;
  in.ctl = ControllerSettingsFrom(s);
  in.portName = s.CommPortName;
  return in;
}

void ApplyConnectRequest(const ConnectRequest& r, Settings& s) {
  ApplyControllerSettings(r.ctl, s);
  s.CommPortName = r.conn.port;
}

}  // namespace zib
