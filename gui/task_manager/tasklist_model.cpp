/*
 * Feeds a QML list with the scan tasks or the update tasks of the service, as m_scanTasksMode
 * says. Service events arrive in OnEvent, and their handlers leave the rows alone: creations,
 * deletions and state changes go into three queues, announced through m_lastChangeTime, while
 * progress is posted to ApplyProgress. A timer started by setScanTasksMode drains the queues in
 * updateTaskListInfo and reloads the whole list once more than a minute has passed since the last
 * timed reload. Where locks nest, the order is m_taskListMutex, then m_tasksToChangeMutex, then
 * m_lastChangeMutex.
 */
#include <gui/task_manager/tasklist_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/tr_once.h>
#include <gui/protection_info/protection_state_info.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/vrek_gui.h>

#include <types/app_info.h>
#include <types/enum_names.h>
#include <types/enum_registry.h>
#include <types/ods_scan_settings.h>
#include <types/predefined_task_names.h>
#include <types/product_names.h>
#include <types/report_sources.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/objptr.h>
#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>


#include <algorithm>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {

namespace {

namespace types = qmx::types;
using uvo::types::string16_t;
using uvo::types::variant_t;

// These constants go into the trace and throw macros and into RemoteLocator as the place to
// report. Several calls share one value, so a value does not single out one call.
constexpr char kSourceFile[] = "gui/task_manager/tasklist_model";
constexpr int kTaskIdLine = 291;
constexpr int kTaskStateLine = 333;
constexpr int kTaskTypeLine = 262;
constexpr int kProgressLine = 395;
constexpr int kTaskInfoLine = 301;
constexpr int kRowLine = 389;
constexpr int kAppInfoProviderLine = 228;
constexpr int kAppInfoLine = 231;
constexpr int kCommandLine = 520;
constexpr int kScanTaskListLine = 602;

using qmx::types::EventName;
using qmx::types::TaskState;

// In seconds of m_clock and compared with a strict greater-than: after a reload at 1000, a tick at
// 1060 does not reload and one at 1061 does.
constexpr std::time_t kFullUpdateInterval = 60;
// In milliseconds, as QTimer takes it, so a queued change waits about a second at most for its
// tick while the event loop is free.
constexpr int kTimerInterval = 1000;
constexpr std::size_t kMaxShortPath = 50;

// These texts are plain literals, so renaming a method or changing its parameters means changing
// its text here by hand.
constexpr char kRoleNamesSignature[] = "virtual QHash<int, QByteArray> qmx::gui::TaskListModel::roleNames() const";
constexpr char kSetModeSignature[] = "void qmx::gui::TaskListModel::setScanTasksMode(bool)";
constexpr char kSetTaskListInfoSignature[] = "void qmx::gui::TaskListModel::SetTaskListInfo()";
constexpr char kOnEventSignature[] = "result_t qmx::gui::TaskListModel::OnEvent(const qmx::Event&)";
constexpr char kOnTaskCreatedSignature[] = "result_t qmx::gui::TaskListModel::OnTaskCreated(const qmx::Event&)";
constexpr char kOnTaskDeletedSignature[] = "result_t qmx::gui::TaskListModel::OnTaskDeleted(const qmx::Event&)";
constexpr char kOnTaskStateChangedSignature[] =
    "result_t qmx::gui::TaskListModel::OnTaskStateChanged(const qmx::Event&)";
constexpr char kOnTaskProgressChangedSignature[] =
    "result_t qmx::gui::TaskListModel::OnTaskProgressChanged(const qmx::Event&)";
constexpr char kOnAppSettingsChangedSignature[] =
    "result_t qmx::gui::TaskListModel::OnAppSettingsChanged(const qmx::Event&)";
constexpr char kAddSignature[] = "void qmx::gui::TaskListModel::AddToTaskList()";
constexpr char kChangeSignature[] = "void qmx::gui::TaskListModel::ChangeExistingTaskInfo()";
constexpr char kDeleteSignature[] = "void qmx::gui::TaskListModel::DeleteFromTaskList()";
constexpr char kToOneTaskInfoSignature[] = "qmx::gui::TaskListModel::OneTaskInfo "
                                           "qmx::gui::TaskListModel::ToOneTaskInfo(const qmx::gui::TaskInfo&)";
constexpr char kApplyProgressContext[] = "void qmx::gui::TaskListModel::ApplyProgress()";

constexpr std::uint32_t kDetail = uvo::trace_level::detail;
constexpr std::uint32_t kInfo = uvo::trace_level::info;
constexpr std::uint32_t kError = uvo::trace_level::error;
constexpr std::uint32_t kVerbose = uvo::trace_level::verbose;


// The limit is applied before the narrowing because a signed byte ends at 127: 250 gives 100,
// while 200 narrowed directly would come out as -56.
std::int8_t ClampProgress(std::uint32_t value)
{
    return static_cast<std::int8_t>(std::min<std::uint32_t>(value, 100));
}

// Used for tracing in OnEvent. A type that ToString does not know must not stop the event from
// being dispatched, so the exception ends here and the number itself is returned as text.
std::string EventTypeName(std::uint32_t type)
{
    try {
        return qmx::types::ToString(static_cast<types::EventName::Type>(type));
    } catch (...) {
        return std::to_string(type);
    }
}


// Such tasks get special care in two places: ToOneTaskInfo hides their start button and may name
// them after the scanned path, and DeleteFromTaskList keeps their row when the task is gone.
bool IsTemporaryOds(const qmx::gui::TaskInfo& info)
{
    return info.isTemporary && info.taskType == qmx::types::task_types::kODS;
}


using Getter = QVariant (*)(const TaskListModel::OneTaskInfo&);

// A role without an entry here makes GetInfoByRole throw, so a role added for roleNames needs its
// getter in this table as well. The small integer fields are widened to int on the way to
// QVariant.
const std::map<int, Getter>& RoleTable()
{
    using Row = TaskListModel::OneTaskInfo;
    static const std::map<int, Getter> table = {
        {TaskListModel::taskName, [](const Row& r) { return QVariant(r.taskName); }},
        {TaskListModel::taskId, [](const Row& r) { return QVariant::fromValue<qulonglong>(r.taskId); }},
        {TaskListModel::cannotBeDeleted, [](const Row& r) { return QVariant(r.cannotBeDeleted); }},
        {TaskListModel::canBeStarted, [](const Row& r) { return QVariant(r.canBeStarted); }},
        {TaskListModel::canBeStopped, [](const Row& r) { return QVariant(r.canBeStopped); }},
        {TaskListModel::showFullInfo, [](const Row& r) { return QVariant(r.showFullInfo); }},
        {TaskListModel::showStartButton, [](const Row& r) { return QVariant(r.showStartButton); }},
        {TaskListModel::showStopButton, [](const Row& r) { return QVariant(r.showStopButton); }},
        {TaskListModel::currentState, [](const Row& r) { return QVariant(static_cast<int>(r.currentState)); }},
        {TaskListModel::taskReportType, [](const Row& r) { return QVariant(static_cast<int>(r.taskReportType)); }},
        {TaskListModel::progressValue, [](const Row& r) { return QVariant(static_cast<int>(r.progressValue)); }},
        {TaskListModel::progressInfo, [](const Row& r) { return QVariant(r.progressInfo); }},
        {TaskListModel::scheduleInfo, [](const Row& r) { return QVariant(r.scheduleInfo); }},
        {TaskListModel::summary, [](const Row& r) { return QVariant(r.summary); }},
        {TaskListModel::resultInfo, [](const Row& r) { return QVariant(r.resultInfo); }},
        {TaskListModel::resultIsError, [](const Row& r) { return QVariant(r.resultIsError); }},
    };
    return table;
}

} // namespace

TaskListModel::TaskListModel(QObject* parent) : TaskListModel(Clock(), parent) {}

// An empty clock, which the constructor above passes, is replaced by the system time in seconds. A
// clock handed in must count seconds too, because its differences are compared with
// kFullUpdateInterval.
TaskListModel::TaskListModel(Clock clock, QObject* parent)
    : QAbstractListModel(parent), m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); }))
{
    GuardEntry("TaskListModel", [&] {
        m_serviceLocator = LocalLocator();
        m_taskListActions = std::make_shared<OnDemandTaskListActions>(m_serviceLocator);
        // Without the event receiver there is nothing to subscribe with. The model then still
        // works from the periodic reloads alone, since m_taskListActions has been set before this
        // point.
        if (!m_events.Create(m_serviceLocator, "TaskListModel"))
            return;
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        // The filter is built from the same table that OnEvent dispatches with, so the subscribed
        // event types and the handled ones cannot drift apart.
        m_events.Subscribe(remoteSl.get(), string16_t(u"TaskListModel"), FilterOf(Handlers()),
                           [this](const qmx::Event& event) { return OnEvent(event); });
    });
    // Reached with a null pointer when something above threw before the object was made. The other
    // methods call through m_taskListActions without a null test, so it has to exist once the
    // constructor ends.
    if (!m_taskListActions)
        m_taskListActions = std::make_shared<OnDemandTaskListActions>(m_serviceLocator);
}

TaskListModel::~TaskListModel()
{
    UVO_TRACE(GetTracer(), kInfo) << "~TaskListModel";
    // Comes before the rest of the cleanup because the subscription and the posted progress calls
    // hold a plain this pointer and use members that are about to go away.
    m_events.Stop();
    GuardEntry("~TaskListModel", [&] {
        if (m_scanTasksMode.load() && m_taskListActions)
            DeleteTemporaryStatistics();
    });
}

// Removes the statistics that outlived their task. The test is hasRemoteTask and not isTemporary,
// so the entry of a regular task that no longer exists goes too, while a temporary task the
// service still has is left alone. The first failure throws and leaves the remaining entries for
// another time.
void TaskListModel::DeleteTemporaryStatistics()
{
    UVO_TRACE(GetTracer(), kDetail) << "Delete all temporary tasks info";
    const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
    uvo::types::vector_t<qmx::gui::TaskInfo> tasks;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kScanTaskListLine, m_taskListActions->GetScanTaskList(remoteSl.get(), tasks))
        << "Cannot get scan task list";
    for (const auto& task : tasks) {
        if (task.hasRemoteTask)
            continue;
        UVO_TRACE(GetTracer(), kDetail) << "Delete task " << task.taskName << " (" << task.taskId << ") due to "
                                        << "no remote task is left";
        UVO_THROW_IF_FAILED_AT(kSourceFile, kScanTaskListLine, m_taskListActions->DeleteTask(remoteSl.get(), task))
            << "Cannot delete task statistics of task " << task.taskName << " (" << task.taskId << ")";
    }
}

// Both progress events lead to one handler, which decides by the current mode whether the event
// concerns this list. The table is built on the first call and shared by all models.
const EventHandlers<TaskListModel>& TaskListModel::Handlers()
{
    static const EventHandlers<TaskListModel> handlers = {
        {EventName::TaskStateChanged, &TaskListModel::OnTaskStateChanged},
        {EventName::TaskCreated, &TaskListModel::OnTaskCreated},
        {EventName::TaskDeleted, &TaskListModel::OnTaskDeleted},
        {EventName::ApplicationSettingsChanged, &TaskListModel::OnAppSettingsChanged},
        {EventName::UpdateProgressChanged, &TaskListModel::OnTaskProgressChanged},
        {EventName::ODSProgressChanged, &TaskListModel::OnTaskProgressChanged},
    };
    return handlers;
}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent means a row is being asked for children, and it has none.
    if (parent.isValid())
        return 0;
    const int count = m_taskList.size();
    UVO_TRACE(GetTracer(), kDetail) << "rowCount " << count;
    return count;
}

// Reads m_taskList without its mutex. The rows are written by the timer tick, the calls from QML
// and the posted ApplyProgress, not by the event handlers, so this holds as long as those writers
// run in the model's own thread. The change signals are emitted with the mutex held and can lead
// views straight back into this method.
QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry("GetInfoByRole", QVariant(), [&]() -> QVariant {
        if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_taskList.size())
            return {};
        return GetInfoByRole(index.row(), role);
    });
}

// Expects a row that data has already checked. The lookup throws for a role outside the table,
// such as the standard display role, and data then answers with its fallback, an empty QVariant.
QVariant TaskListModel::GetInfoByRole(int row, int role) const
{
    UVO_TRACE(GetTracer(), kVerbose) << "GetInfoByRole " << role;
    return RoleTable().at(role)(m_taskList.at(row));
}

QHash<int, QByteArray> TaskListModel::roleNames() const
{
    UVO_TRACE(GetTracer(), kInfo) << kRoleNamesSignature;
    return RoleNamesOf<TaskListModel>("TaskInfoRoles");
}

// May be called again to switch modes: the list is reloaded and the timer replaced. The signal is
// sent on each call, even when the mode stays the same.
void TaskListModel::setScanTasksMode(bool mode)
{
    GuardEntry(kSetModeSignature, [&] {
        UVO_TRACE(GetTracer(), kDetail) << "setScanTasksMode";
        // Must be stored before the load, because SetTaskListInfo picks the list by it and
        // ToOneTaskInfo decides by it whether a row gets scan statistics or the state of the
        // databases.
        m_scanTasksMode.store(mode);
        emit scanTasksModeChanged(mode);
        // A failed first load still leaves the timer running, so the page fills once the
        // service answers.
        GuardEntry(kSetModeSignature, [&] { SetTaskListInfo(); });
        // The new timer is created before the old one is deleted, so m_timer keeps a usable object
        // if the allocation throws. Deleting the old one also ends its connection; otherwise two
        // timers would tick after a second call.
        auto* timer = new QTimer(this);
        delete m_timer;
        m_timer = timer;
        m_timer->setSingleShot(false);
        connect(m_timer, &QTimer::timeout, this, &TaskListModel::updateTaskListInfo);
        m_timer->start(kTimerInterval);
    });
}

void TaskListModel::updateTaskListInfo()
{
    GuardEntry("updateTaskListInfo", [&] {
        // If the reload throws, m_lastFullUpdateTime keeps its old value, so the next tick tries
        // again instead of waiting another minute. The queues are not drained in that tick.
        if (m_clock() - m_lastFullUpdateTime > kFullUpdateInterval) {
            SetTaskListInfo();
            m_lastFullUpdateTime = m_clock();
            ModelLock lock(m_lastChangeMutex);
            m_lastChangeTime = 0;
        }
        {
            ModelLock lock(m_lastChangeMutex);
            // The stored time serves as a flag here: zero means nothing was queued since the last
            // look, and the tick ends without touching the queues.
            if (m_lastChangeTime == 0)
                return;
            // Cleared before the queues are drained, so a change queued during the draining sets
            // it again and the next tick sees it. The lock has to end with this block, because
            // ChangeExistingTaskInfo may call MarkChanged, which takes the same mutex.
            m_lastChangeTime = 0;
        }
        // The order matters for a task that goes through several events between two ticks. If task
        // 12 is created, changes state and is deleted, its row is inserted, then updated, then
        // removed. With the deletion handled first, no row would be found and the later insertion
        // would leave one behind.
        AddToTaskList();
        ChangeExistingTaskInfo();
        DeleteFromTaskList();
        UpdateRollbackInfo();
    });
}

void TaskListModel::SetTaskListInfo()
{
    UVO_TRACE(GetTracer(), kInfo) << kSetTaskListInfoSignature;
    // Catches its own errors, so an unreadable rollback state does not stop the reload.
    UpdateRollbackInfo();
    // The reload supersedes whatever the handlers queued before it; the add and delete
    // queues are emptied with no other lock held.
    {
        ModelLock lock(m_taskListToAddMutex);
        m_taskListToAdd.clear();
    }
    {
        ModelLock lock(m_taskListToDeleteMutex);
        m_taskListToDelete.clear();
    }
    {
        ModelLock lock(m_lastChangeMutex);
        m_lastChangeTime = 0;
    }
    // Held until the reset is over. OnTaskStateChanged keeps the same mutex from before it fetches
    // its record until the row is queued, so a state change is either queued before this point and
    // cleared below, or waits and is applied on top of the new rows.
    ModelLock listLock(m_taskListMutex);
    {
        ModelLock lock(m_tasksToChangeMutex);
        m_tasksToChange.clear();
    }
    const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
    uvo::types::vector_t<qmx::gui::TaskInfo> tasks;
    // The result code is not looked at: when the service fails, these operations hand out their
    // last good list, and the rows are rebuilt from that.
    if (m_scanTasksMode.load())
        m_taskListActions->GetScanTaskList(remoteSl.get(), tasks);
    else
        m_taskListActions->GetUpdateTaskList(remoteSl.get(), tasks);

    beginResetModel();
    QList<OneTaskInfo> previous;
    // The old rows are kept aside because a task record carries no progress value. Without them, a
    // running scan shown at 40 would lose that figure with each reload until its next progress
    // event.
    previous.swap(m_taskList);
    try {
        for (const auto& task : tasks) {
            if (qmx::core::task_ids::IsHiddenScanTask(task.taskId))
                continue;
            OneTaskInfo row = ToOneTaskInfo(task);
            const auto old = std::find_if(previous.begin(), previous.end(),
                                          [&](const OneTaskInfo& r) { return r.taskId == row.taskId; });
            if (old != previous.end())
                row.progressValue = old->progressValue;
            // Fed with ascending ids, this puts temporary tasks on top in descending order and the
            // others below in ascending order: regular 3 and 5 with temporary 101 and 102 become
            // 102, 101, 3, 5. AddToTaskList looks for its insertion place by the same order, so
            // the two must change together.
            if (task.isTemporary)
                m_taskList.prepend(std::move(row));
            else
                m_taskList.append(std::move(row));
        }
    } catch (...) {
        // Qt needs each beginResetModel to be matched by an endResetModel, also on an error; views
        // would otherwise stay in the middle of a reset. The rows converted so far remain in the
        // list.
        endResetModel();
        throw;
    }
    endResetModel();
}

// On a failed read the previous value stays and no signal is sent, as the assignment comes after
// the call that can throw.
void TaskListModel::UpdateRollbackInfo()
{
    GuardEntry("UpdateRollbackInfo", [&] {
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        const qmx::AppInfo info =
            ProtectionStateInfoProvider::ReadAppInfo(remoteSl.get(), {kSourceFile, kAppInfoProviderLine, kAppInfoLine});
        SetIfChanged(*this, m_isRollbackAvailable, info.rollbackAvailable, &TaskListModel::isRollbackAvailableChanged);
    });
}

// No exception from a handler leaves this method. A handler that throws is traced and answered
// with sFalse, while a handler that returns a code has it passed on unchanged.
result_t TaskListModel::OnEvent(const qmx::Event& event)
{
    try {
        UVO_TRACE(GetTracer(), kDetail) << kOnEventSignature
                                        << EventTypeName(event.type);
        return DispatchEvent(*this, Handlers(), event);
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), kError) << kOnEventSignature << e.what();
    } catch (...) {
        UVO_TRACE(GetTracer(), kError) << kOnEventSignature << ": unspecified error";
    }
    return uvo::sFalse;
}

// Tells whether the event concerns the kind of task this model shows. An event without a readable
// type is let through: dropping it could lose a change, while a state change or deletion for an
// unknown id is just traced when the queue is drained.
bool TaskListModel::IsTaskByType(const qmx::Event& event) const
{
    UVO_TRACE(GetTracer(), kDetail) << "IsTaskByType";
    variant_t data;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskTypeLine, GetTracer(),
                           event.GetAdditionalData( types::AdditionalName::TaskType, data))
        << "there is no field TaskType";
    string16_t type;
    if (UVO_FAILED(result) || !event_fields::AsText16(data, type))
        return true;
    UVO_TRACE(GetTracer(), kDetail) << "taskType=" << type;
    return m_scanTasksMode.load() ? IsScanTaskType(type) : IsUpdateTaskType(type);
}

namespace {

// The event's task id, traced when missing or of another kind.
result_t EventTaskId(const qmx::Event& event, qmx::core::TaskId& id)
{
    variant_t data;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskIdLine, GetTracer(),
                           event.GetAdditionalData( types::AdditionalName::TaskId, data))
        << "there is no field TaskId";
    if (UVO_FAILED(result))
        return result;
    // The id must be held as an unsigned number. Any other kind is refused here, so the handlers
    // do not go on with an id of zero.
    if (!event_fields::AsUnsigned(data, id)) {
        UVO_TRACE(GetTracer(), kError) << kSourceFile << ": the field TaskId is not an unsigned number";
        return uvo::errors::eInvalidArgument;
    }
    return uvo::sOk;
}

} // namespace

// True means that info is filled and result is sOk. On false, result holds a failure code that a
// handler can return as it is, and info must not be used.
bool TaskListModel::FetchTaskInfo(qmx::core::TaskId id, qmx::gui::TaskInfo& info, result_t& result)
{
    const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
    result = m_taskListActions->GetTaskInfo(remoteSl.get(), std::to_string(id), info);
    if (result == uvo::sOk)
        return true;
    // Several matches (1) give no record either.
    if (result == uvo::sFalse)
        result = uvo::errors::eNotMatched;
    UVO_TRACE_IF_FAILED_AT(kSourceFile, kTaskInfoLine, GetTracer(), result) << "Cannot get info for task " << id;
    return false;
}

// Call it after the entry is in its queue. With the reverse order, a tick could clear the mark,
// find the queue still empty and leave the new entry waiting for some later event.
void TaskListModel::MarkChanged()
{
    ModelLock lock(m_lastChangeMutex);
    m_lastChangeTime = m_clock();
}

result_t TaskListModel::OnTaskCreated(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), kDetail) << kOnTaskCreatedSignature;
    if (!IsTaskByType(event)) {
        UVO_TRACE(GetTracer(), kDetail) << "scanTasksMode = " << (m_scanTasksMode.load() ? 1 : 0);
        return uvo::sOk;
    }
    qmx::core::TaskId idToAdd = 0;
    if (const result_t result = EventTaskId(event, idToAdd); UVO_FAILED(result))
        return result;
    qmx::gui::TaskInfo taskInfo;
    result_t result = 0;
    // The service call and the conversion are done before the queue is locked, so a slow answer
    // does not hold up the tick that drains the queue.
    if (!FetchTaskInfo(idToAdd, taskInfo, result))
        return result;
    OneTaskInfo row = ToOneTaskInfo(taskInfo);
    {
        ModelLock lock(m_taskListToAddMutex);
        m_taskListToAdd.append(std::move(row));
    }
    MarkChanged();
    return uvo::sOk;
}

// Takes no list lock and asks the service nothing: the id is enough, and DeleteFromTaskList
// decides later whether the row goes or stays.
result_t TaskListModel::OnTaskDeleted(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), kDetail) << kOnTaskDeletedSignature;
    if (!IsTaskByType(event)) {
        UVO_TRACE(GetTracer(), kDetail) << "scanTasksMode = " << (m_scanTasksMode.load() ? 1 : 0);
        return uvo::sOk;
    }
    qmx::core::TaskId id = 0;
    if (const result_t result = EventTaskId(event, id); UVO_FAILED(result))
        return result;
    {
        ModelLock lock(m_taskListToDeleteMutex);
        m_taskListToDelete.append(id);
    }
    MarkChanged();
    return uvo::sOk;
}

result_t TaskListModel::OnTaskStateChanged(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), kDetail) << kOnTaskStateChangedSignature;
    qmx::core::TaskId idToChange = 0;
    if (const result_t result = EventTaskId(event, idToChange); UVO_FAILED(result))
        return result;
    variant_t stateData;
    result_t result = 0;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskStateLine, GetTracer(),
                           event.GetAdditionalData( types::AdditionalName::TaskState, stateData))
        << "there is no field TaskState";
    if (UVO_FAILED(result))
        return result;
    std::uint32_t state = 0;
    if (!event_fields::AsNumber32(stateData, state)) {
        UVO_TRACE(GetTracer(), kError) << kSourceFile << ": the field TaskState is not a number";
        return uvo::errors::eInvalidArgument;
    }

    // Taken before the fetch and kept to the end, so a reload in the model's thread cannot slip in
    // between reading the record and queuing it. The price is that the reload waits for the
    // service call made here.
    ModelLock listLock(m_taskListMutex);
    if (!IsTaskByType(event)) {
        UVO_TRACE(GetTracer(), kDetail) << "scanTasksMode = " << (m_scanTasksMode.load() ? 1 : 0);
        return uvo::sOk;
    }
    qmx::gui::TaskInfo taskInfo;
    if (!FetchTaskInfo(idToChange, taskInfo, result))
        return result;
    {
        ModelLock lock(m_tasksToChangeMutex);
        OneTaskInfo row = ToOneTaskInfo(taskInfo);
        // The state from the event is used and not the fetched record, which may already show a
        // later state. Stopping and Stopped both fill the bar to 100; for other states the
        // progress stays as ToOneTaskInfo left it.
        if (state == TaskState::Stopped) {
            row.showFullInfo = true;
            row.progressValue = 100;
        } else if (state == TaskState::Stopping) {
            row.progressValue = 100;
        }
        // Changes of one task line up instead of replacing each other. Three state events for task
        // 7 within one second give three entries, which ChangeExistingTaskInfo shows over three
        // ticks.
        m_tasksToChange[idToChange].push_back(std::move(row));
    }
    MarkChanged();
    return uvo::sOk;
}

result_t TaskListModel::OnAppSettingsChanged(const qmx::Event&)
{
    UVO_TRACE(GetTracer(), kDetail) << kOnAppSettingsChangedSignature;
    return uvo::sOk;
}

result_t TaskListModel::OnTaskProgressChanged(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), kDetail) << kOnTaskProgressChangedSignature;
    const bool scanMode = m_scanTasksMode.load();
    // Progress events are matched by event type against the mode: scan progress counts in scan
    // mode and update progress otherwise. The task type field is not consulted here.
    if (!((event.type == EventName::ODSProgressChanged && scanMode) ||
          (event.type == EventName::UpdateProgressChanged && !scanMode))) {
        UVO_TRACE(GetTracer(), kDetail) << "scanTasksMode = " << (scanMode ? 1 : 0);
        return uvo::sOk;
    }
    qmx::core::TaskId idToChange = 0;
    if (const result_t result = EventTaskId(event, idToChange); UVO_FAILED(result))
        return result;

    ModelLock listLock(m_taskListMutex);
    const int row = FindRow(idToChange);
    const int count = m_taskList.size();
    UVO_TRACE_UNLESS_AT(kSourceFile, kRowLine, GetTracer(), row >= 0 && row < count) << "Cannot find task " << idToChange;
    // Progress for a task without a row is dropped before the service is asked for its record. A
    // task that was just created gets its row at the next tick and picks up progress from the
    // events after that.
    if (row < 0)
        return uvo::sFalse;

    variant_t data;
    result_t result = 0;
    if (event.type == EventName::ODSProgressChanged) {
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kProgressLine, GetTracer(),
                               event.GetAdditionalData( types::AdditionalName::ODSProgress, data))
            << "there is no field" << "ODSProgress";
    } else {
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kProgressLine, GetTracer(),
                               event.GetAdditionalData( types::AdditionalName::UpdateProgress, data))
            << "there is no field" << "UpdateProgress";
    }
    if (UVO_FAILED(result))
        return result;
    std::uint32_t progress = 0;
    if (!event_fields::AsNumber32(data, progress)) {
        UVO_TRACE(GetTracer(), kError) << kSourceFile << ": the progress field is not a number";
        return uvo::errors::eInvalidArgument;
    }
    UVO_TRACE(GetTracer(), kDetail) << "OnTaskProgressChanged" << " progress = " << progress;

    qmx::gui::TaskInfo taskInfo;
    if (!FetchTaskInfo(idToChange, taskInfo, result))
        return result;
    OneTaskInfo newRow = ToOneTaskInfo(taskInfo);
    // The service sends 0 to 100; anything else is held to that range.
    newRow.progressValue = ClampProgress(progress);
    // The id and the row are captured by value because the call runs after this handler has
    // returned. The row number is left out on purpose: it can be outdated by then.
    m_events.Post(kApplyProgressContext, [this, idToChange, newRow] { ApplyProgress(idToChange, newRow); });
    return uvo::sOk;
}

// Searches for the row again, since a tick or a deletion may have moved or removed it since the
// progress was posted. A missing row is a normal case and ends silently.
void TaskListModel::ApplyProgress(qmx::core::TaskId id, const OneTaskInfo& newRow)
{
    ModelLock lock(m_taskListMutex);
    const int row = FindRow(id);
    if (row < 0)
        return;
    m_taskList[row] = newRow;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {progressValue, summary, resultInfo, resultIsError});
}

// Counts single changes, not tasks: two queued states of one task count as two. The queues are
// locked one after the other, so the sum is not a snapshot of one moment while events keep
// arriving.
int TaskListModel::PendingChangeCount() const
{
    int count = 0;
    {
        ModelLock lock(m_taskListToAddMutex);
        count += m_taskListToAdd.size();
    }
    {
        ModelLock lock(m_taskListToDeleteMutex);
        count += m_taskListToDelete.size();
    }
    ModelLock lock(m_tasksToChangeMutex);
    for (const auto& entry : m_tasksToChange)
        count += static_cast<int>(entry.second.size());
    return count;
}

// The caller must hold m_taskListMutex and keep it as long as it uses the returned row number.
// Returns -1 when no row has the id.
int TaskListModel::FindRow(qmx::core::TaskId id) const
{
    for (int i = 0; i < m_taskList.size(); ++i)
        if (m_taskList.at(i).taskId == id)
            return i;
    return -1;
}

void TaskListModel::AddToTaskList()
{
    UVO_TRACE(GetTracer(), kDetail) << kAddSignature;
    QList<OneTaskInfo> taken;
    {
        ModelLock lock(m_taskListToAddMutex);
        // The swap empties the queue in one step and frees its mutex before the list mutex is
        // taken, so the two are not held together and handlers can go on adding.
        taken.swap(m_taskListToAdd);
    }
    if (taken.isEmpty())
        return;
    UVO_TRACE(GetTracer(), kVerbose) << "taskListToAdd.size = " << taken.size();
    ModelLock listLock(m_taskListMutex);
    for (const OneTaskInfo& row : taken) {
        // A task listed already (a reload saw it first) keeps one row.
        if (const int existing = FindRow(row.taskId); existing >= 0) {
            m_taskList[existing] = row;
            const QModelIndex changed = index(existing);
            emit dataChanged(changed, changed);
            continue;
        }
        // Finds the place that keeps the order of SetTaskListInfo. In 102, 101, 3, 5 a temporary
        // 103 stops at once at 0, while a regular 4 passes both temporary rows and 3 and lands at
        // 3.
        int p = 0;
        const int count = m_taskList.size();
        if (row.taskInfo.isTemporary) {
            while (p < count && m_taskList.at(p).taskInfo.isTemporary && m_taskList.at(p).taskId > row.taskId)
                ++p;
        } else {
            while (p < count && (m_taskList.at(p).taskInfo.isTemporary || m_taskList.at(p).taskId < row.taskId))
                ++p;
        }
        // Views learn the place before the list changes, so begin, insert and end have to stay
        // together and use the same p.
        beginInsertRows(QModelIndex(), p, p);
        m_taskList.insert(p, row);
        endInsertRows();
    }
}

void TaskListModel::ChangeExistingTaskInfo()
{
    UVO_TRACE(GetTracer(), kDetail) << kChangeSignature;
    std::vector<std::pair<qmx::core::TaskId, OneTaskInfo>> taken;
    {
        ModelLock lock(m_tasksToChangeMutex);
        if (m_tasksToChange.empty())
            return;
        // Takes the oldest change of each task and removes tasks whose line has run empty. With
        // two entries for task 7 and one for task 9, this tick takes one of each and a single
        // entry for 7 remains.
        for (auto it = m_tasksToChange.begin(); it != m_tasksToChange.end();) {
            taken.emplace_back(it->first, std::move(it->second.front()));
            it->second.pop_front();
            it = it->second.empty() ? m_tasksToChange.erase(it) : std::next(it);
        }
        UVO_TRACE(GetTracer(), kVerbose) << "tasksToChange.size = " << taken.size();
        // The next tick takes the next change of each task.
        if (!m_tasksToChange.empty())
            MarkChanged();
    }
    ModelLock listLock(m_taskListMutex);
    for (auto& [id, newRow] : taken) {
        const int row = FindRow(id);
        // The row may be gone since the change was queued, or the task may never have been listed,
        // as with hidden tasks. The change is then dropped and the others go on.
        if (row < 0) {
            UVO_TRACE(GetTracer(), kError) << "ChangeExistingTaskInfo" << " cannot find task " << id;
            continue;
        }
        m_taskList[row] = std::move(newRow);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    }
}

// Removes the rows of deleted tasks, except for temporary scans. Ids are handled one at a time
// with a new search for each, because a removal shifts the rows behind it.
void TaskListModel::DeleteFromTaskList()
{
    UVO_TRACE(GetTracer(), kDetail) << kDeleteSignature;
    QList<qmx::core::TaskId> taken;
    {
        ModelLock lock(m_taskListToDeleteMutex);
        taken.swap(m_taskListToDelete);
    }
    if (taken.isEmpty())
        return;
    UVO_TRACE(GetTracer(), kVerbose) << "taskListToDelete.size = " << taken.size();
    ModelLock listLock(m_taskListMutex);
    for (const qmx::core::TaskId id : taken) {
        UVO_TRACE(GetTracer(), kDetail) << "Trying to process task " << id;
        const int row = FindRow(id);
        if (row < 0) {
            UVO_TRACE(GetTracer(), kError) << "DeleteFromTaskList" << " cannot find task " << id;
            continue;
        }
        UVO_TRACE(GetTracer(), kDetail) << "Found " << id << ", row = " << row;
        // The row of a finished temporary scan stays, so that its result can still be read, and is
        // rebuilt from what the service now reports. If the record cannot be fetched, the row is
        // left exactly as it was.
        if (IsTemporaryOds(m_taskList.at(row).taskInfo)) {
            UVO_TRACE(GetTracer(), kDetail) << "Task is temporary, reload task " << id << " information";
            qmx::gui::TaskInfo info;
            result_t result = 0;
            if (!FetchTaskInfo(id, info, result)) {
                UVO_TRACE(GetTracer(), kError) << "Cannot get info for task " << id;
                continue;
            }
            m_taskList[row] = ToOneTaskInfo(info);
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed);
            continue;
        }
        UVO_TRACE(GetTracer(), kDetail) << "Deleting task " << id << " from model";
        beginRemoveRows(QModelIndex(), row, row);
        m_taskList.removeAt(row);
        endRemoveRows();
    }
}

// Shared path of the four commands that take a task id. The id is passed as decimal text because
// the operations accept an id or a name. Nothing is returned and no row is changed here: a failure
// goes to the handler with the given text, and a success shows up through the service's events.
void TaskListModel::RunCommand(const char* name, const char* failure, qulonglong id,
                               result_t (OnDemandTaskListActions::*command)(uvo::IServiceLocator*, const std::string&))
{
    UVO_TRACE(GetTracer(), kInfo) << name << " " << id;
    try {
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        UVO_THROW_IF_FAILED_AT(kSourceFile, kCommandLine,
                               (m_taskListActions.get()->*command)(remoteSl.get(), std::to_string(id)));
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), failure);
    }
}

void TaskListModel::startTask(qulonglong id)
{
    RunCommand("startTask", "cannot start task: ", id, &OnDemandTaskListActions::StartTask);
}

void TaskListModel::stopTask(qulonglong id)
{
    RunCommand("stopTask", "cannot stop task: ", id, &OnDemandTaskListActions::StopTask);
}

void TaskListModel::pauseTask(qulonglong id)
{
    RunCommand("pauseTask", "cannot pause task: ", id, &OnDemandTaskListActions::PauseTask);
}

void TaskListModel::resumeTask(qulonglong id)
{
    RunCommand("resumeTask", "cannot resume task: ", id, &OnDemandTaskListActions::ResumeTask);
}

void TaskListModel::deleteTask(qulonglong id)
{
    UVO_TRACE(GetTracer(), kInfo) << "deleteTask " << id;
    try {
        // Kept over the service call so that row still points at the same task when it is removed
        // below. OnTaskDeleted does not need this mutex, so the deletion event can be queued
        // meanwhile.
        ModelLock listLock(m_taskListMutex);
        const int row = FindRow(id);
        if (row < 0)
            return;
        UVO_TRACE(GetTracer(), kDetail) << "Task " << id << " found, deleting.";
        // Copied and not referenced, because hasRemoteTask is read again after the service call
        // and the record should not depend on the list by then.
        const qmx::gui::TaskInfo record = m_taskList.at(row).taskInfo;
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        UVO_THROW_IF_FAILED_AT(kSourceFile, kCommandLine, m_taskListActions->DeleteTask(remoteSl.get(), record));
        // A task of the service goes with its deletion event; a statistics-only entry now.
        if (!record.hasRemoteTask) {
            beginRemoveRows(QModelIndex(), row, row);
            m_taskList.removeAt(row);
            endRemoveRows();
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot remove task: ");
    }
}

void TaskListModel::rollbackUpdate()
{
    UVO_TRACE(GetTracer(), kInfo) << "rollbackUpdate";
    try {
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        UVO_THROW_IF_FAILED_AT(kSourceFile, kCommandLine, m_taskListActions->StartRollback(remoteSl.get()));
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot start rollback task: ");
    }
}

// Builds a complete row except for the progress value, which the callers set where they know it.
// It runs both in event handlers and in the reload, and may ask the service for statistics, so it
// can take time and can throw.
TaskListModel::OneTaskInfo TaskListModel::ToOneTaskInfo(const qmx::gui::TaskInfo& info)
{
    UVO_TRACE(GetTracer(), kDetail) << kToOneTaskInfoSignature;
    OneTaskInfo row;
    // Keeps the low byte of the state, so 0x105 would become 5. The comparison with Started
    // further down uses the full value from info.
    row.currentState = static_cast<std::int8_t>(info.state & 0xFFu);
    row.statistics = info.statistics;
    row.taskInfo = info;
    row.canBeStarted = info.canBeStarted;
    row.canBeStopped = info.canBeStopped;
    row.showStartButton = row.showStopButton = true;

    QString name;
    // The name comes from the first source that has one: the localized name for the id, then the
    // group name, then the task's own name. Temporary scans may replace it below.
    GetLocalizedTaskTypeName(static_cast<unsigned long>(info.taskId), name);
    if (name.isEmpty())
        name = QString::fromStdString(
            uvo::text::Cast<std::string>(info.groupTaskName.empty() ? info.taskName : info.groupTaskName));
    row.taskName = name;

    if (IsTemporaryOds(info)) {
        row.showStartButton = false;
        row.showStopButton = true;
        // The type id is checked before the cast because the settings can hold other types or
        // nothing at all. In those cases the general custom scan name is used.
        if (info.settings.object && info.settings.serid() == qmx::OdsScanSettings::kSerId) {
            try {
                const auto* settings = uvo::anydescrptr_cast<qmx::OdsScanSettings>(info.settings);
                const std::size_t n = settings->scanScope.size();
                // With nameByScope unset, the name chosen above stays. With it set, an empty scope
                // gives the general name, one path gives the name for a single path, and three
                // paths give the name for many, filled with the first path alone. The path is
                // shortened with kMaxShortPath as the limit.
                if (n == 0) {
                    if (settings->nameByScope)
                        row.taskName = qtTrId("taskName-Custom scan");
                } else if (settings->nameByScope) {
                    const QString format = qtTrId(n == 1 ? "taskName-Custom scan of one" : "taskName-Custom scan of many");
                    const std::string path = qmx::tools::MakeShortPath(
                        uvo::text::Cast<std::string>(settings->scanScope[0].path), kMaxShortPath);
                    row.taskName = format.arg(qmx::tools::ToQString(path));
                }
            } catch (...) {
                row.taskName = qtTrId("taskName-Custom scan");
            }
        } else {
            UVO_TRACE(GetTracer(), kDetail) << "Invalid settings type of temporary ODS task!";
            row.taskName = qtTrId("taskName-Custom scan");
        }
    }

    row.taskReportType = static_cast<std::int8_t>(qmx::types::report_sources::TaskReportType(info.taskType));
    row.taskId = info.taskId;
    // The field may be unset, and an unset value counts as deletable.
    row.cannotBeDeleted = info.cannotBeDeleted ? *info.cannotBeDeleted : false;
    row.scheduleInfo = QString::number(info.schedule.kind);
    UVO_TRACE(GetTracer(), kDetail) << "Converting task, got: { ... , " << row.taskId << ", " << row.cannotBeDeleted
                                    << ", " << row.canBeStarted << ", " << row.canBeStopped << ", "
                                    << row.showStartButton << ", " << row.showStopButton << ", "
                                    << static_cast<int>(row.currentState) << ", ... }";

    // A running task shows its start time and nothing about results: the figures of an earlier run
    // would be misleading, and the service is spared the statistics query.
    if (info.state == TaskState::Started) {
        row.progressInfo.clear();
        row.summary = qmx::tools::GetLastRunTimeDescription(TrOnce("taskSummary-Running, started one"),
                                                            uvo::datetime::FromPosix(info.startTime, 0));
        return row;
    }
    if (m_scanTasksMode.load()) {
        FillTaskStatisticsInfo(row);
    } else if (IsUpdateTaskType(info.taskType)) {
        // Up-to-date databases need no message. A state not listed here marks the row as an error
        // without a text.
        switch (GetBasesState(m_serviceLocator)) {
        case qmx::bases_state::kNotLoaded:
            row.resultInfo = qtTrId("tasklist-AVBases are not loaded.");
            row.resultIsError = true;
            break;
        case qmx::bases_state::kUpToDate:
            break;
        case qmx::bases_state::kOutOfDate:
            row.resultInfo = qtTrId("tasklist-Databases are out of date.");
            row.resultIsError = true;
            break;
        case qmx::bases_state::kTotallyOutOfDate:
            row.resultInfo = qtTrId("tasklist-Databases are totally out of date.");
            row.resultIsError = true;
            break;
        default:
            row.resultIsError = true;
            break;
        }
    }
    // A start time of zero means that the task has not run yet, so it must not be formatted as a
    // date.
    row.summary = info.startTime != 0
                      ? qmx::tools::GetLastRunTimeDescription(TrOnce("taskSummary-Last start time one"),
                                                              uvo::datetime::FromPosix(info.startTime, 0))
                      : qtTrId("taskSummary-Never run");
    return row;
}

// Fills the progress texts and the result of a row whose name, report type and task record are
// already set. Calling it earlier in ToOneTaskInfo would decide by an unset taskReportType.
void TaskListModel::FillTaskStatisticsInfo(OneTaskInfo& row)
{
    UVO_TRACE(GetTracer(), kVerbose) << "FillTaskStatisticsInfo" << " taskId = " << row.taskId;
    if (!m_scanTasksMode.load())
        return;
    row.progressInfo.clear();
    qmx::OxsStatistic statistics;
    // Statistics that came with the record are preferred and save a call. Otherwise the service is
    // asked by task name, not by id.
    if (row.statistics) {
        UVO_TRACE(GetTracer(), kDetail) << "Use offline statistics";
        statistics = *row.statistics;
    } else {
        UVO_TRACE(GetTracer(), kDetail) << "Try to get statistitcs from the product";
        const auto remoteSl = RemoteLocator(kSourceFile, kCommandLine);
        if (UVO_FAILED(m_taskListActions->GetTaskStatistics(remoteSl.get(), row.taskInfo.taskName, statistics))) {
            UVO_TRACE(GetTracer(), kDetail) << "Cannot get statistics from the product";
            // When no statistics can be had, the row says so, except for the ODFIM report type,
            // which stays without a text. The result fields are not touched in either case.
            if (row.taskReportType != static_cast<std::int8_t>(qmx::types::report_sources::ODFIM))
                row.progressInfo.append(TrOnce("tasklist-The previous start info is unavailable."));
            return;
        }
    }
    row.progressInfo.append(TrOnce("tasklist-objects scanned: ") + QString::number(statistics.counters.scannedObjects));
    row.progressInfo.append(TrOnce("tasklist-threats detected: ") + QString::number(statistics.counters.threatsFound));
    // One threat is enough to mark the row: 120 scanned objects with 2 threats give both figures,
    // the threat text and resultIsError set, while 0 threats give the text for nothing detected.
    const bool threats = statistics.counters.threatsFound > 0;
    row.resultInfo = threats ? TrOnce("taskResult-Threat detected") : TrOnce("taskResult-Nothing detected");
    row.resultIsError = threats;
}

} // namespace gui
} // namespace qmx
