/*
 * Reads the application's state and the update task's state through a remote service locator and
 * turns raw application data into simple status facts. GetProtectionStateInfo combines GetAppInfo
 * and GetTaskState and keeps whichever part succeeded. The application data can be read in two
 * ways: ReadAppInfo throws on failure, TraceAppInfo logs and returns a code, and both obtain
 * IAppInfoProvider before calling it. Interpret contacts no service and works on data already
 * read.
 */
#include <gui/protection_info/protection_state_info.h>

#include <gui/backup_manager/backup_actions.h>
#include <gui/task_manager/on_demand_task_list_actions.h>
#include <gui/common/remote_locator.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/objptr.h>
#include <uvo/trace.h>

#include <string>

namespace qmx {
namespace gui {

namespace {

// Handed to the checks as the place of a failure. These are fixed values, not __FILE__ and
// __LINE__, so moving code does not change what is reported.
constexpr char kSourceFile[] = "gui/protection_info/protection_state_info";
constexpr int kAppInfoProviderLine = 27;
constexpr int kAppInfoLine = 29;
constexpr int kTaskInfoLine = 48;
constexpr int kNoConnectionLine = 80;
constexpr int kBasesStateLine = 84;

constexpr char kGetAppInfoSignature[] =
    "result_t qmx::gui::ProtectionStateInfoProvider::GetAppInfo(uvo::IServiceLocator*, qmx::AppInfo&)";
constexpr char kGetTaskStateSignature[] = "result_t qmx::gui::ProtectionStateInfoProvider::GetTaskState("
                                          "uvo::IServiceLocator*, const TaskId&, qmx::gui::TaskInfo&)";
constexpr char kGetProtectionStateInfoSignature[] = "result_t qmx::gui::ProtectionStateInfoProvider::"
                                                    "GetProtectionStateInfo(uvo::IServiceLocator*, "
                                                    "qmx::gui::ProtectionStateInfo&)";


} // namespace

result_t ProtectionStateInfoProvider::GetAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetAppInfoSignature;
    try {
        return TraceAppInfo(remoteSl, appInfo, {kSourceFile, kAppInfoProviderLine, kAppInfoLine}, GetTracer());
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot get app info";
        return uvo::HandleCurrentException(GetTracer(), "cannot get app info: ");
    }
}

// Returns sOk or a failure code, nothing in between. A lookup result of 1 does not count as failed
// for UVO_FAILED, so it is thrown as eNotMatched; a real failure is thrown with its own code.
result_t ProtectionStateInfoProvider::GetTaskState(uvo::IServiceLocator* remoteSl, const TaskId& taskId,
                                                   qmx::gui::TaskInfo& taskInfo)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetTaskStateSignature;
    try {
        OnDemandTaskListActions actions(m_sl);
        const result_t result = actions.GetTaskInfo(remoteSl, std::to_string(taskId), taskInfo);
        // More than one match (1) leaves no record either.
        if (result != uvo::sOk)
            throw uvo::CheckResultFailedException(kSourceFile, kTaskInfoLine, "Error while taking task info",
                                                  UVO_FAILED(result) ? result : uvo::errors::eNotMatched);
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "Task #" << taskId << " state = " << taskInfo.state;
        return uvo::sOk;
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Cannot get #" << taskId << " task state";
        const result_t result = uvo::HandleCurrentException(GetTracer(), "Cannot get task state: ");
        // If the handler maps the exception to a success code, eUnexpected replaces it; otherwise
        // GetProtectionStateInfo would accept a task record that was not obtained.
        return UVO_FAILED(result) ? result : uvo::errors::eUnexpected;
    }
}

result_t ProtectionStateInfoProvider::GetProtectionStateInfo(uvo::IServiceLocator* remoteSl,
                                                             qmx::gui::ProtectionStateInfo& info)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetProtectionStateInfoSignature;
    // Reads go into a copy, and each part is copied back only on success, so a failed read keeps
    // the caller's earlier value. If only the task lookup fails, info.appInfo is new and
    // info.updateTaskInfo stays. The result is sOk even when both fail.
    qmx::gui::ProtectionStateInfo working = info;
    if (UVO_SUCCEEDED(GetAppInfo(remoteSl, working.appInfo)))
        info.appInfo = working.appInfo;
    if (UVO_SUCCEEDED(GetTaskState(remoteSl, qmx::core::task_ids::kUpdate, working.updateTaskInfo)))
        info.updateTaskInfo = working.updateTaskInfo;
    return uvo::sOk;
}

qmx::AppInfo ProtectionStateInfoProvider::ReadAppInfo(uvo::IServiceLocator* remoteSl, const CheckSite& site)
{
    uvo::objptr_t<qmx::IAppInfoProvider> appInfoProvider;
    UVO_THROW_IF_FAILED_AT(site.source, site.providerLine, uvo::GetInterface(remoteSl, appInfoProvider.Ref()))
        << "Cannot get IAppInfoProvider";
    qmx::AppInfo appInfo;
    UVO_THROW_IF_FAILED_AT(site.source, site.appInfoLine, appInfoProvider->GetAppInfo(appInfo))
        << "Cannot get application info";
    return appInfo;
}

result_t ProtectionStateInfoProvider::TraceAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo,
                                                   const CheckSite& site, uvo::ITracer* tracer)
{
    // The traced expressions are the ones the callers' traces have always quoted.
    uvo::objptr_t<qmx::IAppInfoProvider> appInfoProvider;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, site.source, site.providerLine, tracer,
                           uvo::GetInterface(remoteSl, appInfoProvider.Ref()))
        << "Cannot get AppInfoProvider";
    // Without a provider the second call has nothing to go through, so the first failure ends the
    // read.
    if (UVO_FAILED(result))
        return result;
    UVO_TRACE_IF_FAILED_TO(result, site.source, site.appInfoLine, tracer, appInfoProvider->GetAppInfo(appInfo))
        << "Cannot get application info";
    // A success code other than sOk is reported as sOk, so callers need not tell them apart.
    return UVO_FAILED(result) ? result : uvo::sOk;
}

// Values without a case become Unknown bases or Nothing pending, so an unfamiliar state is not
// taken for up-to-date bases or a needed restart.
ProtectionStateInfoProvider::StatusFacts ProtectionStateInfoProvider::Interpret(const qmx::AppInfo& appInfo) noexcept
{
    StatusFacts facts;
    facts.fileProtectionEnabled = appInfo.isOASEnabled();
    switch (appInfo.basesInfo.state) {
    case qmx::bases_state::kNotLoaded: facts.bases = Bases::NotLoaded; break;
    case qmx::bases_state::kUpToDate: facts.bases = Bases::UpToDate; break;
    case qmx::bases_state::kOutOfDate: facts.bases = Bases::OutOfDate; break;
    case qmx::bases_state::kTotallyOutOfDate: facts.bases = Bases::TotallyOutOfDate; break;
    default: facts.bases = Bases::Unknown; break;
    }
    facts.fullScanEverRun = appInfo.lastMyCompScanTime != 0;
    // States 3 and 4 both mean a system restart; 0, 1 or 6 would give Nothing.
    switch (appInfo.patchState) {
    case 2: facts.pending = Pending::PatchReady; break;
    case 3:
    case 4: facts.pending = Pending::SystemRestart; break;
    case 5: facts.pending = Pending::ApplicationRestart; break;
    default: facts.pending = Pending::Nothing; break;
    }
    return facts;
}

bool ProtectionStateInfoProvider::IsStorageAlmostFull(uvo::IServiceLocator* remoteSl) const
{
    BackupActions backup(m_sl);
    return backup.IsBackupAlmostFull(remoteSl);
}

// The parameter is ignored: the function obtains its own remote locator. A failed read throws, and
// the result is the raw state number, not the Bases value that Interpret derives from it.
std::uint32_t GetBasesState(uvo::IServiceLocator*)
{
    const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
    qmx::AppInfo appInfo;
    ProtectionStateInfoProvider provider(LocalLocator());
    UVO_THROW_IF_FAILED_AT(kSourceFile, kBasesStateLine, provider.GetAppInfo(remoteSl.get(), appInfo));
    return appInfo.basesInfo.state;
}

} // namespace gui
} // namespace qmx
