#pragma once
// The backup storage: the objects kept before disinfection or deletion (a container
// object lists the ids of the objects packed in it), the storage settings, and the
// results that restores of given objects give instead of restoring them.

#include "stores/store.h"

#include <types/backup_item.h>
#include <types/backup_settings.h>
#include <types/event.h>
#include <types/query_filter.h>

#include <uvo/result.h>

#include <cstdint>
#include <map>
#include <vector>

namespace product_service {

struct BackupObject {
    qmx::BackupItemInfo info;
    std::vector<std::uint64_t> children;
};

struct BackupState {
    qmx::settings::BackupSettings settings;
    std::vector<BackupObject> objects;   // in the order they were saved
    std::map<std::uint64_t, result_t> restoreResults;
};

class BackupStore : public Store<BackupState> {
public:
    using Store::Store;

    // Conditions: "ObjectId" "==" and "ChildrenList" "contains" with an unsigned 64-bit
    // value; a run of "OR" conditions is one group. Anything else: 0x80000046.
    result_t Query(const qmx::QueryFilter& filter, qmx::BackupItems& items) const;
    // The ids of the objects removed, in storage order.
    result_t RemoveMatching(const qmx::QueryFilter& filter, std::vector<std::uint64_t>& removed);
    std::vector<std::uint64_t> RemoveIds(const uvo::types::vector_t<std::uint64_t>& ids);
    // The object leaves the storage unless a result is set for it (the object then stays);
    // 0x8000004C for an unknown id.
    result_t Restore(std::uint64_t id);
    qmx::settings::BackupSettings Settings() const;

    void Save(BackupObject object);
    void SetSettings(const qmx::settings::BackupSettings& settings);
    void SetRestoreResult(std::uint64_t id, result_t code);
    std::vector<std::uint64_t> Ids() const;
};

// What the storage tells its subscribers about an object: 15 removed, 16 restored, 17 saved,
// 60 to be removed soon; the id travels as ObjectId (21).
qmx::Event BackupEvent(std::uint32_t type, std::uint64_t id);

} // namespace product_service
