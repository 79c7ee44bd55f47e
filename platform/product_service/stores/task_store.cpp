/*
 * Holds the tasks and their statistics, and plays each run as timed steps on one runner thread. A
 * command such as Start or Stop checks the task, moves it to a passing state through BeginCommand
 * and queues the rest with Schedule; RunnerLoop carries the steps out as they fall due, changing
 * states and publishing events. The Store's lock guards the tasks, m_runMutex the queue,
 * generations, progress and callbacks; neither is taken while the other is held, and the Connect
 * callbacks are called with both released. Each command gives its task a new generation, which
 * voids the steps queued before it.
 */
#include "stores/task_store.h"

#include <types/task_descriptors.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace product_service {

using qmx::core::TaskId;
using uvo::types::string16_t;

namespace {

// The values of a task's info.state, which also go out in event fields, so a changed number is
// seen by the receivers. Starting, pausing, resuming and stopping are passing states that a later
// queued step ends.
constexpr std::uint32_t kStarting = 0;
constexpr std::uint32_t kStarted = 1;
constexpr std::uint32_t kPausing = 2;
constexpr std::uint32_t kSuspended = 3;
constexpr std::uint32_t kResuming = 4;
constexpr std::uint32_t kStopping = 5;
constexpr std::uint32_t kStopped = 6;

// Event types. A progress event is 42 for a task of type Update and 47 otherwise.
constexpr std::uint32_t kTaskStateChanged = 1;
constexpr std::uint32_t kTaskCreated = 4;
constexpr std::uint32_t kTaskDeleted = 5;
constexpr std::uint32_t kUpdateProgressChanged = 42;
constexpr std::uint32_t kOdsProgressChanged = 47;

// Numbers that mark the values in an event's additionalFields. A percent goes under 26 or 34, by
// the same split as the progress event types.
constexpr std::uint32_t kFieldTaskName = 5;
constexpr std::uint32_t kFieldTaskId = 8;
constexpr std::uint32_t kFieldTaskState = 9;
constexpr std::uint32_t kFieldPrevTaskState = 10;
constexpr std::uint32_t kFieldTaskType = 12;
constexpr std::uint32_t kFieldUpdateProgress = 26;
constexpr std::uint32_t kFieldOdsProgress = 34;

// Should divide 100: 5 gives strides of 20 that end on 100, while 3 would give 33, 66, 99 and
// never report 100.
constexpr std::uint32_t kProgressSteps = 5;

bool IsUpdate(const string16_t& type)
{
    return type == string16_t(u"Update");
}

// Types whose runs report percentages. FinishRun also uses the list, less Update, to choose which
// runs leave a statistic.
bool HasProgress(const string16_t& type)
{
    for (const char16_t* scan : {u"ODS", u"MemoryScan", u"BootScan", u"ContainerScan", u"ODFIM", u"Update"})
        if (type == string16_t(scan))
            return true;
    return false;
}

// Pausing, suspended and stopping do not count as running; Delete tests for stopping on its own.
bool IsRunning(std::uint32_t s)
{
    return s == kStarting || s == kStarted || s == kResuming;
}

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// A whole decimal number, or 0.
TaskId ParseId(const string16_t& text)
{
    // The largest 64-bit number, 18446744073709551615, has 20 digits, so longer text is refused
    // unread.
    if (text.empty() || text.size() > 20)
        return 0;
    TaskId id = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        const TaskId digit = static_cast<TaskId>(c - u'0');
        // Tested before multiplying, because an unsigned overflow would wrap unnoticed into
        // another task's id. With 64 bits, 1844674407370955161 may still take the digit 5 but not
        // 6.
        if (id > (std::numeric_limits<TaskId>::max() - digit) / 10)
            return 0;
        id = id * 10 + digit;
    }
    return id;
}

} // namespace

std::int64_t TicksSince1601(std::int64_t secondsSince1970) noexcept
{
    // Counts in units of 100 nanoseconds, ten million to the second; the constant is the span from
    // 1601 to 1970. One second after the start of 1970 gives 116444736010000000.
    return secondsSince1970 * 10000000 + 116444736000000000;
}

TaskStore::TaskStore(TasksState seed) : Store(std::move(seed))
{
    // Started in the body, when the members the loop uses have all been constructed.
    m_runner = std::thread([this] { RunnerLoop(); });
    const auto planned = Read([](const TasksState& s) { return s.plannedCustomScans; });
    // Runs over a copy of the plan, so the state lock is not held while scheduling. No task exists
    // yet for these scans, hence id 0 and `always`, which exempts them from the generation check.
    for (const PlannedCustomScan& scan : planned)
        Schedule(
            0, std::chrono::milliseconds(scan.afterMs),
            [this, scan] { StartCustomScan(scan.paths, scan.nameByScope, scan.starterUid, scan.threats); }, true);
}

TaskStore::~TaskStore()
{
    // Queued steps capture `this`, so the runner has to end before the members are destroyed.
    StopRuns();
}

void TaskStore::Connect(Publish publish, Finished finished)
{
    // Until this is called, events are built and then dropped, and FinishRun has nothing to
    // notify. The lock is needed because the runner is already going and copies both callbacks
    // under it.
    std::lock_guard<std::mutex> lock(m_runMutex);
    m_publish = std::move(publish);
    m_finished = std::move(finished);
}

void TaskStore::StopRuns() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Also makes Schedule drop new steps, so a step still in progress cannot refill the queue
        // cleared below.
        m_stopping = true;
        m_steps.clear();
    }
    m_runChanged.notify_all();
    if (m_runner.joinable()) {
        // A step that ends up here runs on the runner itself, and a thread cannot join itself, so
        // it is detached instead.
        if (m_runner.get_id() == std::this_thread::get_id())
            m_runner.detach();
        else
            m_runner.join();
    }
}

StandInTask* TaskStore::Find(TasksState& state, const string16_t& taskIdOrName)
{
    // The cast only gives back the write access that the caller's non-const state already had.
    return const_cast<StandInTask*>(Find(static_cast<const TasksState&>(state), taskIdOrName));
}

const StandInTask* TaskStore::Find(const TasksState& state, const string16_t& taskIdOrName)
{
    // Text that parses as a nonzero number is matched against ids only: "12" finds task 12, never
    // a task named "12". Other text, "0" included, is matched against names. Hidden tasks are
    // skipped either way.
    const TaskId id = ParseId(taskIdOrName);
    for (const StandInTask& task : state.tasks) {
        if (!task.visible)
            continue;
        if (id != 0 ? task.info.taskId == id : task.info.taskName == taskIdOrName)
            return &task;
    }
    return nullptr;
}

bool TaskStore::Describe(const string16_t& taskIdOrName, qmx::core::TaskInfo& info) const
{
    return Read([&](const TasksState& s) {
        const StandInTask* task = Find(s, taskIdOrName);
        if (task)
            info = task->info;
        return task != nullptr;
    });
}

std::vector<qmx::core::TaskInfo> TaskStore::VisibleTasks() const
{
    return Read([](const TasksState& s) {
        std::vector<qmx::core::TaskInfo> tasks;
        for (const StandInTask& task : s.tasks)
            if (task.visible)
                tasks.push_back(task.info);
        return tasks;
    });
}

result_t TaskStore::Schedule(const string16_t& taskName, qmx::core::TaskSchedule& schedule) const
{
    // Matches by name only, not by id. The two failures differ: an unknown or hidden task gives
    // eAccessDenied, a known one marked scheduleFails gives eNotFound.
    return Read([&](const TasksState& s) {
        for (const StandInTask& task : s.tasks) {
            if (task.visible && task.info.taskName == taskName) {
                if (task.scheduleFails)
                    return uvo::errors::eNotFound;
                schedule = task.schedule;
                return uvo::sOk;
            }
        }
        return uvo::errors::eAccessDenied;
    });
}

result_t TaskStore::Statistic(const string16_t& taskName, qmx::OxsStatistic& statistic) const
{
    return Read([&](const TasksState& s) {
        for (const qmx::OxsStatistic& entry : s.statistics) {
            if (entry.taskName == taskName) {
                statistic = entry;
                return uvo::sOk;
            }
        }
        return uvo::errors::eNotFound;
    });
}

std::vector<uvo::any_struct_t> TaskStore::StatisticEntries() const
{
    return Read([](const TasksState& s) {
        std::vector<uvo::any_struct_t> entries;
        for (const qmx::OxsStatistic& entry : s.statistics)
            entries.push_back(qmx::MakeDescribed(entry));
        for (const uvo::any_struct_t& stray : s.strayStatisticEntries)
            entries.push_back(stray);
        return entries;
    });
}

qmx::ScanStatistic TaskStore::OdsStatistics() const
{
    return Read([](const TasksState& s) { return s.odsStatistics; });
}

std::chrono::milliseconds TaskStore::RunStep() const
{
    return std::chrono::milliseconds(Read([](const TasksState& s) { return s.runStepMs; }));
}

void TaskStore::SetRunStep(std::chrono::milliseconds step)
{
    // Steps already queued keep their times; the new length counts for what is scheduled from now
    // on.
    Update([&](TasksState& s) { s.runStepMs = static_cast<std::uint32_t>(step.count()); });
}

// With a step of length s, the task is starting at 0 and started at s, passes 20 to 100 percent
// from 2s to 6s, is stopping at 7s and finishes at 8s. The call returns at once, with the run only
// queued.
result_t TaskStore::Start(const string16_t& taskIdOrName)
{
    TaskId id = 0;
    result_t result = uvo::sOk;
    Update([&](TasksState& s) {
        StandInTask* task = Find(s, taskIdOrName);
        if (!task) {
            result = uvo::errors::eAccessDenied;
            return;
        }
        // An unknown state counts as stopped. A suspended task is refused here too; it goes on
        // through Resume.
        if (task->info.state != kStopped && task->info.state != qmx::core::kUnknownTaskState) {
            result = uvo::errors::eAlreadyDone;
            return;
        }
        id = task->info.taskId;
        task->info.startTime = Now();
    });
    if (UVO_FAILED(result))
        return result;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Otherwise a pause before the first progress step would let Resume go on from the percent
        // of an earlier run.
        m_progress[id] = 0;
    }
    // Must come before the Schedule calls: they stamp their steps with the current generation, and
    // one stamped earlier would be dropped as belonging to the old run.
    BeginCommand(id, kStarting);
    const auto step = RunStep();
    Schedule(id, step, [this, id] { ApplyState(id, kStarted); });
    ScheduleRun(id, 0, step * 2);
    return uvo::sOk;
}

// Sets the state, voids the task's queued steps and queues the event. Because the event goes
// through the runner, the publisher is not called on the commanding thread. `info` and `previous`
// are captured now, so the event tells of this change even if another command follows before it
// goes out.
void TaskStore::BeginCommand(TaskId id, std::uint32_t newState)
{
    qmx::core::TaskInfo info;
    std::uint32_t previous = 0;
    Update([&](TasksState& s) {
        for (StandInTask& task : s.tasks) {
            if (task.info.taskId == id) {
                previous = task.info.state;
                task.info.state = newState;
                info = task.info;
            }
        }
    });
    NewGeneration(id);
    // The state holds at once, so that a second command sees it; its event follows.
    Schedule(id, std::chrono::milliseconds(0),
             [this, info, previous] { PublishTaskEvent(kTaskStateChanged, info, previous); }, true);
}

// Finds the task and lets `refusal` judge its state. `refusal` runs under the state lock, which is
// not recursive, so it must not call back into the store. `id` is written only on success.
result_t TaskStore::CommandTarget(const string16_t& taskIdOrName,
                                 const std::function<result_t(std::uint32_t state)>& refusal, TaskId& id)
{
    result_t result = uvo::sOk;
    Update([&](TasksState& s) {
        StandInTask* task = Find(s, taskIdOrName);
        if (!task) {
            result = uvo::errors::eAccessDenied;
            return;
        }
        result = refusal(task->info.state);
        if (UVO_SUCCEEDED(result))
            id = task->info.taskId;
    });
    return result;
}

result_t TaskStore::Stop(const string16_t& taskIdOrName)
{
    TaskId id = 0;
    const result_t result = CommandTarget(taskIdOrName, [](std::uint32_t state) -> result_t {
        return state == kStopped || state == kStopping ? uvo::errors::eAlreadyDone : uvo::sOk;
    }, id);
    if (UVO_FAILED(result))
        return result;
    // The new generation drops the run's remaining progress steps and its natural end, so that
    // FinishRun below is the one that closes it, with completed false.
    BeginCommand(id, kStopping);
    Schedule(id, RunStep(), [this, id] { FinishRun(id, false); });
    return uvo::sOk;
}

result_t TaskStore::Pause(const string16_t& taskIdOrName)
{
    TaskId id = 0;
    const result_t result = CommandTarget(taskIdOrName, [](std::uint32_t state) -> result_t {
        return state != kStarted ? uvo::errors::eInvalidState : uvo::sOk;
    }, id);
    if (UVO_FAILED(result))
        return result;
    // Voids the rest of the run. The last percent stays in m_progress, where Resume picks it up.
    BeginCommand(id, kPausing);
    Schedule(id, RunStep(), [this, id] { ApplyState(id, kSuspended); });
    return uvo::sOk;
}

result_t TaskStore::Resume(const string16_t& taskIdOrName)
{
    TaskId id = 0;
    const result_t result = CommandTarget(taskIdOrName, [](std::uint32_t state) -> result_t {
        return state != kSuspended ? uvo::errors::eInvalidState : uvo::sOk;
    }, id);
    if (UVO_FAILED(result))
        return result;
    std::uint32_t from = 0;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Is 0 when no percent was reported, so a task of a type without progress goes through its
        // full length again after a pause.
        from = m_progress[id];
    }
    const auto step = RunStep();
    BeginCommand(id, kResuming);
    Schedule(id, step, [this, id] { ApplyState(id, kStarted); });
    ScheduleRun(id, from, step * 2);
    return uvo::sOk;
}

// Takes a name only, not an id. Pausing and suspended tasks may be deleted; starting, started,
// resuming and stopping ones are refused.
result_t TaskStore::Delete(const string16_t& taskName)
{
    qmx::core::TaskInfo removed;
    result_t result = uvo::errors::eAccessDenied;
    Update([&](TasksState& s) {
        auto it = std::find_if(s.tasks.begin(), s.tasks.end(), [&](const StandInTask& task) {
            return task.visible && task.info.taskName == taskName;
        });
        if (it == s.tasks.end())
            return;
        if (IsRunning(it->info.state) || it->info.state == kStopping) {
            result = uvo::errors::eInvalidState;
            return;
        }
        removed = it->info;
        s.tasks.erase(it);
        result = uvo::sOk;
    });
    if (UVO_SUCCEEDED(result)) {
        // Drops steps still queued for the task, such as the one that ends a pause. The event
        // below is scheduled with `always`, so a later generation cannot drop it.
        NewGeneration(removed.taskId);
        Schedule(
            removed.taskId, std::chrono::milliseconds(0),
            [this, removed] { PublishTaskEvent(kTaskDeleted, removed, removed.state); }, true);
    }
    return result;
}

result_t TaskStore::DeleteStatistic(const qmx::OxsStatistic& statistic)
{
    result_t result = uvo::errors::eNotFound;
    Update([&](TasksState& s) {
        auto it = std::find_if(s.statistics.begin(), s.statistics.end(),
                               [&](const qmx::OxsStatistic& entry) { return entry.taskName == statistic.taskName; });
        if (it != s.statistics.end()) {
            s.statistics.erase(it);
            result = uvo::sOk;
        }
    });
    return result;
}

void TaskStore::PutTask(const StandInTask& task)
{
    // The id is the key: a task with the same id is replaced whole, state included. Statistics, in
    // PutStatistic, are keyed by task name instead.
    Update([&](TasksState& s) {
        for (StandInTask& existing : s.tasks) {
            if (existing.info.taskId == task.info.taskId) {
                existing = task;
                return;
            }
        }
        s.tasks.push_back(task);
    });
}

void TaskStore::PutStatistic(const qmx::OxsStatistic& statistic)
{
    Update([&](TasksState& s) {
        for (qmx::OxsStatistic& existing : s.statistics) {
            if (existing.taskName == statistic.taskName) {
                existing = statistic;
                return;
            }
        }
        s.statistics.push_back(statistic);
    });
}

void TaskStore::SetState(TaskId id, std::uint32_t newState)
{
    // Takes no new generation, so a run in progress goes on and its next step may overwrite this
    // state.
    ApplyState(id, newState);
}

void TaskStore::PublishProgress(TaskId id, std::uint32_t percent)
{
    // Copies the task out, so that the event can be built and published without the state lock.
    const auto found = Read([&](const TasksState& s) -> std::pair<bool, qmx::core::TaskInfo> {
        for (const StandInTask& task : s.tasks)
            if (task.info.taskId == id)
                return {true, task.info};
        return {false, {}};
    });
    if (!found.first)
        return;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Kept for Resume, which goes on from the last percent published.
        m_progress[id] = percent;
    }
    qmx::Event event;
    event.type = IsUpdate(found.second.taskType) ? kUpdateProgressChanged : kOdsProgressChanged;
    event.date = Now();
    event.additionalFields.push_back(qmx::AdditionalField(kFieldTaskId, uvo::types::variant_t(std::uint64_t{id})));
    event.additionalFields.push_back(
        qmx::AdditionalField(kFieldTaskType, uvo::types::variant_t(found.second.taskType)));
    event.additionalFields.push_back(qmx::AdditionalField(
        IsUpdate(found.second.taskType) ? kFieldUpdateProgress : kFieldOdsProgress, uvo::types::variant_t(percent)));
    Publish publish;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Called through a copy after the lock is released, so the publisher may itself call the
        // store without blocking on m_runMutex.
        publish = m_publish;
    }
    if (publish)
        publish(std::move(event));
}

TaskId TaskStore::StartCustomScan(const std::vector<std::u16string>& paths, bool nameByScope, uid_t starterUid,
                                  std::uint64_t threats)
{
    qmx::OdsScanSettings settings;
    for (const std::u16string& path : paths) {
        qmx::OdsScanScopeEntry entry;
        entry.path = string16_t(path.c_str());
        settings.scanScope.push_back(std::move(entry));
    }
    settings.nameByScope = nameByScope;

    StandInTask task;
    task.info.taskType = string16_t(u"ODS");
    task.info.state = kStopped;
    task.info.isTemporary = true;
    task.info.settings = qmx::MakeDescribed(settings);
    qmx::core::TaskStarter starter;
    starter.userId = static_cast<std::uint32_t>(starterUid);
    task.info.starter = std::move(starter);
    task.objectsPerRun = 240;
    task.threatsPerRun = threats;
    TaskId id = 0;
    // Choosing the id and adding the task happen in one Update, so two callers cannot get the same
    // id. Statistics count as well, since they outlive their temporary tasks: with tasks up to 7
    // and a statistic of task 9, the new id is at least 10.
    Update([&](TasksState& s) {
        // Past every id in use, so that a custom scan never shares one.
        for (const StandInTask& existing : s.tasks)
            s.nextTemporaryId = std::max(s.nextTemporaryId, existing.info.taskId + 1);
        for (const qmx::OxsStatistic& existing : s.statistics)
            s.nextTemporaryId = std::max(s.nextTemporaryId, existing.taskId + 1);
        id = s.nextTemporaryId++;
        task.info.taskId = id;
        const std::string name = "ODS_Custom_" + std::to_string(id);
        task.info.taskName = string16_t(std::u16string(name.begin(), name.end()).c_str());
        s.tasks.push_back(task);
    });
    // Queued before Start, so that "created" is due ahead of "starting". It needs `always`,
    // because Start opens a new generation that would otherwise void it.
    Schedule(
        id, std::chrono::milliseconds(0), [this, info = task.info] { PublishTaskEvent(kTaskCreated, info, kStopped); },
        true);
    // Start takes text, and digits make it look the task up by id.
    const std::string text = std::to_string(id);
    Start(string16_t(std::u16string(text.begin(), text.end()).c_str()));
    return id;
}

// Nothing is removed from the queue here; RunnerLoop compares the numbers when a step falls due
// and drops those that no longer match.
std::uint64_t TaskStore::NewGeneration(TaskId task)
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    const std::uint64_t generation = m_nextGeneration++;
    m_generations[task] = generation;
    return generation;
}

void TaskStore::Schedule(TaskId task, std::chrono::milliseconds after, std::function<void()> run, bool always)
{
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (m_stopping)
            return;
        Step step;
        step.task = task;
        // 0 marks a step that is run whatever the task's generation. A task that has no generation
        // yet also reads as 0, so a step meant to be replaceable needs a NewGeneration first.
        step.generation = always ? 0 : m_generations[task];
        step.run = std::move(run);
        m_steps.emplace(std::chrono::steady_clock::now() + after, std::move(step));
    }
    // The new step may be due before the one the runner is sleeping towards, so the runner has to
    // look again.
    m_runChanged.notify_all();
}

void TaskStore::ScheduleRun(TaskId task, std::uint32_t fromPercent, std::chrono::milliseconds start)
{
    const auto step = RunStep();
    auto at = start;
    const std::uint32_t stride = 100 / kProgressSteps;
    // Starts at the next multiple of the stride above `fromPercent`: from 0 it is 20, from 40 it
    // is 60, from 50 it is 50 - 10 + 20 = 60. From 100 it is 120, so no percent is left and only
    // the stop is scheduled.
    for (std::uint32_t percent = fromPercent - fromPercent % stride + stride; percent <= 100; percent += stride) {
        Schedule(task, at, [this, task, percent] {
            // Looked up when the step runs, as the task may have been replaced or removed by then.
            // Types without progress stay silent but take just as long.
            const bool hasProgress = Read([&](const TasksState& s) {
                for (const StandInTask& t : s.tasks)
                    if (t.info.taskId == task)
                        return HasProgress(t.info.taskType);
                return false;
            });
            if (hasProgress)
                PublishProgress(task, percent);
        });
        at += step;
    }
    ScheduleStop(task, at);
}

void TaskStore::ScheduleStop(TaskId task, std::chrono::milliseconds start)
{
    // The natural end of a run: "stopping" first, then one step later FinishRun with completed
    // true. Both belong to the run's generation, so a Stop or Pause before then voids them.
    Schedule(task, start, [this, task] { ApplyState(task, kStopping); });
    Schedule(task, start + RunStep(), [this, task] { FinishRun(task, true); });
}

bool TaskStore::ApplyState(TaskId id, std::uint32_t newState)
{
    qmx::core::TaskInfo info;
    std::uint32_t previous = 0;
    bool found = false;
    // The old state, the new state and the copy of the task are taken in one Update, so the event
    // describes exactly this change. An unknown id changes nothing and publishes nothing.
    Update([&](TasksState& s) {
        for (StandInTask& task : s.tasks) {
            if (task.info.taskId == id) {
                previous = task.info.state;
                task.info.state = newState;
                info = task.info;
                found = true;
                return;
            }
        }
    });
    if (found)
        PublishTaskEvent(kTaskStateChanged, info, previous);
    return found;
}

// Closes a run in a fixed order: statistic, finished callback, "stopped", then removal of a
// temporary task with its "deleted" event. It runs as a step on the runner, for runs that end by
// themselves and for stopped ones.
void TaskStore::FinishRun(TaskId id, bool completed)
{
    qmx::core::TaskInfo info;
    bool found = false;
    Update([&](TasksState& s) {
        for (StandInTask& task : s.tasks) {
            if (task.info.taskId != id)
                continue;
            found = true;
            info = task.info;
            // Only scans leave a statistic. The return leaves just the lambda, with `found` and
            // `info` already set, so the rest of the method still runs.
            if (!HasProgress(task.info.taskType) || IsUpdate(task.info.taskType))
                return;
            qmx::OxsStatistic statistic;
            statistic.taskId = id;
            statistic.taskName = task.info.taskName;
            statistic.taskType = task.info.taskType;
            statistic.timestamp = TicksSince1601(Now());
            statistic.isTemporary = task.info.isTemporary;
            statistic.counters.scannedObjects = task.objectsPerRun;
            statistic.counters.threatsFound = task.threatsPerRun;
            statistic.counters.infectedObjects = task.threatsPerRun;
            statistic.settings = task.info.settings;
            // One statistic is kept for each task name, showing the latest run, while
            // odsStatistics adds up. After two runs of 240 objects the task's entry says 240 and
            // the totals have grown by 480.
            auto existing = std::find_if(s.statistics.begin(), s.statistics.end(),
                                         [&](const qmx::OxsStatistic& e) { return e.taskName == statistic.taskName; });
            if (existing != s.statistics.end())
                *existing = statistic;
            else
                s.statistics.push_back(statistic);
            s.odsStatistics.scannedObjects += task.objectsPerRun;
            s.odsStatistics.threatsFound += task.threatsPerRun;
            s.odsStatistics.infectedObjects += task.threatsPerRun;
            return;
        }
    });
    if (!found)
        return;
    // What the run changed elsewhere (application information) is in place before its
    // "stopped" goes out: a client reads it on that event.
    Finished finished;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        finished = m_finished;
    }
    if (finished)
        finished(info, completed);
    ApplyState(id, kStopped);
    // Removed only after "stopped" has gone out, so the task can still be looked up on that event.
    // Its statistic stays.
    if (info.isTemporary) {
        bool removed = false;
        Update([&](TasksState& s) {
            auto it = std::find_if(s.tasks.begin(), s.tasks.end(),
                                   [&](const StandInTask& task) { return task.info.taskId == id; });
            if (it != s.tasks.end()) {
                // Copied again because the first copy was taken before ApplyState and still holds
                // the old state; the "deleted" event should carry the stopped one.
                info = it->info;
                s.tasks.erase(it);
                removed = true;
            }
        });
        if (removed)
            PublishTaskEvent(kTaskDeleted, info, kStopped);
    }
}

void TaskStore::PublishTaskEvent(std::uint32_t type, const qmx::core::TaskInfo& info, std::uint32_t prevState)
{
    qmx::Event event;
    event.type = type;
    event.date = Now();
    event.additionalFields.push_back(qmx::AdditionalField(kFieldTaskName, uvo::types::variant_t(info.taskName)));
    event.additionalFields.push_back(qmx::AdditionalField(kFieldTaskId, uvo::types::variant_t(std::uint64_t{info.taskId})));
    event.additionalFields.push_back(qmx::AdditionalField(kFieldTaskState, uvo::types::variant_t(info.state)));
    // Other event types leave the previous state out, so what their callers pass as `prevState`
    // has no effect.
    if (type == kTaskStateChanged)
        event.additionalFields.push_back(qmx::AdditionalField(kFieldPrevTaskState, uvo::types::variant_t(prevState)));
    event.additionalFields.push_back(qmx::AdditionalField(kFieldTaskType, uvo::types::variant_t(info.taskType)));
    Publish publish;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        publish = m_publish;
    }
    if (publish)
        publish(std::move(event));
}

void TaskStore::RunnerLoop() noexcept
{
    // Held all through the loop except while waiting and while a step runs, so steps can schedule
    // others and commands can come in meanwhile.
    std::unique_lock<std::mutex> lock(m_runMutex);
    for (;;) {
        if (m_stopping)
            return;
        if (m_steps.empty()) {
            m_runChanged.wait(lock);
            continue;
        }
        // A copy, since the queue may be changed or cleared during the wait. After each wake the
        // loop starts over, which covers an earlier step, a stop and a spurious wake alike.
        const auto due = m_steps.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            m_runChanged.wait_until(lock, due);
            continue;
        }
        // Taken out of the queue before the lock is released, because the step itself or another
        // thread may change the queue while it runs.
        Step step = std::move(m_steps.begin()->second);
        m_steps.erase(m_steps.begin());
        // A step of a run that was replaced (stopped, restarted, removed) is dropped.
        if (step.generation != 0 && m_generations[step.task] != step.generation)
            continue;
        lock.unlock();
        // An exception leaving this noexcept function would end the process, so a failing step is
        // given up and the next ones still run.
        try {
            step.run();
        } catch (...) {
        }
        lock.lock();
    }
}

} // namespace product_service
