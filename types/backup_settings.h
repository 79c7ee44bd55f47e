#pragma once
// The backup storage settings as the service's backup configurator reports them. Member
// order and widths are the layout the remoting serializes.

#include <uvo/types/string.h>

#include <cstdint>

namespace qmx {
namespace settings {

struct BackupSettings {
    std::uint32_t storagePeriod = 90;   // days an object stays in the storage
    std::uint32_t sizeLimit = 0;        // megabytes of 1,048,576 bytes; 0: no limit
    uvo::types::string16_t storageFolder{u"/var/opt/morvantis/zolm/common/objects-backup/"};
};

} // namespace settings
} // namespace qmx
