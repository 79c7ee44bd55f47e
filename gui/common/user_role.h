#pragma once
// The user's role for the product, as QML sees it ("UserRoles" of "zq.qt.userRoles").
// The values are single bits: views compare them and also test them as bits.

#include <QObject>

namespace qmx {
namespace gui {

class UserRole {
    Q_GADGET

public:
    enum Type {
        None = 0,
        Admin = 1,
        User = 2,
        Auditor = 4,
    };
    Q_ENUM(Type)

    // Makes the enumeration keys reachable from QML; the type itself cannot be created
    // there. Returns the QML type id.
    static int RegisterQmlType();
};

} // namespace gui
} // namespace qmx
