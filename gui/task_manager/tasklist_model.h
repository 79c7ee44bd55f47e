#pragma once
// The list model of the scan tasks page and of the update tasks page: one row per task of
// the mode's kind, kept up to date from the service's task events, and the commands the
// rows offer.
//
// Two threads: the GUI thread owns the rows (QML, commands, the one-second timer that
// reloads the list every 61 s or so and otherwise applies the queued changes) and the
// event thread runs the handlers, which ask the service for the changed task and queue
// its new row. Lock order, never reversed: m_taskListMutex, m_tasksToChangeMutex,
// m_lastChangeMutex; the add and delete queues' mutexes are never held with another.

#include <gui/common/model_events.h>
#include <gui/common/model_mutex.h>
#include <gui/task_manager/on_demand_task_list_actions.h>

#include <types/event.h>
#include <types/task_info.h>

#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace qmx {
namespace gui {

class TaskListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool scanTasksMode READ scanTasksMode WRITE setScanTasksMode NOTIFY scanTasksModeChanged)
    Q_PROPERTY(unsigned char defaultUpdateTaskId READ defaultUpdateTaskId NOTIFY defaultUpdateTaskIdChanged)
    Q_PROPERTY(bool isRollbackAvailable READ isRollbackAvailable NOTIFY isRollbackAvailableChanged)

public:
    // The product's task states (qmx::types::TaskState), by the names the views read.
    enum TaskStates {
        TaskStateStarting = qmx::types::TaskState::Starting,
        TaskStateStarted = qmx::types::TaskState::Started,
        TaskStatePausing = qmx::types::TaskState::Pausing,
        TaskStateSuspended = qmx::types::TaskState::Suspended,
        TaskStateResuming = qmx::types::TaskState::Resuming,
        TaskStateStopping = qmx::types::TaskState::Stopping,
        TaskStateStopped = qmx::types::TaskState::Stopped,
        TaskStateUnknown = qmx::types::TaskState::Unknown
    };
    Q_ENUM(TaskStates)

    enum TaskInfoRoles {
        taskName = Qt::UserRole + 1,
        taskId,
        cannotBeDeleted,
        canBeStarted,
        canBeStopped,
        showFullInfo,
        showStartButton,
        showStopButton,
        currentState,
        taskReportType,
        progressValue,
        progressInfo,
        scheduleInfo,
        summary,
        resultInfo,
        resultIsError
    };
    Q_ENUM(TaskInfoRoles)

    struct OneTaskInfo {
        QString taskName;
        qmx::core::TaskId taskId = 0;
        bool cannotBeDeleted = false;
        bool canBeStarted = false;
        bool canBeStopped = false;
        bool showFullInfo = false;
        bool showStartButton = true;
        bool showStopButton = true;
        bool resultIsError = false;
        std::int8_t currentState = 0;
        std::int8_t taskReportType = 0;
        QString scheduleInfo;
        QString summary;
        QString resultInfo;
        std::int8_t progressValue = 0;
        QStringList progressInfo;
        uvo::optional_t<qmx::OxsStatistic> statistics;
        qmx::gui::TaskInfo taskInfo;
    };

    // Seconds since 1970; the model's 1 s and 60 s rules read it.
    using Clock = std::function<std::time_t()>;

    explicit TaskListModel(QObject* parent = nullptr);
    TaskListModel(Clock clock, QObject* parent);
    ~TaskListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool scanTasksMode() const noexcept { return m_scanTasksMode.load(); }
    void setScanTasksMode(bool mode);
    unsigned char defaultUpdateTaskId() const noexcept { return m_defaultUpdateTaskId; }
    bool isRollbackAvailable() const noexcept { return m_isRollbackAvailable; }

    // The row of a task record; runs on whichever thread builds rows and may call the
    // service. Throws what the service queries throw.
    OneTaskInfo ToOneTaskInfo(const qmx::gui::TaskInfo& info);
    void FillTaskStatisticsInfo(OneTaskInfo& row);

    // The events processor's handler (event thread).
    result_t OnEvent(const qmx::Event& event);

    // Rows and ids the handlers have queued and no tick has applied yet; for tests,
    // which cannot see the event thread finish otherwise.
    int PendingChangeCount() const;

public slots:
    void startTask(qulonglong id);
    void stopTask(qulonglong id);
    void pauseTask(qulonglong id);
    void resumeTask(qulonglong id);
    void deleteTask(qulonglong id);
    void rollbackUpdate();

signals:
    void defaultUpdateTaskIdChanged(unsigned char id);
    void isRollbackAvailableChanged(bool available);
    void scanTasksModeChanged(bool mode);

private slots:
    void updateTaskListInfo();

private:
    QVariant GetInfoByRole(int row, int role) const;
    void SetTaskListInfo();
    void UpdateRollbackInfo();
    bool IsTaskByType(const qmx::Event& event) const;
    result_t OnTaskStateChanged(const qmx::Event& event);
    result_t OnTaskCreated(const qmx::Event& event);
    result_t OnTaskDeleted(const qmx::Event& event);
    result_t OnAppSettingsChanged(const qmx::Event& event);
    result_t OnTaskProgressChanged(const qmx::Event& event);
    void ApplyProgress(qmx::core::TaskId id, const OneTaskInfo& row);
    void AddToTaskList();
    void ChangeExistingTaskInfo();
    void DeleteFromTaskList();
    void MarkChanged();
    void RunCommand(const char* name, const char* failure, qulonglong id,
                    result_t (OnDemandTaskListActions::*command)(uvo::IServiceLocator*, const std::string&));
    // Under m_taskListMutex; -1 for none.
    int FindRow(qmx::core::TaskId id) const;
    // The task's record from the service, or false with the lookup's code traced.
    bool FetchTaskInfo(qmx::core::TaskId id, qmx::gui::TaskInfo& info, result_t& result);
    void DeleteTemporaryStatistics();

    static const EventHandlers<TaskListModel>& Handlers();

    Clock m_clock;
    const unsigned char m_defaultUpdateTaskId = qmx::core::task_ids::kUpdate;
    bool m_isRollbackAvailable = false;
    QList<OneTaskInfo> m_taskList;
    mutable ModelMutex m_taskListMutex;
    QTimer* m_timer = nullptr;
    mutable ModelMutex m_lastChangeMutex;
    std::time_t m_lastChangeTime = 0;
    std::time_t m_lastFullUpdateTime = 0;
    // Written on the GUI thread, read by the handlers.
    std::atomic<bool> m_scanTasksMode{false};
    uvo::IServiceLocator* m_serviceLocator = nullptr;
    std::shared_ptr<OnDemandTaskListActions> m_taskListActions;
    QList<qmx::core::TaskId> m_taskListToDelete;
    mutable ModelMutex m_taskListToDeleteMutex;
    QList<OneTaskInfo> m_taskListToAdd;
    mutable ModelMutex m_taskListToAddMutex;
    std::map<qmx::core::TaskId, std::deque<OneTaskInfo>> m_tasksToChange;
    mutable ModelMutex m_tasksToChangeMutex;
    // Last: the subscription ends before anything it calls into goes.
    ModelEvents m_events{this};
};

} // namespace gui
} // namespace qmx
