/*
 * Registers AppInfoModel as a type QML can create; must run before QML importing it loads.
 */
#include <gui/app_info/qml_types.h>

#include <gui/app_info/app_info_model.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterAppInfoQmlTypes()
{
    qmlRegisterType<AppInfoModel>("zq.qt.application.appInfo", 1, 0, "AppInfoModel");
}

} // namespace gui
} // namespace qmx
