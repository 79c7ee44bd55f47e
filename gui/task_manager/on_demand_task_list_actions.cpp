/*
 * Carries task commands and queries from the GUI to the task manager service, which each operation
 * looks up anew through the caller's locator. Start, stop, pause and resume share RunCommand and
 * its table. GetTaskList is the core of the queries: it merges the service's tasks with statistics
 * that have no listed task and adds what the user may do with each. The scan, update, monitoring
 * and single-task queries pass it a match function. The three list queries keep their last good
 * answer and return it with sFalse when a fresh one cannot be had; GetTaskInfo has no such
 * fallback.
 */
#include <gui/task_manager/on_demand_task_list_actions.h>

#include <gui/common/policy_queries.h>
#include <gui/vrek_gui.h>

#include <types/product_names.h>
#include <types/services/policy_provider.h>
#include <types/services/task_manager.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/objptr.h>
#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/task_manager/on_demand_task_list_actions";
constexpr int kTaskManagerLine = 61;
constexpr int kCommandLine = 75;
constexpr int kStatisticsLine = 118;
constexpr int kDeleteTaskLine = 146;
constexpr int kDeleteStatisticsLine = 157;
constexpr int kTaskListLine = 196;
constexpr int kStatisticsListLine = 201;
constexpr int kPolicyProviderLine = 215;
constexpr int kNotFoundLine = 342;

constexpr char kConstructorSignature[] =
    "qmx::gui::OnDemandTaskListActions::OnDemandTaskListActions(uvo::IServiceLocator*)";
constexpr char kOdsStatisticSignature[] =
    "result_t qmx::gui::OnDemandTaskListActions::GetOnDemandTasksStatistic(uvo::IServiceLocator*, qmx::ScanStatistic&)";
constexpr char kDeleteTaskSignature[] =
    "result_t qmx::gui::OnDemandTaskListActions::DeleteTask(uvo::IServiceLocator*, const qmx::gui::TaskInfo&)";
constexpr char kTaskStatisticsSignature[] = "result_t qmx::gui::OnDemandTaskListActions::GetTaskStatistics("
                                            "uvo::IServiceLocator*, const string16_t&, qmx::OxsStatistic&)";
constexpr char kTaskListSignature[] = "result_t qmx::gui::OnDemandTaskListActions::GetTaskList(uvo::IServiceLocator*, "
                                      "const MatchFunction&, uvo::types::vector_t<qmx::gui::TaskInfo>&)";
constexpr char kScanTaskListSignature[] = "result_t qmx::gui::OnDemandTaskListActions::GetScanTaskList("
                                          "uvo::IServiceLocator*, uvo::types::vector_t<qmx::gui::TaskInfo>&)";
constexpr char kMonitoringTaskListSignature[] = "result_t qmx::gui::OnDemandTaskListActions::GetMonitoringTaskList("
                                                "uvo::IServiceLocator*, uvo::types::vector_t<long unsigned int>&)";
constexpr char kUpdateTaskListSignature[] = "result_t qmx::gui::OnDemandTaskListActions::GetUpdateTaskList("
                                            "uvo::IServiceLocator*, uvo::types::vector_t<qmx::gui::TaskInfo>&)";
constexpr char kTaskInfoSignature[] =
    "result_t qmx::gui::OnDemandTaskListActions::GetTaskInfo(uvo::IServiceLocator*, const string&, qmx::gui::TaskInfo&)";

using uvo::types::string16_t;
constexpr std::uint32_t kDetail = uvo::trace_level::detail;
using uvo::trace_level::error;
using uvo::trace_level::verbose;
using uvo::trace_level::warning;

// Ticks of the three days by which a statistics-only entry's start precedes its statistics.
constexpr std::int64_t kThreeDaysInTicks = 2'592'000'000'000;

// What sets one command apart from the others in RunCommand. The expression and the message are
// traced only when the service returns a failure, the name only when something throws; call is the
// interface method to invoke.
struct CommandText {
    const char* signature;
    const char* attempt;
    const char* expression;
    const char* message;
    const char* name;
    result_t (qmx::IQmxTaskManager::*call)(const string16_t&, const qmx::TaskCallExtra*);
};

const CommandText kCommands[] = {
    {"result_t qmx::gui::OnDemandTaskListActions::StartTask(uvo::IServiceLocator*, const string&)", "Try to start task ",
     "taskManager->StartTask(uvo::text::Cast<uvo::string16_t>(taskIdOrName))", "Cannot start task", "StartTask",
     &qmx::IQmxTaskManager::StartTask},
    {"result_t qmx::gui::OnDemandTaskListActions::StopTask(uvo::IServiceLocator*, const string&)", "Try to stop task ",
     "taskManager->StopTask(uvo::text::Cast<uvo::string16_t>(taskIdOrName))", "Cannot stop task", "StopTask",
     &qmx::IQmxTaskManager::StopTask},
    {"result_t qmx::gui::OnDemandTaskListActions::PauseTask(uvo::IServiceLocator*, const string&)", "Try to pause task ",
     "taskManager->PauseTask(uvo::text::Cast<uvo::string16_t>(taskIdOrName))", "Cannot pause task", "PauseTask",
     &qmx::IQmxTaskManager::PauseTask},
    {"result_t qmx::gui::OnDemandTaskListActions::ResumeTask(uvo::IServiceLocator*, const string&)",
     "Try to resume task ", "taskManager->ResumeTask(uvo::text::Cast<uvo::string16_t>(taskIdOrName))",
     "Cannot resume task", "ResumeTask", &qmx::IQmxTaskManager::ResumeTask},
};
// Indexes kCommands, so the enumerators have to stay in the order of its rows.
enum CommandIndex { kStart, kStop, kPause, kResume };

// Takes pointers because an initializer_list of strings would copy each constant on every call.
bool InSet(const string16_t& type, std::initializer_list<const string16_t*> members)
{
    return std::any_of(members.begin(), members.end(), [&](const string16_t* m) { return type == *m; });
}

// The task manager from the remote locator; throws the check failure the operations' own
// handling expects.
uvo::objptr_t<qmx::IQmxTaskManager> FetchTaskManager(uvo::IServiceLocator* remoteSl)
{
    uvo::objptr_t<qmx::IQmxTaskManager> taskManager;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskManagerLine, GetTracer(),
                           uvo::GetInterface(remoteSl, taskManager.Ref()))
        << "Cannot get interface IQmxTaskManager";
    // The throw carries the code into the catch-all of the calling operation, where
    // FailureOfCurrentException turns it back into a return value.
    if (UVO_FAILED(result))
        throw uvo::CheckResultFailedException(kSourceFile, kTaskManagerLine, "Expression failed", result);
    return taskManager;
}

// The catch-all of an operation: the exception's own code, never a success code.
result_t FailureOfCurrentException(const char* operation) noexcept
{
    // Belongs inside a catch block, since it works on the exception being handled. If the handler
    // yields a code that is no failure, eUnexpected takes its place, so no caller mistakes a
    // thrown operation for a finished one.
    UVO_TRACE(GetTracer(), error) << operation;
    const result_t result = uvo::HandleCurrentException(GetTracer(), operation);
    return UVO_FAILED(result) ? result : uvo::errors::eUnexpected;
}

// Whole text as a non-zero unsigned decimal number, else 0.
qmx::core::TaskId ParseTaskId(const std::string& text)
{
    // strtoull alone would also accept leading blanks and a sign, and would turn "-1" into a huge
    // number. Here "12" gives 12, while "12a", "-1" and the empty text give 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil a good number. With a 64-bit unsigned long long, 18446744073709551616 is one too large
    // and gives 0.
    errno = 0;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return 0;
    return static_cast<qmx::core::TaskId>(id);
}

} // namespace

// Besides filtering the scan list, this decides in GetTaskList that the start and stop rights come
// from the user's task management permissions and not from the policy provider.
bool IsScanTaskType(const string16_t& taskType)
{
    namespace types = qmx::types::task_types;
    return InSet(taskType,
                 {&types::kODS, &types::kMemoryScan, &types::kBootScan, &types::kContainerScan, &types::kODFIM});
}

bool IsUpdateTaskType(const string16_t& taskType)
{
    return taskType == qmx::types::task_types::kUpdate;
}

// GetTaskList does not consult this set when it works out rights: there, whatever is neither scan
// nor update goes to the policy provider, even a type missing here.
bool IsMonitoringTaskType(const string16_t& taskType)
{
    namespace types = qmx::types::task_types;
    return InSet(taskType, {&types::kOAS, &types::kFirewall, &types::kTressalock, &types::kOAFIM, &types::kWTP,
                            &types::kAppControl, &types::kDeviceControl, &types::kRDS, &types::kBehaviorDetection,
                            &types::kNTP});
}

// The real user id is taken once, here. GetTaskList compares it with the starter of a temporary
// task.
OnDemandTaskListActions::OnDemandTaskListActions(uvo::IServiceLocator* locator) : m_sl(locator), m_uid(::getuid())
{
    UVO_TRACE(GetTracer(), kDetail) << kConstructorSignature;
}

// The common body of the four commands. The index is not checked, so it has to be a CommandIndex
// value. Failures come back as codes, whether the service returned them or something threw on the
// way.
result_t OnDemandTaskListActions::RunCommand(uvo::IServiceLocator* remoteSl, const string& taskIdOrName, int which)
{
    const CommandText& command = kCommands[which];
    UVO_TRACE(GetTracer(), kDetail) << command.signature;
    try {
        const auto taskManager = FetchTaskManager(remoteSl);
        UVO_TRACE(GetTracer(), kDetail) << command.attempt << taskIdOrName;
        const string16_t task = uvo::text::Cast<string16_t>(taskIdOrName);
        // Whether the text is an id or a name is not decided here; it goes to the service as it
        // came. A success code other than sOk is reported as sOk below.
        const result_t result = (taskManager.get()->*command.call)(task, nullptr);
        if (UVO_FAILED(result)) {
            UVO_TRACE_IF_FAILED_AT(kSourceFile, kCommandLine, GetTracer(), result)
                << command.expression << ": " << command.message;
            return result;
        }
        return uvo::sOk;
    } catch (...) {
        return FailureOfCurrentException(command.name);
    }
}

result_t OnDemandTaskListActions::StartTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName)
{
    return RunCommand(remoteSl, taskIdOrName, kStart);
}

result_t OnDemandTaskListActions::StopTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName)
{
    return RunCommand(remoteSl, taskIdOrName, kStop);
}

result_t OnDemandTaskListActions::PauseTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName)
{
    return RunCommand(remoteSl, taskIdOrName, kPause);
}

result_t OnDemandTaskListActions::ResumeTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName)
{
    return RunCommand(remoteSl, taskIdOrName, kResume);
}

result_t OnDemandTaskListActions::StartRollback(uvo::IServiceLocator* remoteSl)
{
    // Rollback is an ordinary task with a fixed name, so its traces and failures appear under
    // StartTask.
    return StartTask(remoteSl, uvo::text::Cast<std::string>(qmx::types::task_names::kRollback));
}

result_t OnDemandTaskListActions::GetOnDemandTasksStatistic(uvo::IServiceLocator* remoteSl,
                                                            qmx::ScanStatistic& statistic)
{
    UVO_TRACE(GetTracer(), kDetail) << kOdsStatisticSignature;
    try {
        const auto taskManager = FetchTaskManager(remoteSl);
        result_t result = 0;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kStatisticsLine, GetTracer(),
                               taskManager->GetOdsStatistics(statistic))
            << "Cannot get OnDemand statistics";
        return UVO_FAILED(result) ? result : uvo::sOk;
    } catch (...) {
        return FailureOfCurrentException("GetOnDemandTasksStatistic");
    }
}

// Removes whatever the two flags say the service holds, the task first. If deleting the task
// fails, the method returns at once and the statistics stay, so the entry is not left half
// removed. With neither flag set nothing is deleted and the result is sOk.
result_t OnDemandTaskListActions::DeleteTask(uvo::IServiceLocator* remoteSl, const qmx::gui::TaskInfo& taskInfo)
{
    UVO_TRACE(GetTracer(), kDetail) << kDeleteTaskSignature;
    try {
        const auto taskManager = FetchTaskManager(remoteSl);
        UVO_TRACE(GetTracer(), kDetail) << "Try to delete task " << taskInfo.taskId
                                       << ", hasRemoteTask=" << (taskInfo.hasRemoteTask ? 1 : 0)
                                       << ", hasRemoteStatistics=" << (taskInfo.hasRemoteStatistics ? 1 : 0);
        if (taskInfo.hasRemoteTask) {
            UVO_TRACE(GetTracer(), kDetail) << "Deleting task";
            result_t result = 0;
            UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kDeleteTaskLine, GetTracer(),
                                   taskManager->DeleteTask(taskInfo.taskName))
                << "Cannot delete task";
            if (UVO_FAILED(result))
                return result;
        }
        if (taskInfo.hasRemoteStatistics) {
            UVO_TRACE(GetTracer(), kDetail) << "Deleting statistics";
            // The service is told which statistics to delete by being handed the record itself, so
            // without the local copy there is nothing to send. GetTaskList stores that copy in the
            // entries it builds from statistics alone.
            if (!taskInfo.statistics) {
                UVO_TRACE(GetTracer(), error) << "No local statistics copy, cannot remove remote!";
                return uvo::errors::eUnspecified;
            }
            result_t result = 0;
            UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kDeleteStatisticsLine, GetTracer(),
                                   taskManager->DeleteStatistic(*taskInfo.statistics))
                << "Cannot delete statistics";
            return UVO_FAILED(result) ? result : uvo::sOk;
        }
        return uvo::sOk;
    } catch (...) {
        return FailureOfCurrentException("DeleteTask");
    }
}

result_t OnDemandTaskListActions::GetTaskStatistics(uvo::IServiceLocator* remoteSl, const string16_t& taskName,
                                                    qmx::OxsStatistic& statistics)
{
    UVO_TRACE(GetTracer(), kDetail) << kTaskStatisticsSignature;
    try {
        const auto taskManager = FetchTaskManager(remoteSl);
        uvo::any_struct_t holder;
        result_t result = 0;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kStatisticsLine, GetTracer(),
                               taskManager->GetStatistic(taskName, holder))
            << "Cannot get statistics for task " << taskName;
        if (UVO_FAILED(result))
            return result;
        // An empty answer or another type raises the invalid-argument exception.
        const qmx::OxsStatistic* found = uvo::anydescrptr_cast<qmx::OxsStatistic>(holder);
        if (!found)
            return uvo::errors::eInvalidArgument;
        // A copy is needed because the record belongs to the holder, which ends with this call.
        // The caller's object is written only here, so it keeps its old content on failure.
        statistics = *found;
        return uvo::sOk;
    } catch (...) {
        return FailureOfCurrentException("GetTaskStatistics");
    }
}

// Returns the tasks that match, followed by matching statistics without a task, sorted by id at
// the end. Codes from the required service calls are returned directly. Exceptions pass through to
// the caller; GetFilteredList and GetMonitoringTaskList catch them and fall back to their caches.
result_t OnDemandTaskListActions::GetTaskList(uvo::IServiceLocator* remoteSl, const MatchFunction& match,
                                              uvo::types::vector_t<qmx::gui::TaskInfo>& taskList)
{
    UVO_TRACE(GetTracer(), kDetail) << kTaskListSignature;
    taskList.clear();

    uvo::objptr_t<qmx::IQmxTaskManager> taskManager;
    result_t result = 0;
    // Not done through FetchTaskManager, because a failure here is a plain return code, as with
    // the other required calls of this method.
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskManagerLine, GetTracer(),
                           uvo::GetInterface(remoteSl, taskManager.Ref()))
        << "Cannot get interface IQmxTaskManager";
    if (UVO_FAILED(result))
        return result;

    uvo::types::vector_t<qmx::core::TaskInfo> fullTaskList;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskListLine, GetTracer(), taskManager->GetTaskList(fullTaskList))
        << "Error while taking task list.";
    if (UVO_FAILED(result))
        return result;

    uvo::types::vector_t<uvo::any_struct_t> statistics;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kStatisticsListLine, GetTracer(),
                           taskManager->GetStatistics(statistics))
        << "Error while taking statistics list.";
    // Statistics are not optional: without them the result would silently lack the entries that
    // exist only as statistics, so the whole call fails.
    if (UVO_FAILED(result))
        return result;

    // Entries that are not statistics records are the service's fault; they are left out
    // instead of ending the whole list.
    std::map<string16_t, qmx::OxsStatistic> statisticsByName;
    for (const uvo::any_struct_t& entry : statistics) {
        // Checked ahead of the cast, which throws on an empty holder or a foreign type and would
        // so end the loop.
        if (!entry.object || entry.serid() != qmx::OxsStatistic::kSerId) {
            UVO_TRACE(GetTracer(), warning) << "Skipping a statistics entry that holds no statistics (serid "
                                            << entry.serid() << ")";
            continue;
        }
        const qmx::OxsStatistic* statistic = uvo::anydescrptr_cast<qmx::OxsStatistic>(entry);
        // emplace keeps the first record of a name; a later one with the same name is dropped.
        statisticsByName.emplace(statistic->taskName, *statistic);
    }

    // Both start as false, so a right has to be granted explicitly by the query.
    bool allowUserManageLocalTasks = false;
    bool allowUserManageGroupTasks = false;
    policy::IsUserManageTasksAllowed(allowUserManageLocalTasks, allowUserManageGroupTasks);
    UVO_TRACE(GetTracer(), kDetail) << "Read from product: "
                                   << "allowUserManageLocalTasks = " << (allowUserManageLocalTasks ? 1 : 0)
                                   << ", allowUserManageGroupTasks = " << (allowUserManageGroupTasks ? 1 : 0);

    // Asked for before the loop and required even if the list turns out to hold only scan or
    // update tasks. On failure the caller gets an empty list, not a partial one.
    uvo::objptr_t<qmx::IPolicyProvider> policyProvider;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kPolicyProviderLine, GetTracer(),
                           uvo::GetInterface(remoteSl, policyProvider.Ref()))
        << "Cannot get interface IPolicyProvider";
    if (UVO_FAILED(result))
        return result;

    taskList.reserve(fullTaskList.size());
    for (qmx::core::TaskInfo& task : fullTaskList) {
        // Has to come before the match test. A task that exists but is filtered out would
        // otherwise keep its record in the map and be offered to the match function again below as
        // an entry without a task.
        statisticsByName.erase(task.taskName);
        if (!match(task))
            continue;
        // Only temporary tasks may be deleted; whatever the service put in this field is
        // overwritten.
        task.cannotBeDeleted = !task.isTemporary;

        qmx::core::TaskSchedule schedule;
        // A missing schedule does not cost the task its place in the list. It is reset to a
        // default one, so nothing half filled by the failed call remains.
        if (UVO_FAILED(taskManager->GetSchedule(task.taskName, schedule))) {
            UVO_TRACE(GetTracer(), warning) << "Cannot get schedule for " << task.taskName;
            schedule = qmx::core::TaskSchedule();
        }

        bool canBeStarted = false;
        bool canBeStopped = false;
        if (IsScanTaskType(task.taskType) || IsUpdateTaskType(task.taskType)) {
            const bool isGroupTask = !task.groupTaskName.empty();
            UVO_TRACE(GetTracer(), kDetail) << "Task " << task.taskName
                                           << " is update or scan task, isNodrakit = " << (isGroupTask ? 1 : 0);
            // A non-empty group task name selects the group permission, else the local one
            // applies. Starting and stopping begin with the same answer.
            canBeStarted = canBeStopped = isGroupTask ? allowUserManageGroupTasks : allowUserManageLocalTasks;
            // A temporary task may be stopped only by the user who started it, and only the stop
            // right is withdrawn. With local management allowed, a task of user 1000 seen by user
            // 1001 ends with canBeStarted true and canBeStopped false. Without a recorded starter
            // the permission stands.
            if (task.isTemporary && task.starter && task.starter->userId != static_cast<std::uint32_t>(m_uid))
                canBeStopped = false;
        } else {
            UVO_TRACE(GetTracer(), kDetail) << "Task " << task.taskName << " is monitoring task";
            // Each answer is asked for on its own, and a failed query counts as a refusal even if
            // the call had already written a value. The task stays in the list.
            if (UVO_FAILED(policyProvider->CanBeStarted(task.taskName, canBeStarted))) {
                canBeStarted = false;
                UVO_TRACE(GetTracer(), warning) << "Cannot get policy (CanBeStarted) settings for " << task.taskName;
            }
            if (UVO_FAILED(policyProvider->CanBeStopped(task.taskName, canBeStopped))) {
                canBeStopped = false;
                UVO_TRACE(GetTracer(), warning) << "Cannot get policy (CanBeStopped) settings for " << task.taskName;
            }
        }
        UVO_TRACE(GetTracer(), kDetail) << "canBeStarted = " << (canBeStarted ? 1 : 0)
                                       << ", canBeStopped = " << (canBeStopped ? 1 : 0);

        // The task is moved from here, so every use of its name or type has to stay above this
        // line.
        qmx::gui::TaskInfo info(std::move(task));
        info.schedule = std::move(schedule);
        info.canBeStarted = canBeStarted;
        info.canBeStopped = canBeStopped;
        // DeleteTask goes by these two flags. A listed task is marked as a task only, even if it
        // has statistics, so deleting this entry asks for the task alone.
        info.hasRemoteTask = true;
        info.hasRemoteStatistics = false;
        taskList.push_back(std::move(info));
    }

    // What is left in the map are statistics whose name no listed task bears. Each becomes an
    // entry that can be neither started nor stopped, but can be deleted.
    for (const auto& [name, statistic] : statisticsByName) {
        // One entry with a bad time is left out; the others still come.
        uvo::LocalDateTime ticks = 0;
        try {
            // A timestamp of -1 stands for no stored time and is replaced by the present moment;
            // other values are converted, and the conversion may throw.
            ticks = statistic.timestamp == -1 ? uvo::datetime::Now() : uvo::datetime::UtcToPosix(statistic.timestamp);
        } catch (...) {
            uvo::HandleCurrentException(GetTracer(), "Skipping the statistics of a task with a bad time: ");
            continue;
        }
        qmx::core::TaskInfo entry;
        entry.taskId = statistic.taskId;
        entry.taskName = statistic.taskName;
        entry.taskType = statistic.taskType;
        entry.settings = statistic.settings;
        entry.isTemporary = statistic.isTemporary;
        entry.state = 6;
        entry.statisticsTime = ticks / uvo::datetime::kTicksPerSecond;
        // The record holds no start time that is used here, so one is derived: statisticsTime
        // 1,000,000 gives startTime 740,800, as three days are 259,200 seconds. The subtraction is
        // done in ticks, before the division to seconds.
        entry.startTime = (ticks - kThreeDaysInTicks) / uvo::datetime::kTicksPerSecond;
        entry.cannotBeDeleted = false;
        // Asked only once the entry is filled in, so that a match function can test any field set
        // above, as it can for real tasks.
        if (!match(entry))
            continue;
        qmx::gui::TaskInfo info(std::move(entry));
        info.canBeStarted = info.canBeStopped = false;
        info.hasRemoteTask = false;
        info.hasRemoteStatistics = true;
        // DeleteTask needs this copy to name the record to the service.
        info.statistics = statistic;
        taskList.push_back(std::move(info));
    }

    // Tasks were added in the service's order and statistics in the order of their names; sorting
    // merges the two groups.
    SortByTaskId(taskList);
    UVO_TRACE(GetTracer(), verbose) << "Size of tasklist: " << taskList.size();
    return uvo::sOk;
}

result_t OnDemandTaskListActions::GetFilteredList(uvo::IServiceLocator* remoteSl, const MatchFunction& match,
                                                  const char* name, uvo::types::vector_t<qmx::gui::TaskInfo>& cache,
                                                  uvo::types::vector_t<qmx::gui::TaskInfo>& taskList)
{
    // Fetches into a list of its own, so a failure half way leaves both the cache and the caller's
    // list untouched until the fallback below. A returned failure code and an exception end in
    // that same fallback.
    try {
        uvo::types::vector_t<qmx::gui::TaskInfo> fresh;
        if (UVO_SUCCEEDED(GetTaskList(remoteSl, match, fresh))) {
            // The copy has to precede the move, after which the contents of fresh can no longer be
            // relied on.
            cache = fresh;
            taskList = std::move(fresh);
            return uvo::sOk;
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), name);
    }
    UVO_TRACE(GetTracer(), error) << name << " cannot get task list, use previous value";
    // Before the first success the cache is empty, so the caller gets an empty list. sFalse
    // instead of sOk is the sign that the answer is not fresh.
    taskList = cache;
    return uvo::sFalse;
}

result_t OnDemandTaskListActions::GetScanTaskList(uvo::IServiceLocator* remoteSl,
                                                  uvo::types::vector_t<qmx::gui::TaskInfo>& taskList)
{
    UVO_TRACE(GetTracer(), kDetail) << kScanTaskListSignature << "()";
    return GetFilteredList(
        remoteSl, [](const qmx::core::TaskInfo& task) { return IsScanTaskType(task.taskType); }, "GetScanTaskList",
        m_scanTaskListCache, taskList);
}

result_t OnDemandTaskListActions::GetUpdateTaskList(uvo::IServiceLocator* remoteSl,
                                                    uvo::types::vector_t<qmx::gui::TaskInfo>& taskList)
{
    UVO_TRACE(GetTracer(), kDetail) << kUpdateTaskListSignature << "()";
    // Has a cache apart from the scan list's, so a fallback returns update tasks only.
    return GetFilteredList(
        remoteSl, [](const qmx::core::TaskInfo& task) { return IsUpdateTaskType(task.taskType); },
        "GetUpdateTaskList", m_updateTaskListCache, taskList);
}

result_t OnDemandTaskListActions::GetMonitoringTaskList(uvo::IServiceLocator* remoteSl,
                                                        uvo::types::vector_t<qmx::core::TaskId>& taskIds)
{
    UVO_TRACE(GetTracer(), kDetail) << kMonitoringTaskListSignature;
    try {
        // Follows the pattern of GetFilteredList, but keeps and returns just the ids, so the full
        // entries are dropped at the end of the block.
        uvo::types::vector_t<qmx::gui::TaskInfo> tasks;
        if (UVO_SUCCEEDED(GetTaskList(
                remoteSl, [](const qmx::core::TaskInfo& task) { return IsMonitoringTaskType(task.taskType); },
                tasks))) {
            // Built apart and then assigned, so that nothing of an earlier call stays in it.
            uvo::types::vector_t<qmx::core::TaskId> ids;
            ids.reserve(tasks.size());
            for (const auto& task : tasks)
                ids.push_back(task.taskId);
            m_monitoringTaskListCache = ids;
            taskIds = std::move(ids);
            return uvo::sOk;
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "GetMonitoringTaskList");
    }
    UVO_TRACE(GetTracer(), error) << "GetMonitoringTaskList cannot get task list, use previous value";
    taskIds = m_monitoringTaskListCache;
    return uvo::sFalse;
}

result_t OnDemandTaskListActions::GetTaskInfo(uvo::IServiceLocator* remoteSl, const string& taskIdOrName,
                                              qmx::gui::TaskInfo& taskInfo)
{
    UVO_TRACE(GetTracer(), kDetail) << kTaskInfoSignature << "(..., " << taskIdOrName << ", ...)";
    MatchFunction match;
    // A number is looked up only as an id: "12" finds task 12 but not a task named "12". Text that
    // ParseTaskId turns into 0, including "0" itself, is compared with the names.
    if (const qmx::core::TaskId id = ParseTaskId(taskIdOrName); id != 0) {
        match = [id](const qmx::core::TaskInfo& task) { return task.taskId == id; };
    } else {
        match = [name = uvo::text::Cast<string16_t>(taskIdOrName)](const qmx::core::TaskInfo& task) {
            return task.taskName == name;
        };
    }
    uvo::types::vector_t<qmx::gui::TaskInfo> taskList;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskListLine, GetTracer(), GetTaskList(remoteSl, match, taskList));
    if (UVO_FAILED(result))
        return result;
    UVO_TRACE(GetTracer(), kDetail) << kTaskInfoSignature << "(..., " << taskIdOrName << ", ...) found "
                                   << taskList.size() << " tasks";
    // GetTaskList succeeded here, so nothing matched. An unknown id or name is reported in the
    // same way as a task the user may not see.
    if (taskList.empty()) {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSourceFile << ":" << kNotFoundLine
                                                       << ", current user doesn't have an access to " << taskIdOrName;
        return uvo::errors::eAccessDenied;
    }
    // Several entries can share an id or a name. None is picked, and taskInfo keeps its old
    // content, so a caller has to tell sFalse from sOk before using it.
    if (taskList.size() > 1)
        return uvo::sFalse;
    taskInfo = std::move(taskList.front());
    return uvo::sOk;
}

} // namespace gui
} // namespace qmx
