#pragma once
// Texts the views and models show that have nothing to do with the service.

#include <uvo/system/datetime/posix/datetime.h>

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QString>

#include <cstddef>
#include <ctime>
#include <string>

namespace qmx {
namespace tools {

// `format` with its first placeholder replaced by how long ago `lastRun` was.
QString GetLastRunTimeDescription(const QString& format, const uvo::LocalDateTime& lastRun);

// The bytes 7 to 13 (BEL, BS, TAB, LF, VT, FF, CR) as a backslash and a, b, t, n, v, f or
// r; every other byte as it is.
std::string EscapeControls(const std::string& text);

// `path` (the locale's multibyte text) as UTF-8 of at most about `maxLength` bytes: middle
// directories give way to "...". Control characters are escaped; a UTF-8 character is
// never cut.
std::string MakeShortPath(const std::string& path, std::size_t maxLength);

// Value to key name of the enumeration `name` of `metaObject`.
QHash<int, QByteArray> MetaEnumToHash(const char* name, const QMetaObject& metaObject);

QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);

namespace detail {
// The same with the current time given.
QString LastRunTimeDescription(const QString& format, uvo::LocalDateTime lastRun, uvo::LocalDateTime now);
} // namespace detail

} // namespace tools

namespace utils {
// strftime of the local time of `t`.
std::string DateToString(std::time_t t, const char* format);
} // namespace utils

} // namespace qmx
