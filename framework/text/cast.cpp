/*
 * Converts text between UTF-16, wide characters, the locale's multibyte encoding and UTF-8. Most
 * conversions walk the input twice: the first pass validates and counts, the second writes through
 * a raw pointer into a result of exactly that size. Both passes must therefore make the same
 * decision for each character, and the locale must not change between them. Pure ASCII skips this
 * when LocaleKeepsAscii allows it. Strict conversions throw std::bad_cast for text they cannot
 * convert, while the lenient ones substitute or pass it on.
 */
#include <uvo/text/cast.h>

#include <uvo/text/code_points.h>

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace uvo {
namespace text {

namespace {

using types::string16_t;
using types::string8_t;

// Sizes a fresh result once. A length error while growing counts as running out of memory.
template <class S>
void SizeResult(S& result, std::size_t n)
{
    try {
        result.resize(n);
    } catch (const std::length_error&) {
        throw std::bad_alloc();
    }
}

// --- ASCII text ------------------------------------------------------------------------

template <class Unit>
bool IsAscii(const Unit* text, std::size_t length) noexcept
{
    using U = std::make_unsigned_t<Unit>;
    // The unsigned cast matters where char is signed: byte 0xE9 would be negative there and pass
    // as ASCII. Empty text counts as ASCII.
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<U>(text[i]) > 0x7F)
            return false;
    return true;
}

// `text` holds ASCII units only.
template <class S, class Unit>
S CopyAscii(const Unit* text, std::size_t length)
{
    S result;
    SizeResult(result, length);
    for (std::size_t i = 0; i < length; ++i)
        result[i] = static_cast<typename S::value_type>(text[i]);
    return result;
}

// --- locale multibyte -> code points -------------------------------------------------

enum class Decoded { Ok, Zero, Bad };

// Decodes one character from a fresh state. A zero byte is its own character.
Decoded DecodeOne(const char* p, std::size_t left, std::uint32_t& cp, std::size_t& used)
{
    // Handled before mbrtowc, which returns 0 for a zero byte and so gives no length to advance
    // by.
    if (*p == '\0') {
        cp = 0;
        used = 1;
        return Decoded::Zero;
    }
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t r = std::mbrtowc(&wc, p, left, &state);
    // -1 is an invalid sequence and -2 one cut off by the end of the text. In both cases `cp` and
    // `used` keep the caller's values.
    if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2) || r == 0)
        return Decoded::Bad;
    cp = static_cast<std::uint32_t>(wc);
    used = r;
    return Decoded::Ok;
}

// Strict: one undecodable or truncated character fails the whole conversion. Zero bytes inside
// `text` are kept as zero units.
string16_t MultibyteToUtf16(const char* text, std::size_t length)
{
    if (IsAscii(text, length) && LocaleKeepsAscii())
        return CopyAscii<string16_t>(text, length);
    std::size_t count = 0;
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        std::size_t used = 1;
        if (DecodeOne(text + i, length - i, cp, used) == Decoded::Bad || cp > kMaxCodePoint)
            throw std::bad_cast();
        // A code point above 0xFFFF takes a surrogate pair, so U+1F600 counts as 2 units and
        // U+00E9 as 1.
        count += Utf16Length(cp);
        i += used;
    }
    string16_t result;
    SizeResult(result, count);
    char16_t* out = result.data();
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        std::size_t used = 1;
        // The outcome needs no check, because the first pass has already thrown for any bad
        // character.
        DecodeOne(text + i, length - i, cp, used);
        out = PutUtf16(out, cp);
        i += used;
    }
    return result;
}

// --- code points -> locale multibyte -------------------------------------------------

// Bytes of one code point in the locale, 0 when the locale cannot write it. A zero code
// point is one zero byte.
std::size_t EncodeOne(std::uint32_t cp, char (&buffer)[MB_LEN_MAX])
{
    if (cp == 0) {
        buffer[0] = '\0';
        return 1;
    }
    // Each character starts from the initial shift state, so nothing carries over from the one
    // before.
    std::mbstate_t state{};
    const std::size_t r = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
    if (r == static_cast<std::size_t>(-1) || r == 0)
        return 0;
    return r;
}

// Throws std::bad_cast when the locale has no form for a character. The `lone` flag is not
// consulted: whether an unpaired surrogate passes is left to wcrtomb.
template <class S>
S Utf16ToMultibyteStrict(const char16_t* text, std::size_t length)
{
    if (IsAscii(text, length) && LocaleKeepsAscii())
        return CopyAscii<S>(text, length);
    char buffer[MB_LEN_MAX];
    std::size_t count = 0;
    ForEachCodePoint(text, length, [&](std::uint32_t cp, bool) {
        // `buffer` is only scratch space in this pass; the length is what counts.
        const std::size_t n = EncodeOne(cp, buffer);
        if (n == 0)
            throw std::bad_cast();
        count += n;
    });
    S result;
    SizeResult(result, count);
    char* out = &result[0];
    ForEachCodePoint(text, length, [&](std::uint32_t cp, bool) {
        const std::size_t n = EncodeOne(cp, buffer);
        std::memcpy(out, buffer, n);
        out += n;
    });
    return result;
}

// Independent of the locale. An unpaired surrogate is refused, as it has no valid UTF-8 form.
template <class S>
S Utf16ToUtf8Strict(const string16_t& text)
{
    std::size_t count = 0;
    ForEachCodePoint(text.data(), text.size(), [&](std::uint32_t cp, bool lone) {
        if (lone)
            throw std::bad_cast();
        count += Utf8Length(cp);
    });
    S result;
    SizeResult(result, count);
    char* out = &result[0];
    // `lone` can be ignored now, since the counting pass threw if there was one.
    ForEachCodePoint(text.data(), text.size(), [&](std::uint32_t cp, bool) { out = PutUtf8(out, cp); });
    return result;
}

// Does not throw for unpaired surrogates. By default each is written as a three-byte sequence, so
// 0xD800 becomes ED A0 80. With `escapeLoneHigh` a high one becomes a single raw byte, its low
// eight bits: 0xD8E9 gives E9. Low ones keep the three-byte form either way, so the output need
// not be valid UTF-8.
std::string Utf16ToUtf8(const string16_t& text, bool escapeLoneHigh)
{
    std::size_t count = 0;
    ForEachCodePoint(text.data(), text.size(), [&](std::uint32_t cp, bool) {
        // Paired surrogates arrive already combined, so a value in the high range is always a lone
        // one. This test must stay the same as in the writing pass, or the size is wrong.
        count += escapeLoneHigh && IsHighSurrogate(cp) ? 1 : Utf8Length(cp);
    });
    std::string result;
    SizeResult(result, count);
    char* out = &result[0];
    ForEachCodePoint(text.data(), text.size(), [&](std::uint32_t cp, bool) {
        if (escapeLoneHigh && IsHighSurrogate(cp))
            *out++ = static_cast<char>((cp - 0xD800) & 0xFF);
        else
            out = PutUtf8(out, cp);
    });
    return result;
}

// Decodes the locale's text character by character into UTF-8. Strict throws at the first
// character that cannot be decoded; lenient writes "?" for it and goes on.
template <bool Strict>
std::string MultibyteToUtf8Impl(const std::string& text)
{
    const char* p = text.data();
    const std::size_t length = text.size();
    if (IsAscii(p, length) && LocaleKeepsAscii())
        return CopyAscii<std::string>(p, length);
    // One character: what it yields and how far it advances.
    auto step = [&](std::size_t i, std::uint32_t& cp, std::size_t& used) {
        // Both passes go through this lambda, which keeps their counts equal. In a UTF-8 locale
        // the bytes 41 FF 42 come out leniently as "A?B": FF fails, advances by one byte, and
        // decoding resumes at 42.
        const Decoded d = DecodeOne(p + i, length - i, cp, used);
        if (d != Decoded::Bad && cp <= kMaxCodePoint)
            return;
        if constexpr (Strict)
            throw std::bad_cast();
        // An undecodable byte is replaced on its own; a value beyond Unicode as a whole.
        if (d == Decoded::Bad)
            used = 1;
        cp = '?';
    };
    std::size_t count = 0;
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        std::size_t used = 1;
        step(i, cp, used);
        count += Utf8Length(cp);
        i += used;
    }
    std::string result;
    SizeResult(result, count);
    char* out = &result[0];
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        std::size_t used = 1;
        step(i, cp, used);
        out = PutUtf8(out, cp);
        i += used;
    }
    return result;
}

} // namespace

bool LocaleKeepsAscii()
{
    // Only code sets known to be ASCII supersets are named; any other takes the general way.
    const char* codeset = ::nl_langinfo(CODESET);
    // The comparison is exact. A code set spelled otherwise only loses the shortcut and is still
    // converted character by character.
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0);
}

// --- to UTF-16 -----------------------------------------------------------------------

template <>
string16_t Cast<string16_t>(const char* text)
{
    if (!text)
        return string16_t();
    // Reads up to the first zero byte; the string overloads use the stored size and so keep
    // embedded zeros.
    return MultibyteToUtf16(text, std::strlen(text));
}

template <>
string16_t Cast<string16_t>(const std::string& text)
{
    return MultibyteToUtf16(text.data(), text.size());
}

template <>
string16_t Cast<string16_t>(const string8_t& text)
{
    return MultibyteToUtf16(text.data(), text.size());
}

template <>
string16_t Cast<string16_t>(const std::wstring& text)
{
    static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 here");
    std::size_t count = 0;
    for (wchar_t wc : text) {
        const auto cp = static_cast<std::uint32_t>(wc);
        // A negative wchar_t becomes a huge unsigned value and is caught here too. Surrogate
        // values are not refused; each passes through as one unit.
        if (cp > kMaxCodePoint)
            throw std::bad_cast();
        count += Utf16Length(cp);
    }
    string16_t result;
    SizeResult(result, count);
    char16_t* out = result.data();
    for (wchar_t wc : text)
        out = PutUtf16(out, static_cast<std::uint32_t>(wc));
    return result;
}

// Copies the units as they are, with no check for unpaired surrogates.
template <>
string16_t Cast<string16_t>(const char16_t* text, unsigned long length)
{
    string16_t result;
    if (!text || length == 0)
        return result;
    SizeResult(result, length);
    std::memcpy(result.data(), text, length * sizeof(char16_t));
    return result;
}

template <>
string16_t Cast<string16_t>(const string16_t& text)
{
    return Cast<string16_t>(text.data(), text.size());
}

// --- to the locale's multibyte text --------------------------------------------------

template <>
std::string Cast<std::string>(const string16_t& text)
{
    // Throws for a character the locale lacks, unlike the pointer and length overload of this
    // cast, which writes a question mark.
    return Utf16ToMultibyteStrict<std::string>(text.data(), text.size());
}

std::string ToMultibyteStrict(const char16_t* text, std::size_t length)
{
    // A null pointer gives an empty string whatever the length says.
    if (!text)
        return std::string();
    return Utf16ToMultibyteStrict<std::string>(text, length);
}

template <>
string8_t Cast<string8_t>(const string16_t& text)
{
    return Utf16ToMultibyteStrict<string8_t>(text.data(), text.size());
}

// The lenient counterpart of ToMultibyteStrict: each code point the locale cannot write is
// replaced by one question mark, so a refused surrogate pair yields one mark, not two.
template <>
std::string Cast<std::string>(const char16_t* text, unsigned long length)
{
    std::string result;
    if (!text || length == 0)
        return result;
    if (IsAscii(text, length) && LocaleKeepsAscii())
        return CopyAscii<std::string>(text, length);
    char buffer[MB_LEN_MAX];
    char question[MB_LEN_MAX];
    // The replacement is itself encoded through the locale, as its code set need not contain
    // ASCII.
    const std::size_t questionLength = EncodeOne('?', question);
    std::size_t count = 0;
    bool refused = false;
    ForEachCodePoint(text, length, [&](std::uint32_t cp, bool) {
        const std::size_t n = EncodeOne(cp, buffer);
        if (n == 0)
            refused = true;
        count += n ? n : questionLength;
    });
    // With no way to write even the replacement, the result is empty rather than text with
    // characters silently dropped.
    if (refused && questionLength == 0)
        return result;
    SizeResult(result, count);
    char* out = &result[0];
    ForEachCodePoint(text, length, [&](std::uint32_t cp, bool) {
        std::size_t n = EncodeOne(cp, buffer);
        if (n) {
            std::memcpy(out, buffer, n);
        } else {
            n = questionLength;
            std::memcpy(out, question, n);
        }
        out += n;
    });
    return result;
}

// --- bytes between the two narrow string types ---------------------------------------

template <>
std::string Cast<std::string>(const string8_t& text)
{
    // The bytes are carried over unchanged, with no decoding or validation, so the encoding stays
    // whatever it was.
    std::string result;
    SizeResult(result, text.size());
    if (!text.empty())
        std::memcpy(&result[0], text.data(), text.size());
    return result;
}

template <>
string8_t Cast<string8_t>(const std::string& text)
{
    string8_t result;
    SizeResult(result, text.size());
    if (!text.empty())
        std::memcpy(result.data(), text.data(), text.size());
    return result;
}

// --- UTF-8 ---------------------------------------------------------------------------

template <>
std::string ToUtf8<std::string>(const string16_t& text)
{
    // Throws std::bad_cast on an unpaired surrogate; the lenient and escaped variants below accept
    // it.
    return Utf16ToUtf8Strict<std::string>(text);
}

template <>
string8_t ToUtf8<string8_t>(const string16_t& text)
{
    return Utf16ToUtf8Strict<string8_t>(text);
}

std::string ToUtf8Lenient(const string16_t& text)
{
    return Utf16ToUtf8(text, false);
}

std::string ToUtf8Escaped(const string16_t& text)
{
    return Utf16ToUtf8(text, true);
}

std::string MultibyteToUtf8(const std::string& text)
{
    // Throws std::bad_cast at the first undecodable character.
    return MultibyteToUtf8Impl<true>(text);
}

std::string MultibyteToUtf8Lenient(const std::string& text)
{
    return MultibyteToUtf8Impl<false>(text);
}

} // namespace text
} // namespace uvo
