#pragma once
// Settings as an indented JSON document for people to read: flag and enumeration values as
// words, hidden members left out. The framework writes the structure as JSON through a
// storage filter; the text is then reworked with JsonCpp.

#include <uvo/service_locator.h>
#include <uvo/storage.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <json/json.h>

#include <ostream>

namespace qmx::tools {

namespace storage_filter {
// A storage that passes on only the children and values whose dotted names match one of
// the patterns ("*" matches any component; a pattern's last component accepts all below).
result_t CreateStorageFilter(const uvo::types::vector_t<uvo::types::basic_string_t<char>>& patterns,
                             uvo::IStorage* inner, uvo::IStorage** filter) noexcept;
} // namespace storage_filter

namespace json {

// Writes the document and returns 0; every failure throws, and nothing is written then.
result_t WriteSettingsJson(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings, std::ostream& out);

// Enumeration numbers become names, booleans "Yes"/"No" ("1"/"0" for RunMissedStartRules).
// Empty objects and arrays are left as they are.
void NormalizeJsonValues(Json::Value& value);
// Removes "unique_id" and "nodisplay_..." members at any depth.
void StripHiddenMembers(Json::Value& value);

} // namespace json
} // namespace qmx::tools
