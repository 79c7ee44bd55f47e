/*
 * Turns a built-in task's id into its translated name by a binary search in a constant table.
 * Translation happens at the call, so the result follows the translators installed at that moment.
 */
#include <types/predefined_task_names.h>

#include <QtGlobal>

#include <algorithm>
#include <iterator>

namespace qmx::gui {

namespace {

struct PredefinedTask {
    unsigned long id;
    // QT_TRID_NOOP only marks the literal for extraction; qtTrId looks the stored id up later.
    const char* textId;
};

// Ascending by id.
constexpr PredefinedTask kPredefinedTasks[] = {
    {1, QT_TRID_NOOP("reports-File Threat Protection")},
    {2, QT_TRID_NOOP("reports-Scan my computer")},
    {3, QT_TRID_NOOP("reports-Custom scan")},
    {4, QT_TRID_NOOP("reports-Critical areas scan")},
    {6, QT_TRID_NOOP("reports-Update")},
    {7, QT_TRID_NOOP("reports-Update rollback")},
    {10, QT_TRID_NOOP("reports-Storage")},
    {11, QT_TRID_NOOP("reports-File Integrity Monitoring")},
    {12, QT_TRID_NOOP("reports-Firewall Management")},
    {13, QT_TRID_NOOP("reports-Tressa-Lock")},
    {14, QT_TRID_NOOP("reports-Web Threat Protection")},
    {15, QT_TRID_NOOP("reports-Device Control")},
    {16, QT_TRID_NOOP("reports-Removable Drives Monitoring")},
    {17, QT_TRID_NOOP("reports-Network Threat Protection")},
    {18, QT_TRID_NOOP("reports-Scan docker containers")},
    {20, QT_TRID_NOOP("reports-Behavior Detection")},
    {21, QT_TRID_NOOP("reports-Application Control")},
};

} // namespace

void GetLocalizedTaskTypeName(unsigned long taskId, QString& name)
{
    const auto found = std::lower_bound(std::begin(kPredefinedTasks), std::end(kPredefinedTasks), taskId,
                                        [](const PredefinedTask& task, unsigned long id) { return task.id < id; });
    // The search stops at the first row not below the id: 5 lands on the row of 6, so equality is
    // checked, and 22 reaches the end, which must be tested before the row is read.
    if (found != std::end(kPredefinedTasks) && found->id == taskId)
        name = qtTrId(found->textId, -1);
}

} // namespace qmx::gui
