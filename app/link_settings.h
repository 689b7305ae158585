#pragma once
// The settings record and the telescope link: the connection dialog's
// controller values, and the running telescope state loaded from and stored
// into the settings.
#include "app/settings.h"
#include "control/link_types.h"
#include "control/telescope_state.h"

namespace zib {

// The controller values of the settings record, as the connection dialog
// shows them.
ControllerSettings ControllerSettingsFrom(const Settings& s);
// The dialog's values into the running settings (the tube is east on any
// mount but the German one).
void ApplyControllerSettings(const ControllerSettings& c, Settings& s);
// The running telescope state before a connect: controller settings, the
// E-DAVE2 parameters, the last slew position and the site.
void LoadTelescopeState(const Settings& s, TelescopeState& t);
// What a disconnect and the safety stops store: the position of the last
// slew and the running controller settings.
void StoreTelescopeState(const TelescopeState& t, Settings& s);

}  // namespace zib
