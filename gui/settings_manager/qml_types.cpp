#include <gui/settings_manager/qml_types.h>

#include <gui/settings_manager/settings_model.h>

namespace qmx::gui {

void RegisterSettingsQmlTypes()
{
    SettingsModel::RegisterQmlType();
}

} // namespace qmx::gui
