#pragma once
// Who may do what. The pages deny these to a role; the service refuses them too, with the
// framework's access-denied code (0x80000045), so that the program's refused paths meet a
// service that refuses, and a client that skips the pages gains nothing.
//
//   no role (0)         everything but the role query
//   Auditor (4)         starting and stopping any task (pausing and resuming with them);
//                       backup restore and removal
//   User (2)            backup restore and removal
//   any but Admin (1)   starting and stopping a protection component; changing the cloud
//                       network mode
//   anyone but its      stopping (or pausing) a temporary task
//   starter
//
// A User may start and stop scan and update tasks. Deleting a task, the rollback of the
// last update and the reports are not gated by role; a trace level change is refused
// exactly when the role's settings read is.

#include <types/settings_change_list.h>
#include <types/task_info.h>

#include <uvo/result.h>

#include <sys/types.h>

#include <cstdint>

namespace product_service {
namespace access {

enum class TaskCommand { Start, Stop, Pause, Resume };

// Whether a call of anything but the role query may go ahead at all.
result_t CheckAnyCall(std::uint32_t role) noexcept;

result_t CheckTaskCommand(std::uint32_t role, uid_t caller, TaskCommand command, const qmx::core::TaskInfo& task);

// Restore and both kinds of removal.
result_t CheckBackupChange(std::uint32_t role) noexcept;

// `readRefused`: the role's settings read is refused.
result_t CheckSettingsChange(std::uint32_t role, bool readRefused, const qmx::settings::SettingsChangeList& changes);

} // namespace access
} // namespace product_service
