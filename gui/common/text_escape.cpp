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
        if (byte >= 7 && byte <= 13) {
            out += '\\';
            out += kLetters[byte - 7];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace gui
} // namespace qmx
