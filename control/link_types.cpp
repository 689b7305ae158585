#include "control/link_types.h"

namespace zib {

LineSettings ToLineSettings(const ConnSettings& c) {
  LineSettings s;
  s.baud = (c.baudIndex >= 0 && c.baudIndex < kBaudRateCount) ? kBaudRates[c.baudIndex] : 9600;
  s.dataBits = c.dataBitsIndex == 0 ? 7 : 8;
  switch (c.parityIndex) {
    case 1: s.parity = Parity::Even; break;
    case 2: s.parity = Parity::Odd; break;
    case 3: s.parity = Parity::Mark; break;
    case 4: s.parity = Parity::Space; break;
    default: s.parity = Parity::None; break;
  }
  switch (c.stopBitsIndex) {
    case 1: s.stopBits = StopBits::OneAndHalf; break;
    case 2: s.stopBits = StopBits::Two; break;
    default: s.stopBits = StopBits::One; break;
  }
  switch (c.flowIndex) {
    case 0: s.flow = FlowControl::Hardware; break;
    case 1: s.flow = FlowControl::XonXoff; break;
    default: s.flow = FlowControl::None; break;
  }
  return s;
}

}  // namespace zib
