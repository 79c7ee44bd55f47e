#pragma once
// The snapshot of the product's state from which the protection issues are derived. It
// never leaves the process. Each member is replaced as a whole, and only when its own
// query succeeded, so a part whose query failed reads as its defaults.

#include <types/app_info.h>
#include <types/task_info.h>

namespace qmx::gui {

struct ProtectionStateInfo {
    AppInfo appInfo;
    TaskInfo updateTaskInfo;   // the task with id 6
};

} // namespace qmx::gui
