#pragma once
// The task manager: tasks with their schedules and visibility, the statistics of their
// runs, and the simulated runs. A run moves its task through Starting, Started (with
// progress), Stopping and Stopped on the store's own runner thread, which applies each
// step and then publishes its event: never from inside a call, so a caller sees the
// command's answer first and the events afterwards.
//
// A custom scan is a temporary "ODS" task: created (event 4), run, and removed when it
// has stopped (event 5), while its statistics stay.

#include "stores/store.h"

#include <types/event.h>
#include <types/ods_scan_settings.h>
#include <types/task_info.h>

#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace product_service {

struct StandInTask {
    qmx::core::TaskInfo info;
    qmx::core::TaskSchedule schedule;
    bool scheduleFails = false;   // GetSchedule answers 0x8000004C
    bool visible = true;          // the users see it in the task list
    // What a finished run of the task leaves in its statistics.
    std::uint64_t objectsPerRun = 1500;
    std::uint64_t threatsPerRun = 0;
};

// A custom scan the service starts by itself some time after it came up (for the demo).
struct PlannedCustomScan {
    std::vector<std::u16string> paths;
    bool nameByScope = true;
    uid_t starterUid = 0;
    std::uint32_t afterMs = 0;
    std::uint64_t threats = 0;   // what its run finds
};

struct TasksState {
    std::vector<StandInTask> tasks;             // in the service's order
    std::vector<qmx::OxsStatistic> statistics;  // in the service's order
    // Answered by GetStatistics after the statistics: for tests of bad answers.
    std::vector<uvo::any_struct_t> strayStatisticEntries;
    qmx::ScanStatistic odsStatistics;
    std::uint32_t runStepMs = 400;              // time between two steps of a run
    qmx::core::TaskId nextTemporaryId = 100;
    std::vector<PlannedCustomScan> plannedCustomScans;
};

class TaskStore : public Store<TasksState> {
public:
    using Publish = std::function<void(qmx::Event)>;
    // Called on the runner thread when a run of the task has stopped: `completed` when it
    // ran to its end, not when a stop command ended it.
    using Finished = std::function<void(const qmx::core::TaskInfo&, bool completed)>;

    explicit TaskStore(TasksState seed = {});
    ~TaskStore();

    // Before the first run.
    void Connect(Publish publish, Finished finished);
    // Cancels every run; no event follows. Idempotent.
    void StopRuns() noexcept;

    // --- what the task manager answers ------------------------------------------------
    std::vector<qmx::core::TaskInfo> VisibleTasks() const;
    result_t Schedule(const uvo::types::string16_t& taskName, qmx::core::TaskSchedule& schedule) const;
    result_t Statistic(const uvo::types::string16_t& taskName, qmx::OxsStatistic& statistic) const;
    std::vector<uvo::any_struct_t> StatisticEntries() const;
    qmx::ScanStatistic OdsStatistics() const;

    // The visible task of that id (in decimal) or name; false for none.
    bool Describe(const uvo::types::string16_t& taskIdOrName, qmx::core::TaskInfo& info) const;

    // By id in decimal or by name, among the visible tasks; 0x80000045 for none.
    result_t Start(const uvo::types::string16_t& taskIdOrName);
    result_t Stop(const uvo::types::string16_t& taskIdOrName);
    result_t Pause(const uvo::types::string16_t& taskIdOrName);
    result_t Resume(const uvo::types::string16_t& taskIdOrName);
    // By name; the statistics of the task stay.
    result_t Delete(const uvo::types::string16_t& taskName);
    // The statistics of the record's task name; 0x8000004C when there are none.
    result_t DeleteStatistic(const qmx::OxsStatistic& statistic);

    // --- steering ---------------------------------------------------------------------
    void SetRunStep(std::chrono::milliseconds step);
    // Adds or replaces (by id) a task; publishes nothing.
    void PutTask(const StandInTask& task);
    void PutStatistic(const qmx::OxsStatistic& statistic);
    // Sets the state and publishes its TaskStateChanged event.
    void SetState(qmx::core::TaskId id, std::uint32_t state);
    // Publishes a progress event (42 for an update task, else 47).
    void PublishProgress(qmx::core::TaskId id, std::uint32_t percent);
    // Creates a temporary "ODS" task for `paths` started by `starterUid`, publishes its
    // creation and starts it. Returns its id.
    qmx::core::TaskId StartCustomScan(const std::vector<std::u16string>& paths, bool nameByScope, uid_t starterUid,
                                      std::uint64_t threats = 0);

private:
    struct Step {
        qmx::core::TaskId task = 0;
        std::uint64_t generation = 0;
        std::function<void()> run;
    };

    // Under the store's lock.
    static const StandInTask* Find(const TasksState& state, const uvo::types::string16_t& taskIdOrName);
    static StandInTask* Find(TasksState& state, const uvo::types::string16_t& taskIdOrName);
    // The id of the task a command acts on; `refusal` gives the error for a state the
    // command does not apply to, or sOk.
    result_t CommandTarget(const uvo::types::string16_t& taskIdOrName,
                           const std::function<result_t(std::uint32_t state)>& refusal, qmx::core::TaskId& id);
    // `always`: the step is not dropped when the task's run is replaced (the events that
    // tell what already happened).
    void Schedule(qmx::core::TaskId task, std::chrono::milliseconds after, std::function<void()> run,
                  bool always = false);
    // The command's state at once, its event from the runner; replaces the task's run.
    void BeginCommand(qmx::core::TaskId task, std::uint32_t state);
    std::uint64_t NewGeneration(qmx::core::TaskId task);
    // A run from `fromPercent`: progress steps, Stopping, Stopped.
    void ScheduleRun(qmx::core::TaskId task, std::uint32_t fromPercent, std::chrono::milliseconds start);
    void ScheduleStop(qmx::core::TaskId task, std::chrono::milliseconds start);
    // Applies the state and publishes it; false when the task is gone.
    bool ApplyState(qmx::core::TaskId task, std::uint32_t state);
    void FinishRun(qmx::core::TaskId task, bool completed);
    void PublishTaskEvent(std::uint32_t type, const qmx::core::TaskInfo& info, std::uint32_t prevState);
    std::chrono::milliseconds RunStep() const;
    void RunnerLoop() noexcept;

    Publish m_publish;
    Finished m_finished;

    std::mutex m_runMutex;
    std::condition_variable m_runChanged;
    std::multimap<std::chrono::steady_clock::time_point, Step> m_steps;
    std::map<qmx::core::TaskId, std::uint64_t> m_generations;
    std::map<qmx::core::TaskId, std::uint32_t> m_progress;
    std::uint64_t m_nextGeneration = 1;
    bool m_stopping = false;
    std::thread m_runner;
};


// Seconds since 1970 as the statistics' 100-ns ticks since 1601.
std::int64_t TicksSince1601(std::int64_t secondsSince1970) noexcept;

} // namespace product_service
