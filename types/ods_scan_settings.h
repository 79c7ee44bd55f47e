#pragma once
// The settings object of an on-demand scan, as the service keeps it in a task's settings
// holder. Its layout is the service's; this program reads only the scope paths and the
// naming flag. Member order and widths are what the remoting serializes; do not reorder.

#include <uvo/types/string.h>
#include <uvo/types/vector.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <cstdint>

namespace qmx {

struct OdsScanScopeEntry {
    uvo::types::string16_t path;
    bool includeSubfolders = true;
};

struct OdsScanSettings {
    static constexpr uvo::types::serid_t kSerId = 0xE81B1607u;

    uvo::types::vector_t<OdsScanScopeEntry> scanScope;
    // Set for a custom scan that is named after what it scans.
    bool nameByScope = false;
    std::uint32_t carried3 = 0;
};

} // namespace qmx
