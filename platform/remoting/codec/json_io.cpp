/*
 * Parses, writes and checks JSON for the other codecs. Incoming text can be measured in one cheap
 * pass and refused for its size or depth before a tree is built; the reader then applies strict
 * syntax rules. Outgoing text is appended to a string, either from a tree or piece by piece, with
 * the same primitives behind both ways. The Read and Require helpers check a value's kind before
 * converting it and throw CodecError naming the member.
 */
#include "codec/json_io.h"

#include <uvo/text/hex.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace uvo {
namespace remoting {
namespace codec {

namespace {

// Joins the name and the problem, as in "id: missing"; a null name is replaced by "value".
[[noreturn]] void Fail(const char* what, const char* problem)
{
    throw CodecError(std::string(what ? what : "value") + ": " + problem);
}

} // namespace

JsonShape MeasureJson(std::string_view text) noexcept
{
    // A container counts for itself and its first element, each comma for one more; the
    // bytes inside strings (escapes included) count for nothing.
    JsonShape shape;
    // One for the root. The text [1,2] measures 1 + 2 + 1 = 4 though its tree holds 3 values, and
    // {} measures 3 for 1: the count may be high but not low.
    shape.values = 1;
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so that \" does not end the string. A backslash at the very
            // end moves the index past the text, which simply ends the loop.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            shape.values += 2;
            shape.depth = std::max(shape.depth, ++depth);
            break;
        case ']':
        case '}':
            // The text is not validated yet and may close more than it opened; without the test
            // the unsigned depth would wrap to a huge number.
            if (depth > 0)
                --depth;
            break;
        case ',':
            ++shape.values;
            break;
        default:
            break;
        }
    }
    return shape;
}

JsonParser::JsonParser(std::size_t maxValues) : m_maxValues(maxValues)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["strictRoot"] = true;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["allowSpecialFloats"] = false;
    builder["skipBom"] = false;
    // The reader needs the limit as well, because a parser without a value limit skips the
    // measuring pass.
    builder["stackLimit"] = static_cast<int>(kMaxJsonDepth);
    m_reader.reset(builder.newCharReader());
}

JsonParser::~JsonParser() = default;

bool JsonParser::Parse(std::string_view text, Json::Value& value, std::string& error)
{
    // Measuring is worth its pass only when there is a value limit to apply; otherwise the
    // reader's own nesting limit is enough.
    if (m_maxValues != 0)
        return Parse(text, MeasureJson(text), value, error);
    error.clear();
    return ParseTree(text, value, error);
}

// The shape must come from this same text, as it is not measured again. Since the count is an
// upper bound, a text close to the limit can be refused although its tree would fit: with a limit
// of 3, [1,2] measures 4 and is turned down.
bool JsonParser::Parse(std::string_view text, const JsonShape& shape, Json::Value& value, std::string& error)
{
    error.clear();
    if (shape.depth > kMaxJsonDepth) {
        error = "nested " + std::to_string(shape.depth) + " deep, at most " + std::to_string(kMaxJsonDepth);
        return false;
    }
    if (m_maxValues != 0 && shape.values > m_maxValues) {
        error = "up to " + std::to_string(shape.values) + " values, at most " + std::to_string(m_maxValues);
        return false;
    }
    return ParseTree(text, value, error);
}

bool JsonParser::ParseTree(std::string_view text, Json::Value& value, std::string& error)
{
    // Turns the reader's exceptions into the same false-with-error outcome as an ordinary syntax
    // error, so callers have one failure path.
    try {
        return m_reader->parse(text.data(), text.data() + text.size(), &value, &error);
    } catch (const std::exception& e) {
        // Too deep a nesting is reported by throwing.
        error = e.what();
        return false;
    }
}

namespace {

void AppendString(std::string& out, const char* begin, const char* end)
{
    out.push_back('"');
    for (const char* p = begin; p != end; ++p) {
        // Compared as unsigned: the bytes of non-ASCII UTF-8 characters are 0x80 and above, and
        // with a signed char they would be negative and look like control characters.
        const auto c = static_cast<unsigned char>(*p);
        // Most text needs no escape: copied in one go up to the next byte that does.
        if (c >= 0x20 && c != '"' && c != '\\') {
            const char* run = p + 1;
            while (run != end && static_cast<unsigned char>(*run) >= 0x20 && *run != '"' && *run != '\\')
                ++run;
            out.append(p, static_cast<std::size_t>(run - p));
            // Steps back one because the loop's own increment follows. For ab"c the run ab is
            // copied at once, the quote is then escaped, and c starts a new run.
            p = run - 1;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', uvo::text::kHexDigits[c >> 4], uvo::text::kHexDigits[c & 0xF]};
                out.append(escaped, sizeof escaped);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

template <class Number>
void AppendNumber(std::string& out, Number n)
{
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code needs no check. to_chars writes no terminator; the end comes
    // from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, result.ptr);
}

// Compact output of the value tree, members in the tree's (sorted) order.
void Append(std::string& out, const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        AppendNumber(out, value.asLargestInt());
        break;
    case Json::uintValue:
        AppendNumber(out, value.asLargestUInt());
        break;
    case Json::realValue:
        AppendJsonDouble(out, value.asDouble());
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Taking both ends keeps zero bytes inside the text. If the call yields nothing, both
        // pointers stay null and an empty string is written.
        value.getString(&begin, &end);
        AppendString(out, begin, end);
        break;
    }
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::arrayValue: {
        out.push_back('[');
        const Json::ArrayIndex size = value.size();
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (i)
                out.push_back(',');
            Append(out, value[i]);
        }
        out.push_back(']');
        break;
    }
    case Json::objectValue: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out.push_back(',');
            first = false;
            const char* end = nullptr;
            // Keys are taken with their length too, and escaped like any other text.
            const char* begin = it.memberName(&end);
            AppendString(out, begin, end);
            out.push_back(':');
            Append(out, *it);
        }
        out.push_back('}');
        break;
    }
    }
}

} // namespace

std::string WriteJson(const Json::Value& value)
{
    std::string out;
    out.reserve(256);
    Append(out, value);
    return out;
}

void AppendJson(std::string& out, const Json::Value& value)
{
    Append(out, value);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    AppendString(out, text.data(), text.data() + text.size());
}

void AppendJsonInt(std::string& out, std::int64_t n)
{
    AppendNumber(out, n);
}

void AppendJsonUInt(std::string& out, std::uint64_t n)
{
    AppendNumber(out, n);
}

void AppendJsonDouble(std::string& out, double d)
{
    // JSON has no infinity or NaN, so they go out as null, which ReadDouble refuses on the way
    // back.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[40];
    // 17 significant digits are enough to restore the exact double. Output with neither a point
    // nor an exponent gets ".0" below: 3 becomes 3.0, while 0.5 and 1e+20 stay as they are.
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", d);
    out.append(buffer, static_cast<std::size_t>(n));
    // Keeps a whole number a real one when read back.
    if (std::strpbrk(buffer, ".eE") == nullptr)
        out += ".0";
}

// Being present is all that is checked: a member holding null is returned, and the Read helper
// applied to it then refuses it.
const Json::Value& Member(const Json::Value& object, const char* key)
{
    const Json::Value* v = OptionalMember(object, key);
    if (!v)
        Fail(key, "missing");
    return *v;
}

const Json::Value* OptionalMember(const Json::Value& object, const char* key)
{
    // Without this test, find would treat a null value as an object with no members, and a wrong
    // message would pass as one with its optional members left out.
    if (!object.isObject())
        Fail(key, "not inside an object");
    // The pointer leads into the object's own tree and must not outlive it; null means the key is
    // absent.
    return object.find(key, key + std::char_traits<char>::length(key));
}

const Json::Value& RequireObject(const Json::Value& value, const char* what)
{
    if (!value.isObject())
        Fail(what, "not an object");
    return value;
}

const Json::Value& RequireArray(const Json::Value& value, const char* what)
{
    if (!value.isArray())
        Fail(what, "not an array");
    return value;
}

bool ReadBool(const Json::Value& value, const char* what)
{
    // Checked first because asBool would also convert numbers and null.
    if (!value.isBool())
        Fail(what, "not a boolean");
    return value.asBool();
}

std::uint32_t ReadUInt32(const Json::Value& value, const char* what)
{
    // Tests the value, not just how it was written: 4294967295 and 5.0 pass, while -1, 4294967296
    // and 5.5 are refused.
    if (!value.isUInt())
        Fail(what, "not an unsigned 32-bit number");
    return value.asUInt();
}

std::int32_t ReadInt32(const Json::Value& value, const char* what)
{
    if (!value.isInt())
        Fail(what, "not a signed 32-bit number");
    return value.asInt();
}

std::uint64_t ReadUInt64(const Json::Value& value, const char* what)
{
    if (!value.isUInt64())
        Fail(what, "not an unsigned 64-bit number");
    return value.asUInt64();
}

std::int64_t ReadInt64(const Json::Value& value, const char* what)
{
    if (!value.isInt64())
        Fail(what, "not a signed 64-bit number");
    return value.asInt64();
}

double ReadDouble(const Json::Value& value, const char* what)
{
    // Whole numbers are accepted as well, so 3 reads as 3.0; integers beyond 2^53 may be rounded
    // by the conversion.
    if (!value.isDouble() && !value.isInt64() && !value.isUInt64())
        Fail(what, "not a number");
    return value.asDouble();
}

std::string_view ReadText(const Json::Value& value, const char* what)
{
    if (!value.isString())
        Fail(what, "not a text");
    const char* begin = nullptr;
    const char* end = nullptr;
    // A string value without storage reads as empty text. Otherwise the view covers the full
    // length, including zero bytes.
    if (!value.getString(&begin, &end))
        return {};
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

} // namespace codec
} // namespace remoting
} // namespace uvo
