/*
 * Queries the backup storage, and removes or restores its objects, for a session. A query needs
 * only the checks in Serve, while removal and restoring must also pass CheckBackupChange before
 * the store is touched. Changes are then announced with one event per object.
 */
#include "objects/service_object.h"

#include <types/services/backup_manager.h>

#include <types/enum_names.h>

namespace product_service {

namespace {

// What the storage tells its subscribers when an object leaves it.
void Announce(ServiceCore& core, qmx::types::EventName::Type type, const std::vector<std::uint64_t>& ids)
{
    // Ids {4, 9} push two events in that order; an empty list pushes none.
    for (const std::uint64_t id : ids)
        core.PushEvent(BackupEvent(type, id));
}

class BackupManager final : public ServiceObject<qmx::IQmxBackupManager, service_contract::BackupManagerOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t Query(const qmx::QueryFilter& filter, qmx::BackupItems& items) override
    {
        return Serve(op::kQuery, [&] { return core().backup().Query(filter, items); });
    }

    result_t Remove(const qmx::QueryFilter& filter) override
    {
        return Serve(op::kRemoveByFilter, [&] {
            const result_t allowed = access::CheckBackupChange(session().Role());
            if (UVO_FAILED(allowed))
                return allowed;
            std::vector<std::uint64_t> removed;
            const result_t result = core().backup().RemoveMatching(filter, removed);
            // Announced before the result is looked at, so objects listed as removed are reported
            // even when the call as a whole fails.
            Announce(core(), qmx::types::EventName::ObjectRemovedFromBackup, removed);
            return result;
        });
    }

    result_t Remove(const uvo::types::vector_t<std::uint64_t>& ids) override
    {
        return Serve(op::kRemoveByIds, [&] {
            const result_t allowed = access::CheckBackupChange(session().Role());
            if (UVO_FAILED(allowed))
                return allowed;
            // The events follow the ids RemoveIds returns, not the ids asked for. The call answers
            // sOk even when that list is empty.
            Announce(core(), qmx::types::EventName::ObjectRemovedFromBackup, core().backup().RemoveIds(ids));
            return uvo::sOk;
        });
    }

    result_t Restore(qmx::BackupId id, uvo::types::string16_t& text) override
    {
        return Serve(op::kRestore, [&] {
            const result_t allowed = access::CheckBackupChange(session().Role());
            if (UVO_FAILED(allowed))
                return allowed;
            const result_t result = core().backup().Restore(id);
            // On failure no event is pushed and text keeps what the caller passed in.
            if (UVO_SUCCEEDED(result)) {
                text = u"restored";
                Announce(core(), qmx::types::EventName::ObjectRestoredFromBackup, {id});
            }
            return result;
        });
    }
};

} // namespace

result_t CreateBackupManager(ServiceSession& session, void** object)
{
    return MakeServiceObject<BackupManager>(session, object);
}

} // namespace product_service
