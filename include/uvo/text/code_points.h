#pragma once
// Walking UTF-16 text by code points and writing code points as UTF-8 or UTF-16: one
// reading of surrogates for the framework's text casts, its trace stream and exception
// texts, and for every other piece that takes UTF-16 apart.

#include <cstddef>
#include <cstdint>

namespace uvo {
namespace text {

inline constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(std::uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool IsSurrogate(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDFFF; }

constexpr std::uint32_t CombineSurrogates(std::uint32_t high, std::uint32_t low) noexcept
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
            fn(u, IsSurrogate(u));
        }
    }
}

// Every surrogate paired: the text has a UTF-8 form.
inline bool IsWellFormedUtf16(const char16_t* text, std::size_t length) noexcept
{
    bool wellFormed = true;
    ForEachCodePoint(text, length, [&](std::uint32_t, bool lone) noexcept { wellFormed = wellFormed && !lone; });
    return wellFormed;
}

constexpr std::size_t Utf8Length(std::uint32_t cp) noexcept
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

// Writes Utf8Length(cp) bytes; returns the position after them.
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

constexpr std::size_t Utf16Length(std::uint32_t cp) noexcept { return cp > 0xFFFF ? 2 : 1; }

// Writes Utf16Length(cp) units; returns the position after them.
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

} // namespace text
} // namespace uvo
