#pragma once
// What the protection issues are derived from: the application information and the update
// task (id 6), read from the service on the caller's thread. No state but the locator.

#include <types/app_info.h>
#include <types/protection_state.h>
#include <types/task_info.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <cstdint>

namespace qmx {
namespace gui {

class ProtectionStateInfoProvider {
public:
    using TaskId = qmx::core::TaskId;

    // `sl` is the application's local locator; not counted.
    explicit ProtectionStateInfoProvider(uvo::IServiceLocator* sl) noexcept : m_sl(sl) {}

    // 0, or the failure's code; nothing escapes.
    result_t GetAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo);
    // 0, or the lookup's code (0x80000045 when the task is not visible to the user).
    result_t GetTaskState(uvo::IServiceLocator* remoteSl, const TaskId& taskId, qmx::gui::TaskInfo& taskInfo);
    // Always 0: a part whose query failed keeps what it held.
    result_t GetProtectionStateInfo(uvo::IServiceLocator* remoteSl, qmx::gui::ProtectionStateInfo& info);

private:
    uvo::IServiceLocator* m_sl;
};

// The databases state (qmx::bases_state) from the service. Throws without a connection
// ("No connection to product") or when the service fails.
std::uint32_t GetBasesState(uvo::IServiceLocator* sl);

} // namespace gui
} // namespace qmx
