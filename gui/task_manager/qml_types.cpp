#include <gui/task_manager/qml_types.h>

#include <gui/task_manager/tasklist_model.h>

#include <types/task_info.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterTaskManagerQmlTypes()
{
    // Task ids travel through queued connections under this name.
    qRegisterMetaType<qmx::core::TaskId>("core::TaskId");
    qmlRegisterType<TaskListModel>("zq.qt.application.taskList", 1, 0, "TaskListModel");
}

} // namespace gui
} // namespace qmx
