/*
 * Makes the protection issues model creatable from QML; must run before a document importing the
 * module loads.
 */
#include <gui/protection_info/qml_types.h>

#include <gui/protection_info/protection_state_model.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterProtectionInfoQmlTypes()
{
    qmlRegisterType<ProtectionStateModel>("zq.qt.application.protectionStateInfo", 1, 0, "ProtectionStateModel");
}

} // namespace gui
} // namespace qmx
