#pragma once
// Which enumeration a setting or an event field uses, by the setting's or field's name,
// and which settings hold plain unsigned numbers. Both lookups match the name exactly:
// no trimming, no case folding ("access" is not "Access").

#include <optional>
#include <string_view>

#include <types/enum_names.h>

namespace qmx::types {

std::optional<EnumId> FindEnumByTypeName(std::string_view typeName);

bool IsNumericSettingName(std::string_view settingName);

} // namespace qmx::types
