#pragma once
// Whether central management lets users manage tasks, and whether (and which) policy is
// in force. Each call asks the service anew, synchronously, on the caller's thread.

#include <types/policy.h>

#include <uvo/result.h>

namespace qmx {
namespace gui {
namespace policy {

// Never throws; 0x8000004B without a connection or interface. The outputs are written by
// the service only, so callers preset them.
result_t IsUserManageTasksAllowed(bool& allowUserManageLocalTasks, bool& allowUserManageGroupTasks);

// These throw when the service cannot be reached; a failing call answers false / 0.
bool IsUnderPolicy();
bool IsWUNUnderPolicy();
qmx::QmxPolicy::PolicyType GetPolicyType();

} // namespace policy
} // namespace gui
} // namespace qmx
