#pragma once
// JSON text in and out, and the checked reading of message members. Whatever comes from
// the wire is read only through these helpers, which refuse a wrong kind or range with
// CodecError instead of guessing.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace uvo {
namespace remoting {
namespace codec {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What parsing a text into a tree costs at most, from one pass over its bytes: an upper
// bound of the values the tree would hold (each costs about a hundred bytes, whatever
// its text), and the deepest nesting.
struct JsonShape {
    std::size_t values = 0;
    std::size_t depth = 0;
};
JsonShape MeasureJson(std::string_view text) noexcept;

// Nesting of real messages stays far below this; deeper input is refused, not recursed.
constexpr std::size_t kMaxJsonDepth = 64;

// Strict: one object or array, no comments, no duplicate keys, bounded nesting, and with
// `maxValues` (0: any number) bounded size of the tree. Not thread-safe; one per thread.
class JsonParser {
public:
    explicit JsonParser(std::size_t maxValues = 0);
    ~JsonParser();
    // False with `error` set when the text is not acceptable.
    bool Parse(std::string_view text, Json::Value& value, std::string& error);
    // The same for a text already measured: a text over the limits is refused before it
    // is parsed.
    bool Parse(std::string_view text, const JsonShape& shape, Json::Value& value, std::string& error);

private:
    bool ParseTree(std::string_view text, Json::Value& value, std::string& error);

    std::size_t m_maxValues;
    std::unique_ptr<Json::CharReader> m_reader;
};

// Compact UTF-8 text.
std::string WriteJson(const Json::Value& value);
// Appends what WriteJson writes for the same value, so that a message can be written
// without building its tree first.
void AppendJson(std::string& out, const Json::Value& value);
void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonInt(std::string& out, std::int64_t n);
void AppendJsonUInt(std::string& out, std::uint64_t n);
void AppendJsonDouble(std::string& out, double d);

const Json::Value& Member(const Json::Value& object, const char* key);   // must exist
const Json::Value* OptionalMember(const Json::Value& object, const char* key);
const Json::Value& RequireObject(const Json::Value& value, const char* what);
const Json::Value& RequireArray(const Json::Value& value, const char* what);

bool ReadBool(const Json::Value& value, const char* what);
std::uint32_t ReadUInt32(const Json::Value& value, const char* what);
std::int32_t ReadInt32(const Json::Value& value, const char* what);
std::uint64_t ReadUInt64(const Json::Value& value, const char* what);
std::int64_t ReadInt64(const Json::Value& value, const char* what);
double ReadDouble(const Json::Value& value, const char* what);
// Valid while `value` lives.
std::string_view ReadText(const Json::Value& value, const char* what);

// Members by key, with the same checks.
inline std::uint32_t ReadUInt32(const Json::Value& object, const char* key, std::uint32_t fallback)
{
    const Json::Value* v = OptionalMember(object, key);
    return v ? ReadUInt32(*v, key) : fallback;
}
inline std::uint64_t ReadUInt64(const Json::Value& object, const char* key, std::uint64_t fallback)
{
    const Json::Value* v = OptionalMember(object, key);
    return v ? ReadUInt64(*v, key) : fallback;
}
inline std::int64_t ReadInt64(const Json::Value& object, const char* key, std::int64_t fallback)
{
    const Json::Value* v = OptionalMember(object, key);
    return v ? ReadInt64(*v, key) : fallback;
}
inline bool ReadBool(const Json::Value& object, const char* key, bool fallback)
{
    const Json::Value* v = OptionalMember(object, key);
    return v ? ReadBool(*v, key) : fallback;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
