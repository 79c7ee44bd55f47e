/*
 * Looks the enumeration up by name in Qt's meta-object data and copies its keys, so the hash owns
 * its names and does not point into the meta-object.
 */
#include <gui/common/meta_enum.h>

#include <QMetaEnum>

namespace qmx {
namespace tools {

QHash<int, QByteArray> MetaEnumToHash(const char* name, const QMetaObject& metaObject)
{
    QHash<int, QByteArray> hash;
    const int index = metaObject.indexOfEnumerator(name);
    if (index < 0)
        return hash;
    const QMetaEnum metaEnum = metaObject.enumerator(index);
    for (int i = 0; i < metaEnum.keyCount(); ++i)
        hash.insert(metaEnum.value(i), QByteArray(metaEnum.key(i)));
    return hash;
}

} // namespace tools
} // namespace qmx
