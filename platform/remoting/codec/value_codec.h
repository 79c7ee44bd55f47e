#pragma once
// Texts and tagged values on the wire.
//
// A UTF-16 text travels as a JSON string when it is well-formed, otherwise as
// {"u16": [units]}; a narrow text as a JSON string when it is valid UTF-8, otherwise as
// {"hex": "..."}. A value is [kind] or [kind, payload]. Objects and described structures
// cannot leave the process and are refused; a reference travels as the value it points to.

#include "codec/json_io.h"

#include <uvo/types/string.h>
#include <uvo/types/variant.h>
#include <uvo/types/vector.h>

#include <string>
#include <string_view>

namespace uvo {
namespace remoting {
namespace codec {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;
// False when the text is not valid UTF-8.
bool Utf8ToUtf16(std::string_view text, types::string16_t& out);

Json::Value EncodeString16(const types::string16_t& text);
types::string16_t DecodeString16(const Json::Value& value, const char* what);

Json::Value EncodeString8(const types::string8_t& text);
types::string8_t DecodeString8(const Json::Value& value, const char* what);

Json::Value EncodeVariant(const types::variant_t& value);
// The text of the Encode functions above, appended without building a tree.
void AppendString16(std::string& out, const types::string16_t& text);
void AppendString8(std::string& out, const types::string8_t& text);
void AppendVariant(std::string& out, const types::variant_t& value);
types::variant_t DecodeVariant(const Json::Value& value, const char* what);

// A list of numbers as a JSON array.
Json::Value EncodeUInt32List(const types::vector_t<std::uint32_t>& list);
types::vector_t<std::uint32_t> DecodeUInt32List(const Json::Value& value, const char* what);

} // namespace codec
} // namespace remoting
} // namespace uvo
