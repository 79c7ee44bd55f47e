#pragma once
// The report sources of the reports page and the product components behind them, in one
// table that every mapping between task ids, task types, report sources and the settings
// page's components is read from. The numbering is the reports page's (ComponentsID of
// the reports' components model): 0 the system audit, 1 to 10 the protection components
// (the events of the component's protection task, by task id), 11 to 13 the groups of
// on-demand task types (by task type).
//
// Where the pages map a task type differently, the table keeps each answer: the updates'
// journal (12) lists the events of "Rollback" tasks too, yet a "Rollback" task belongs to
// no source (SourceOfTaskType gives none), and a task row of one reports among the scans
// (TaskReportType gives 11).

#include <types/enum_names.h>
#include <types/product_names.h>
#include <types/task_info.h>

#include <uvo/optional.h>
#include <uvo/types/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmx::types::report_sources {

enum Id : std::uint32_t {
    SystemAudit = 0,
    Tressalock,
    OAFIM,
    Firewall,
    WebAv,
    AppControl,
    DeviceControl,
    RDM,
    IDS,
    Halvorin,
    OAS,
    ODS,
    Updates,
    ODFIM,
};
constexpr std::uint32_t kLastSource = ODFIM;

struct Source {
    std::uint32_t id;
    const char* titleId;                     // the journal's title
    core::TaskId taskId;                     // the component's protection task; 0: by task types
    const char* settingsDescriptionId;       // the settings page's row text; null: no row there
    std::size_t availabilityEntry;           // its entry of the application information's list
};

// Indexed by source id.
inline constexpr Source kSources[] = {
    {SystemAudit, "reports-System audit", 0, nullptr, 0},
    {Tressalock, "reports-Tressa-Lock", 13, "settings-Tressa-Lock description", 4},
    {OAFIM, "reports-File Integrity Monitoring", 11, "settings-OAFIM description", 2},
    {Firewall, "reports-Firewall Management", 12, "settings-Firewall description", 3},
    {WebAv, "reports-Web Threat Protection", 14, "settings-WebAv description", 5},
    {AppControl, "reports-Application Control", 21, "settings-AppControl description", 10},
    {DeviceControl, "reports-Device Control", 15, "settings-DeviceControl description", 6},
    {RDM, "reports-Removable drives scan", 16, "settings-RDM description", 7},
    {IDS, "reports-Network Threat Protection", 17, "settings-IDS description", 8},
    {Halvorin, "reports-Behavior Detection", 20, "settings-Halvorin description", 9},
    {OAS, "reports-File Anti-Malware", 1, "settings-OAS description", 0},
    {ODS, "reports-Scan tasks", 0, nullptr, 0},
    {Updates, "reports-Update", 0, nullptr, 0},
    {ODFIM, "reports-Integrity check", 0, nullptr, 0},
};

// The task types of the sources; for 11 to 13 in the order of the journal's conditions.
struct TaskTypeOfSource {
    const uvo::types::string16_t* taskType;
    std::uint32_t source;
    // A task of the type belongs to the source; false for a type whose events the source's
    // journal lists although its tasks belong to none.
    bool belongs;
};

inline constexpr TaskTypeOfSource kTaskTypes[] = {
    {&task_types::kTressalock, Tressalock, true},
    {&task_types::kOAFIM, OAFIM, true},
    {&task_types::kFirewall, Firewall, true},
    {&task_types::kWTP, WebAv, true},
    {&task_types::kAppControl, AppControl, true},
    {&task_types::kDeviceControl, DeviceControl, true},
    {&task_types::kRDS, RDM, true},
    {&task_types::kNTP, IDS, true},
    {&task_types::kBehaviorDetection, Halvorin, true},
    {&task_types::kOAS, OAS, true},
    {&task_types::kODS, ODS, true},
    {&task_types::kBootScan, ODS, true},
    {&task_types::kMemoryScan, ODS, true},
    {&task_types::kContainerScan, ODS, true},
    {&task_types::kUpdate, Updates, true},
    {&task_types::kRollback, Updates, false},
    {&task_types::kODFIM, ODFIM, true},
};

// The source a task of this type belongs to (exact, case-sensitive); none for any other.
uvo::optional_t<std::uint32_t> SourceOfTaskType(const uvo::types::string16_t& taskType);

// The source a task row of this type reports its events under: its on-demand group, or the
// scans for any other type.
std::uint32_t TaskReportType(const uvo::types::string16_t& taskType);

// The task types a source's journal lists, in the order of its conditions; none for the
// sources listed by task id or event type.
std::vector<uvo::types::string16_t> JournalTaskTypes(std::uint32_t source);

// The system audit's event types, in the order of its journal's conditions.
inline constexpr std::uint32_t kSystemAuditEventTypes[] = {
    EventName::IntegrityCheckFailed,   EventName::TaskStateChanged,
    EventName::TaskSettingsChanged,    EventName::TaskScheduleChanged,
    EventName::TaskCreated,            EventName::TaskDeleted,
    EventName::ApplicationStopped,     EventName::ApplicationStarted,
    EventName::ApplicationSettingsChanged, EventName::TaskNotStarted,
    EventName::BasesAttached,          EventName::NothingToUpdate,
    EventName::UpdateError,            EventName::BasesAreTotallyOutOfDate,
    EventName::BasesAreOutOfDate,      EventName::PolicyNotApplied,
    EventName::SettingLocaleFailed,    EventName::DenylistCorrupted,
    EventName::BasesCorrupted,         EventName::IllegalUpdate,
    EventName::BackupSizeLimitReached, EventName::BackupObjectRemovedSoon,
    EventName::WunServiceProtocolNotSupported, EventName::WunServiceUnavailable,
    EventName::OSRebootRequired,       EventName::ProgramRestartRequired,
    EventName::PatchDownloaded,        EventName::PatchInstalled,
    EventName::PatchInstallError,      EventName::PatchRollbackCompleted,
    EventName::PatchRollbackError,     EventName::RoleGranted,
    EventName::RoleRevoked,            EventName::WunServiceChanged,
    EventName::MDRBlobLoaded,          EventName::MDRBlobRemoved,
    EventName::MdrStatusChanged,       EventName::MdrTenantChanged,
    EventName::WunStateChanged,
};
static_assert(sizeof kSystemAuditEventTypes / sizeof kSystemAuditEventTypes[0] == 39, "the system audit's 39 types");

} // namespace qmx::types::report_sources
