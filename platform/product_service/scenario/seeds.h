#pragma once
// How each area of the state reads its members of the scenario file (scenario.h), one
// file per area in this folder. A member of the wrong shape throws CodecError.

#include "stores/app_settings_store.h"
#include "stores/backup_store.h"
#include "stores/policy_store.h"
#include "stores/role_store.h"
#include "stores/task_store.h"

#include <types/app_info.h>
#include <types/event.h>

#include <json/json.h>

#include <vector>

namespace product_service {

// "appInfo", as on the wire.
void SeedFromScenario(const Json::Value& scenario, qmx::AppInfo& state);
// "appSettings": {"traceLevel", "traceFolder", "wunUsage", "readRefusedRoles": [role...],
// "answers": [{"code", "messages": [...]}...]}.
void SeedFromScenario(const Json::Value& scenario, AppSettingsState& state);
// "backup": {"settings": {...}, "objects": [{"id": 1, "path": "...", "children": [..], ...}],
// "restoreResults": {"<id>": code}}.
void SeedFromScenario(const Json::Value& scenario, BackupState& state);
// "journal": {"events": [<event>, ...], "generate": {"count": n, "days": d}}: the generated
// events of the last d days (ending now) first, then the listed ones.
void SeedFromScenario(const Json::Value& scenario, std::vector<qmx::Event>& journal);
// "policy", "taskManagementRights" and "taskRights".
void SeedFromScenario(const Json::Value& scenario, PolicyState& state);
// "role" and "roles".
void SeedFromScenario(const Json::Value& scenario, RoleState& state);
// "tasks", "statistics", "odsStatistics", "runStepMs" and "customScans"
// ([{"paths": [...], "nameByScope": true, "starterUid": 0, "afterMs": 3000, "threats": 0}]).
void SeedFromScenario(const Json::Value& scenario, TasksState& state);

// A list of events in the wire form, with the id and the date left to the service (0 and
// now) where they are absent.
void ReadScenarioEvents(const Json::Value& list, const char* what, std::vector<qmx::Event>& events);

} // namespace product_service
