#pragma once
// Code point reading and writing shared by the text casts, the trace stream and the
// exception texts, so that all of them agree on how surrogates are taken apart.

#include <cstddef>
#include <cstdint>

namespace uvo {
namespace text {
namespace detail {

inline bool IsHighSurrogate(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(std::uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

inline std::uint32_t CombineSurrogates(std::uint32_t high, std::uint32_t low) noexcept
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Walks UTF-16 units as code points: a high surrogate directly followed by a low one is
// one code point, every other unit (a lone surrogate too) stands for its own value.
// `fn(cp, lone)` gets `lone` true for an unpaired surrogate.
template <class Fn>
void ForEachCodePoint(const char16_t* text, std::size_t length, Fn&& fn)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            fn(CombineSurrogates(u, text[i + 1]), false);
            ++i;
        } else {
            fn(u, IsHighSurrogate(u) || IsLowSurrogate(u));
        }
    }
}

inline std::size_t Utf8Length(std::uint32_t cp) noexcept
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

inline char* PutUtf8(char* out, std::uint32_t cp) noexcept
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

inline std::size_t Utf16Length(std::uint32_t cp) noexcept { return cp > 0xFFFF ? 2 : 1; }

inline char16_t* PutUtf16(char16_t* out, std::uint32_t cp) noexcept
{
    if (cp <= 0xFFFF) {
        *out++ = static_cast<char16_t>(cp);
    } else {
        *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    return out;
}

} // namespace detail
} // namespace text
} // namespace uvo
