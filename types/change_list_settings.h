#pragma once
// Settings structures rebuilt from change lists or turned into them, with their field
// tables for the framework's serializer. Member order, widths and defaults are fixed.

#include <uvo/serialization/descriptor_record.h>
#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx::settings {

using StringList = uvo::types::vector_t<uvo::types::string8_t>;

struct ChangeListSettingsA {
    static constexpr uvo::types::serid_t kSerId = 0x31199388u;
    std::uint32_t Field1 = 0;
    StringList Field2;
    bool Field3 = false;
    StringList Field4;
    bool Field5 = true;
    std::uint32_t Field6 = 3;
    bool Field7 = false;
    bool Field8 = false;
    std::uint32_t Field9 = 0;
    StringList Field10;
};

struct ChangeListSettingsB {
    static constexpr uvo::types::serid_t kSerId = 0xB1951C0Bu;
    std::uint32_t Field1 = 0;
    StringList Field2;
    bool Field3 = false;
    bool Field4 = false;
    std::uint32_t Field5 = 0;
};

// One object of an on-demand scan.
struct ScanScope {
    static constexpr uvo::types::serid_t kSerId = 0x5C0BE5A1u;
    uvo::types::string8_t Path;
    bool Recursive = true;
};

// The settings of an on-demand scan task.
struct ScanTaskSettings {
    static constexpr uvo::types::serid_t kSerId = 0xE81B1607u;
    uvo::types::vector_t<ScanScope> ScanScopes;
    std::uint32_t MaxFileSize = 0;   // megabytes, 0 for no limit
    bool ScanArchives = false;
};

// The records of the structures above and of the application settings (with their full
// field table), for the meta information provider.
const uvo::SerObjDescriptorRecord* const* ChangeListStructRecords(std::size_t& count) noexcept;

} // namespace qmx::settings

namespace uvo {
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ChangeListSettingsA>::descr;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ChangeListSettingsB>::descr;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ScanScope>::descr;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::ScanTaskSettings>::descr;
} // namespace uvo
