/*
 * Makes control characters visible in text: EscapeControls works on bytes, and EscapeForDisplay
 * decodes its result as UTF-8 and writes line and paragraph separators and bidirectional controls
 * as hexadecimal codes.
 */
#include <gui/common/text_escape.h>

namespace qmx {
namespace gui {

std::string EscapeControls(const std::string& text)
{
    static constexpr char kLetters[] = "abtnvfr";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The letters follow byte order from 7: a tab is 9, kLetters[2] is t, so a backslash and t
        // come out.
        if (byte >= 7 && byte <= 13) {
            out += '\\';
            out += kLetters[byte - 7];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

bool Disguises(char16_t unit) noexcept
{
    return unit == 0x2028 || unit == 0x2029 || (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace

QString EscapeForDisplay(const std::string& text)
{
    // Bytes 7 to 13 never occur inside a multi-byte UTF-8 sequence, so escaping before decoding
    // cannot split a character.
    const std::string escaped = EscapeControls(text);
    const QString decoded = QString::fromUtf8(escaped.data(), static_cast<int>(escaped.size()));
    QString shown;
    shown.reserve(decoded.size());
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (const QChar unit : decoded) {
        const char16_t code = unit.unicode();
        if (!Disguises(code)) {
            shown += unit;
            continue;
        }
        shown += QLatin1String("\\u");
        // Four digits, highest first: 0x202E gives 2, 0, 2, E.
        for (int shift = 12; shift >= 0; shift -= 4)
            shown += QLatin1Char(kHexDigits[(code >> shift) & 0xF]);
    }
    return shown;
}

} // namespace gui
} // namespace qmx
