#pragma once
// The service's backup storage: the objects kept before disinfection or deletion, and
// the storage's settings. Slots are positions; unnamed slots answer 0x80000043.

#include <types/backup_item.h>
#include <types/backup_settings.h>
#include <types/query_filter.h>
#include <types/services/service_ids.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx {

struct IQmxBackupManager : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kQmxBackupManager);
    virtual result_t Query(const QueryFilter& filter, BackupItems& items) = 0;
    // Every object the filter matches.
    virtual result_t Remove(const QueryFilter& filter) = 0;
    virtual result_t Remove(const uvo::types::vector_t<std::uint64_t>& ids) = 0;
    // The service writes a text of its own into `text`.
    virtual result_t Restore(BackupId id, uvo::types::string16_t& text) = 0;

protected:
    ~IQmxBackupManager() = default;
};

struct IQmxBackupConfigurator : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kQmxBackupConfigurator);
    virtual result_t Reserved3() = 0;
    virtual result_t GetSettings(settings::BackupSettings& backupSettings) = 0;

protected:
    ~IQmxBackupConfigurator() = default;
};

} // namespace qmx
