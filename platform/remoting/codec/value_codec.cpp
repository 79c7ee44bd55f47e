#include "codec/value_codec.h"

#include <uvo/text/code_points.h>
#include <uvo/text/hex.h>

#include <cstring>
#include <limits>

namespace uvo {
namespace remoting {
namespace codec {

namespace vk = types::variant_kind;

namespace {

[[noreturn]] void Fail(const char* what, const char* problem)
{
    throw CodecError(std::string(what ? what : "value") + ": " + problem);
}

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

template <class Sink>
void FromHex(std::string_view hex, const char* what, Sink&& sink)
{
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
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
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
    if (at + n > text.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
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
        char bytes[4];
        out.append(bytes, static_cast<std::size_t>(uvo::text::PutUtf8(bytes, cp) - bytes));
    });
}

std::string Utf16ToUtf8(const types::string16_t& text)
{
    std::string out;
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

template <class Int>
Int CheckedRange(std::int64_t value, const char* what)
{
    if (value < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        value > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
        Fail(what, "out of range for its kind");
    return static_cast<Int>(value);
}

template <class UInt>
UInt CheckedURange(std::uint64_t value, const char* what)
{
    if (value > static_cast<std::uint64_t>(std::numeric_limits<UInt>::max()))
        Fail(what, "out of range for its kind");
    return static_cast<UInt>(value);
}

// The payload of kind `kind` at `p`.
Json::Value EncodePayload(std::uint32_t kind, const void* p)
{
    switch (kind) {
    case vk::Bool:
        return Json::Value(*static_cast<const bool*>(p));
    case vk::Int8:
        return Json::Value(static_cast<Json::Int>(*static_cast<const std::int8_t*>(p)));
    case vk::Int16:
        return Json::Value(static_cast<Json::Int>(*static_cast<const std::int16_t*>(p)));
    case vk::Int32:
        return Json::Value(static_cast<Json::Int>(*static_cast<const std::int32_t*>(p)));
    case vk::Int64:
    case vk::DateTime:
        return Json::Value(static_cast<Json::Int64>(*static_cast<const std::int64_t*>(p)));
    case vk::UInt8:
        return Json::Value(static_cast<Json::UInt>(*static_cast<const std::uint8_t*>(p)));
    case vk::UInt16:
        return Json::Value(static_cast<Json::UInt>(*static_cast<const std::uint16_t*>(p)));
    case vk::UInt32:
        return Json::Value(static_cast<Json::UInt>(*static_cast<const std::uint32_t*>(p)));
    case vk::UInt64:
        return Json::Value(static_cast<Json::UInt64>(*static_cast<const std::uint64_t*>(p)));
    case vk::Double:
        return Json::Value(*static_cast<const double*>(p));
    case vk::String8:
        return EncodeString8(*static_cast<const types::string8_t*>(p));
    case vk::String16:
        return EncodeString16(*static_cast<const types::string16_t*>(p));
    case vk::Guid: {
        const auto* guid = static_cast<const types::guid_t*>(p);
        return Json::Value(uvo::text::ToHex(guid->bytes, sizeof guid->bytes));
    }
    case vk::Bytes:
        return EncodeBytes(*static_cast<const types::byte_sequence_t*>(p));
    default:
        throw CodecError("value: kind " + std::to_string(kind) + " cannot travel");
    }
}

} // namespace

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
    types::string16_t result;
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
    const Json::Value& units = RequireArray(Member(RequireObject(value, what), "u16"), what);
    text.reserve(units.size());
    for (const Json::Value& unit : units)
        text.push_back(static_cast<char16_t>(CheckedURange<std::uint16_t>(ReadUInt64(unit, what), what)));
    return text;
}

Json::Value EncodeString8(const types::string8_t& text)
{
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

#define UVO_REMOTING_PLAIN_KINDS(X) \
    X(vk::Bool) X(vk::Int8) X(vk::Int16) X(vk::Int32) X(vk::Int64) X(vk::UInt8) X(vk::UInt16) X(vk::UInt32) \
    X(vk::UInt64) X(vk::Double) X(vk::DateTime) X(vk::String8) X(vk::String16) X(vk::Guid)

const void* PayloadOf(const types::variant_t& value, std::uint32_t kind) noexcept
{
    switch (kind) {
#define UVO_REMOTING_CASE(k) \
    case k:                  \
        return value.get_if<k>();
        UVO_REMOTING_PLAIN_KINDS(UVO_REMOTING_CASE)
        UVO_REMOTING_CASE(vk::Bytes)
#undef UVO_REMOTING_CASE
    default:
        return nullptr;
    }
}

// What a reference points to; null for a kind that cannot travel.
const void* ReferredOf(const types::variant_t& value, std::uint32_t kind) noexcept
{
    switch (kind) {
#define UVO_REMOTING_CASE(k)                              \
    case vk::ReferenceFlag | k:                            \
        return *value.get_if<vk::ReferenceFlag | k>();
        UVO_REMOTING_PLAIN_KINDS(UVO_REMOTING_CASE)
#undef UVO_REMOTING_CASE
    case vk::BytesReference:
        return *value.get_if<vk::BytesReference>();
    default:
        return nullptr;
    }
}

template <std::uint32_t Kind, class T>
types::variant_t Make(T&& payload)
{
    types::variant_t v;
    v.emplace<Kind>(std::forward<T>(payload));
    return v;
}

} // namespace

namespace {

// The kind a value travels as and its payload; null payload for an empty value.
const void* TravellingForm(const types::variant_t& value, std::uint32_t& kind)
{
    kind = value.kind();
    const void* payload = nullptr;
    if (kind == vk::ReferenceFlag || kind == (vk::ReferenceFlag | vk::Null)) {
        kind &= ~vk::ReferenceFlag;
    } else if (vk::is_reference(kind)) {
        payload = ReferredOf(value, kind);
        kind = kind == vk::BytesReference ? vk::Bytes : (kind & ~vk::ReferenceFlag);
        if (!payload)
            throw CodecError("value: a reference of kind " + std::to_string(kind) + " cannot travel");
    } else if (kind != vk::Empty && kind != vk::Null) {
        payload = PayloadOf(value, kind);
        if (!payload)
            throw CodecError("value: kind " + std::to_string(kind) + " cannot travel");
    }
    return payload;
}

void AppendQuotedHex(std::string& out, const unsigned char* bytes, std::size_t size)
{
    out.push_back('"');
    uvo::text::AppendHex(out, bytes, size);
    out.push_back('"');
}

void AppendPayload(std::string& out, std::uint32_t kind, const void* p)
{
    switch (kind) {
    case vk::Bool:
        out += *static_cast<const bool*>(p) ? "true" : "false";
        break;
    case vk::Int8:
        AppendJsonInt(out, *static_cast<const std::int8_t*>(p));
        break;
    case vk::Int16:
        AppendJsonInt(out, *static_cast<const std::int16_t*>(p));
        break;
    case vk::Int32:
        AppendJsonInt(out, *static_cast<const std::int32_t*>(p));
        break;
    case vk::Int64:
    case vk::DateTime:
        AppendJsonInt(out, *static_cast<const std::int64_t*>(p));
        break;
    case vk::UInt8:
        AppendJsonUInt(out, *static_cast<const std::uint8_t*>(p));
        break;
    case vk::UInt16:
        AppendJsonUInt(out, *static_cast<const std::uint16_t*>(p));
        break;
    case vk::UInt32:
        AppendJsonUInt(out, *static_cast<const std::uint32_t*>(p));
        break;
    case vk::UInt64:
        AppendJsonUInt(out, *static_cast<const std::uint64_t*>(p));
        break;
    case vk::Double:
        AppendJsonDouble(out, *static_cast<const double*>(p));
        break;
    case vk::String8:
        AppendString8(out, *static_cast<const types::string8_t*>(p));
        break;
    case vk::String16:
        AppendString16(out, *static_cast<const types::string16_t*>(p));
        break;
    case vk::Guid: {
        const auto* guid = static_cast<const types::guid_t*>(p);
        AppendQuotedHex(out, guid->bytes, sizeof guid->bytes);
        break;
    }
    case vk::Bytes: {
        const auto& bytes = *static_cast<const types::byte_sequence_t*>(p);
        AppendQuotedHex(out, bytes.data(), bytes.size());
        break;
    }
    default:
        throw CodecError("value: kind " + std::to_string(kind) + " cannot travel");
    }
}

} // namespace

void AppendString16(std::string& out, const types::string16_t& text)
{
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
    if (text.size() > sizeof buffer) {
        AppendJsonString(out, Utf16ToUtf8(text));
        return;
    }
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
    std::uint32_t kind;
    const void* payload = TravellingForm(value, kind);
    out.push_back('[');
    AppendJsonUInt(out, kind);
    if (payload) {
        out.push_back(',');
        AppendPayload(out, kind, payload);
    }
    out.push_back(']');
}

Json::Value EncodeVariant(const types::variant_t& value)
{
    std::uint32_t kind;
    const void* payload = TravellingForm(value, kind);
    Json::Value out(Json::arrayValue);
    out.append(kind);
    if (payload)
        out.append(EncodePayload(kind, payload));
    return out;
}

types::variant_t DecodeVariant(const Json::Value& value, const char* what)
{
    const Json::Value& array = RequireArray(value, what);
    if (array.size() < 1 || array.size() > 2)
        Fail(what, "a value is [kind] or [kind, payload]");
    const std::uint32_t kind = ReadUInt32(array[0], what);
    if (kind == vk::Empty || kind == vk::Null) {
        if (array.size() != 1)
            Fail(what, "an empty value has no payload");
        types::variant_t v;
        if (kind == vk::Null)
            v.emplace<vk::Null>();
        return v;
    }
    if (array.size() != 2)
        Fail(what, "payload missing");
    const Json::Value& p = array[1];
    switch (kind) {
    case vk::Bool:
        return Make<vk::Bool>(ReadBool(p, what));
    case vk::Int8:
        return Make<vk::Int8>(CheckedRange<std::int8_t>(ReadInt64(p, what), what));
    case vk::Int16:
        return Make<vk::Int16>(CheckedRange<std::int16_t>(ReadInt64(p, what), what));
    case vk::Int32:
        return Make<vk::Int32>(CheckedRange<std::int32_t>(ReadInt64(p, what), what));
    case vk::Int64:
        return Make<vk::Int64>(ReadInt64(p, what));
    case vk::DateTime:
        return Make<vk::DateTime>(ReadInt64(p, what));
    case vk::UInt8:
        return Make<vk::UInt8>(CheckedURange<std::uint8_t>(ReadUInt64(p, what), what));
    case vk::UInt16:
        return Make<vk::UInt16>(CheckedURange<std::uint16_t>(ReadUInt64(p, what), what));
    case vk::UInt32:
        return Make<vk::UInt32>(CheckedURange<std::uint32_t>(ReadUInt64(p, what), what));
    case vk::UInt64:
        return Make<vk::UInt64>(ReadUInt64(p, what));
    case vk::Double:
        return Make<vk::Double>(ReadDouble(p, what));
    case vk::String8:
        return Make<vk::String8>(DecodeString8(p, what));
    case vk::String16:
        return Make<vk::String16>(DecodeString16(p, what));
    case vk::Guid: {
        types::guid_t guid{};
        std::size_t n = 0;
        const std::string_view hex = ReadText(p, what);
        if (hex.size() != 2 * sizeof guid.bytes)
            Fail(what, "a 16-byte value takes 32 hexadecimal digits");
        FromHex(hex, what, [&](unsigned char b) { guid.bytes[n++] = b; });
        return Make<vk::Guid>(guid);
    }
    case vk::Bytes:
        return Make<vk::Bytes>(DecodeBytes(p, what));
    default:
        Fail(what, "a kind that cannot travel");
    }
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
    for (const Json::Value& item : RequireArray(value, what))
        list.push_back(ReadUInt32(item, what));
    return list;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
