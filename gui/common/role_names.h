#pragma once
// Role names of a list model, from the enumeration of its roles: each key's value to the
// key's name. Built once per process for each model class and handed out as a copy, so
// that `roleNames()` stays a table lookup.
//
//   QHash<int, QByteArray> roleNames() const override { return RoleNamesOf<TaskListModel>("TaskRoles"); }
//
// A model has one role enumeration: the first name asked for is the one kept.

#include <gui/common/meta_enum.h>

#include <QByteArray>
#include <QHash>

namespace qmx {
namespace gui {

template <class Model>
QHash<int, QByteArray> RoleNamesOf(const char* enumName)
{
    static const QHash<int, QByteArray> names = qmx::tools::MetaEnumToHash(enumName, Model::staticMetaObject);
    return names;
}

} // namespace gui
} // namespace qmx
