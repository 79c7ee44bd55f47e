/*
 * Converts UTF-8 and UTF-16 texts, byte sequences and tagged variants to JSON and back, checking
 * what it reads. Each payload type has a PayloadCodec with a tree writer, a direct text writer and
 * a checked reader; Row turns these into function pointers for one kind, and kKinds gathers the
 * rows into a table. EncodeVariant and AppendVariant both start from TravellingForm, which finds
 * the row and the payload, so they refuse the same values. DecodeVariant goes from the kind number
 * to the same table. Bad input met while decoding is thrown as CodecError, with the caller's
 * `what` in front.
 */
#include "codec/value_codec.h"

#include <uvo/text/code_points.h>
#include <uvo/text/hex.h>

#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

namespace uvo {
namespace remoting {
namespace codec {

namespace vk = types::variant_kind;

namespace {

// Throws in every case, so the code after a failed check can rely on the check having passed. A
// null `what` is replaced because a std::string cannot be built from a null pointer.
[[noreturn]] void Fail(const char* what, const char* problem)
{
    throw CodecError(std::string(what ? what : "value") + ": " + problem);
}

// Gives -1 for a character that is no digit, which FromHex tests on both halves before it combines
// them.
int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hands each byte to `sink` as soon as its pair is read: "7f" gives 7 * 16 + 15 = 127. A bad digit
// late in the text therefore throws after `sink` has received the earlier bytes, so callers should
// collect into a local that the exception discards. An empty text is accepted and yields no bytes.
template <class Sink>
void FromHex(std::string_view hex, const char* what, Sink&& sink)
{
    // Must come before the loop, which reads hex[i + 1] without another bounds check.
    if (hex.size() % 2 != 0)
        Fail(what, "odd number of hexadecimal digits");
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            Fail(what, "not a hexadecimal digit");
        sink(static_cast<unsigned char>(hi * 16 + lo));
    }
}

// Decodes one code point; 0 bytes consumed on invalid input.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp) noexcept
{
    // The caller guarantees that `at` is inside the text; only the bytes after the first are
    // checked against its end here.
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
    // The smallest code point that needs n bytes. It exposes overlong forms: C0 80 decodes to 0,
    // which is below 0x80 and so is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and must be caught before the loop
    // reads past that end.
    if (at + n > text.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC. When a later byte is bad, `cp` is left half built, so callers must look at it
        // only if the result is not 0.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > uvo::text::kMaxCodePoint || uvo::text::IsSurrogate(cp))
        return 0;
    return n;
}

bool IsWellFormedUtf16(const types::string16_t& text) noexcept
{
    return uvo::text::IsWellFormedUtf16(text.data(), text.size());
}

// Only for well-formed text: a lone surrogate would be written as its own value.
void AppendUtf8(std::string& out, const types::string16_t& text)
{
    uvo::text::ForEachCodePoint(text.data(), text.size(), [&out](std::uint32_t cp, bool) {
        // Four bytes are the longest UTF-8 form of a code point; the pointer difference below is
        // the length actually used.
        char bytes[4];
        out.append(bytes, static_cast<std::size_t>(uvo::text::PutUtf8(bytes, cp) - bytes));
    });
}

std::string Utf16ToUtf8(const types::string16_t& text)
{
    std::string out;
    // A lower bound: a unit below 0x80 takes one byte, others up to three, and a surrogate pair
    // takes four. Only text beyond ASCII makes the string grow again.
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

Json::Value EncodeBytes(const types::byte_sequence_t& bytes)
{
    return Json::Value(uvo::text::ToHex(bytes.data(), bytes.size()));
}

types::byte_sequence_t DecodeBytes(const Json::Value& value, const char* what)
{
    types::byte_sequence_t bytes;
    FromHex(ReadText(value, what), what, [&](unsigned char b) { bytes.push_back(b); });
    return bytes;
}

// Compares in 64 bits before narrowing, so the cast cannot change the value: for an 8-bit signed
// type -128 and 127 pass, while 128 throws.
template <class Int>
Int CheckedRange(std::int64_t value, const char* what)
{
    if (value < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        value > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
        Fail(what, "out of range for its kind");
    return static_cast<Int>(value);
}

// The unsigned counterpart needs only the upper limit: 255 passes for an 8-bit type and 256
// throws.
template <class UInt>
UInt CheckedURange(std::uint64_t value, const char* what)
{
    if (value > static_cast<std::uint64_t>(std::numeric_limits<UInt>::max()))
        Fail(what, "out of range for its kind");
    return static_cast<UInt>(value);
}

} // namespace

// Steps from sequence to sequence by the length DecodeUtf8 returns and stops at the first bad one.
// An empty text is valid.
bool IsValidUtf8(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool Utf8ToUtf16(std::string_view text, types::string16_t& out)
{
    // Built apart from `out`, so a text that turns out invalid halfway leaves the caller's string
    // as it was.
    types::string16_t result;
    // Always enough: one to three bytes become one unit, and four bytes become a surrogate pair of
    // two.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
        char16_t units[2];
        result.append(std::u16string_view(units, static_cast<std::size_t>(uvo::text::PutUtf16(units, cp) - units)));
    }
    out = std::move(result);
    return true;
}

// Keeps every text intact, even one that UTF-8 cannot express: a lone surrogate 0xD800 travels as
// {"u16":[55296]}.
Json::Value EncodeString16(const types::string16_t& text)
{
    if (IsWellFormedUtf16(text))
        return Json::Value(Utf16ToUtf8(text));
    Json::Value units(Json::arrayValue);
    for (char16_t u : text)
        units.append(static_cast<Json::UInt>(u));
    Json::Value object(Json::objectValue);
    object["u16"] = std::move(units);
    return object;
}

types::string16_t DecodeString16(const Json::Value& value, const char* what)
{
    types::string16_t text;
    if (value.isString()) {
        if (!Utf8ToUtf16(ReadText(value, what), text))
            Fail(what, "not valid UTF-8");
        return text;
    }
    // The units are taken as they come, with no check that they pair up, since this form exists
    // for text that is not well-formed. Each must still fit 16 bits, so 65536 throws.
    const Json::Value& units = RequireArray(Member(RequireObject(value, what), "u16"), what);
    text.reserve(units.size());
    for (const Json::Value& unit : units)
        text.push_back(static_cast<char16_t>(CheckedURange<std::uint16_t>(ReadUInt64(unit, what), what)));
    return text;
}

Json::Value EncodeString8(const types::string8_t& text)
{
    // The begin-and-end constructor keeps zero bytes inside the text, where one taking a plain C
    // string would stop at the first.
    if (IsValidUtf8(text.view()))
        return Json::Value(text.data(), text.data() + text.size());
    Json::Value object(Json::objectValue);
    object["hex"] = uvo::text::ToHex(text.data(), text.size());
    return object;
}

types::string8_t DecodeString8(const Json::Value& value, const char* what)
{
    if (value.isString()) {
        const std::string_view text = ReadText(value, what);
        // A JSON string must be valid UTF-8 when read, just as when written; arbitrary bytes have
        // to come in the hex form.
        if (!IsValidUtf8(text))
            Fail(what, "not valid UTF-8");
        return types::string8_t(text);
    }
    types::string8_t text;
    FromHex(ReadText(Member(RequireObject(value, what), "hex"), what), what,
            [&](unsigned char b) { text.push_back(static_cast<char>(b)); });
    return text;
}

namespace {

// Writes the quotes itself and skips JSON escaping, since hexadecimal digits never need it.
void AppendQuotedHex(std::string& out, const unsigned char* bytes, std::size_t size)
{
    out.push_back('"');
    uvo::text::AppendHex(out, bytes, size);
    out.push_back('"');
}

// How a payload type travels: as a tree (Encode), as the same text written directly
// (Append: the service writes its events so), and back (Decode, range-checked).
template <class T, class = void>
struct PayloadCodec;

template <>
struct PayloadCodec<bool> {
    static Json::Value Encode(bool v) { return Json::Value(v); }
    static void Append(std::string& out, bool v) { out += v ? "true" : "false"; }
    static bool Decode(const Json::Value& p, const char* what) { return ReadBool(p, what); }
};

template <class T>
struct PayloadCodec<T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>>> {
    static Json::Value Encode(T v) { return Json::Value(static_cast<Json::Int64>(v)); }
    static void Append(std::string& out, T v) { AppendJsonInt(out, v); }
    static T Decode(const Json::Value& p, const char* what) { return CheckedRange<T>(ReadInt64(p, what), what); }
};

// bool also counts as an unsigned integral type; the condition leaves it to its own specialization
// above.
template <class T>
struct PayloadCodec<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>>> {
    static Json::Value Encode(T v) { return Json::Value(static_cast<Json::UInt64>(v)); }
    static void Append(std::string& out, T v) { AppendJsonUInt(out, v); }
    static T Decode(const Json::Value& p, const char* what) { return CheckedURange<T>(ReadUInt64(p, what), what); }
};

template <>
struct PayloadCodec<double> {
    static Json::Value Encode(double v) { return Json::Value(v); }
    static void Append(std::string& out, double v) { AppendJsonDouble(out, v); }
    static double Decode(const Json::Value& p, const char* what) { return ReadDouble(p, what); }
};

template <>
struct PayloadCodec<types::string8_t> {
    static Json::Value Encode(const types::string8_t& v) { return EncodeString8(v); }
    static void Append(std::string& out, const types::string8_t& v) { AppendString8(out, v); }
    static types::string8_t Decode(const Json::Value& p, const char* what) { return DecodeString8(p, what); }
};

template <>
struct PayloadCodec<types::string16_t> {
    static Json::Value Encode(const types::string16_t& v) { return EncodeString16(v); }
    static void Append(std::string& out, const types::string16_t& v) { AppendString16(out, v); }
    static types::string16_t Decode(const Json::Value& p, const char* what) { return DecodeString16(p, what); }
};

template <>
struct PayloadCodec<types::guid_t> {
    static Json::Value Encode(const types::guid_t& v) { return Json::Value(uvo::text::ToHex(v.bytes, sizeof v.bytes)); }
    static void Append(std::string& out, const types::guid_t& v) { AppendQuotedHex(out, v.bytes, sizeof v.bytes); }
    static types::guid_t Decode(const Json::Value& p, const char* what)
    {
        types::guid_t guid{};
        std::size_t n = 0;
        const std::string_view hex = ReadText(p, what);
        // Keeps the sink below inside guid.bytes: 32 digits yield exactly 16 bytes, so n ends at
        // 16. A longer text would write past the array and a shorter one would leave zeros at the
        // end.
        if (hex.size() != 2 * sizeof guid.bytes)
            Fail(what, "a 16-byte value takes 32 hexadecimal digits");
        FromHex(hex, what, [&](unsigned char b) { guid.bytes[n++] = b; });
        return guid;
    }
};

template <>
struct PayloadCodec<types::byte_sequence_t> {
    static Json::Value Encode(const types::byte_sequence_t& v) { return EncodeBytes(v); }
    static void Append(std::string& out, const types::byte_sequence_t& v) { AppendQuotedHex(out, v.data(), v.size()); }
    static types::byte_sequence_t Decode(const Json::Value& p, const char* what) { return DecodeBytes(p, what); }
};

// One kind that can travel: where its payload is, in a value of the kind and in a
// reference to it, and how the payload is written and read.
struct KindCodec {
    std::uint32_t kind;
    // Gives a pointer into the variant, not a copy. Its type is lost in the void pointer, so it
    // may be passed only to `encode` or `append` of the same row.
    const void* (*payload)(const types::variant_t& value);
    const void* (*referred)(const types::variant_t& reference);
    Json::Value (*encode)(const void* payload);
    void (*append)(std::string& out, const void* payload);
    types::variant_t (*decode)(const Json::Value& payload, const char* what);
};

// Builds the row of one kind. The lambdas capture nothing, so they convert to plain function
// pointers and the table can be constexpr. T follows from Kind, which makes the casts from void
// match what `payload` and `referred` return. PayloadCodec has no general definition, so a kind
// whose type lacks a codec does not compile.
template <std::uint32_t Kind>
constexpr KindCodec Row()
{
    using T = types::variant_kind_type_t<Kind>;
    using C = PayloadCodec<T>;
    return {Kind,
            [](const types::variant_t& value) -> const void* { return value.get_if<Kind>(); },
            [](const types::variant_t& reference) -> const void* {
                // Dereferences without a test, so the caller must have checked that the variant is
                // a reference of this kind. The pointer it holds may be null; TravellingForm
                // refuses that.
                return *reference.get_if<vk::ReferenceFlag | Kind>();
            },
            [](const void* p) { return C::Encode(*static_cast<const T*>(p)); },
            [](std::string& out, const void* p) { C::Append(out, *static_cast<const T*>(p)); },
            [](const Json::Value& p, const char* what) {
                types::variant_t value;
                value.emplace<Kind>(C::Decode(p, what));
                return value;
            }};
}

// Every kind that travels, each with its reference. Objects and described structures
// cannot leave the process; empty and null values have no payload.
constexpr KindCodec kKinds[] = {
    Row<vk::Bool>(),   Row<vk::Int8>(),     Row<vk::Int16>(),   Row<vk::Int32>(),    Row<vk::Int64>(),
    Row<vk::UInt8>(),  Row<vk::UInt16>(),   Row<vk::UInt32>(),  Row<vk::UInt64>(),   Row<vk::Double>(),
    Row<vk::DateTime>(), Row<vk::String8>(), Row<vk::String16>(), Row<vk::Guid>(), Row<vk::Bytes>(),
};

// The plain kinds by number, for the events' hot path.
constexpr auto kPlainKinds = [] {
    // Indexes run from 0 to vk::Struct; a number in that range without a row keeps a null pointer,
    // which FindKind returns as not found.
    std::array<const KindCodec*, vk::Struct + 1> byKind{};
    for (const KindCodec& row : kKinds)
        if (row.kind < byKind.size())
            byKind[row.kind] = &row;
    return byKind;
}();

const KindCodec* FindKind(std::uint32_t kind) noexcept
{
    // Needed before indexing, because DecodeVariant passes kind numbers straight from the message.
    // Larger numbers are looked up by the scan below.
    if (kind < kPlainKinds.size())
        return kPlainKinds[kind];
    for (const KindCodec& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The form a value travels in: its kind (a reference's is the kind it points to) and,
// unless it is empty, the payload and its row.
struct Travelling {
    std::uint32_t kind = vk::Empty;
    const KindCodec* row = nullptr;
    // Borrowed from the variant or from what it refers to, so it must not outlive either.
    const void* payload = nullptr;
};

Travelling TravellingForm(const types::variant_t& value)
{
    Travelling form;
    form.kind = value.kind();
    if (form.kind == vk::Empty || form.kind == vk::Null)
        return form;
    // A reference to nothing or to a null value travels as [kind] without payload. It must be
    // handled before the general reference case, which would find no row for these kinds and
    // throw.
    if (form.kind == vk::ReferenceFlag || form.kind == (vk::ReferenceFlag | vk::Null)) {
        form.kind &= ~vk::ReferenceFlag;
        return form;
    }
    if (vk::is_reference(form.kind)) {
        form.kind &= ~vk::ReferenceFlag;
        form.row = FindKind(form.kind);
        form.payload = form.row ? form.row->referred(value) : nullptr;
        // Covers both a kind without a row and a reference holding a null pointer.
        if (!form.payload)
            throw CodecError("value: a reference of kind " + std::to_string(form.kind) + " cannot travel");
        return form;
    }
    form.row = FindKind(form.kind);
    if (!form.row)
        throw CodecError("value: kind " + std::to_string(form.kind) + " cannot travel");
    form.payload = form.row->payload(value);
    return form;
}

} // namespace

void AppendString16(std::string& out, const types::string16_t& text)
{
    // The malformed case builds a tree after all; only well-formed text takes the direct ways
    // below.
    if (!IsWellFormedUtf16(text)) {
        AppendJson(out, EncodeString16(text));
        return;
    }
    // Plain ASCII, the usual case, needs neither a conversion buffer nor a second pass.
    bool ascii = true;
    for (char16_t u : text)
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        AppendJsonString(out, Utf16ToUtf8(text));
        return;
    }
    char buffer[256];
    // Longer ASCII text takes the converting way, with the same output; 256 units still fit the
    // buffer.
    if (text.size() > sizeof buffer) {
        AppendJsonString(out, Utf16ToUtf8(text));
        return;
    }
    // Each unit is below 0x80 here, so narrowing it to a char loses nothing.
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<char>(text[i]);
    AppendJsonString(out, std::string_view(buffer, text.size()));
}

void AppendString8(std::string& out, const types::string8_t& text)
{
    if (IsValidUtf8(text.view()))
        AppendJsonString(out, text.view());
    else
        AppendJson(out, EncodeString8(text));
}

void AppendVariant(std::string& out, const types::variant_t& value)
{
    // Comes before the first character is appended, so a kind that cannot travel throws with `out`
    // unchanged.
    const Travelling form = TravellingForm(value);
    out.push_back('[');
    AppendJsonUInt(out, form.kind);
    if (form.payload) {
        out.push_back(',');
        form.row->append(out, form.payload);
    }
    out.push_back(']');
}

Json::Value EncodeVariant(const types::variant_t& value)
{
    const Travelling form = TravellingForm(value);
    Json::Value out(Json::arrayValue);
    out.append(form.kind);
    if (form.payload)
        out.append(form.row->encode(form.payload));
    return out;
}

// Reverses EncodeVariant, except that a reference comes back as a plain value: the sender has
// already dropped the flag from the kind.
types::variant_t DecodeVariant(const Json::Value& value, const char* what)
{
    const Json::Value& array = RequireArray(value, what);
    if (array.size() < 1 || array.size() > 2)
        Fail(what, "a value is [kind] or [kind, payload]");
    const std::uint32_t kind = ReadUInt32(array[0], what);
    if (kind == vk::Empty || kind == vk::Null) {
        // The length has to match the kind exactly, so a surplus payload is refused rather than
        // ignored.
        if (array.size() != 1)
            Fail(what, "an empty value has no payload");
        types::variant_t v;
        if (kind == vk::Null)
            v.emplace<vk::Null>();
        return v;
    }
    if (array.size() != 2)
        Fail(what, "payload missing");
    const KindCodec* row = FindKind(kind);
    if (!row)
        Fail(what, "a kind that cannot travel");
    return row->decode(array[1], what);
}

Json::Value EncodeUInt32List(const types::vector_t<std::uint32_t>& list)
{
    Json::Value out(Json::arrayValue);
    for (std::uint32_t v : list)
        out.append(v);
    return out;
}

types::vector_t<std::uint32_t> DecodeUInt32List(const Json::Value& value, const char* what)
{
    types::vector_t<std::uint32_t> list;
    // One bad item throws and the partly filled list is dropped; an empty array gives an empty
    // list.
    for (const Json::Value& item : RequireArray(value, what))
        list.push_back(ReadUInt32(item, what));
    return list;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
