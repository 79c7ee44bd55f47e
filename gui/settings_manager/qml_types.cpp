/*
 * Lets QML create SettingsModel objects by importing version 1.0 of the module.
 */
#include <gui/settings_manager/qml_types.h>

#include <gui/settings_manager/settings_model.h>

#include <QtQml>

namespace qmx::gui {

void RegisterSettingsQmlTypes()
{
    qmlRegisterType<SettingsModel>("zq.qt.application.settings", 1, 0, "SettingsModel");
}

} // namespace qmx::gui
