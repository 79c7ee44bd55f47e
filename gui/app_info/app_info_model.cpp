/*
 * Turns the service's protection state into the texts, flags and danger level that a Qt object
 * publishes through change signals. Events do not reload anything themselves: they stamp
 * m_lastUpdateTime, and a one-second timer sees the stamp and reloads, so a burst of events costs
 * one reload. Without a stamp the data is still reloaded about once a minute. A reload runs under
 * the model lock, clears the issue counters, lets the task and backup steps add to them, and then
 * publishes the highest level with its count. A failed reload shows as the critical level.
 */
#include <gui/app_info/app_info_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/policy_queries.h>
#include <gui/common/remote_locator.h>
#include <gui/common/set_if_changed.h>
#include <gui/protection_info/protection_state_info.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/task_manager/on_demand_task_list_actions.h>

#include <types/app_info.h>
#include <types/enum_names.h>
#include <types/product_names.h>
#include <types/task_info.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/objptr.h>
#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/trace.h>


#include <map>
#include <string>
#include <utility>

namespace qmx {
namespace gui {

namespace {

// These numbers are passed with kSourceFile as the place of an error or trace. They are fixed
// labels, not __LINE__, so they do not follow edits to the code, and one label may serve several
// checks, as kPrevTaskStateLine does.
constexpr char kSourceFile[] = "gui/app_info/app_info_model.cpp";
constexpr int kNoConnectionLine = 60;
constexpr int kAppInfoProviderLine = 250;
constexpr int kAppInfoLine = 251;
constexpr int kScanTaskInfoLine = 262;
constexpr int kUpdateTaskInfoLine = 296;
constexpr int kScanTasksLine = 364;
constexpr int kUpdateTasksLine = 366;
constexpr int kTaskIdLine = 420;
constexpr int kTaskInfoLine = 427;
constexpr int kTaskStateLine = 436;
constexpr int kPrevTaskStateLine = 440;
constexpr int kOnEventLine = 400;
constexpr int kSubscribeLine = 385;

// Passed to traces and exception handling as the function's name. They are plain strings, so a
// renamed method or changed parameter needs its string changed by hand.
constexpr char kConstructorSignature[] = "qmx::gui::AppInfoModel::AppInfoModel(QObject*)";
constexpr char kDestructorSignature[] = "virtual qmx::gui::AppInfoModel::~AppInfoModel()";
constexpr char kSetAppInfoSignature[] = "void qmx::gui::AppInfoModel::SetAppInfo()";
constexpr char kUpdateTasksInfoSignature[] = "void qmx::gui::AppInfoModel::UpdateTasksInfo()";
constexpr char kUpdateBackupInfoSignature[] = "void qmx::gui::AppInfoModel::UpdateBackupInfo()";
constexpr char kUpdateTaskAvailabilityInfoSignature[] = "void qmx::gui::AppInfoModel::UpdateTaskAvailabilityInfo()";
constexpr char kSubscribeSignature[] = "void qmx::gui::AppInfoModel::Subscribe()";
constexpr char kUnsubscribeSignature[] = "void qmx::gui::AppInfoModel::Unsubscribe()";
constexpr char kUpdateAppInfoSignature[] = "void qmx::gui::AppInfoModel::UpdateAppInfo()";
constexpr char kCheckTaskPolicySignature[] = "void qmx::gui::AppInfoModel::CheckTaskPolicyChanged()";
constexpr char kOnEventSignature[] = "result_t qmx::gui::AppInfoModel::OnEvent(const qmx::Event&)";
constexpr char kOnTaskStateChangedSignature[] = "result_t qmx::gui::AppInfoModel::OnTaskStateChanged(const qmx::Event&)";
constexpr char kOnAppSettingsChangedSignature[] =
    "result_t qmx::gui::AppInfoModel::OnAppSettingsChanged(const qmx::Event&)";

namespace task_ids = qmx::core::task_ids;
using Status = ProtectionStateInfoProvider;
using qmx::types::TaskState;
// In seconds, the unit of the clock. The comparison in UpdateAppInfo includes the bound: after a
// reload at 1000, a tick at 1060 still waits and one at 1061 reloads.
constexpr std::time_t kReloadInterval = 60;

// uvo::LocalDateTime counts 100 ns from 1970; the service gives seconds since 1970 and
// 100-ns ticks since 1601.
uvo::LocalDateTime FromSeconds(std::int64_t seconds)
{
    return seconds * uvo::datetime::kTicksPerSecond;
}

// Zero is not treated as "no time" here: it would become a date in 1601, far below zero on the
// 1970 scale. Callers must test for zero first, as UpdateTasksInfo does.
uvo::LocalDateTime FromTicksSince1601(std::uint64_t ticks)
{
    return static_cast<std::int64_t>(ticks) - uvo::datetime::kPosixEpochInUtcTicks;
}

// Both ids are translated separately, and the second text replaces the placeholder of the first.
QString WithArgument(const char* id, const char* argumentId)
{
    return qtTrId(id).arg(qtTrId(argumentId));
}

QString LastRunText(const char* templateId, uvo::LocalDateTime time)
{
    return qmx::tools::GetLastRunTimeDescription(qtTrId(templateId), time);
}

} // namespace

// All three levels get an explicit zero, so a new reload starts from nothing and the counts can be
// read for levels that were never added.
void AppInfoModel::DangerInfo::Reset()
{
    level = OK;
    issues = {{OK, 0}, {Warning, 0}, {Critical, 0}};
}

// The level only rises, while the count goes to the level passed in. Adding Warning, Critical,
// Warning leaves level Critical with two warnings and one critical issue. Adding OK leaves the
// level alone but counts as a recommendation. This relies on OK < Warning < Critical.
void AppInfoModel::DangerInfo::Add(int newLevel)
{
    const int old = level;
    level = std::max(level, newLevel);
    ++issues[newLevel];
    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << "DangerLevel Add(" << newLevel << "), current = " << old << ", result = " << level;
}

// The one table behind both the subscription filter and the dispatch, so a new entry here is
// enough to receive and handle an event type. Apart from TaskStateChanged, the entries share a
// handler that ignores the event's fields and just requests a reload.
const EventHandlers<AppInfoModel>& AppInfoModel::Handlers()
{
    using qmx::types::EventName;
    static const EventHandlers<AppInfoModel> handlers{
        {EventName::TaskStateChanged, &AppInfoModel::OnTaskStateChanged},
        {EventName::TaskCreated, &AppInfoModel::OnAppSettingsChanged},
        {EventName::TaskDeleted, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ThreatDetected, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ObjectRemovedFromBackup, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ObjectRestoredFromBackup, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ObjectSavedToBackup, &AppInfoModel::OnAppSettingsChanged},
        {EventName::OtherObjectDetected, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ApplicationSettingsChanged, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BasesApplied, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BasesAreTotallyOutOfDate, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BasesAreOutOfDate, &AppInfoModel::OnAppSettingsChanged},
        {EventName::DenylistCorrupted, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BasesCorrupted, &AppInfoModel::OnAppSettingsChanged},
        {EventName::IllegalUpdate, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BackupSizeLimitReached, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BackupObjectRemovedSoon, &AppInfoModel::OnAppSettingsChanged},
        {EventName::SystemIntegrityIssue, &AppInfoModel::OnAppSettingsChanged},
        {EventName::SystemIntegrityOk, &AppInfoModel::OnAppSettingsChanged},
        {EventName::BaselineBuilt, &AppInfoModel::OnAppSettingsChanged},
        {EventName::SystemIntegrityMonitorAlarmOverflow, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ObjectIntegrityCannotBeChecked, &AppInfoModel::OnAppSettingsChanged},
        {EventName::IntegrityMonitorError, &AppInfoModel::OnAppSettingsChanged},
        {EventName::EncryptionDetected, &AppInfoModel::OnAppSettingsChanged},
        {EventName::HostBlocked, &AppInfoModel::OnAppSettingsChanged},
        {EventName::HostNotBlocked, &AppInfoModel::OnAppSettingsChanged},
        {EventName::HostUnblocked, &AppInfoModel::OnAppSettingsChanged},
        {EventName::NetworkActivityAllowed, &AppInfoModel::OnAppSettingsChanged},
        {EventName::NetworkActivityBlocked, &AppInfoModel::OnAppSettingsChanged},
        {EventName::PatchDownloaded, &AppInfoModel::OnAppSettingsChanged},
        {EventName::PatchInstalled, &AppInfoModel::OnAppSettingsChanged},
        {EventName::ProductModuleInstalled, &AppInfoModel::OnAppSettingsChanged},
    };
    return handlers;
}

// Uses the system time; the other constructor takes the clock as a parameter, which lets a caller
// control the reload timing.
AppInfoModel::AppInfoModel(QObject* parent) : AppInfoModel(parent, [] { return std::time(nullptr); }) {}

// An exception from Construct is handled here and leaves an object that is marked not ready and
// critical. The clock is stored before Construct runs because the policy check in it may already
// need the time.
AppInfoModel::AppInfoModel(QObject* parent, Clock clock) : QObject(parent), m_clock(std::move(clock))
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kConstructorSignature << "()";
    GuardEntry(kConstructorSignature, [this] {
        try {
            Construct();
        } catch (...) {
            uvo::HandleCurrentException(GetTracer(), kConstructorSignature);
            SetFlag(m_infoIsReady, false, &AppInfoModel::infoIsReadyChanged);
            SetDangerLevel(Critical);
        }
    });
}

// The event callback holds a bare pointer to this object, so the subscription is stopped before
// the members are destroyed. The timer is a child object and goes with its Qt parent.
AppInfoModel::~AppInfoModel()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kDestructorSignature << "()";
    Unsubscribe();
}

void AppInfoModel::Construct()
{
    // Starting values for the time before the first load. The scan result text also stays as it is
    // when no full scan has run, because UpdateTasksInfo then leaves it alone.
    SetText(m_infoLastScanTime, WithArgument("appInfo-Last scan one", "appInfo-unknown"),
            &AppInfoModel::infoLastScanTimeChanged);
    SetText(m_infoLastScanResult, qtTrId("taskResult-Nothing detected"), &AppInfoModel::infoLastScanResultChanged);
    SetText(m_infoLastUpdateTime, WithArgument("appInfo-Last update one", "appInfo-unknown"),
            &AppInfoModel::infoLastUpdateTimeChanged);
    SetText(m_infoDatabasesState, qtTrId("appInfo-AVBases are up to date"), &AppInfoModel::infoDatabasesStateChanged);

    // Reads the policy once up front. If it differs from the members' starting values this leaves
    // a reload stamp, which the next line clears because a full load follows anyway. Clearing has
    // to come before Subscribe, or it could wipe out the stamp of a real event.
    CheckTaskPolicyChanged();
    m_lastUpdateTime.store(0);

    // Repeats every second and needs a running event loop in this object's thread. It is started
    // before Subscribe, so the periodic refresh is already in place if subscribing throws.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &AppInfoModel::UpdateAppInfo);
    m_timer->start(1000);

    // Subscribing comes before the first load: a change that happens during the load then leaves a
    // stamp and is picked up by the next tick. In the opposite order a change between the two
    // steps would go unnoticed until the periodic reload.
    Subscribe();

    SetAppInfo();
    // Reached even when the load failed, since SetAppInfo handles its own exceptions and reports
    // them through the critical level.
    SetFlag(m_infoIsReady, true, &AppInfoModel::infoIsReadyChanged);
}

// Compares the current task management rights with the remembered ones and stamps a reload if
// either differs, since they can change without an event reaching this model. If the query fails,
// the remembered rights stay and no reload is requested.
void AppInfoModel::CheckTaskPolicyChanged()
{
    bool local = m_allowUserManageLocalTasks;
    bool group = m_allowUserManageGroupTasks;
    if (UVO_FAILED(policy::IsUserManageTasksAllowed(local, group))) {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail)
            << kCheckTaskPolicySignature << " - cannot get info about task management policy";
        return;
    }
    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << kCheckTaskPolicySignature << ", allowUserManageLocalTasks=" << (local ? 1 : 0)
        << ", allowUserManageGroupTasks=" << (group ? 1 : 0);
    if (local != m_allowUserManageLocalTasks || group != m_allowUserManageGroupTasks) {
        m_allowUserManageLocalTasks = local;
        m_allowUserManageGroupTasks = group;
        m_lastUpdateTime.store(m_clock());
    }
}

// The timer's slot. The policy check comes first, so a change it finds is reloaded in this same
// tick and not a second later.
void AppInfoModel::UpdateAppInfo()
{
    GuardEntry(kUpdateAppInfoSignature, [this] {
        CheckTaskPolicyChanged();
        UVO_TRACE(GetTracer(), uvo::trace_level::detail)
            << kUpdateAppInfoSignature << ", last update time = " << static_cast<std::int64_t>(m_lastUpdateTime.load());
        const std::time_t now = m_clock();
        // Skips the tick when nothing is stamped and the last reload is recent enough. A stamp of
        // zero means no pending change.
        if (m_lastUpdateTime.load() == 0 && m_lastReloadTime >= now - kReloadInterval)
            return;
        // The stamp is cleared before the load, not after it. An event that arrives while
        // SetAppInfo is running then sets it again and causes another reload on the next tick;
        // clearing afterwards would lose that event.
        m_lastUpdateTime.store(0);
        m_lastReloadTime = now;
        SetAppInfo();
    });
}

// Runs one full reload under the lock. The steps share m_currentDangerInfo, so it must be reset
// first and read only after all of them are done. If a step throws, the level becomes critical,
// while the texts already set by earlier steps and the old issue summary remain.
void AppInfoModel::SetAppInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSetAppInfoSignature;
    const ModelLock lock(m_mutex);
    try {
        m_currentDangerInfo.Reset();
        UpdateTasksInfo();
        UpdateBackupInfo();
        UpdateTaskAvailabilityInfo();
        // Under a policy the collected issues are dropped after the steps have run, so the level
        // is OK with a zero count and the summary has no second line. The scan, update and
        // database texts set by the steps are kept.
        const bool underPolicy = policy::IsUnderPolicy();
        if (underPolicy)
            m_currentDangerInfo.Reset();

        auto& issues = m_currentDangerInfo.issues;
        UVO_TRACE(GetTracer(), uvo::trace_level::detail)
            << "CurrentDangerInfo" << ", level = " << m_currentDangerInfo.level << ", issues[OK] = " << issues[OK]
            << ", issues[Warning] = " << issues[Warning] << ", issues[Critical] = " << issues[Critical];

        // Only the count of the highest level is shown. With one critical issue and two warnings,
        // the summary is the danger text followed by a count of one threat; the warnings do not
        // appear.
        const auto level = static_cast<DangerLevel>(m_currentDangerInfo.level);
        const int count = issues[level];
        // Both arrays are indexed by the level itself, so their order must follow the DangerLevel
        // values: OK, Warning, Critical.
        static const char* const kLevelTexts[] = {"appInfo-Your device is protected well", "appInfo-Protection reduced",
                                                  "appInfo-Your device is in danger"};
        static const char* const kCountTexts[] = {"appInfo-n recommendations", "appInfo-n warnings",
                                                  "appInfo-n threats"};
        QString text = qtTrId(kLevelTexts[level]);
        // The label shows the count on a line of its own.
        if (count > 0)
            text += QLatin1Char('\n') + qtTrId(kCountTexts[level], count);

        SetText(m_issuesInfo, text, &AppInfoModel::issuesInfoChanged);
        SetFlag(m_isUnderPolicy, underPolicy, &AppInfoModel::isUnderPolicyChanged);
        SetDangerLevel(level);
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kSetAppInfoSignature);
        SetDangerLevel(Critical);
    }
}

// Reads the application info once, interprets it into facts, and derives the scan, update and
// database fields from both. Issues are added to m_currentDangerInfo, so it must be called from
// SetAppInfo, after the reset and with the lock held.
void AppInfoModel::UpdateTasksInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUpdateTasksInfoSignature;
    const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);

    const qmx::AppInfo appInfo =
        Status::ReadAppInfo(remoteSl.get(), {kSourceFile, kAppInfoProviderLine, kAppInfoLine});
    const Status::StatusFacts facts = Status::Interpret(appInfo);

    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << "OAS Task is " << (facts.fileProtectionEnabled ? "enabled" : "disabled");
    if (!facts.fileProtectionEnabled)
        m_currentDangerInfo.Add(Critical);

    OnDemandTaskListActions actions(LocalLocator());

    // A task the user may not see reads as a default record; more than one match as well.
    auto lookup = [&](qmx::core::TaskId id, const char* what, int line, qmx::gui::TaskInfo& task) {
        // The return value says whether the user may see the task, not whether it was found.
        // Access denied gives false and the reload goes on; any other failure throws and ends the
        // whole reload; a success code other than sOk gives an empty record but still true.
        const result_t result = actions.GetTaskInfo(remoteSl.get(), std::to_string(id), task);
        if (result == uvo::errors::eAccessDenied) {
            UVO_TRACE(GetTracer(), uvo::trace_level::info)
                << kSourceFile << ":" << line << ", current user doesn't have an access to " << what;
            task = qmx::gui::TaskInfo();
            return false;
        }
        UVO_THROW_IF_FAILED_AT(kSourceFile, line, result) << "Failed to get task info";
        if (result != uvo::sOk)
            task = qmx::gui::TaskInfo();
        return true;
    };

    qmx::gui::TaskInfo scanTask;
    const bool scanTaskVisible =
        lookup(task_ids::kScanMyComputer, "ODS task info", kScanTaskInfoLine, scanTask);
    const bool scanRunning = scanTask.state == TaskState::Started;
    // A first scan that is still running counts too, so its start time is shown and not "never
    // run".
    if (scanRunning || facts.fullScanEverRun) {
        qmx::OxsStatistic statistics;
        const uvo::types::string16_t& fullScan = qmx::types::task_names::kScanMyComputer;
        // A statistics failure is not fatal: the previous result text and its error flag stay, and
        // the time below is still updated.
        if (UVO_FAILED(actions.GetTaskStatistics(remoteSl.get(), fullScan, statistics))) {
            UVO_TRACE(GetTracer(), uvo::trace_level::warning) << "Error while taking task statistics for " << fullScan;
        } else {
            const bool threats = statistics.counters.threatsFound >= 1;
            SetText(m_infoLastScanResult, qtTrId(threats ? "taskResult-Threat detected" : "taskResult-Nothing detected"),
                    &AppInfoModel::infoLastScanResultChanged);
            SetFlag(m_infoScanResultIsError, threats, &AppInfoModel::infoScanResultIsErrorChanged);
        }
        SetText(m_infoLastScanTime,
                scanRunning ? LastRunText("appInfo-Running, started one", FromSeconds(scanTask.startTime))
                            : LastRunText("appInfo-Last scan one",
                                          FromSeconds(static_cast<std::int64_t>(appInfo.lastMyCompScanTime))),
                &AppInfoModel::infoLastScanTimeChanged);
    } else {
        // A full scan that has never run counts as a recommendation and does not raise the level.
        // It is not counted for a user without access to the scan task.
        if (scanTaskVisible)
            m_currentDangerInfo.Add(OK);
        SetText(m_infoLastScanTime, qtTrId("appInfo-Never run"), &AppInfoModel::infoLastScanTimeChanged);
    }

    qmx::gui::TaskInfo updateTask;
    const bool updateTaskVisible =
        lookup(task_ids::kUpdate, "Update task info", kUpdateTaskInfoLine, updateTask);
    const bool updateRunning = updateTask.state == TaskState::Started;
    // The first known time wins: the start of a running update, then the last update, then the
    // time of the databases. Loaded databases are enough to enter this branch, even when both
    // times are zero; "never run" is left for the case where nothing is loaded either. Unlike the
    // start time, which is in seconds, the other two are ticks since 1601.
    if (updateRunning || appInfo.lastUpdateTime != 0 || facts.bases != Status::Bases::NotLoaded) {
        QString text;
        if (updateRunning)
            text = LastRunText("appInfo-Running, started one", FromSeconds(updateTask.startTime));
        else if (appInfo.lastUpdateTime != 0)
            text = LastRunText("appInfo-Last update one", FromTicksSince1601(appInfo.lastUpdateTime));
        else if (appInfo.basesInfo.time != 0)
            text = LastRunText("appInfo-Last update one", FromTicksSince1601(appInfo.basesInfo.time));
        else
            // Neither time is known: not "decades ago".
            text = WithArgument("appInfo-Last update one", "appInfo-unknown");
        SetText(m_infoLastUpdateTime, text, &AppInfoModel::infoLastUpdateTimeChanged);
    } else {
        SetText(m_infoLastUpdateTime, qtTrId("appInfo-Never run"), &AppInfoModel::infoLastUpdateTimeChanged);
    }

    struct BasesRow {
        const char* text;
        DangerLevel level;
        bool error;
    };
    static const std::map<Status::Bases, BasesRow> kBasesRows = {
        {Status::Bases::NotLoaded, {"appInfo-AVBases are not loaded", Critical, true}},
        {Status::Bases::UpToDate, {"appInfo-AVBases are up to date", OK, false}},
        {Status::Bases::OutOfDate, {"appInfo-AVBases are out of date", Warning, true}},
        {Status::Bases::TotallyOutOfDate, {"appInfo-AVBases are totally out of date", Critical, true}},
    };
    // A state missing from the table gives an empty text, no error mark and no issue, so a new
    // Bases value needs a row here to be visible.
    const auto row = kBasesRows.find(facts.bases);
    const BasesRow bases = row != kBasesRows.end() ? row->second : BasesRow{nullptr, OK, false};
    SetFlag(m_infoDatabasesIsError, bases.error, &AppInfoModel::infoDatabasesIsErrorChanged);
    SetText(m_infoDatabasesState, bases.text ? qtTrId(bases.text) : QString(), &AppInfoModel::infoDatabasesStateChanged);

    // The database text and error mark above are set for everyone, but the issues count only for a
    // user who can see the update task. Databases out of date plus a pending item give level
    // Warning with one warning; the recommendation is counted but not shown.
    if (updateTaskVisible) {
        if (bases.level != OK)
            m_currentDangerInfo.Add(bases.level);
        if (facts.pending != Status::Pending::Nothing)
            m_currentDangerInfo.Add(OK);
    }
}

// Adds at most one warning per reload. Like the other steps it depends on the counters having been
// reset by SetAppInfo.
void AppInfoModel::UpdateBackupInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUpdateBackupInfoSignature;
    const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
    if (Status(LocalLocator()).IsStorageAlmostFull(remoteSl.get())) {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << "Storage limit is reached";
        m_currentDangerInfo.Add(Warning);
    }
}

// Decides whether there is any scan or update task to show. It does not touch the issue counters,
// but a failed list query throws and so turns the whole reload critical.
void AppInfoModel::UpdateTaskAvailabilityInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUpdateTaskAvailabilityInfoSignature;
    const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
    OnDemandTaskListActions actions(LocalLocator());
    qmx::gui::TaskInfos scanTasks;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kScanTasksLine, actions.GetScanTaskList(remoteSl.get(), scanTasks))
        << "Cannot get scan tasks list";
    qmx::gui::TaskInfos updateTasks;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kUpdateTasksLine, actions.GetUpdateTaskList(remoteSl.get(), updateTasks))
        << "Cannot get update tasks list";

    // A task is left out if it is of a hidden kind or is temporary and stopped; one that is both
    // is counted once, so hidden never exceeds the list size. With three tasks, one hidden and one
    // temporary and stopped, 3 > 2 keeps the scan info available. A temporary task that is still
    // running counts as available.
    std::size_t hidden = 0;
    for (const qmx::gui::TaskInfo& task : scanTasks)
        if (task_ids::IsHiddenScanTask(task.taskId) || (task.isTemporary && task.state == TaskState::Stopped))
            ++hidden;
    const bool scanAvailable = scanTasks.size() > hidden;
    const bool updateAvailable = !updateTasks.empty();
    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << "Update general info availability. " << "Scan tasks: " << (scanAvailable ? 1 : 0) << ", "
        << "Update tasks: " << (updateAvailable ? 1 : 0);
    SetFlag(m_scanInfoAvailable, scanAvailable, &AppInfoModel::scanInfoAvailableChanged);
    SetFlag(m_updateInfoAvailable, updateAvailable, &AppInfoModel::updateInfoAvailableChanged);
}

// A failure to create or register the subscription is not passed on to the caller. The model then
// gets no event stamps and relies on the policy check and the periodic reload.
void AppInfoModel::Subscribe()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSubscribeSignature;
    if (!m_events.Create(LocalLocator(), ""))
        return;
    // The filter is built from the handler table, so the event types asked for are those that
    // OnEvent can dispatch.
    const result_t result =
        m_events.Subscribe(RemoteLocator(kSourceFile, kNoConnectionLine).get(), uvo::types::string16_t(u"AppInfoModel"),
                           FilterOf(Handlers()), [this](const qmx::Event& event) { return OnEvent(event); });
    UVO_TRACE_IF_FAILED_AT(kSourceFile, kSubscribeLine, m_events.Tracer(), result) << "Cannot subscribe";
}

void AppInfoModel::Unsubscribe()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUnsubscribeSignature;
    m_events.Stop();
}

// Entry point of the subscription. Exceptions are turned into a result code here, so the handlers
// may throw.
result_t AppInfoModel::OnEvent(const qmx::Event& event)
{
    try {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kOnEventSignature << "(" << event.type << ")";
        // Checked before dispatching, so a type outside the table is reported as an invalid
        // argument.
        if (Handlers().count(event.type) == 0)
            throw uvo::InvalidArgumentException(kSourceFile, kOnEventLine,
                                                uvo::types::string16_t(u"No handler for the event type"));
        return DispatchEvent(*this, Handlers(), event);
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), kOnEventSignature);
    }
}

// Requests a reload by storing the current time. The value is only compared with zero, so the
// clock must never return zero, or the request would be missed.
void AppInfoModel::MarkChanged(const char* signature)
{
    const std::time_t now = m_clock();
    m_lastUpdateTime.store(now);
    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << signature << ", m_lastUpdateTime = " << static_cast<std::int64_t>(now);
}

result_t AppInfoModel::OnAppSettingsChanged(const qmx::Event&)
{
    MarkChanged(kOnAppSettingsChangedSignature);
    return uvo::sOk;
}

// A state change of a temporary scan task is answered with customScanStarted at most and does not
// request a reload; other tasks do request one. A task the user has no access to is ignored.
// Exceptions are handled here and still end in sOk, without a reload request.
result_t AppInfoModel::OnTaskStateChanged(const qmx::Event& event)
{
    try {
        std::uint64_t taskId = 0;
        UVO_THROW_UNLESS_AT(kSourceFile, kTaskIdLine,
                            event_fields::Read(event, qmx::types::AdditionalName::TaskId, taskId,
                                               &event_fields::AsUnsigned))
            << "There is no TaskId field in task event!";

        const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
        OnDemandTaskListActions actions(LocalLocator());
        qmx::gui::TaskInfo task;
        const std::string id = std::to_string(taskId);
        const result_t found = actions.GetTaskInfo(remoteSl.get(), id, task);
        if (found == uvo::errors::eAccessDenied) {
            UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSourceFile << ":" << kTaskInfoLine
                                                           << ", current user doesn't have an access to " << id
                                                           << " task info";
            return uvo::sOk;
        }
        UVO_THROW_IF_FAILED_AT(kSourceFile, kTaskInfoLine, found) << "Error while taking task info";

        // The record is used only when the lookup gave exactly sOk. With another success code the
        // task cannot be identified, so the event falls through to the general reload request.
        if (found == uvo::sOk && task.isTemporary && IsScanTaskType(task.taskType)) {
            std::uint64_t state = 0;
            UVO_THROW_UNLESS_AT(kSourceFile, kTaskStateLine,
                                event_fields::Read(event, qmx::types::AdditionalName::TaskState, state,
                                                   &event_fields::AsUnsigned))
                << " There is no TaskState field in task event!";
            uvo::types::variant_t prevTaskState;
            result_t prevResult = uvo::sOk;
            UVO_TRACE_IF_FAILED_TO(prevResult, kSourceFile, kPrevTaskStateLine, GetTracer(),
                                   event.GetAdditionalData( types::AdditionalName::PrevTaskState, prevTaskState))
                << " failed to get prev task state field";
            // A missing previous state ends the call with its error code, unlike the other field
            // errors, which throw and are handled below.
            if (UVO_FAILED(prevResult))
                return prevResult;
            std::uint64_t prevState = 0;
            UVO_THROW_UNLESS_AT(kSourceFile, kPrevTaskStateLine, event_fields::AsUnsigned(prevTaskState, prevState))
                << " failed to get prev task state field";
            UVO_TRACE(GetTracer(), uvo::trace_level::detail)
                << "Got info about temporary task " << taskId << ", current state: " << state
                << ", previous state: " << prevState;
            // Signals once per start. Stopped to Starting signals, and the following Starting to
            // Started does not. If the Starting step was never reported, Stopped to Started
            // signals instead.
            if (state == TaskState::Starting || (state == TaskState::Started && prevState != TaskState::Starting))
                emit customScanStarted();
            return uvo::sOk;
        }
        MarkChanged(kOnTaskStateChangedSignature);
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kOnTaskStateChangedSignature);
    }
    return uvo::sOk;
}

// Ties a member to its own change signal, so that callers cannot update a text without naming the
// signal that announces it. SetFlag and SetDangerLevel do the same for their types.
void AppInfoModel::SetText(QString& member, const QString& value, void (AppInfoModel::*changed)(const QString&))
{
    SetIfChanged(*this, member, value, changed);
}

void AppInfoModel::SetFlag(bool& member, bool value, void (AppInfoModel::*changed)(bool))
{
    SetIfChanged(*this, member, value, changed);
}

void AppInfoModel::SetDangerLevel(DangerLevel level)
{
    SetIfChanged(*this, m_dangerLevel, level, &AppInfoModel::dangerLevelChanged);
}

} // namespace gui
} // namespace qmx
