#pragma once
// The one place that talks to the service's backup storage. Every operation takes the
// remote service locator, fetches its interface for that one call and returns a result;
// no state, so any thread may call, also on one object at the same time.
//
// A caught exception gives the failure code the framework maps it to, never a success.

#include <types/backup_item.h>
#include <types/backup_settings.h>
#include <types/query_filter.h>

#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <cstdint>
#include <vector>

namespace qmx {
namespace gui {

class BackupActions {
public:
    // `localSl` is the application's own locator; its tracer takes the traces (the
    // application's tracer when it has none).
    explicit BackupActions(uvo::IServiceLocator* localSl);

    result_t RemoveAll(uvo::IServiceLocator* remoteSl);
    // The service's result as it is; its text output is dropped.
    result_t Restore(uvo::IServiceLocator* remoteSl, qmx::BackupId id);
    result_t GetSettings(uvo::IServiceLocator* remoteSl, qmx::settings::BackupSettings& backupSettings);
    result_t Query(uvo::IServiceLocator* remoteSl, const qmx::QueryFilter& filter, qmx::BackupItems& backupItems);
    // Every object of the storage.
    result_t Query(uvo::IServiceLocator* remoteSl, qmx::BackupItems& backupItems);
    // The object with this id, or else the one container listing it among its children;
    // 0x8000004B unless exactly one is found (`item` then stays as it was).
    result_t Query(uvo::IServiceLocator* remoteSl, qmx::BackupId id, qmx::BackupItemInfo& item);
    // Stored bytes against the size limit, in whole percent (over 100 above the limit);
    // 0 without a limit.
    result_t GetBackupFillPercentage(uvo::IServiceLocator* remoteSl, std::uint32_t& percent);
    // More than 80 percent.
    bool IsBackupAlmostFull(uvo::IServiceLocator* remoteSl);
    // The service's result as it is; an empty list makes no call.
    result_t Remove(uvo::IServiceLocator* remoteSl, const std::vector<long unsigned int>& ids);

private:
    uvo::ITracer* Tracer() const noexcept;

    uvo::IServiceLocator* m_localSl;
    uvo::intrusive_ptr<uvo::ITracer> m_tracer;
};

} // namespace gui
} // namespace qmx
