#include <types/qt_text.h>

#include <uvo/text/code_points.h>

#include <climits>
#include <stdexcept>

namespace qmx::tools {

QString ToQString(const uvo::string16_t& text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("ToQString: text too long for a QString");
    if (!uvo::text::IsWellFormedUtf16(text.data(), text.size()))
        return QString();
    // QChar-wise copy: no byte-order mark is interpreted or dropped.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
}

} // namespace qmx::tools
