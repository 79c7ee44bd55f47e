/*
 * Turns times, paths and strings into text for display. A last-run time is compared with the
 * system clock and becomes a translated phrase of minutes, hours or days. A path is converted to
 * UTF-8, escaped and, when too long, loses directories from its middle; a failure while escaping
 * or shortening is caught there and the whole text is returned. Clock and date failures are thrown
 * to the caller. The functions keep no state between calls.
 */
#include <gui/qml_helpers/text_tools.h>

#include <gui/common/text_escape.h>
#include <gui/vrek_gui.h>
#include <types/value_text.h>

#include <uvo/posix/result.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/text/cast.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <time.h>

namespace qmx {
namespace tools {

namespace {

constexpr char kSourceFile[] = "gui/qml_helpers/text_tools.cpp";
constexpr int kSystemTimeLine = 33;
// The failure text quotes the source and line itself.
constexpr char kLocaltimeFailure[] = "System funcction '::localtime_r' ends with error. In gui/qml_helpers/text_tools.cpp:181";

constexpr char kLastRunTimeDescriptionSignature[] =
    "QString qmx::tools::GetLastRunTimeDescription(const QString&, const uvo::LocalDateTime&)";
constexpr char kMakeShortPathSignature[] = "MakeShortPath";

using uvo::datetime::kTicksPerDay;
using uvo::datetime::kTicksPerHour;
using uvo::datetime::kTicksPerMinute;

// Counts 100-nanosecond ticks from the Unix epoch with no time zone offset added, so a last-run
// time must be counted the same way for the difference to mean elapsed time.
uvo::LocalDateTime CurrentTime()
{
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        throw uvo::datetime::TimeSystemError(kSourceFile, kSystemTimeLine,
                                             uvo::types::string16_t(u"Cannot get system time"),
                                             uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(errno)));
    return static_cast<std::int64_t>(now.tv_sec) * uvo::datetime::kTicksPerSecond + now.tv_nsec / 100;
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Drops middle directories until the text fits, keeping the first and last parts. The marker's
// four bytes are not counted, so the result can exceed maxLength by up to 4. With maxLength 20,
// "/home/user/docs/file.txt" (24 bytes) loses "user" and a slash, which gives 19, and returns
// "/home/.../docs/file.txt" of 23 bytes.
std::string Shorten(const std::string& text, std::size_t maxLength)
{
    std::size_t length = text.size();
    std::vector<std::string> parts;
    // A leading slash yields an empty first part, which puts the slash back when the parts are
    // joined.
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }

    std::size_t index = 0;
    while (parts.size() > 2) {
        index = parts.size() / 2;
        length -= parts[index].size() + 1;
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(index));
        if (length <= maxLength)
            break;
    }
    if (length <= maxLength) {
        parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(index), "...");
        std::string result;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i)
                result += '/';
            result += parts[i];
        }
        return result;
    }
    // At most two parts remain here. The last must have at least maxLength - 4 bytes, otherwise
    // the subtraction for cut would wrap around. A name without a slash is refused too.
    if (parts.size() != 2 || maxLength < 4 || parts.back().size() < maxLength - 4)
        throw std::length_error("path cannot be shortened");
    const std::string& last = parts.back();
    // With a 30-byte last part and maxLength 20, cut is 14, so 16 bytes follow the 4 of "/...".
    std::size_t cut = last.size() - (maxLength - 4);
    // Start at a whole character: the tail gets shorter rather than invalid.
    while (cut < last.size() && IsContinuationByte(last[cut]))
        ++cut;
    return "/..." + last.substr(cut);
}

} // namespace

namespace detail {

QString LastRunTimeDescription(const QString& format, uvo::LocalDateTime lastRun, uvo::LocalDateTime now)
{
    const std::int64_t elapsed = now - lastRun;
    const std::int64_t minutes = elapsed / kTicksPerMinute;
    UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::detail)
        << kLastRunTimeDescriptionSignature << "(" << format.toStdString() << "): last execution (minutes): " << static_cast<long long>(minutes);

    QString text;
    // A last run later than now gives a negative difference and also reads as less than a minute.
    // The divisions drop the remainder: 23 h 59 min is still 23 hours, and 47 h is 1 day.
    if (elapsed < kTicksPerMinute)
        text = qtTrId("task-description-less-than-a-minute-ago");
    else if (elapsed < kTicksPerHour)
        text = qtTrId("task-description-minutes-ago", static_cast<int>(minutes));
    else if (elapsed / kTicksPerHour > 23)
        text = qtTrId("task-description-days-ago", static_cast<int>(elapsed / kTicksPerDay));
    else
        text = qtTrId("task-description-hours-ago", static_cast<int>(elapsed / kTicksPerHour));
    return format.arg(text);
}

} // namespace detail

QString GetLastRunTimeDescription(const QString& format, const uvo::LocalDateTime& lastRun)
{
    return detail::LastRunTimeDescription(format, lastRun, CurrentTime());
}

std::string MakeShortPath(const std::string& path, std::size_t maxLength)
{
    UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::info) << kMakeShortPathSignature << static_cast<unsigned long>(maxLength);
    // Converted outside the try, so the handler has a text to return; a failure of the conversion
    // itself goes to the caller.
    const std::string utf8 = uvo::text::MultibyteToUtf8(path);
    std::string result;
    try {
        // Escaping can lengthen the text, so it comes before the length check.
        const std::string escaped = qmx::gui::EscapeControls(utf8);
        result = escaped.size() <= maxLength ? escaped : Shorten(escaped, maxLength);
    } catch (...) {
        uvo::HandleCurrentException(qmx::gui::GetTracer(), kMakeShortPathSignature);
        result = utf8;
    }
    UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::info) << kMakeShortPathSignature << result;
    return result;
}

QString ToQString(const std::string& text)
{
    // The size is passed along, so a zero byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string ToStdString(const QString& text)
{
    // Held in a variable because constData points into it.
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace tools

namespace utils {

std::string DateToString(std::time_t t, const char* format)
{
    std::tm local {};
    // Runs before the format check, so a time that cannot be converted throws even when the format
    // is empty.
    if (!::localtime_r(&t, &local))
        throw std::system_error(errno, std::system_category(), tools::kLocaltimeFailure);
    if (!format || !*format)
        return std::string();
    return FormatTime(local, format);
}

} // namespace utils
} // namespace qmx
