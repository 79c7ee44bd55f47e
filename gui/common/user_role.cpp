/*
 * Registers the role enumeration with QML's type system, which must happen before a document
 * importing it loads.
 */
#include <gui/common/user_role.h>

#include <QQmlEngine>

namespace qmx {
namespace gui {

int UserRole::RegisterQmlType()
{
    return qmlRegisterUncreatableType<UserRole>("zq.qt.userRoles", 1, 0, "UserRoles",
                                                QStringLiteral("instance of this class cannot be created"));
}

} // namespace gui
} // namespace qmx
