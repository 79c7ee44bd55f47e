#pragma once
// Settings change lists from JSON text: objects are sections, arrays lists, and every
// scalar one change named by the dotted path of member names (all-digit names and array
// indexes as "item_" and at least four digits). Nulls and leaves named "nodisplay_..." are
// no settings.

#include <types/native_path.h>
#include <types/settings_change_list.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <json/json.h>

#include <map>
#include <string>

namespace qmx::tools::json {

// Appends the document's changes to `list` and sets its replaceAll; 0, or 0x8000004B
// (traced) for a file that is no JSON, is no regular file, holds an empty container as a
// setting, or passes the bounds of settings_file.h. Changes read before the failure stay.
result_t LoadChangeListJson(uvo::IServiceLocator* locator, const qmx::NativePath& path,
                            qmx::settings::SettingsChangeList& list);

// The names of the containers above `depth`, by depth.
using PrefixMap = std::map<int, std::string>;

// Lets JsonCpp's and std::stoi's exceptions through.
void FlattenJson(const Json::Value& value, PrefixMap prefixes, qmx::settings::SettingsChangeList& list, int depth);

} // namespace qmx::tools::json
