#pragma once
// The cloud network (WUN) mode through the service's application-settings handler. Both
// throw on failure: no connection, no handler, a refused read or change.

#include <types/enum_names.h>

namespace qmx::gui::app_settings {

// Sends the change even when the mode is already in force, with the statement accepted.
void ChangeWUNState(qmx::types::WunUsage::Type mode);
qmx::types::WunUsage::Type GetWUNState();

} // namespace qmx::gui::app_settings
