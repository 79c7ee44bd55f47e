// The role rules of the stand-in service, per role and operation, over both transports:
// what the pages deny a role, the service refuses with 0x80000045; what they allow, it does
// (a success, such as the policy query's 1 for "not under a policy").

#include <stand_in_service.h>
#include <status_fixtures.h>

#include <types/app_info.h>
#include <types/app_settings.h>
#include <types/services/app_settings_handler.h>
#include <types/services/backup_manager.h>
#include <types/services/event_storer.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>
#include <types/services/task_manager.h>

#include <uvo/rtl/object_base.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using uvo::types::string16_t;
using zolm_test::StandInService;
using zolm_test::StandInTransport;
namespace role = qmx::role_bits;

using zolm_test::kTaskStarted;
using zolm_test::kTaskStopped;
constexpr std::uint32_t kSuspended = 3;
// Has to differ from the uid the tests run under, since the service tells one's own custom scan
// from another user's by the starter.
constexpr std::uint32_t kAnotherUser = 4242;

using zolm_test::MakeTask;

// Custom scans are seeded as running, so stopping or pausing one can be refused only for who
// started it or for the caller's role, not for its state.
product_service::StandInTask CustomScan(qmx::core::TaskId id, const char16_t* name, std::uint32_t starter)
{
    return zolm_test::Temporary(MakeTask(id, name, u"ODS", kTaskStarted), starter);
}

// Each task starts in a state that fits the commands used on it: stopped for a start, started for
// a stop or a pause, suspended for a resume. An allowed role then meets no other reason to fail.
product_service::ServiceState Seed()
{
    product_service::ServiceState state;
    state.tasks.tasks = {
        MakeTask(2, u"Scan_My_Computer", u"ODS", kTaskStopped),
        MakeTask(4, u"Memory_Scan", u"MemoryScan", kTaskStarted),
        MakeTask(5, u"Container_Scan", u"ContainerScan", kSuspended),
        MakeTask(6, u"Update", u"Update", kTaskStopped),
        MakeTask(7, u"Rollback", u"Rollback", kTaskStopped),
        MakeTask(1, u"File_Threat_Protection", u"OAS", kTaskStarted),
        MakeTask(12, u"Firewall_Management", u"Firewall", kTaskStopped),
        CustomScan(100, u"ODS_Custom_100", kAnotherUser),
        CustomScan(101, u"ODS_Custom_101", static_cast<std::uint32_t>(::getuid())),
    };
    // Nothing moves on by itself while a case runs.
    state.tasks.runStepMs = 600000;
    // Two objects, because restoring works on id 1 and removing by id on id 2.
    for (std::uint64_t id : {1, 2}) {
        product_service::BackupObject object;
        object.info.id = id;
        state.backup.objects.push_back(object);
    }
    // This one entry decides two rows of the table, the settings read and the trace level change;
    // if it changes, both expectations must follow.
    state.appSettings.readRefusedRoles = {role::kAuditor};
    return state;
}

// Subscribing needs some receiver to hand over. This one ignores the events and offers no further
// interfaces.
class Receiver final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t OnMessageReceive(const qmx::Event&) override { return uvo::sOk; }
    result_t GetReceiverName(string16_t& name) const override
    {
        name = string16_t(u"rules");
        return uvo::sOk;
    }
};

// One operation as a client calls it on the fixture's remote locator.
struct Operation {
    const char* what;
    std::function<result_t(uvo::IServiceLocator*)> call;
    // Roles listed here must get eAccessDenied; each role not listed must get a success, so a row
    // states both halves of its rule.
    std::set<std::uint32_t> refusedFor;
};

// Drops the lookup's result, and the operations call through the pointer at once. The locator must
// therefore offer these interfaces even to a role that is refused, because the refusal is expected
// from the call itself.
template <class I>
uvo::objptr_t<I> Get(uvo::IServiceLocator* locator)
{
    return uvo::GetInterface<I>(locator).object;
}

using TaskCommand = result_t (qmx::IQmxTaskManager::*)(const string16_t&, const qmx::TaskCallExtra*);

// A task command on the task of that id or name.
std::function<result_t(uvo::IServiceLocator*)> On(TaskCommand command, const char16_t* task)
{
    // Copies the two pointers, since the function runs long after On has returned. The task names
    // passed in are string literals, which live as long as the program.
    return [command, task](uvo::IServiceLocator* sl) {
        return (Get<qmx::IQmxTaskManager>(sl).get()->*command)(string16_t(task), nullptr);
    };
}

// Builds a list with a single change, so the answer depends on the rule for that one setting. The
// validation messages are dropped; only the result code counts.
std::function<result_t(uvo::IServiceLocator*)> Change(const char* name, const char* value)
{
    return [name, value](uvo::IServiceLocator* sl) {
        qmx::settings::SettingsChangeList list;
        list.settingsId = qmx::settings::AppSettings::kSerId;
        list.AddChange(name, value);
        qmx::ValidationMessages messages;
        return Get<qmx::IAppSettingsHandler>(sl)->SetAppSettings(list, messages, qmx::AppSettingsChangeOptions());
    };
}

result_t ReadRole(uvo::IServiceLocator* sl)
{
    std::uint32_t r = 0;
    return Get<qmx::IProductInfoProvider>(sl)->GetCurrentUserRole(r);
}

result_t ReadAppInfo(uvo::IServiceLocator* sl)
{
    qmx::AppInfo info;
    return Get<qmx::IAppInfoProvider>(sl)->GetAppInfo(info);
}

result_t ListTasks(uvo::IServiceLocator* sl)
{
    uvo::types::vector_t<qmx::core::TaskInfo> list;
    return Get<qmx::IQmxTaskManager>(sl)->GetTaskList(list);
}

result_t ReadTaskRights(uvo::IServiceLocator* sl)
{
    bool local = false;
    bool group = false;
    return Get<qmx::IPolicyProvider>(sl)->GetTaskManagementRights(local, group);
}

result_t ReadPolicy(uvo::IServiceLocator* sl)
{
    qmx::QmxPolicy policy;
    return Get<qmx::IPolicyManager>(sl)->GetPolicy(policy);
}

result_t ReadReports(uvo::IServiceLocator* sl)
{
    qmx::QueryFilter filter;
    filter.order = string16_t(qmx::query::kEventIdDescending);
    uvo::types::vector_t<qmx::Event> events;
    uvo::optional_t<string16_t> info;
    return Get<qmx::IEventStorer>(sl)->Query(filter, events, info);
}

// Gives the result of subscribing, not of leaving. It unsubscribes only after a success, and does
// so while its own pointer still keeps the receiver alive.
result_t SubscribeAndLeave(uvo::IServiceLocator* sl)
{
    auto subscriber = Get<qmx::IEventSubscriber>(sl);
    uvo::objptr_t<Receiver> receiver(new Receiver);
    const result_t result = subscriber->Subscribe(receiver.get(), qmx::EventFilter());
    if (UVO_SUCCEEDED(result))
        subscriber->Unsubscribe(receiver.get());
    return result;
}

result_t ListBackup(uvo::IServiceLocator* sl)
{
    qmx::BackupItems items;
    return Get<qmx::IQmxBackupManager>(sl)->Query(qmx::QueryFilter(), items);
}

result_t ReadBackupSettings(uvo::IServiceLocator* sl)
{
    qmx::settings::BackupSettings settings;
    return Get<qmx::IQmxBackupConfigurator>(sl)->GetSettings(settings);
}

result_t ReadSettings(uvo::IServiceLocator* sl)
{
    uvo::any_struct_t settings;
    return Get<qmx::IAppSettingsHandler>(sl)->GetAppSettings(settings);
}

// Id 1 is one of the two objects Seed stores, so an allowed role finds something to restore.
result_t RestoreFirst(uvo::IServiceLocator* sl)
{
    string16_t text;
    return Get<qmx::IQmxBackupManager>(sl)->Restore(1, text);
}

result_t RemoveSecond(uvo::IServiceLocator* sl)
{
    uvo::types::vector_t<std::uint64_t> ids;
    ids.push_back(2);
    return Get<qmx::IQmxBackupManager>(sl)->Remove(ids);
}

// An unfilled filter sets no condition, so the removal covers the whole store; the other overload,
// used above, takes ids.
result_t RemoveAll(uvo::IServiceLocator* sl)
{
    return Get<qmx::IQmxBackupManager>(sl)->Remove(qmx::QueryFilter());
}

// The sets name who is refused, not who is allowed: kAllButAdmin means that only the Admin is
// served. kNone is in all four, so a caller without a role gets nothing but the role query, whose
// row has an empty set.
const std::set<std::uint32_t> kNoRole = {role::kNone};
const std::set<std::uint32_t> kNoRoleOrAuditor = {role::kNone, role::kAuditor};
const std::set<std::uint32_t> kAllButAdmin = {role::kNone, role::kUser, role::kAuditor};
const std::set<std::uint32_t> kEveryRole = {role::kNone, role::kAdmin, role::kUser, role::kAuditor};

std::vector<Operation> Operations()
{
    using M = qmx::IQmxTaskManager;
    // Tasks are given by id or by name on purpose, as in "4" and "Memory_Scan" for the same task,
    // so the rules have to hold for both forms. Some rows differ from their neighbours: starting
    // the update is refused to the Auditor but rolling it back is not, and another user's custom
    // scan is refused even to the Admin.
    return {
        {"role query", ReadRole, {}},
        {"application information", ReadAppInfo, kNoRole},
        {"task list", ListTasks, kNoRole},
        {"task rights", ReadTaskRights, kNoRole},
        {"policy", ReadPolicy, kNoRole},
        {"reports", ReadReports, kNoRole},
        {"subscription", SubscribeAndLeave, kNoRole},
        {"backup list", ListBackup, kNoRole},
        {"backup settings", ReadBackupSettings, kNoRole},
        {"settings read", ReadSettings, kNoRoleOrAuditor},

        {"start a scan", On(&M::StartTask, u"Scan_My_Computer"), kNoRoleOrAuditor},
        {"stop a scan", On(&M::StopTask, u"4"), kNoRoleOrAuditor},
        {"pause a scan", On(&M::PauseTask, u"Memory_Scan"), kNoRoleOrAuditor},
        {"resume a scan", On(&M::ResumeTask, u"Container_Scan"), kNoRoleOrAuditor},
        {"start the update", On(&M::StartTask, u"Update"), kNoRoleOrAuditor},
        {"roll the update back", On(&M::StartTask, u"Rollback"), kNoRole},
        {"delete a task", On(&M::DeleteTask, u"Scan_My_Computer"), kNoRole},
        {"start a protection component", On(&M::StartTask, u"12"), kAllButAdmin},
        {"stop a protection component", On(&M::StopTask, u"File_Threat_Protection"), kAllButAdmin},
        {"stop another user's custom scan", On(&M::StopTask, u"100"), kEveryRole},
        {"pause another user's custom scan", On(&M::PauseTask, u"ODS_Custom_100"), kEveryRole},
        {"stop one's own custom scan", On(&M::StopTask, u"101"), kNoRoleOrAuditor},

        {"restore from the backup", RestoreFirst, kAllButAdmin},
        {"remove from the backup by id", RemoveSecond, kAllButAdmin},
        {"remove everything from the backup", RemoveAll, kAllButAdmin},

        {"change the cloud network mode", Change("UseWUN", "No"), kAllButAdmin},
        // Refused exactly where the settings read is (the Auditor's, here).
        {"change the trace level", Change("TraceLevel", "Detailed"), kNoRoleOrAuditor},
        {"change a setting no rule names", Change("ScanArchives", "Yes"), kNoRole},
    };
}

const char* RoleName(std::uint32_t r)
{
    switch (r) {
    case role::kNone:
        return "no role";
    case role::kAdmin:
        return "Admin";
    case role::kUser:
        return "User";
    case role::kAuditor:
        return "Auditor";
    }
    // Reached only by a value outside the four roles; it keeps the failure message printable.
    return "?";
}

// The parameter is the transport between client and service, so each rule is checked once per
// transport.
class StandInAccessRules : public ::testing::TestWithParam<StandInTransport> {};

TEST_P(StandInAccessRules, EachRoleIsRefusedWhatItsPagesDenyAndServedTheRest)
{
    // Runs 28 operations for 4 roles, which makes 112 services per transport. The checks on
    // results do not end the loop, so one run lists all the rows that disagree.
    for (const Operation& operation : Operations()) {
        for (const std::uint32_t r : {role::kNone, role::kAdmin, role::kUser, role::kAuditor}) {
            // A fresh service each time: an allowed command changes what the next one meets.
            StandInService service(GetParam(), Seed());
            // Set before the client gets its locator, so no call is made under another role.
            service.Core().roles().SetDefaultRole(r);
            auto locator = service.RemoteLocator();
            ASSERT_TRUE(locator);
            const result_t result = operation.call(locator.get());
            // A refusal must be exactly eAccessDenied; any other error would mean that the call
            // failed for a reason other than the role. A success may be any succeeding code, hence
            // the macro and not a comparison with sOk.
            if (operation.refusedFor.count(r))
                EXPECT_EQ(result, uvo::errors::eAccessDenied) << RoleName(r) << ": " << operation.what;
            else
                EXPECT_TRUE(UVO_SUCCEEDED(result)) << RoleName(r) << ": " << operation.what << ": " << result;
        }
    }
}

// A refused command changes nothing: the task keeps its state, the object stays stored.
TEST_P(StandInAccessRules, ARefusedCommandLeavesTheStateAlone)
{
    // Takes one task command, one backup command and one settings change that the Auditor is
    // refused, all on the same service, and looks at the state only after the three.
    StandInService service(GetParam(), Seed());
    service.Core().roles().SetDefaultRole(role::kAuditor);
    auto locator = service.RemoteLocator();
    ASSERT_TRUE(locator);
    ASSERT_EQ(On(&qmx::IQmxTaskManager::StopTask, u"4")(locator.get()), uvo::errors::eAccessDenied);
    string16_t text;
    ASSERT_EQ(Get<qmx::IQmxBackupManager>(locator.get())->Restore(1, text), uvo::errors::eAccessDenied);
    ASSERT_EQ(Change("TraceLevel", "Detailed")(locator.get()), uvo::errors::eAccessDenied);

    qmx::core::TaskInfo task;
    // Reads the state from the core directly and not through the client, so the Auditor's own
    // limits, such as the refused settings read, cannot get in the way.
    ASSERT_TRUE(service.Core().tasks().Describe(string16_t(u"4"), task));
    EXPECT_EQ(task.state, kTaskStarted);
    EXPECT_EQ(service.Core().backup().Ids(), (std::vector<std::uint64_t>{1, 2}));
    // Seed gives no trace level, so 0 is what the service started with; an applied change to
    // "Detailed" would show here.
    EXPECT_EQ(service.Core().appSettings().Settings().TraceLevel, 0u);
    // The refused restore must not have filled in its output text either.
    EXPECT_TRUE(text.empty());
}

// Makes one copy of both tests for each transport; the last argument gives the copies readable
// names in the test output.
INSTANTIATE_TEST_SUITE_P(Transports, StandInAccessRules, zolm_test::kBothTransports, zolm_test::TransportName);

} // namespace
