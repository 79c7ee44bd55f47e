#pragma once
// The service's starting state from a JSON scenario:
//
//   {
//     "role": 1,                          the role of every user not listed (0, 1, 2, 4)
//     "roles": {"1000": 2},               roles by user id
//     "policy": {"inForce": false, "policyType": 0, "texts": []},
//     "taskManagementRights": {"local": true, "group": true},
//     "taskRights": {"Scan_My_Computer": {"start": true, "stop": true}},
//     "appInfo": { ... },                 the application information, as on the wire
//     "backup": { ... },                  the backup storage (scenario/seeds.h)
//     "journal": { ... },                 the stored events (scenario/seeds.h)
//     "events": [ { ... }, ... ],         pushed once the service is up, as on the wire
//     "cuedEvents": [[ { ... }, ... ], ...] batches recorded one at a time when asked
//                                         (SIGUSR1 to the daemon), dated then
//     "tasks": [ {task as on the wire, "schedule": {...}, "visible": true, "scheduleFails": false,
//                 "objectsPerRun": n, "threatsPerRun": n}, ... ],
//     "statistics": [ {statistics as on the wire}, ... ],
//     "odsStatistics": [11 counters],
//     "runStepMs": 400                    time between two steps of a simulated run
//   }
//
// Every member is optional. Anything present must have the right shape.

#include "service_core.h"

#include <string>

namespace product_service {

// Returns false with `error` set when the text or its content is not acceptable.
bool ParseScenario(const std::string& text, ServiceState& state, std::string& error);
bool LoadScenarioFile(const std::string& path, ServiceState& state, std::string& error);

} // namespace product_service
