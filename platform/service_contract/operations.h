#pragma once
// The operations of each service interface by name: what a call carries to the service,
// and what the service's call gate knows them by (the failures and holds that tests
// inject name them). The transport and the service both take them from here, so that
// neither needs the other to agree on a name.

namespace service_contract {

struct AppInfoProviderOperations {
    static constexpr char kGetAppInfo[] = "GetAppInfo";
};

struct AppSettingsHandlerOperations {
    static constexpr char kGetAppSettings[] = "GetAppSettings";
    static constexpr char kSetAppSettings[] = "SetAppSettings";
};

struct BackupConfiguratorOperations {
    static constexpr char kGetSettings[] = "GetSettings";
};

// The two Remove operations of the interface travel under names of their own.
struct BackupManagerOperations {
    static constexpr char kQuery[] = "Query";
    static constexpr char kRemoveByFilter[] = "RemoveByFilter";
    static constexpr char kRemoveByIds[] = "RemoveByIds";
    static constexpr char kRestore[] = "Restore";
};

struct EventStorerOperations {
    static constexpr char kQuery[] = "Query";
};

struct EventSubscriberOperations {
    static constexpr char kSubscribe[] = "Subscribe";
    static constexpr char kUnsubscribe[] = "Unsubscribe";
};

struct PolicyManagerOperations {
    static constexpr char kGetPolicy[] = "GetPolicy";
};

struct PolicyProviderOperations {
    static constexpr char kCanBeStarted[] = "CanBeStarted";
    static constexpr char kCanBeStopped[] = "CanBeStopped";
    static constexpr char kGetTaskManagementRights[] = "GetTaskManagementRights";
};

struct ProductInfoProviderOperations {
    static constexpr char kGetCurrentUserRole[] = "GetCurrentUserRole";
};

struct TaskManagerOperations {
    static constexpr char kGetTaskList[] = "GetTaskList";
    static constexpr char kGetSchedule[] = "GetSchedule";
    static constexpr char kStartTask[] = "StartTask";
    static constexpr char kStopTask[] = "StopTask";
    static constexpr char kDeleteTask[] = "DeleteTask";
    static constexpr char kPauseTask[] = "PauseTask";
    static constexpr char kResumeTask[] = "ResumeTask";
    static constexpr char kGetStatistic[] = "GetStatistic";
    static constexpr char kGetStatistics[] = "GetStatistics";
    static constexpr char kGetOdsStatistics[] = "GetOdsStatistics";
    static constexpr char kDeleteStatistic[] = "DeleteStatistic";
};

} // namespace service_contract
