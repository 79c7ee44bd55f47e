/*
 * Keeps the list of protection issues that a view shows and turns product events into refreshes of
 * it. Event handlers run on the delivery thread and merely set m_changeMark; a timer tick sees the
 * mark, or that 31 seconds have passed, and reads a snapshot of the product's state. The snapshot
 * is mapped to rows of m_issues, a map keyed by action type whose ascending key order is the row
 * order. Start and stop commands from the view go straight to the service and reach the rows
 * through a later refresh.
 */
#include <gui/protection_info/protection_state_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/policy_queries.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/tr_once.h>
#include <gui/protection_info/protection_state_info.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/task_manager/on_demand_task_list_actions.h>

#include <types/enum_registry.h>
#include <types/enum_names.h>
#include <types/product_names.h>
#include <types/protection_state.h>
#include <types/task_info.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/trace.h>


#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/protection_info/protection_state_model.cpp";
// Positions that traces and thrown checks report together with kSourceFile. They are fixed
// numbers, so they do not move when code is added above the calls.
constexpr int kNoConnectionLine = 120;
constexpr int kSubscribeLine = 215;
constexpr int kOasTaskLine = 290;
constexpr int kScanTaskLine = 352;
constexpr int kTaskNameLine = 475;
constexpr int kTaskCommandLine = 520;
constexpr int kOnEventLine = 450;

constexpr char kOnEventSignature[] = "result_t qmx::gui::ProtectionStateModel::OnEvent(const qmx::Event&)";
constexpr char kOnTaskStateChangedSignature[] =
    "result_t qmx::gui::ProtectionStateModel::OnTaskStateChanged(const qmx::Event&)";
constexpr char kOnAppSettingsChangedSignature[] =
    "result_t qmx::gui::ProtectionStateModel::OnAppSettingsChanged(const qmx::Event&)";
constexpr char kSetProtectionStateInfoSignature[] = "void qmx::gui::ProtectionStateModel::SetProtectionStateInfo()";
constexpr char kUpdateBackupInfoSignature[] = "void qmx::gui::ProtectionStateModel::UpdateBackupInfo()";
constexpr char kUpdateProtectionStateInfoSignature[] =
    "void qmx::gui::ProtectionStateModel::UpdateProtectionStateInfo()";
constexpr char kRoleNamesSignature[] = "virtual QHash<int, QByteArray> qmx::gui::ProtectionStateModel::roleNames() const";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::ProtectionStateModel::data(const QModelIndex&, int) const";
constexpr char kConstructorSignature[] = "ProtectionStateModel";

// Any change of an issue shows within a second; without one the rows are read again after
// 31 s.
constexpr std::int64_t kRefreshAfterNs = 30'999'999'999;
constexpr int kTimerIntervalMs = 1000;

namespace task_ids = qmx::core::task_ids;
namespace task_names = qmx::types::task_names;
using qmx::types::TaskState;
using Status = ProtectionStateInfoProvider;

// Counts from the steady clock's own epoch, so just the difference of two readings means
// something; a change of the system time neither triggers nor delays the 31-second refresh.
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The name the view hands back to startTask and stopTask.
QString TaskNameText(const uvo::types::string16_t& name)
{
    return QString::fromUtf16(name.data(), static_cast<int>(name.size()));
}

// The text a trace gives for the exception being handled.
void TraceCurrentException(const char* context)
{
    // Rethrows the exception in flight to pick a handler by its type, so the function must be
    // called from inside a catch block: with no current exception, a bare throw ends in
    // std::terminate.
    try {
        throw;
    } catch (const uvo::Exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << context << uvo::GetExceptionFullText(e);
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << context << e.what();
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << context << ": unspecified error";
    }
}

} // namespace

const EventHandlers<ProtectionStateModel>& ProtectionStateModel::Handlers()
{
    using qmx::types::EventName;
    // One table serves both sides: Construct derives the subscription's filter from it, and
    // OnEvent looks the arriving type up in it, so an event added here needs no other
    // registration. TaskStateChanged has its own handler because it is filtered by task name.
    static const EventHandlers<ProtectionStateModel> handlers{
        {EventName::TaskStateChanged, &ProtectionStateModel::OnTaskStateChanged},
        {EventName::ObjectRemovedFromBackup, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::ObjectRestoredFromBackup, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::ObjectSavedToBackup, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::BasesApplied, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::BasesAreTotallyOutOfDate, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::BasesAreOutOfDate, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::DenylistCorrupted, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::BasesCorrupted, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::PatchDownloaded, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::PatchInstalled, &ProtectionStateModel::OnAppSettingsChanged},
        {EventName::ProductModuleInstalled, &ProtectionStateModel::OnAppSettingsChanged},
    };
    return handlers;
}

ProtectionStateModel::ProtectionStateModel(QObject* parent) : ProtectionStateModel(parent, &SteadyNow) {}

ProtectionStateModel::ProtectionStateModel(QObject* parent, MonotonicClock clock)
    : QAbstractListModel(parent), m_clock(std::move(clock))
{
    GuardEntry(kConstructorSignature, [this] { Construct(); });
}

void ProtectionStateModel::Construct()
{
    // The 31 seconds count from here, even if the first read below fails; after such a failure the
    // rows are read again when an event sets the mark or when that time is up.
    m_lastRefreshTime = m_clock();
    m_localSl = LocalLocator();
    m_provider = std::make_shared<ProtectionStateInfoProvider>(m_localSl);

    // Without events the rows still follow the 31-second rule: the timer starts whatever
    // happens before it.
    try {
        // Subscribing comes before the first read: an event delivered while that read runs sets
        // m_changeMark, which Construct does not clear, so the first tick reads again. The other
        // way round, a change between the read and the subscription would wait for the 31-second
        // rule.
        if (m_events.Create(m_localSl, kConstructorSignature)) {
            // The temporary that RemoteLocator returns lives to the end of the full expression, so
            // the pointer from get() can be used during the call but must not be kept after it.
            const result_t subscribed =
                m_events.Subscribe(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                   uvo::types::string16_t(u"ProtectionStateModel"), FilterOf(Handlers()),
                                   [this](const qmx::Event& event) { return OnEvent(event); });
            UVO_TRACE_IF_FAILED_AT(kSourceFile, kSubscribeLine, GetTracer(), subscribed)
                << kConstructorSignature << " cannot subscribe to product events";
        }
        SetProtectionStateInfo();
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kConstructorSignature);
    }

    // The ticks arrive through the event loop of the model's thread, so after construction the
    // rows change there and not on the events' delivery thread.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &ProtectionStateModel::UpdateProtectionStateInfo);
    m_timer->start(kTimerIntervalMs);
}

ProtectionStateModel::~ProtectionStateModel()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << "~ProtectionStateModel";
    // The events go first, because their handler captures a bare this and uses the mutex and the
    // mark, which are destroyed after this body.
    m_events.Stop();
    m_provider.reset();
    // Deleting a child QObject takes it off its parent's list, so the base destructor does not
    // delete the timer a second time.
    delete m_timer;
    m_timer = nullptr;
}

int ProtectionStateModel::rowCount(const QModelIndex& parent) const
{
    // A row has no children: a view that asks must not see the issues again below it.
    const int rows = parent.isValid() ? 0 : m_issues.size();
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "rowCount" << " " << rows;
    return rows;
}

QVariant ProtectionStateModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        // A row number is a position in the ascending order of the action types. With issues under
        // keys 1, 3 and 7, row 1 gives key 3, ActionEnableComponent, while row 3 is out of range
        // and yields an empty variant.
        if (!index.isValid() || index.row() < 0 || index.row() >= m_issues.size())
            return {};
        return GetInfoByRole(*std::next(m_issues.cbegin(), index.row()), role);
    });
}

QHash<int, QByteArray> ProtectionStateModel::roleNames() const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kRoleNamesSignature;
    return RoleNamesOf<ProtectionStateModel>("IssuesRoles");
}

QVariant ProtectionStateModel::GetInfoByRole(const OneIssueInfo& issue, int role) const
{
    using Getter = QVariant (*)(const OneIssueInfo&);
    // issueId and Qt's own roles such as Qt::DisplayRole have no entry: at() throws for them,
    // which is traced as an error and answered with an empty variant. A new role needs an entry
    // here as well as in IssuesRoles.
    static const std::map<int, Getter> getters{
        {issueTitle, [](const OneIssueInfo& i) { return QVariant(i.title); }},
        {issueDescription, [](const OneIssueInfo& i) { return QVariant(i.description); }},
        {actionsType, [](const OneIssueInfo& i) { return QVariant(i.actionType); }},
        {taskName, [](const OneIssueInfo& i) { return QVariant(i.taskName); }},
        {available, [](const OneIssueInfo& i) { return QVariant(i.available); }},
    };
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "GetInfoByRole" << " " << role;
    try {
        return getters.at(role)(issue);
    } catch (const std::out_of_range& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "GetInfoByRole" << e.what();
    }
    return {};
}

result_t ProtectionStateModel::OnEvent(const qmx::Event& event)
{
    try {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail)
            << kOnEventSignature << qmx::types::NameOrNumber(static_cast<qmx::types::EventName::Type>(event.type));
        // A type outside the table is thrown here and caught just below, so the caller gets sFalse
        // for it, as for an exception that leaves DispatchEvent.
        if (Handlers().count(event.type) == 0)
            throw uvo::InvalidArgumentException(kSourceFile, kOnEventLine,
                                                uvo::types::string16_t(u"No handler for the event type"));
        return DispatchEvent(*this, Handlers(), event);
    } catch (...) {
        TraceCurrentException(kOnEventSignature);
    }
    return uvo::sFalse;
}

result_t ProtectionStateModel::OnAppSettingsChanged(const qmx::Event&)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kOnAppSettingsChangedSignature;
    // UpdateProtectionStateInfo holds the same mutex from its test of the mark to the reset, so a
    // handler that comes during a timed refresh waits and sets the mark after it. Without the
    // lock, the reset to 0 could wipe out a change that the refresh had not seen. The mark's value
    // is tested just for being nonzero.
    const ModelLock lock(m_changeMutex);
    m_changeMark = std::time(nullptr);
    return uvo::sOk;
}

result_t ProtectionStateModel::OnTaskStateChanged(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kOnTaskStateChangedSignature;
    uvo::types::variant_t data;
    result_t result = uvo::sOk;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kTaskNameLine, GetTracer(),
                           event.GetAdditionalData( types::AdditionalName::TaskName, data))
        << "there is no field TaskName";
    // Without a task name there is nothing to decide on: the failure's code goes back and the mark
    // stays as it was.
    if (UVO_FAILED(result))
        return result;
    const auto* name = data.get_if<uvo::types::variant_kind::String16>();
    // The rows depend on these three tasks. A TaskName that is not a String16 gives a null pointer
    // and lands in the else branch, with an empty name in the trace.
    if (name && (*name == task_names::kFileThreatProtection || *name == task_names::kScanMyComputer ||
                 *name == task_names::kUpdate)) {
        const ModelLock lock(m_changeMutex);
        m_changeMark = std::time(nullptr);
    } else {
        UVO_TRACE(GetTracer(), uvo::trace_level::verbose)
            << "Do nothing if state of " << (name ? *name : uvo::types::string16_t()) << " was changed";
    }
    return uvo::sOk;
}

void ProtectionStateModel::UpdateProtectionStateInfo()
{
    GuardEntry(kUpdateProtectionStateInfoSignature, [this] {
        const ModelLock lock(m_changeMutex);
        // With no mark, an elapsed time of 30,999,999,999 ns still returns and 31,000,000,000 ns
        // refreshes. A set mark skips the wait.
        if (m_clock() - m_lastRefreshTime <= kRefreshAfterNs && m_changeMark == 0)
            return;
        try {
            SetProtectionStateInfo();
        } catch (...) {
            // The next tick tries again: neither the mark nor the time moves.
            uvo::HandleCurrentException(GetTracer(), kUpdateProtectionStateInfoSignature);
            return;
        }
        // Cleared under the lock taken before the read, so no handler's mark is lost. The clock is
        // read again so that the refresh's own duration does not count towards the next 31
        // seconds.
        m_changeMark = 0;
        m_lastRefreshTime = m_clock();
    });
}

void ProtectionStateModel::SetProtectionStateInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSetProtectionStateInfoSignature;
    // On a timer tick m_changeMutex is already held here; the call from Construct takes this one
    // alone. The row signals of the steps below are emitted under the lock, so a directly
    // connected slot runs with it held.
    const ModelLock lock(m_refreshMutex);
    // A fresh object: a part whose query fails keeps these initial values rather than those of the
    // previous refresh. The steps then run in turn, and an exception in one leaves the later rows
    // as they were.
    ProtectionStateInfo info;
    m_provider->GetProtectionStateInfo(RemoteLocator(kSourceFile, kNoConnectionLine).get(), info);
    UpdateProtectionIssue(info);
    UpdateAppInfoIssues(info);
    UpdateBackupInfo();
}

bool ProtectionStateModel::UserMayManageTasks() const
{
    bool local = true;
    bool group = true;
    policy::IsUserManageTasksAllowed(local, group);
    // Says no in one case: local is false and a policy is in force. With local false and no policy
    // the answer is still yes.
    return local || !policy::IsUnderPolicy();
}

void ProtectionStateModel::UpdateProtectionIssue(const ProtectionStateInfo& info)
{
    const Status::StatusFacts facts = Status::Interpret(info.appInfo);
    if (facts.fileProtectionEnabled) {
        RemoveIssue(ActionEnableComponent);
        return;
    }
    OnDemandTaskListActions actions(m_localSl);
    qmx::gui::TaskInfo task;
    const result_t result = actions.GetTaskInfo(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                               std::to_string(task_ids::kFileThreatProtection), task);
    // A user without access to the task still gets the row, since the application information has
    // already told that protection is off; a default TaskInfo then supplies canBeStarted. Other
    // failures throw, which ends the refresh before the database, scan and storage rows are looked
    // at.
    if (result == uvo::errors::eAccessDenied) {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSourceFile << ":" << kOasTaskLine
                                                       << ", current user doesn't have an access to "
                                                       << "OAS task info, show from appInfo";
        task = qmx::gui::TaskInfo();
    } else {
        UVO_THROW_IF_FAILED_AT(kSourceFile, kOasTaskLine, result) << "Failed to get task info";
        // More than one match is no record either.
        if (result != uvo::sOk)
            task = qmx::gui::TaskInfo();
    }
    // While the databases are not loaded the row stays but its action is unavailable, even if the
    // task could be started.
    InsertOrUpdateIssue({TrOnce("protectionCenter-Protection is disabled"),
                         TrOnce("protectionCenter-Protection is disabled description"), ActionEnableComponent,
                         TaskNameText(task_names::kFileThreatProtection),
                         task.canBeStarted && facts.bases != Status::Bases::NotLoaded});
}

void ProtectionStateModel::UpdateAppInfoIssues(const ProtectionStateInfo& info)
{
    const qmx::AppInfo& appInfo = info.appInfo;
    const Status::StatusFacts facts = Status::Interpret(appInfo);
    UVO_TRACE(GetTracer(), uvo::trace_level::info)
        << "Read app info, appInfo.lastMyCompScanTime = " << appInfo.lastMyCompScanTime
        << " appInfo.isOASEnabled = " << (facts.fileProtectionEnabled ? 1 : 0);
    const bool manage = UserMayManageTasks();
    const bool basesLoaded = facts.bases != Status::Bases::NotLoaded;

    // Databases and update.
    const char* title = nullptr;
    const char* description = nullptr;
    switch (facts.bases) {
    case Status::Bases::NotLoaded:
        title = "protectionCenter-Databases are not loaded";
        description = "protectionCenter-Databases are not loaded description";
        break;
    case Status::Bases::OutOfDate:
        title = "protectionCenter-Databases are out of date";
        description = "protectionCenter-Databases are out of date description";
        break;
    case Status::Bases::TotallyOutOfDate:
        title = "protectionCenter-Databases are totally out of date";
        description = "protectionCenter-Databases are totally out of date description";
        break;
    // The title stays null, which means no database issue, so a condition that cannot be told
    // looks the same as up-to-date databases and both update rows are removed.
    case Status::Bases::UpToDate:
    case Status::Bases::Unknown:
        break;
    }
    if (!title) {
        RemoveIssue(ActionStartUpdate);
        RemoveIssue(ActionStopUpdate);
    } else {
        const std::uint32_t state = info.updateTaskInfo.state;
        const bool running = state == TaskState::Starting || state == TaskState::Started;
        // The key follows the task's state: a starting or running update makes it
        // ActionStopUpdate, 2, otherwise it is ActionStartUpdate, 1. The title keeps naming the
        // databases' condition in both cases.
        OneIssueInfo issue{qtTrId(title), qtTrId(description), running ? ActionStopUpdate : ActionStartUpdate,
                           TaskNameText(task_names::kUpdate), manage};
        if (running)
            issue.description = qmx::tools::GetLastRunTimeDescription(
                TrOnce("taskSummary-Running, started one"),
                info.updateTaskInfo.startTime * uvo::datetime::kTicksPerSecond);
        // Both keys can exist for a moment. With key 1 shown at row 0 and the update now running,
        // key 2 is inserted at row 1 and then row 0 is removed, which leaves one database row.
        InsertOrUpdateIssue(issue);
        RemoveIssue(running ? ActionStartUpdate : ActionStopUpdate);
    }

    // Full scan.
    OnDemandTaskListActions actions(m_localSl);
    qmx::gui::TaskInfo scanTask;
    const result_t found = actions.GetTaskInfo(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                              std::to_string(task_ids::kScanMyComputer), scanTask);
    // The lookup serves to learn whether the user may see the task. If not, the row goes away,
    // unlike the file protection row, which is shown all the same. Another failure code is not
    // thrown: the decision falls to fullScanEverRun, and scanTask is not read.
    if (found == uvo::errors::eAccessDenied) {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSourceFile << ":" << kScanTaskLine
                                                       << ", current user doesn't have an access to "
                                                       << "ODS task info, skip the issue";
        RemoveIssue(ActionStartScan);
    } else if (facts.fullScanEverRun) {
        RemoveIssue(ActionStartScan);
    } else {
        InsertOrUpdateIssue({TrOnce("protectionCenter-Full scan was never started"),
                             TrOnce("protectionCenter-Full scan was never started description"), ActionStartScan,
                             TaskNameText(task_names::kScanMyComputer), manage && basesLoaded});
    }

    // Patch or restart.
    switch (facts.pending) {
    // The three pending states share the key ActionNone, so they take one row between them: when
    // PatchReady becomes SystemRestart, the texts change in place. The key is 7, the highest,
    // which puts this row last.
    case Status::Pending::PatchReady:
        InsertOrUpdateIssue({TrOnce("protectionCenter-Patch is ready to install"),
                             TrOnce("protectionCenter-Patch is ready to install description"), ActionNone, QString(),
                             true});
        break;
    case Status::Pending::SystemRestart:
        InsertOrUpdateIssue({TrOnce("protectionCenter-Restart is required"),
                             TrOnce("protectionCenter-Restart is required description"), ActionNone, QString(), true});
        break;
    case Status::Pending::ApplicationRestart:
        InsertOrUpdateIssue({TrOnce("protectionCenter-Application restart is required"),
                             TrOnce("protectionCenter-Application restart is required description"), ActionNone,
                             QString(), true});
        break;
    case Status::Pending::Nothing:
        RemoveIssue(ActionNone);
        break;
    }
}

void ProtectionStateModel::UpdateBackupInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kUpdateBackupInfoSignature;
    // The query also answers false when the fill level cannot be told, so a row shown earlier is
    // removed then.
    if (m_provider->IsStorageAlmostFull(RemoteLocator(kSourceFile, kNoConnectionLine).get())) {
        InsertOrUpdateIssue({TrOnce("protectionCenter-Storage size limit almost reached"),
                             TrOnce("protectionCenter-Storage size limit description"), ActionStorageLink, QString(),
                             true});
    } else {
        RemoveIssue(ActionStorageLink);
    }
}

void ProtectionStateModel::InsertOrUpdateIssue(const OneIssueInfo& issue)
{
    const auto found = m_issues.find(issue.actionType);
    if (found == m_issues.end()) {
        // The row must be known before the insertion, since beginInsertRows has to announce it
        // first. lowerBound finds the first key not below the new one: with keys 1, 3 and 7, key 4
        // lands before 7, at row 2.
        const int row = static_cast<int>(std::distance(m_issues.begin(), m_issues.lowerBound(issue.actionType)));
        beginInsertRows(QModelIndex(), row, row);
        m_issues.insert(issue.actionType, issue);
        endInsertRows();
        return;
    }
    // An unchanged issue sends no signal, so a refresh that finds nothing new leaves the view
    // alone.
    if (*found == issue)
        return;
    *found = issue;
    const int row = static_cast<int>(std::distance(m_issues.begin(), found));
    // The key is unchanged, so the row does not move. An empty role list tells views to treat all
    // roles as changed.
    emit dataChanged(index(row, 0), index(row, 0), {});
}

void ProtectionStateModel::RemoveIssue(int actionType)
{
    const auto found = m_issues.find(actionType);
    if (found == m_issues.end())
        return;
    // The row is computed while the iterator is valid, as erase invalidates it, and
    // beginRemoveRows must come before the map changes. An absent key has returned above, so
    // callers remove without asking first.
    const int row = static_cast<int>(std::distance(m_issues.begin(), found));
    beginRemoveRows(QModelIndex(), row, row);
    m_issues.erase(found);
    endRemoveRows();
}

void ProtectionStateModel::startTask(const QString& name)
{
    RunTaskCommand(name, true);
}

void ProtectionStateModel::stopTask(const QString& name)
{
    RunTaskCommand(name, false);
}

// Works on the calling thread; a failed command ends in the trace and the view gets no result.
// m_issues is not touched here: the task's state change comes back as an event, and a following
// tick updates the row.
void ProtectionStateModel::RunTaskCommand(const QString& name, bool start)
{
    const char* command = start ? "startTask" : "stopTask";
    GuardEntry(command, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << command << " " << name.toStdString();
        try {
            OnDemandTaskListActions actions(m_localSl);
            const std::string taskName = name.toStdString();
            const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
            UVO_THROW_IF_FAILED_AT(kSourceFile, kTaskCommandLine,
                                   start ? actions.StartTask(remoteSl.get(), taskName)
                                         : actions.StopTask(remoteSl.get(), taskName));
        } catch (...) {
            TraceCurrentException(start ? "cannot start task: " : "cannot stop task: ");
        }
    });
}

} // namespace gui
} // namespace qmx
