#include <gui/support/qml_types.h>

#include <gui/support/support_info_model.h>

namespace qmx::gui {

void RegisterSupportQmlTypes()
{
    SupportInfoModel::RegisterQmlType();
}

} // namespace qmx::gui
