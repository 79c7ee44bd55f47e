#pragma once
// The one place that talks to the service's task manager: task lists with the current
// user's permissions, one task by id or name, the task commands and the statistics.
//
// Every operation takes the remote locator its caller got from the application object and
// fetches the interfaces it needs from it anew. The list operations keep their last good
// list and hand it out when the service fails; nothing else has state. No lock: the list
// operations run on one thread only (the one that owns the object), GetTaskInfo on any.

#include <types/task_info.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <sys/types.h>

#include <functional>
#include <string>

namespace qmx {
namespace gui {

// The task type sets, compared as exact UTF-16 texts.
bool IsScanTaskType(const uvo::types::string16_t& taskType);
bool IsUpdateTaskType(const uvo::types::string16_t& taskType);
bool IsMonitoringTaskType(const uvo::types::string16_t& taskType);

class OnDemandTaskListActions {
public:
    using MatchFunction = std::function<bool(const qmx::core::TaskInfo&)>;
    using string = std::string;

    explicit OnDemandTaskListActions(uvo::IServiceLocator* locator);

    // Failures answer the service's code, or the code of the exception that ended the
    // operation (fetching the task manager included); never a success code.
    result_t GetOnDemandTasksStatistic(uvo::IServiceLocator* remoteSl, qmx::ScanStatistic& statistic);
    result_t StartTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName);
    result_t StopTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName);
    result_t PauseTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName);
    result_t ResumeTask(uvo::IServiceLocator* remoteSl, const string& taskIdOrName);
    result_t StartRollback(uvo::IServiceLocator* remoteSl);
    // As the record's hasRemoteTask and hasRemoteStatistics say.
    result_t DeleteTask(uvo::IServiceLocator* remoteSl, const qmx::gui::TaskInfo& taskInfo);
    // 0x80000046 when the service answers something that is not a statistics record.
    result_t GetTaskStatistics(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& taskName,
                               qmx::OxsStatistic& statistics);

    // All tasks with permissions, plus entries of statistics whose task is gone, filtered
    // by `match` and sorted by id. Throws what the match function throws.
    result_t GetTaskList(uvo::IServiceLocator* remoteSl, const MatchFunction& match,
                         uvo::types::vector_t<qmx::gui::TaskInfo>& taskList);
    // 1 with the last good list when the service fails.
    result_t GetScanTaskList(uvo::IServiceLocator* remoteSl, uvo::types::vector_t<qmx::gui::TaskInfo>& taskList);
    result_t GetUpdateTaskList(uvo::IServiceLocator* remoteSl, uvo::types::vector_t<qmx::gui::TaskInfo>& taskList);
    result_t GetMonitoringTaskList(uvo::IServiceLocator* remoteSl, uvo::types::vector_t<qmx::core::TaskId>& taskIds);

    // Exactly one task: 0 with the record; 0x80000045 when none is visible to the user;
    // 1 when several match (the record is then untouched): callers take any non-zero
    // result as "no record".
    result_t GetTaskInfo(uvo::IServiceLocator* remoteSl, const string& taskIdOrName, qmx::gui::TaskInfo& taskInfo);

private:
    result_t RunCommand(uvo::IServiceLocator* remoteSl, const string& taskIdOrName, int which);
    result_t GetFilteredList(uvo::IServiceLocator* remoteSl, const MatchFunction& match, const char* name,
                             uvo::types::vector_t<qmx::gui::TaskInfo>& cache,
                             uvo::types::vector_t<qmx::gui::TaskInfo>& taskList);

    uvo::IServiceLocator* m_sl;
    // The real user id temporary tasks are compared with: the process's.
    uid_t m_uid;
    uvo::types::vector_t<qmx::gui::TaskInfo> m_scanTaskListCache;
    uvo::types::vector_t<qmx::gui::TaskInfo> m_updateTaskListCache;
    uvo::types::vector_t<qmx::core::TaskId> m_monitoringTaskListCache;
};

} // namespace gui
} // namespace qmx
