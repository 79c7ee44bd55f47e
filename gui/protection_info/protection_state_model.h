#pragma once
// The protection issues: at most one row per kind of action, derived from a snapshot of the
// product's state (databases, protection, full scan, backup storage, patch or restart). A
// one-second timer refreshes the rows when product events said that something changed, and
// at least every 31 seconds.

#include <gui/common/model_events.h>
#include <gui/common/model_mutex.h>

#include <types/event.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <QAbstractListModel>
#include <QMap>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

namespace qmx {
namespace gui {

class ProtectionStateInfoProvider;
struct ProtectionStateInfo;

class ProtectionStateModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum IssuesActionsType {
        ActionUnknown = 0,
        ActionStartUpdate = 1,
        ActionStopUpdate = 2,
        ActionEnableComponent = 3,
        ActionStartScan = 4,
        ActionStorageLink = 6,
        ActionNone = 7,
    };
    Q_ENUM(IssuesActionsType)

    enum IssuesRoles {
        issueId = Qt::UserRole + 1,
        issueTitle,
        issueDescription,
        actionsType,
        taskName,
        available,
    };
    Q_ENUM(IssuesRoles)

    struct OneIssueInfo {
        QString title;
        QString description;
        int actionType = ActionUnknown;
        QString taskName;
        bool available = false;

        bool operator==(const OneIssueInfo& other) const
        {
            return title == other.title && description == other.description && actionType == other.actionType &&
                   taskName == other.taskName && available == other.available;
        }
    };

    // A monotonic clock in nanoseconds; the 31-second rule reads it.
    using MonotonicClock = std::function<std::int64_t()>;

    explicit ProtectionStateModel(QObject* parent = nullptr);
    ProtectionStateModel(QObject* parent, MonotonicClock clock);
    ~ProtectionStateModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The events processor's handler; delivery thread.
    result_t OnEvent(const qmx::Event& event);

public slots:
    void startTask(const QString& taskName);
    void stopTask(const QString& taskName);

private slots:
    void UpdateProtectionStateInfo();

private:
    void Construct();
    void SetProtectionStateInfo();
    void UpdateBackupInfo();
    void UpdateProtectionIssue(const ProtectionStateInfo& info);
    void UpdateAppInfoIssues(const ProtectionStateInfo& info);
    // The user may start and stop the update and the full scan (the Part's manage flag).
    bool UserMayManageTasks() const;
    void InsertOrUpdateIssue(const OneIssueInfo& issue);
    void RemoveIssue(int actionType);
    QVariant GetInfoByRole(const OneIssueInfo& issue, int role) const;

    static const EventHandlers<ProtectionStateModel>& Handlers();
    result_t OnTaskStateChanged(const qmx::Event& event);
    // Every other handled event only sets the change mark.
    result_t OnAppSettingsChanged(const qmx::Event& event);

    void RunTaskCommand(const QString& name, bool start);

    MonotonicClock m_clock;
    QMap<int, OneIssueInfo> m_issues;
    ModelMutex m_refreshMutex;
    QTimer* m_timer = nullptr;
    // Taken before m_refreshMutex when both are held.
    ModelMutex m_changeMutex;
    std::time_t m_changeMark = 0;
    std::int64_t m_lastRefreshTime = 0;
    uvo::IServiceLocator* m_localSl = nullptr;
    std::shared_ptr<ProtectionStateInfoProvider> m_provider;
    ModelEvents m_events{this};
};

} // namespace gui
} // namespace qmx
