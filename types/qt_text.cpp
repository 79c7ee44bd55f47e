#include <types/qt_text.h>

#include <climits>
#include <stdexcept>

namespace qmx::tools {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsWellFormed(const char16_t* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (IsHighSurrogate(text[i])) {
            if (i + 1 == size || !IsLowSurrogate(text[i + 1]))
                return false;
            ++i;
        } else if (IsLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

QString ToQString(const uvo::string16_t& text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("ToQString: text too long for a QString");
    if (!IsWellFormed(text.data(), text.size()))
        return QString();
    // QChar-wise copy: no byte-order mark is interpreted or dropped.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
}

} // namespace qmx::tools
