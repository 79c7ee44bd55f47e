#pragma once
// One object of the backup storage as the service reports it. Member order, widths and
// encodings are the layout the remoting serializes; the two members this program never
// reads are carried and copied unchanged.

#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx {

using BackupId = std::uint64_t;

struct BackupItemInfo {
    BackupId id = 0;
    uvo::types::string16_t path;
    std::uint32_t dangerLevel = 0;
    std::uint32_t carried32 = 0;
    uvo::types::string8_t detectionName;   // UTF-8
    std::uint8_t carried8 = 0;
    std::int64_t dateAdded = 0;            // 100-ns ticks since 1601-01-01 UTC
    std::uint64_t size = 0;                // bytes
};

using BackupItems = uvo::types::vector_t<BackupItemInfo>;

} // namespace qmx
