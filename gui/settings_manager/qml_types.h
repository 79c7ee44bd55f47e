#pragma once
// The QML types of the Settings page.

namespace qmx::gui {

void RegisterSettingsQmlTypes();

} // namespace qmx::gui
