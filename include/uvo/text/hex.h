#pragma once
// Hexadecimal digits: writing them, reading them, and the GUID reader built on that.

#include <uvo/result.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace uvo {
namespace text {

using errors::eNonHexSymbol;

// The one alphabet every hexadecimal text of the program is written with: lowercase.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// Appends two digits for each byte, high nibble first.
inline void AppendHex(std::string& out, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kHexDigits[p[i] >> 4]);
        out.push_back(kHexDigits[p[i] & 0x0F]);
    }
}

inline std::string ToHex(const void* bytes, std::size_t size)
{
    std::string hex;
    hex.reserve(size * 2);
    AppendHex(hex, bytes, size);
    return hex;
}

namespace detail {

// Value of a digit character: "0"-"9" give 0-9, letters of either case 10-35, every other
// byte 0xFF.
struct DigitTable {
    std::uint8_t values[256];
    constexpr DigitTable() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = 0xFF;
        for (int i = 0; i < 10; ++i)
            values['0' + i] = static_cast<std::uint8_t>(i);
        for (int i = 0; i < 26; ++i) {
            values['A' + i] = static_cast<std::uint8_t>(10 + i);
            values['a' + i] = static_cast<std::uint8_t>(10 + i);
        }
    }
};
inline constexpr DigitTable kDigitTable{};

constexpr std::uint8_t CharToDigit(char ch) noexcept
{
    return kDigitTable.values[static_cast<unsigned char>(ch)];
}
constexpr std::uint8_t CharToDigit(char16_t ch) noexcept
{
    return ch < 0x100 ? kDigitTable.values[ch] : 0xFF;
}

// Two hexadecimal digits to one byte. Both positions advance; on failure nothing is
// written and `out` stays, while `in` has moved past the characters read.
template <class C>
result_t HexPairToByte(const C*& in, std::uint8_t*& out) noexcept
{
    const std::uint8_t high = CharToDigit(*in++);
    if (high > 15)
        return eNonHexSymbol;
    const std::uint8_t low = CharToDigit(*in++);
    if (low > 15)
        return eNonHexSymbol;
    *out++ = static_cast<std::uint8_t>((high << 4) | low);
    return sOk;
}

} // namespace detail

using GuidBytes = std::array<std::uint8_t, 16>;

// Reads "8-4-4-4-12" hexadecimal digits (36 characters), optionally in braces (38); the
// bytes come in text order. Any other shape throws std::runtime_error "Bad guid syntax".
GuidBytes ParseGuid(const std::string& text);

} // namespace text
} // namespace uvo
