#pragma once
// Conversions between the four encodings that text crosses: UTF-16 framework strings,
// UTF-8 standard strings, the process locale's multibyte encoding and UTF-32 wide text.
//
// `Cast<To>` is named by its target type; the source type picks the conversion:
//
//   Cast<string16_t>(std::string | const char* | string8_t)   locale multibyte -> UTF-16, strict
//   Cast<string16_t>(std::wstring)                            UTF-32 -> UTF-16, strict
//   Cast<string16_t>(const char16_t*, length | string16_t)    UTF-16 copy on the process heap
//   Cast<std::string>(string16_t), Cast<string8_t>(string16_t) UTF-16 -> locale multibyte, strict
//   Cast<std::string>(const char16_t*, length)                UTF-16 -> locale multibyte, "?" for
//                                                             what the locale cannot hold
//   Cast<std::string>(string8_t), Cast<string8_t>(std::string) bytes copied
//
// Strict conversions throw std::bad_cast (no message) on bad input, found before anything
// is allocated. Every result is built once at its exact length with the null allocator
// handle; running out of memory, or a result longer than a string can hold, throws
// std::bad_alloc. Zero elements inside a source are kept and do not end it (except for
// the NUL-terminated source form).
//
// Locale conversions run mbrtowc/wcrtomb one character at a time from a fresh state, so
// shift encodings are not supported; the locale is set once at start-up.

#include <uvo/types/string.h>

#include <cstddef>
#include <string>

namespace uvo {
namespace text {

namespace detail {
template <class>
constexpr bool kNoSuchCast = false;
} // namespace detail

template <class To>
To Cast(const std::string&)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from std::string to this type");
    return To();
}
template <class To>
To Cast(const char*)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from a narrow text to this type");
    return To();
}
template <class To>
To Cast(const std::wstring&)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from std::wstring to this type");
    return To();
}
template <class To>
To Cast(const char16_t*, unsigned long)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from UTF-16 elements to this type");
    return To();
}
template <class To>
To Cast(const types::string16_t&)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from string16_t to this type");
    return To();
}
template <class To>
To Cast(const types::string8_t&)
{
    static_assert(detail::kNoSuchCast<To>, "no conversion from string8_t to this type");
    return To();
}

// A null text gives an empty result.
template <>
types::string16_t Cast<types::string16_t>(const char* text);
template <>
types::string16_t Cast<types::string16_t>(const std::string& text);
template <>
types::string16_t Cast<types::string16_t>(const types::string8_t& text);
template <>
types::string16_t Cast<types::string16_t>(const std::wstring& text);
template <>
types::string16_t Cast<types::string16_t>(const char16_t* text, unsigned long length);
template <>
types::string16_t Cast<types::string16_t>(const types::string16_t& text);

template <>
std::string Cast<std::string>(const types::string16_t& text);
// Lenient: a character the locale cannot hold becomes "?"; when even "?" cannot be
// written the result is empty.
template <>
std::string Cast<std::string>(const char16_t* text, unsigned long length);
template <>
std::string Cast<std::string>(const types::string8_t& text);

template <>
types::string8_t Cast<types::string8_t>(const std::string& text);
template <>
types::string8_t Cast<types::string8_t>(const types::string16_t& text);

// UTF-16 elements to the locale's multibyte text, all or nothing (std::bad_cast).
std::string ToMultibyteStrict(const char16_t* text, std::size_t length);

// UTF-16 to UTF-8, surrogate pairs combined; an unpaired surrogate throws std::bad_cast.
template <class To = std::string>
To ToUtf8(const types::string16_t& text);
template <>
std::string ToUtf8<std::string>(const types::string16_t& text);
template <>
types::string8_t ToUtf8<types::string8_t>(const types::string16_t& text);

// UTF-16 to UTF-8 that never fails on content: an unpaired surrogate is encoded by its
// value as three bytes.
std::string ToUtf8Lenient(const types::string16_t& text);
// As ToUtf8Lenient, except that a high surrogate without its low half becomes the single
// byte (unit - 0xD800) & 0xFF.
std::string ToUtf8Escaped(const types::string16_t& text);

// Whether the current locale writes every ASCII character as that one byte, so that ASCII
// text is the same in all the encodings above (the conversions then skip the per-character
// calls).
bool LocaleKeepsAscii();

// Locale multibyte to UTF-8; an invalid or incomplete sequence throws std::bad_cast.
std::string MultibyteToUtf8(const std::string& text);
// Locale multibyte to UTF-8 that never fails on content: each undecodable byte becomes "?".
std::string MultibyteToUtf8Lenient(const std::string& text);

} // namespace text
} // namespace uvo
