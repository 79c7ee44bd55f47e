#pragma once
// The user's role for the product, as QML sees it ("UserRoles" of "zq.qt.userRoles").
// The values are single bits: views compare them and also test them as bits.

#include <types/product_constants.h>

#include <QObject>

namespace qmx {
namespace gui {

class UserRole {
    Q_GADGET

public:
    enum Type {
        None = qmx::role_bits::kNone,
        Admin = qmx::role_bits::kAdmin,
        User = qmx::role_bits::kUser,
        Auditor = qmx::role_bits::kAuditor,
    };
    Q_ENUM(Type)

    // Makes the enumeration keys reachable from QML; the type itself cannot be created
    // there. Returns the QML type id.
    static int RegisterQmlType();
};

} // namespace gui
} // namespace qmx
