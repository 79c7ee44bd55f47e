#include <types/app_settings.h>

namespace qmx::settings {

namespace {

// Described copies are made and dropped whole; no field is reached through the table.
const uvo::SerObjFieldEntry kFields[] = {
    {0, nullptr, uvo::SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0},
};
uvo::SerObjDescriptorImpl<AppSettings> g_helper;
const uvo::SerObjDescriptorRecord kDescriptor = {AppSettings::kSerId, "AppSettings", sizeof(AppSettings), kFields,
                                                  &g_helper};

} // namespace

void CopyToDescribed(const AppSettings& settings, uvo::any_struct_t& target)
{
    uvo::anydescrptr_t<void> source;
    source.object = const_cast<AppSettings*>(&settings);
    source.descriptor = &kDescriptor;
    target.CopyFrom(source, uvo::intrusive_ptr<uvo::IAllocator>(uvo::ProcessHeapAllocator()));
}

} // namespace qmx::settings

namespace uvo {
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::AppSettings>::descr = &qmx::settings::kDescriptor;
} // namespace uvo
