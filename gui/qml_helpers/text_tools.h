#pragma once
// Texts the views and models show that have nothing to do with the service.

#include <uvo/system/datetime/posix/datetime.h>

#include <QString>

#include <cstddef>
#include <ctime>
#include <string>

namespace qmx {
namespace tools {

// `format` with its first placeholder replaced by how long ago `lastRun` was.
QString GetLastRunTimeDescription(const QString& format, const uvo::LocalDateTime& lastRun);

// `path` (the locale's multibyte text) as UTF-8 of at most about `maxLength` bytes: middle
// directories give way to "...". Control characters are escaped (gui/common/text_escape.h);
// a UTF-8 character is never cut.
std::string MakeShortPath(const std::string& path, std::size_t maxLength);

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
