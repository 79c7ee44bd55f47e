/*
 * Describes the settings structures to the framework's serializer through static tables. A field
 * table lists a structure's members; a record joins that table to the structure's id, name, size
 * and helper object. Each record is then reachable in two ways: through the array that
 * ChangeListStructRecords hands out, and through the descr pointer of its type. A new structure
 * needs a table, a helper, a record, an array entry and a descr definition.
 */
#include <types/change_list_settings.h>

#include <types/app_settings.h>

#include <uvo/serialization/serializer.h>

#include <cstddef>

namespace qmx::settings {
namespace {

using uvo::SerObjFieldEntry;
namespace ft = uvo::field_type;
// With this flag the type column names the element, not the member, and the extra column has to
// supply the list operations for the member's vector type.
constexpr std::uint32_t kList = uvo::field_flags::List;

// The row takes its text, offset and size from the member, so renaming a member changes the text
// too. The type code is given by hand, and the compiler does not check it against the member.
#define QMX_FIELD(T, name, type, flags, extra) \
    SerObjFieldEntry { type, #name, flags, static_cast<std::uint32_t>(offsetof(T, name)), sizeof(T::name), 0, extra, 0 }
// Records carry no row count, so this marker row is what ends a table and must stay last.
#define QMX_CLOSE SerObjFieldEntry { 0, nullptr, SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0 }

const SerObjFieldEntry kFieldsA[] = {
    QMX_FIELD(ChangeListSettingsA, Field1, ft::UInt32, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field2, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    QMX_FIELD(ChangeListSettingsA, Field3, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field4, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    QMX_FIELD(ChangeListSettingsA, Field5, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field6, ft::UInt32, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field7, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field8, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field9, ft::UInt32, 0, nullptr),
    QMX_FIELD(ChangeListSettingsA, Field10, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    QMX_CLOSE,
};

// The numbering is separate from kFieldsA: Field4 is a Bool here and a string list there, so rows
// can't be copied across.
const SerObjFieldEntry kFieldsB[] = {
    QMX_FIELD(ChangeListSettingsB, Field1, ft::UInt32, 0, nullptr),
    QMX_FIELD(ChangeListSettingsB, Field2, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    QMX_FIELD(ChangeListSettingsB, Field3, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsB, Field4, ft::Bool, 0, nullptr),
    QMX_FIELD(ChangeListSettingsB, Field5, ft::UInt32, 0, nullptr),
    QMX_CLOSE,
};

const SerObjFieldEntry kScopeFields[] = {
    QMX_FIELD(ScanScope, Path, ft::String8, 0, nullptr),
    QMX_FIELD(ScanScope, Recursive, ft::Bool, 0, nullptr),
    QMX_CLOSE,
};

// The element type of ScanScopes is a structure id, the same one kScopeRecord carries, which links
// each element to kScopeFields.
const SerObjFieldEntry kScanTaskFields[] = {
    QMX_FIELD(ScanTaskSettings, ScanScopes, ScanScope::kSerId, kList,
              uvo::ListOpsOf<uvo::types::vector_t<ScanScope>>()),
    QMX_FIELD(ScanTaskSettings, MaxFileSize, ft::UInt32, 0, nullptr),
    QMX_FIELD(ScanTaskSettings, ScanArchives, ft::Bool, 0, nullptr),
    QMX_CLOSE,
};

#undef QMX_FIELD
#undef QMX_CLOSE

uvo::SerObjDescriptorImpl<ChangeListSettingsA> g_helperA;
uvo::SerObjDescriptorImpl<ChangeListSettingsB> g_helperB;
uvo::SerObjDescriptorImpl<ScanScope> g_scopeHelper;
uvo::SerObjDescriptorImpl<ScanTaskSettings> g_scanTaskHelper;

const uvo::SerObjDescriptorRecord kRecordA = {ChangeListSettingsA::kSerId, "ChangeListSettingsA",
                                              sizeof(ChangeListSettingsA), kFieldsA, &g_helperA};
const uvo::SerObjDescriptorRecord kRecordB = {ChangeListSettingsB::kSerId, "ChangeListSettingsB",
                                              sizeof(ChangeListSettingsB), kFieldsB, &g_helperB};
const uvo::SerObjDescriptorRecord kScopeRecord = {ScanScope::kSerId, "ScanScope", sizeof(ScanScope), kScopeFields,
                                                  &g_scopeHelper};
const uvo::SerObjDescriptorRecord kScanTaskRecord = {ScanTaskSettings::kSerId, "ScanTaskSettings",
                                                     sizeof(ScanTaskSettings), kScanTaskFields, &g_scanTaskHelper};

const uvo::SerObjDescriptorRecord* const kRecords[] = {&kRecordA, &kRecordB, &kScopeRecord, &kScanTaskRecord,
                                                       &kAppSettingsRecord};

} // namespace

const uvo::SerObjDescriptorRecord* const* ChangeListStructRecords(std::size_t& count) noexcept
{
    count = sizeof(kRecords) / sizeof(kRecords[0]);
    return kRecords;
}

} // namespace qmx::settings

namespace uvo {
// These definitions stand in namespace uvo because an explicit specialization must be in a
// namespace enclosing its template.
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ChangeListSettingsA>::descr =
    &qmx::settings::kRecordA;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ChangeListSettingsB>::descr =
    &qmx::settings::kRecordB;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ScanScope>::descr = &qmx::settings::kScopeRecord;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ScanTaskSettings>::descr =
    &qmx::settings::kScanTaskRecord;
} // namespace uvo
