#pragma once
// Task records: the task as the service's task manager reports it, the task as this
// program keeps it, the task statistics and the scan counters.
//
// Member order and widths are the layout the remoting serializes; do not reorder. The
// members named `carried...` belong to the service: they are stored and copied with the
// record and nothing here reads them.

#include <uvo/optional.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace qmx {

// The scan counters of one run, in the order the statistics view shows them.
struct ScanStatistic {
    static constexpr std::size_t kCounterCount = 11;

    std::uint64_t scannedObjects = 0;
    std::uint64_t threatsFound = 0;
    std::uint64_t infectedObjects = 0;
    std::uint64_t suspiciousObjects = 0;
    std::uint64_t curedObjects = 0;
    std::uint64_t backedUpObjects = 0;
    std::uint64_t deletedObjects = 0;
    std::uint64_t notCuredObjects = 0;
    std::uint64_t scanErrors = 0;
    std::uint64_t passwordProtectedObjects = 0;
    std::uint64_t skippedObjects = 0;

    // The counter in place `index` of the order above; std::out_of_range beyond it.
    std::uint64_t Counter(std::size_t index) const
    {
        const std::uint64_t counters[kCounterCount] = {scannedObjects,  threatsFound,    infectedObjects,
                                                       suspiciousObjects, curedObjects,  backedUpObjects,
                                                       deletedObjects,  notCuredObjects, scanErrors,
                                                       passwordProtectedObjects, skippedObjects};
        if (index >= kCounterCount)
            throw std::out_of_range("qmx::ScanStatistic::Counter");
        return counters[index];
    }
};

struct StatisticOrigin {
    std::uint64_t number = 0;
    uvo::types::string16_t text;
};

// The statistics of one task run.
struct OxsStatistic {
    static constexpr uvo::types::serid_t kSerId = 0xD68120EDu;

    std::uint64_t taskId = 0;
    uvo::types::string16_t taskName;   // key of the statistics
    uvo::types::string16_t taskType;
    std::int64_t timestamp = -1;       // 100-ns ticks since 1601-01-01 UTC; -1: now
    bool isTemporary = false;
    std::uint32_t carried6 = 2;
    uvo::optional_t<StatisticOrigin> carried7;
    ScanStatistic counters;
    uvo::any_struct_t settings;        // the settings of the task that ran
};

namespace core {

using TaskId = std::uint64_t;

// Task states; a default record holds kUnknownTaskState, which names no state.
constexpr std::uint32_t kUnknownTaskState = 7;

// The product's predefined tasks that the pages name by id.
namespace task_ids {
constexpr TaskId kFileThreatProtection = 1;
constexpr TaskId kScanMyComputer = 2;
constexpr TaskId kCustomScan = 3;
constexpr TaskId kUpdate = 6;
constexpr TaskId kRemovableDriveScan = 19;
// The product's own scans that run the custom scans and the scans of a removable drive:
// the task pages and the status panel never count them as tasks of the user.
constexpr TaskId kHiddenScanTasks[] = {kCustomScan, kRemovableDriveScan};

constexpr bool IsHiddenScanTask(TaskId id) noexcept
{
    for (const TaskId hidden : kHiddenScanTasks)
        if (hidden == id)
            return true;
    return false;
}
} // namespace task_ids

struct TaskStarter {
    std::uint32_t userId = 0;
    uvo::types::string16_t userName;
};

struct TaskCarriedRecord {
    std::uint64_t first = 0;
    uvo::types::string16_t text;
    std::uint64_t second = 0;
    std::uint8_t flag = 0;
};

struct TaskInfo {
    TaskId taskId = 0;
    std::uint64_t carried2 = 0;
    uvo::types::string16_t taskName;      // unique name; key of the task statistics
    uvo::types::string16_t taskType;
    std::uint32_t state = kUnknownTaskState;   // a types::TaskState::Type value
    uvo::any_struct_t settings;
    bool isTemporary = false;             // made for one custom run, removed afterwards
    bool carried8 = true;
    uvo::optional_t<bool> carried9;
    std::uint32_t carried10 = 0;
    std::int64_t startTime = 0;           // seconds since 1970-01-01 UTC; 0: never started
    std::int64_t statisticsTime = 0;      // seconds since 1970-01-01 UTC
    std::uint64_t carried13 = 0;
    std::uint32_t carried14 = 3;
    std::uint32_t carried15 = 2;
    std::uint32_t carried16 = 2;
    uvo::optional_t<TaskStarter> starter;
    uvo::optional_t<TaskCarriedRecord> carried18;
    uvo::optional_t<std::int64_t> carried19;
    uvo::optional_t<std::uint32_t> carried20;
    uvo::types::string16_t groupTaskName; // set for a task of the central administration
    uvo::optional_t<bool> cannotBeDeleted;
    uvo::optional_t<std::uint32_t> carried23;
    uvo::optional_t<uvo::types::string16_t> carried24;
};

struct TaskSchedule {
    std::int32_t kind = 6;
    uvo::types::string16_t text;
    std::uint64_t number = 99;
    std::uint8_t flag = 1;
};

} // namespace core

namespace gui {

struct TaskInfo : core::TaskInfo {
    core::TaskSchedule schedule;
    bool canBeStarted = false;            // also pause and resume
    bool canBeStopped = false;
    bool hasRemoteTask = false;           // the service lists the task
    bool hasRemoteStatistics = false;     // the service keeps statistics but no longer the task
    uvo::optional_t<OxsStatistic> statistics;

    TaskInfo() = default;
    // The service's members; the others start at their defaults.
    explicit TaskInfo(const core::TaskInfo& info) : core::TaskInfo(info) {}
    explicit TaskInfo(core::TaskInfo&& info) noexcept : core::TaskInfo(std::move(info)) {}
};

using TaskInfos = uvo::types::vector_t<TaskInfo>;

// Ascending by task id.
inline void SortByTaskId(TaskInfos& tasks)
{
    std::sort(tasks.begin(), tasks.end(),
              [](const TaskInfo& a, const TaskInfo& b) { return a.taskId < b.taskId; });
}

} // namespace gui

} // namespace qmx
