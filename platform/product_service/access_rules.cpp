/*
 * Decides from a role number whether a call is refused, and for task commands also from the
 * caller's uid and the task. The checks keep no state and only return a result, so the caller must
 * act on it before doing the work. Admin is tested as a bit, the other roles as whole values: 5
 * counts as Admin and not as Auditor.
 */
#include "access_rules.h"

#include "stores/app_settings_store.h"

#include <types/product_constants.h>
#include <types/product_names.h>

namespace product_service {
namespace access {

namespace {

namespace role = qmx::role_bits;
namespace types = qmx::types::task_types;

constexpr result_t kDenied = uvo::errors::eAccessDenied;

// The tasks of the protection components, which the settings page and the issue list
// switch on and off.
bool IsProtectionComponent(const uvo::types::string16_t& taskType)
{
    // The list holds addresses, so the constants are not copied on each call.
    for (const auto* type : {&types::kOAS, &types::kFirewall, &types::kTressalock, &types::kOAFIM, &types::kWTP,
                             &types::kAppControl, &types::kDeviceControl, &types::kRDS, &types::kBehaviorDetection,
                             &types::kNTP})
        if (taskType == *type)
            return true;
    return false;
}

bool IsAdmin(std::uint32_t r) noexcept
{
    return (r & role::kAdmin) != 0;
}

} // namespace

result_t CheckAnyCall(std::uint32_t r) noexcept
{
    return r == role::kNone ? kDenied : uvo::sOk;
}

result_t CheckTaskCommand(std::uint32_t r, uid_t caller, TaskCommand command, const qmx::core::TaskInfo& task)
{
    // Comes before the rollback exception, so that a caller with no role is refused even there.
    if (UVO_FAILED(CheckAnyCall(r)))
        return kDenied;
    // The update task list offers the rollback link to every role.
    if (task.taskName == qmx::types::task_names::kRollback)
        return uvo::sOk;
    if (r == role::kAuditor)
        return kDenied;
    if (IsProtectionComponent(task.taskType) && !IsAdmin(r))
        return kDenied;
    const bool stopping = command == TaskCommand::Stop || command == TaskCommand::Pause;
    // Admin is not exempt: a temporary task started by uid 1000 cannot be stopped by uid 1001 in
    // any role. Without a recorded starter this rule does not apply.
    if (stopping && task.isTemporary && task.starter && task.starter->userId != static_cast<std::uint32_t>(caller))
        return kDenied;
    return uvo::sOk;
}

result_t CheckBackupChange(std::uint32_t r) noexcept
{
    if (r == role::kNone || r == role::kAuditor || r == role::kUser)
        return kDenied;
    return uvo::sOk;
}

result_t CheckSettingsChange(std::uint32_t r, bool readRefused, const qmx::settings::SettingsChangeList& changes)
{
    if (UVO_FAILED(CheckAnyCall(r)))
        return kDenied;
    // One refused change refuses the whole list; an empty list passes for any role but none.
    for (const auto& change : changes.changes) {
        if (IsText(change.name, kCloudNetworkSetting) && !IsAdmin(r))
            return kDenied;
        if (IsText(change.name, kTraceLevelSetting) && readRefused)
            return kDenied;
    }
    return uvo::sOk;
}

} // namespace access
} // namespace product_service
