/*
 * Makes SupportInfoModel creatable in QML under the import zq.qt.application.supportInfo 1.0.
 */
#include <gui/support/qml_types.h>

#include <gui/support/support_info_model.h>

#include <QtQml>

namespace qmx::gui {

void RegisterSupportQmlTypes()
{
    qmlRegisterType<SupportInfoModel>("zq.qt.application.supportInfo", 1, 0, "SupportInfoModel");
}

} // namespace qmx::gui
