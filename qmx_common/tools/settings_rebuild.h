#pragma once
// Settings structures rebuilt from change lists, and structures turned into change lists.
// A change list is checked against the structure's field table before anything is
// rebuilt: names the structure lacks, hidden names, items outside lists and values that do
// not fit their field fail the rebuild, which then leaves the input untouched.

#include <types/settings_change_list.h>
#include <types/tr_message.h>

#include <uvo/rtl/objptr.h>
#include <uvo/serialization/serializer.h>
#include <uvo/service_locator.h>
#include <uvo/storage.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qmx::tools {

// (container type id, field name) -> (field type id, field flags)
using FieldTypeMap = std::map<std::pair<std::uint32_t, std::string>, std::pair<std::uint32_t, std::uint32_t>>;

// A value that cannot be read for its setting: first the dotted name, second the text.
// Deliberately not a std::exception.
struct ValueParseErrorException : std::pair<std::string, std::string> {
    ValueParseErrorException(std::string name, std::string value)
        : std::pair<std::string, std::string>(std::move(name), std::move(value))
    {
    }
};

// A new tree named "root" holding the structure.
uvo::objptr_t<uvo::IStorage> Serialize(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings);
// The structure as INI text, or with filters only what they choose (see WriteSettingsTree).
void WriteSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                   const std::vector<std::string>& filters, std::ostream& out);

void CollectFieldTypes(std::uint32_t typeId, std::uint32_t containerKey, uvo::IMetaInfoProvider* provider,
                       FieldTypeMap& map);
// Throws std::runtime_error naming the offending component, boost::bad_lexical_cast for a
// text that does not fit its field (a negative number for an unsigned field included).
void AppendValue(const FieldTypeMap& map, std::uint32_t rootType, const std::string& name, const std::string& value,
                 uvo::objptr_t<uvo::IStorage>& root);
uvo::objptr_t<uvo::IStorage> MakeNode(uvo::IServiceLocator* locator, uvo::types::serid_t type,
                                      const qmx::settings::SettingsChangeList& changes);
uvo::any_struct_t Deserialize(uvo::IServiceLocator* locator, uvo::objptr_t<uvo::IStorage>& tree);

result_t ValidateChangeList(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages);
// 0; 0x80000046 for a list of another settings type; 0x8000004B with messages otherwise.
result_t UpdateSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                        const qmx::settings::SettingsChangeList& changes, uvo::any_struct_t& out,
                        qmx::ValidationMessages& messages);
// Throws ValueParseErrorException, std::runtime_error and the framework's exceptions.
uvo::any_struct_t UpdateSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                                 const qmx::settings::SettingsChangeList& changes);

// One change per setting the INI text of the structure would hold, taken from its tree.
void SettingsToChangeList(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                          qmx::settings::SettingsChangeList& out);

std::string SeridText(const uvo::types::serid_t& id);
void AddValueParseMessage(qmx::ValidationMessages& messages, const std::string& value, const std::string& name);
void AddErrorTextMessage(qmx::ValidationMessages& messages, const char* text);

} // namespace qmx::tools
