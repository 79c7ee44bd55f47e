/*
 * Describes the application settings field by field, so that generic code can reach members by
 * name, type, offset and size. The field table goes into kAppSettingsRecord with the serialization
 * id and a helper object, and the descr pointer of the settings type leads to the same record.
 * CopyToDescribed pairs a settings object with that record and lets the target copy from the pair.
 */
#include <types/app_settings.h>
#include <types/change_list_settings.h>

#include <uvo/serialization/serializer.h>

#include <cstddef>

namespace qmx::settings {

namespace {

using uvo::SerObjFieldEntry;
namespace ft = uvo::field_type;
// With this flag the entry's type names the element, and its extra pointer supplies the list
// operations.
constexpr std::uint32_t kList = uvo::field_flags::List;

// The member's name becomes the field's name, so renaming a member renames the setting. Offset and
// size follow the struct by themselves, but a new member needs its own entry ahead of the closing
// marker.
#define QMX_FIELD(name, type, flags, extra)                                                             \
    SerObjFieldEntry { type, #name, flags, static_cast<std::uint32_t>(offsetof(AppSettings, name)),     \
                       sizeof(AppSettings::name), 0, extra, 0 }

// The application settings as the settings tools see them. The sensitive text is a hidden
// setting: it travels through a rebuild but is never written as INI or JSON text.
const SerObjFieldEntry kFields[] = {
    QMX_FIELD(SambaConfigFile, ft::String8, 0, nullptr),
    QMX_FIELD(NfsExportsFile, ft::String8, 0, nullptr),
    QMX_FIELD(TraceFolder, ft::String16, 0, nullptr),
    QMX_FIELD(TraceLevel, ft::UInt32, 0, nullptr),
    QMX_FIELD(TraceMaxFileCount, ft::UInt32, 0, nullptr),
    QMX_FIELD(TraceMaxFileSize, ft::UInt64, 0, nullptr),
    QMX_FIELD(Field7, ft::UInt32, 0, nullptr),
    QMX_FIELD(Field8, ft::Bool, 0, nullptr),
    QMX_FIELD(WunUsage, ft::UInt32, 0, nullptr),
    QMX_FIELD(Field10, ft::Bool, 0, nullptr),
    QMX_FIELD(Field11, ft::Bool, 0, nullptr),
    SerObjFieldEntry{ft::String16, "nodisplay_SensitiveText", 0,
                     static_cast<std::uint32_t>(offsetof(AppSettings, SensitiveText)),
                     sizeof(AppSettings::SensitiveText), 0, nullptr, 0},
    QMX_FIELD(EventsDatabaseFile, ft::String8, 0, nullptr),
    QMX_FIELD(MaxEventsNumber, ft::UInt32, 0, nullptr),
    QMX_FIELD(Field15, ft::UInt32, 0, nullptr),
    QMX_FIELD(Field16, ft::Bool, 0, nullptr),
    QMX_FIELD(Field17, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    QMX_FIELD(Field18, ft::UInt32, 0, nullptr),
    QMX_FIELD(Field19, ft::Bool, 0, nullptr),
    QMX_FIELD(Field20, ft::String8, kList, uvo::ListOpsOf<StringList>()),
    SerObjFieldEntry{0, nullptr, SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0},
};

#undef QMX_FIELD

uvo::SerObjDescriptorImpl<AppSettings> g_helper;

} // namespace

// Has external linkage despite const, because the header declares it extern.
const uvo::SerObjDescriptorRecord kAppSettingsRecord = {AppSettings::kSerId, "AppSettings", sizeof(AppSettings),
                                                        kFields, &g_helper};

void CopyToDescribed(const AppSettings& settings, uvo::any_struct_t& target)
{
    uvo::anydescrptr_t<void> source;
    // The cast is needed because the descriptor pointer takes a non-const object; here it serves
    // as the source of the copy.
    source.object = const_cast<AppSettings*>(&settings);
    source.descriptor = &kAppSettingsRecord;
    target.CopyFrom(source, uvo::intrusive_ptr<uvo::IAllocator>(uvo::ProcessHeapAllocator()));
}

} // namespace qmx::settings

namespace uvo {
// The header declares this specialization, so other units refer to this one definition.
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::AppSettings>::descr =
    &qmx::settings::kAppSettingsRecord;
} // namespace uvo
