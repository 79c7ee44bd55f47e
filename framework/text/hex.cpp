/*
 * Parses the text form of a GUID into bytes in the order the digits are written, throwing
 * std::runtime_error on bad syntax.
 */
#include <uvo/text/hex.h>

#include <stdexcept>

namespace uvo {
namespace text {

GuidBytes ParseGuid(const std::string& text)
{
    const auto bad = [] { return std::runtime_error("Bad guid syntax"); };
    const char* p = text.data();
    // 32 digits and 4 dashes make 36 characters; a pair of braces makes 38.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            throw bad();
        ++p;
    } else if (text.size() != 36) {
        throw bad();
    }
    // Digits per group of the 8-4-4-4-12 form.
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    GuidBytes bytes{};
    std::uint8_t* out = bytes.data();
    bool first = true;
    for (int digits : kGroups) {
        // The short circuit keeps `p` in place before the first group, which has no dash.
        if (!first && *p++ != '-')
            throw bad();
        first = false;
        for (int i = 0; i < digits; i += 2) {
            if (detail::HexPairToByte(p, out) != sOk)
                throw bad();
        }
    }
    return bytes;
}

} // namespace text
} // namespace uvo
