#pragma once
// The status-actions object: the one place that reads the service's status facts and says
// what they mean. It reads the application information and the update task (id 6) from
// the service on the caller's thread, and tells the facts that the status panel and the
// protection issues both show: file protection on or off, the databases' condition, a full
// scan never run, the storage almost full, a patch or restart pending. Each model maps the
// facts to its own texts and levels.
//
// A caller keeps its own fetch, message and trace: the reads take the caller's source and
// lines, and come in the two forms the callers use (a thrown check, a traced one).
//
// No state but the local locator; any thread.

#include <types/app_info.h>
#include <types/protection_state.h>
#include <types/task_info.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <cstdint>

namespace qmx {
namespace gui {

class ProtectionStateInfoProvider {
public:
    using TaskId = qmx::core::TaskId;

    // Where a caller reports the application information it could not read: its source,
    // and the lines of the interface fetch and of the call.
    struct CheckSite {
        const char* source;
        int providerLine;
        int appInfoLine;
    };

    // What the pages read out of the application information.
    enum class Bases { NotLoaded, UpToDate, OutOfDate, TotallyOutOfDate, Unknown };
    enum class Pending { Nothing, PatchReady, SystemRestart, ApplicationRestart };
    struct StatusFacts {
        bool fileProtectionEnabled = false;
        Bases bases = Bases::NotLoaded;
        bool fullScanEverRun = false;
        Pending pending = Pending::Nothing;
    };

    // `sl` is the application's local locator; not counted.
    explicit ProtectionStateInfoProvider(uvo::IServiceLocator* sl) noexcept : m_sl(sl) {}

    // 0, or the failure's code; nothing escapes. Traced at the provider's own place.
    result_t GetAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo);
    // 0, or the lookup's code (0x80000045 when the task is not visible to the user).
    result_t GetTaskState(uvo::IServiceLocator* remoteSl, const TaskId& taskId, qmx::gui::TaskInfo& taskInfo);
    // Always 0: a part whose query failed keeps what it held.
    result_t GetProtectionStateInfo(uvo::IServiceLocator* remoteSl, qmx::gui::ProtectionStateInfo& info);

    // The application information, or the caller's failed check thrown at `site`:
    // "Cannot get IAppInfoProvider", "Cannot get application info".
    static qmx::AppInfo ReadAppInfo(uvo::IServiceLocator* remoteSl, const CheckSite& site);
    // The same traced at level 300 at `site` ("Cannot get AppInfoProvider", "Cannot get
    // application info") instead; the failure's code, or 0. Throws only what the service's
    // proxy throws.
    static result_t TraceAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo, const CheckSite& site,
                                 uvo::ITracer* tracer);

    static StatusFacts Interpret(const qmx::AppInfo& appInfo) noexcept;
    // The backup storage is filled above 80 %; false when that cannot be told.
    bool IsStorageAlmostFull(uvo::IServiceLocator* remoteSl) const;

private:
    uvo::IServiceLocator* m_sl;
};

// The databases state (qmx::bases_state) from the service. Throws without a connection
// ("No connection to product") or when the service fails.
std::uint32_t GetBasesState(uvo::IServiceLocator* sl);

} // namespace gui
} // namespace qmx
