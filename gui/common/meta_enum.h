#pragma once
// Value to key name of the enumeration `name` of `metaObject`, every key in order (a
// later key with the same value replaces the earlier name); empty when the meta-object
// has no such enumeration. What the models' role names are built from.

#include <QByteArray>
#include <QHash>
#include <QMetaObject>

namespace qmx {
namespace tools {

QHash<int, QByteArray> MetaEnumToHash(const char* name, const QMetaObject& metaObject);

} // namespace tools
} // namespace qmx
