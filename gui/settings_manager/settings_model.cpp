/*
 * Feeds the settings page with rows for protection components and with the WUN properties.
 * Construct reads everything once, starts a one-second timer and subscribes to service events.
 * Each tick refreshes the rows on the model's own thread, while event handlers query the service
 * on the delivery thread and post the result back to be applied. m_refreshMutex keeps refreshes
 * apart and is taken before m_listMutex, which guards changes to the rows and the availability
 * map. Commands from QML go to the service, and the rows follow with a later event or tick.
 */
#include <gui/settings_manager/settings_model.h>

#include <gui/common/app_settings.h>
#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/model_mutex.h>
#include <gui/common/policy_queries.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/tr_once.h>
#include <gui/protection_info/protection_state_info.h>

#include <types/app_info.h>
#include <types/predefined_task_names.h>
#include <types/product_constants.h>
#include <types/report_sources.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <QMutexLocker>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

namespace qmx::gui {
namespace {

constexpr char kSourceFile[] = "gui/settings_manager/settings_model.cpp";
// Positions reported together with kSourceFile in traces and errors; as constants they stay the
// same when the code around them moves.
constexpr int kComponentListLine = 215;
constexpr int kAppInfoProviderLine = 305;
constexpr int kAppInfoLine = 308;
constexpr int kTaskCommandLine = 470;
constexpr int kNoConnectionLine = 120;
constexpr int kTaskIdFieldLine = 388;

constexpr char kConstructorSignature[] = "qmx::gui::SettingsModel::SettingsModel(QObject*)";
constexpr char kDestructorSignature[] = "virtual qmx::gui::SettingsModel::~SettingsModel()";
constexpr char kUnsubscribeSignature[] = "void qmx::gui::SettingsModel::Unsubscribe()";
constexpr char kOnEventSignature[] = "result_t qmx::gui::SettingsModel::OnEvent(const qmx::Event&)";
constexpr char kOnTaskStateChangedSignature[] = "result_t qmx::gui::SettingsModel::OnTaskStateChanged(const qmx::Event&)";
constexpr char kOnAppSettingsChangedSignature[] =
    "result_t qmx::gui::SettingsModel::OnAppSettingsChanged(const qmx::Event&)";
constexpr char kOnOtherEventSignature[] = "result_t qmx::gui::SettingsModel::OnOtherEvent(const qmx::Event&)";
constexpr char kForceCheckPolicySignature[] = "void qmx::gui::SettingsModel::ForceCheckPolicy()";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::SettingsModel::data(const QModelIndex&, int) const";

using qmx::types::EventName;
namespace report_sources = qmx::types::report_sources;


// Compared with the raw availability value in UpdateSettingInfo, before that value is cast to
// Availability, and shown there as NotCertified.
constexpr std::uint32_t kContainerEnvironment = 10;

using Component = report_sources::Source;

// The components the page can show, in task id order (the row order): the report
// sources with a row here, each with the entry of the application information's
// availability list that tells its availability.
const std::vector<const Component*>& Components()
{
    // Built once, at the first call; a second thread arriving meanwhile waits for the
    // initialisation. The list holds pointers into kSources and copies nothing.
    static const std::vector<const Component*> components = [] {
        std::vector<const Component*> list;
        for (const Component& source : report_sources::kSources)
            if (source.settingsDescriptionId)
                list.push_back(&source);
        std::sort(list.begin(), list.end(),
                  [](const Component* a, const Component* b) { return a->taskId < b->taskId; });
        return list;
    }();
    return components;
}

// Translated once per process, all at the first refresh of any model.
void TranslateDescriptions()
{
    // The initialisation of the static does the work. If a translation throws, the static counts
    // as not initialised and the next call tries again.
    static const bool translated = [] {
        for (const Component* component : Components())
            TrOnce(component->settingsDescriptionId);
        return true;
    }();
    (void)translated;
}

// The protection tasks, shared by every model and kept after one goes; only membership is
// tested.
struct ProtectionTasks {
    // Held only while ids are copied out or merged in, not during a service call, so one model's
    // slow query does not block another model here.
    ModelMutex mutex;
    uvo::types::vector_t<qmx::core::TaskId> ids;
};
ProtectionTasks& SharedProtectionTasks()
{
    static ProtectionTasks tasks;
    return tasks;
}

bool Contains(const uvo::types::vector_t<qmx::core::TaskId>& ids, qmx::core::TaskId id)
{
    for (auto candidate : ids)
        if (candidate == id)
            return true;
    return false;
}


using Getter = QVariant (*)(const SettingsModel::SettingInfo&);
const std::map<int, Getter>& Getters()
{
    // Enums leave as int and ids as qulonglong, types that QML can read directly. A new role needs
    // an entry here besides its enum value, or GetInfoByRole answers with an empty value.
    static const std::map<int, Getter> getters = {
        {SettingsModel::settingId, [](const SettingsModel::SettingInfo& r) { return QVariant(qulonglong(r.settingId)); }},
        {SettingsModel::settingName, [](const SettingsModel::SettingInfo& r) { return QVariant(r.settingName); }},
        {SettingsModel::settingDescription,
         [](const SettingsModel::SettingInfo& r) { return QVariant(r.settingDescription); }},
        {SettingsModel::settingStatus, [](const SettingsModel::SettingInfo& r) { return QVariant(int(r.settingStatus)); }},
        {SettingsModel::availabilityStatus,
         [](const SettingsModel::SettingInfo& r) { return QVariant(int(r.availabilityStatus)); }},
        {SettingsModel::settingLock, [](const SettingsModel::SettingInfo& r) { return QVariant(r.settingLock); }},
    };
    return getters;
}

} // namespace

const EventHandlers<SettingsModel>& SettingsModel::Handlers()
{
    // The same table makes the subscription filter and drives the dispatch in OnEvent, so an event
    // added here is both asked for and handled.
    static const EventHandlers<SettingsModel> handlers{
        {EventName::TaskStateChanged, &SettingsModel::OnTaskStateChanged},
        {EventName::ApplicationSettingsChanged, &SettingsModel::OnAppSettingsChanged},
        {EventName::BasesApplied, &SettingsModel::OnOtherEvent},
        {EventName::IllegalUpdate, &SettingsModel::OnOtherEvent},
    };
    return handlers;
}

SettingsModel::SettingsModel(QObject* parent) : SettingsModel(qmx::paths::kWunStatementPrefix, parent) {}

SettingsModel::SettingsModel(const std::string& statementPrefix, QObject* parent) : QAbstractListModel(parent)
{
    GuardEntry(kConstructorSignature, [&] { Construct(statementPrefix); });
}

// Each step is guarded on its own: a service that fails one query still gets the timer,
// the subscription and the rows, which retry by themselves.
void SettingsModel::Construct(const std::string& statementPrefix)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
    SetMoreInfoLink(QStringLiteral("wun_marketing"));
    UpdateWunStateInfo();
    GuardEntry(kConstructorSignature, [&] { SetIsWUNUnderPolicy(policy::IsWUNUnderPolicy()); });
    // Comes before the first list refresh, because UpdateSettingInfo looks up each task in this
    // map; a task without an entry would be traced as an error and its state would not be queried.
    UpdateComponentsAvailabilityInfo();
    GuardEntry(kConstructorSignature, [&] {
        std::string text;
        const auto& app = VrekGuiApp::GetInstance();
        // The language code is appended to the prefix, with "en" when there is no application
        // object. If the file cannot be opened, the text stays empty.
        LoadWunStatementText(statementPrefix + (app ? app->GetUiLanguage() : std::string("en")), text);
        SetWunEulaText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    });
    GuardEntry(kConstructorSignature, [&] {
        // If this throws, m_actions stays null. Later uses test the pointer and take eUnexpected
        // in place of a service result.
        m_actions = std::make_shared<OnDemandTaskListActions>(LocalLocator());
    });
    // The model is the timer's parent, so the timer is deleted with it.
    m_policyTimer = new QTimer(this);
    connect(m_policyTimer, &QTimer::timeout, this, &SettingsModel::ForceCheckPolicy);
    // One tick per 1000 ms. This is also the retry: while the list is still empty, each tick tries
    // to fill it again.
    m_policyTimer->start(1000);
    // Subscribed before the first refresh so that no task change falls between the two. A change
    // that comes earlier finds no row, but the refresh then reads the current state; one that
    // comes during the refresh waits for m_refreshMutex.
    Subscribe();
    GuardEntry(kConstructorSignature, [&] {
        QMutexLocker refresh(&m_refreshMutex);
        UpdateSettingsList(0);
    });
}

SettingsModel::~SettingsModel()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kDestructorSignature;
    // The subscription's callback holds a plain this pointer, so delivery is stopped in the
    // destructor body, while the members it uses still exist.
    Unsubscribe();
}

void SettingsModel::Subscribe()
{
    GuardEntry("Subscribe", [&] {
        // Without this step there is nothing to subscribe with. The model then lives on the timer
        // alone.
        if (!m_events.Create(LocalLocator(), "Subscribe"))
            return;
        m_events.Subscribe(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                           uvo::types::string16_t(u"SettingsModel"), FilterOf(Handlers()),
                           [this](const qmx::Event& event) { return OnEvent(event); });
    });
}

void SettingsModel::Unsubscribe()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUnsubscribeSignature;
    m_events.Stop();
}

void SettingsModel::LoadWunStatementText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    // A file that cannot be opened leaves the output as the caller passed it; the constructor
    // passes an empty string.
    if (!in)
        return;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the list model -----------------------------------------------------------------

// A list: rows have no children, or views would see a tree without end.
int SettingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant SettingsModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        // An invalid index has row -1 and is refused by the first test. No lock is taken here:
        // UpdateSettingsList and ApplyRow emit their signals with m_listMutex held, and a view may
        // call straight back into this method.
        if (index.row() < 0 || index.row() >= m_rows.size())
            return {};
        return GetInfoByRole(m_rows[index.row()], role);
    });
}

QHash<int, QByteArray> SettingsModel::roleNames() const
{
    // The text repeats the name of the enum that holds the roles and has to follow it when it is
    // renamed.
    return RoleNamesOf<SettingsModel>("SettingsRoles");
}

QVariant SettingsModel::GetInfoByRole(const SettingInfo& row, int role) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "GetInfoByRole " << role;
    const auto& getters = Getters();
    const auto found = getters.find(role);
    // Asking for a role outside the table is traced and answered with an invalid QVariant; the row
    // itself is not looked at.
    if (found == getters.end()) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "GetInfoByRole" << ": no getter for role " << role;
        return {};
    }
    return found->second(row);
}

// ---- refreshes ------------------------------------------------------------------------

void SettingsModel::UpdateWunStateInfo()
{
    try {
        // When the query throws, the setter is not reached, so the property keeps its last known
        // mode.
        SetCurrentWunMode(static_cast<WunMode>(app_settings::GetWUNState()));
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Error while taking wun state";
    }
}

void SettingsModel::ForceCheckPolicy()
{
    GuardEntry(kForceCheckPolicySignature, [&] {
        // Taken before UpdateSettingsList locks m_listMutex. OnTaskStateChanged uses the same
        // order; reversing it in one place could make the two threads wait for each other.
        QMutexLocker refresh(&m_refreshMutex);
        // Guarded separately inside the outer guard, so that a failed list refresh does not keep
        // the policy flag from being updated.
        GuardEntry(kForceCheckPolicySignature, [&] { UpdateSettingsList(0); });
        SetIsWUNUnderPolicy(policy::IsWUNUnderPolicy());
    });
}

// Brings the rows up to date and fills the list the first time it can. Zero asks for all rows,
// another value for the row with that id. The callers hold m_refreshMutex; this method takes
// m_listMutex itself, so it must not be called with that one held.
void SettingsModel::UpdateSettingsList(qmx::core::TaskId taskId)
{
    QMutexLocker lock(&m_listMutex);
    TranslateDescriptions();
    ProtectionTasks& shared = SharedProtectionTasks();
    uvo::types::vector_t<qmx::core::TaskId> protectionTasks;
    {
        ModelLock sharedLock(shared.mutex);
        // Works on a copy, so that the shared lock is already free when the service is asked.
        protectionTasks = shared.ids;
    }
    const auto fetchProtectionTasks = [&] {
        uvo::types::vector_t<qmx::core::TaskId> ids = protectionTasks;
        // A failure throws out of UpdateSettingsList before the list is filled. The rows stay
        // empty, and the next tick starts again from here.
        UVO_THROW_IF_FAILED_AT(kSourceFile, kComponentListLine,
                               m_actions ? m_actions->GetMonitoringTaskList(
                                               RemoteLocator(kSourceFile, kNoConnectionLine).get(), ids)
                                         : uvo::errors::eUnexpected)
            << "Error while taking list of components";
        // The answer is added to the known ids and nothing is removed: 1 and 2 known with 2 and 3
        // answered gives 1, 2 and 3.
        for (auto id : ids)
            if (!Contains(protectionTasks, id))
                protectionTasks.push_back(id);
        ModelLock sharedLock(shared.mutex);
        // Compared again under the lock, because another model may have added ids since the copy
        // was made.
        for (auto id : protectionTasks)
            if (!Contains(shared.ids, id))
                shared.ids.push_back(id);
    };

    // Which rows exist, and in what order, is decided here once. After that, refreshes change only
    // the contents of the rows.
    if (m_rows.isEmpty()) {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "First time here - populate list";
        fetchProtectionTasks();
        QList<SettingInfo> rows;
        for (const Component* component : Components()) {
            // A row needs both a description in the component table and membership in the
            // protection tasks.
            if (!Contains(protectionTasks, component->taskId))
                continue;
            SettingInfo row;
            row.settingId = component->taskId;
            GetLocalizedTaskTypeName(static_cast<unsigned long>(row.settingId), row.settingName);
            row.settingDescription = TrOnce(component->settingsDescriptionId);
            rows.append(row);
        }
        // The rows were built aside, so a failure while building them cannot leave views in the
        // middle of a reset.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int index = -1;
    if (taskId != 0)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].settingId == taskId) {
                index = i;
                break;
            }
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "taskId = " << taskId << ", whatToUpdate = " << index;

    if (taskId != 0) {
        if (index < 0)
            return;
        m_rows[index] = UpdateSettingInfo(taskId, m_rows[index], m_availability);
        emit dataChanged(this->index(index), this->index(index));
        return;
    }
    if (protectionTasks.empty())
        fetchProtectionTasks();
    // With no rows the range below would run from row 0 to row -1.
    if (m_rows.isEmpty())
        return;
    // Each row by its own id: rows and the component table need not line up.
    for (auto& row : m_rows)
        row = UpdateSettingInfo(row.settingId, row, m_availability);
    // One signal for the whole range, sent after the last row is done: with five rows it covers 0
    // to 4.
    emit dataChanged(this->index(0), this->index(m_rows.size() - 1));
}

// Works out the new state of one row on a copy and returns it, leaving m_rows alone. The
// availability map comes in as a parameter, so the same code serves the model's thread with
// m_availability and the delivery thread with a snapshot.
SettingsModel::SettingInfo SettingsModel::UpdateSettingInfo(qmx::core::TaskId taskId, SettingInfo row,
                                                            const AvailabilityMap& map)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "UpdateSettingInfo" << "(" << taskId << ", ...)";
    try {
        const auto found = map.find(taskId);
        if (found != map.end()) {
            // Has its own branch ahead of the cast below, so this value is shown as NotCertified,
            // disabled and locked.
            if (found->second == kContainerEnvironment) {
                UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Container environment is not supported by GUI";
                row.availabilityStatus = NotCertified;
                row.settingStatus = ComponentStateDisabled;
                row.settingLock = true;
                return row;
            }
            row.availabilityStatus = static_cast<Availability>(found->second);
            // A component that is not available is shown as disabled and locked, and its task is
            // not queried at all.
            if (found->second != Available) {
                row.settingStatus = ComponentStateDisabled;
                row.settingLock = true;
                return row;
            }
            qmx::gui::TaskInfo info;
            const result_t result =
                m_actions ? m_actions->GetTaskInfo(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                                   std::to_string(taskId), info)
                          : uvo::errors::eUnexpected;
            if (UVO_SUCCEEDED(result)) {
                switch (info.state) {
                // The lock tells whether the user's next step is refused. For a running task that
                // step is stopping it, so canBeStopped = false gives settingLock = true.
                case qmx::types::TaskState::Started:
                    row.settingStatus = ComponentStateEnabled;
                    row.settingLock = !info.canBeStopped;
                    break;
                // A task on its way up is treated like a running one: what can be done next is to
                // stop it.
                case qmx::types::TaskState::Starting:
                case qmx::types::TaskState::Resuming:
                    row.settingStatus = ComponentStateStarting;
                    row.settingLock = !info.canBeStopped;
                    break;
                // On the way down the next step is a start, so the lock follows canBeStarted,
                // although the task has not yet stopped.
                case qmx::types::TaskState::Pausing:
                case qmx::types::TaskState::Stopping:
                    row.settingStatus = ComponentStateStopping;
                    row.settingLock = !info.canBeStarted;
                    break;
                case qmx::types::TaskState::Suspended:
                case qmx::types::TaskState::Stopped:
                    row.settingStatus = ComponentStateDisabled;
                    row.settingLock = !info.canBeStarted;
                    break;
                default:
                    // A state without a case of its own leaves the shown status as it was and
                    // takes the lock from that status: a row shown as disabled is unlocked if the
                    // task can be started.
                    row.settingLock = (row.settingStatus == ComponentStateDisabled ||
                                       row.settingStatus == ComponentStateStopping)
                                          ? !info.canBeStarted
                                          : !info.canBeStopped;
                    break;
                }
                return row;
            }
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Error while taking task info";
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), nullptr);
    }
    UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Error while reading taskinfo of task " << taskId;
    // Reached when the map has no entry for the task, when the query fails and when something
    // throws. The row counts as available, while its status and lock keep the values they had.
    row.availabilityStatus = Available;
    return row;
}

// Reads the availability of the listed components into the caller's map and reports success. It
// changes no rows and no stored map, so it can run on the delivery thread as well as on the
// model's.
bool SettingsModel::FetchAvailability(AvailabilityMap& map)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "UpdateComponentsAvailabilityInfo";
    try {
        const auto remote = RemoteLocator(kSourceFile, kNoConnectionLine);
        const qmx::AppInfo info =
            ProtectionStateInfoProvider::ReadAppInfo(remote.get(), {kSourceFile, kAppInfoProviderLine, kAppInfoLine});
        // Cleared only once the service has answered; if the read throws, the caller's map is
        // unchanged.
        map.clear();
        for (const Component* component : Components())
            map[component->taskId] = info.components[component->availabilityEntry].availability;
        return true;
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Error while updating availability info of components";
        uvo::HandleCurrentException(GetTracer(), nullptr);
    }
    return false;
}

bool SettingsModel::UpdateComponentsAvailabilityInfo()
{
    AvailabilityMap fresh;
    // Fetched before the lock is taken, so m_listMutex is not held during this service call.
    if (!FetchAvailability(fresh))
        return false;
    QMutexLocker lock(&m_listMutex);
    // False stands for a failed read and also for an answer equal to the stored one. An empty
    // stored map is replaced in any case.
    if (!m_availability.empty() && fresh == m_availability)
        return false;
    m_availability = std::move(fresh);
    return true;
}

void SettingsModel::ApplyRow(const SettingInfo& row)
{
    QMutexLocker lock(&m_listMutex);
    // The row is searched by id once more, because time has passed since the event handler copied
    // it. If it is not found, nothing happens.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].settingId == row.settingId) {
            m_rows[i] = row;
            emit dataChanged(index(i), index(i));
            return;
        }
}

// ---- events (delivery thread): fetch here, apply on the model's thread -----------------

result_t SettingsModel::OnEvent(const qmx::Event& event)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnEventSignature << " " << event.type;
    // Exceptions from the handlers stop here and become the result 1, so they do not run on into
    // the code that delivers the events.
    try {
        return DispatchEvent(*this, Handlers(), event);
    } catch (const std::exception& e) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << ": " << e.what();
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << ": unspecified error";
    }
    return 1;
}

result_t SettingsModel::OnTaskStateChanged(const qmx::Event& event)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnTaskStateChangedSignature;
    uvo::types::variant_t data;
    result_t result = event.GetAdditionalData(qmx::types::AdditionalName::TaskId, data);
    qmx::core::TaskId taskId = 0;
    // A field of the wrong type is treated like a missing one, so both leave through the same
    // failure branch below.
    if (UVO_SUCCEEDED(result) && !event_fields::AsUnsigned(data, taskId))
        result = uvo::errors::eNotFound;
    if (UVO_FAILED(result)) {
        UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::error, kSourceFile, kTaskIdFieldLine, m_events.Tracer(),
                                  "event.GetAdditionalData( types::AdditionalName::TaskId, data)", result)
            << "there is no field TaskId";
        return result;
    }

    // Held until the method returns, so this query and a full refresh on the model's thread do not
    // run at the same time.
    QMutexLocker refresh(&m_refreshMutex);
    SettingInfo row;
    AvailabilityMap map;
    bool found = false;
    {
        // Row and map are copied in a short scope, which frees m_listMutex before the service is
        // asked about the task.
        QMutexLocker lock(&m_listMutex);
        for (const auto& candidate : m_rows)
            if (candidate.settingId == taskId) {
                row = candidate;
                found = true;
                break;
            }
        map = m_availability;
    }
    // A change of a task that has no row is normal and not a failure: the event counts as handled.
    if (!found) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << "taskId = " << taskId << ", whatToUpdate = " << -1;
        return uvo::sOk;
    }
    const SettingInfo updated = UpdateSettingInfo(taskId, row, map);
    // The finished row is captured by value, as the local is gone when the posted call runs. The
    // row is changed and the signal sent there, on the model's thread.
    m_events.Post(kOnTaskStateChangedSignature, [this, updated] { ApplyRow(updated); });
    return uvo::sOk;
}

result_t SettingsModel::OnAppSettingsChanged(const qmx::Event&)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnAppSettingsChangedSignature;
    // Mode and policy are queried independently, each with its own flag. If one query fails, the
    // other value is still applied and the failed property keeps its old value.
    bool haveMode = false;
    WunMode mode = WunModeNone;
    try {
        mode = static_cast<WunMode>(app_settings::GetWUNState());
        haveMode = true;
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << "Error while taking wun state";
    }
    QMutexLocker refresh(&m_refreshMutex);
    bool havePolicy = false;
    bool underPolicy = false;
    try {
        underPolicy = policy::IsWUNUnderPolicy();
        havePolicy = true;
    } catch (...) {
        uvo::HandleCurrentException(m_events.Tracer(), kOnAppSettingsChangedSignature);
    }
    // The setters are given the signals to emit, so they are called from the posted function and
    // not here on the delivery thread.
    m_events.Post(kOnAppSettingsChangedSignature, [this, haveMode, mode, havePolicy, underPolicy] {
        if (haveMode)
            SetCurrentWunMode(mode);
        if (havePolicy)
            SetIsWUNUnderPolicy(underPolicy);
    });
    return uvo::sOk;
}

result_t SettingsModel::OnOtherEvent(const qmx::Event&)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnOtherEventSignature;
    QMutexLocker refresh(&m_refreshMutex);
    AvailabilityMap fresh;
    // A failed read has been traced already. The stored map stays in use, and the event still
    // counts as handled.
    if (!FetchAvailability(fresh))
        return uvo::sOk;
    m_events.Post(kOnOtherEventSignature, [this, fresh] {
        {
            // The inner scope frees m_listMutex before m_refreshMutex is taken. That keeps the
            // lock order, and UpdateSettingsList needs to lock m_listMutex again itself.
            QMutexLocker lock(&m_listMutex);
            // An unchanged answer needs no refresh of the rows, so the posted call ends here.
            if (!m_availability.empty() && fresh == m_availability)
                return;
            m_availability = fresh;
        }
        QMutexLocker refresh(&m_refreshMutex);
        UpdateSettingsList(0);
    });
    return uvo::sOk;
}

// ---- commands from QML ----------------------------------------------------------------

void SettingsModel::changeWUNState(WunMode mode)
{
    GuardEntry("changeWUNState", [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "changeWUNState(" << int(mode) << ")";
        try {
            app_settings::ChangeWUNState(static_cast<qmx::types::WunUsage::Type>(mode));
            // The mode is read back from the service instead of taking over the requested one, so
            // the property shows what is in force there. If the change throws, this step is
            // skipped.
            UpdateWunStateInfo();
        } catch (const std::exception& e) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot change WUN state: " << e.what();
        }
    });
}

// Sends the command and leaves the rows alone; the new state comes in through TaskStateChanged or
// the next tick. A failed result is turned into an exception only to reach the trace below, so QML
// gets no answer about it.
void SettingsModel::startTask(qulonglong id)
{
    GuardEntry("startTask", [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "startTask " << id;
        try {
            UVO_THROW_IF_FAILED_AT(kSourceFile, kTaskCommandLine,
                                   m_actions ? m_actions->StartTask(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                                                    std::to_string(id))
                                             : uvo::errors::eUnexpected);
        } catch (const std::exception& e) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot start task: " << e.what();
        }
    });
}

void SettingsModel::stopTask(qulonglong id)
{
    GuardEntry("stopTask", [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "stopTask " << id;
        try {
            // The id travels as decimal text, 5 as "5". A missing m_actions takes the same path as
            // a refusal by the service.
            UVO_THROW_IF_FAILED_AT(kSourceFile, kTaskCommandLine,
                                   m_actions ? m_actions->StopTask(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                                                   std::to_string(id))
                                             : uvo::errors::eUnexpected);
        } catch (const std::exception& e) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot stop task: " << e.what();
        }
    });
}

// ---- properties -----------------------------------------------------------------------

void SettingsModel::SetWunEulaText(const QString& value)
{
    SetIfChanged(*this, m_wunEulaText, value, &SettingsModel::wunEulaTextChanged);
}

void SettingsModel::SetMoreInfoLink(const QString& value)
{
    SetIfChanged(*this, m_moreInfoLink, value, &SettingsModel::moreInfoLinkChanged);
}

void SettingsModel::SetIsWUNUnderPolicy(bool value)
{
    // Called by the constructor, by each timer tick and by the posted settings event, so the
    // setter runs on the model's thread.
    SetIfChanged(*this, m_isWUNUnderPolicy, value, &SettingsModel::isWUNUnderPolicyChanged);
}

void SettingsModel::SetCurrentWunMode(WunMode value)
{
    // Gets the mode at construction, after a change made from QML and from the posted settings
    // event; the timer does not read it.
    SetIfChanged(*this, m_currentWunMode, value, &SettingsModel::currentWunModeChanged);
}

} // namespace qmx::gui
