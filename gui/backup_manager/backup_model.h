#pragma once
// The list behind the storage page: one row per object of the service's backup storage.
// The model never calls the service: its worker, on a thread of the model's own, loads the
// list, builds rows for newly saved objects, restores and removes. Events only record ids;
// the list changes on the one-second tick, all pending deletions and additions at once.

#include <gui/backup_manager/one_item_info.h>
#include <gui/common/model_events.h>

#include <types/event.h>

#include <uvo/result.h>

#include <QAbstractListModel>
#include <QList>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <ctime>

namespace qmx {
namespace gui {

class BackupActionsWorker;

class BackupModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int backupSize READ backupSize NOTIFY backupSizeChanged)
    Q_PROPERTY(bool storageIsBusy READ storageIsBusy NOTIFY storageIsBusyChanged)

public:
    enum BackupItemInfoRoles {
        objectId = Qt::UserRole + 1,
        dangerLevel,
        detectName,
        errorInfo,
        additionalInfo,
        toRemove,
    };
    Q_ENUM(BackupItemInfoRoles)

    explicit BackupModel(QObject* parent = nullptr);
    // With another tick interval, for tests.
    BackupModel(QObject* parent, int tickIntervalMs);
    ~BackupModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int backupSize() const noexcept { return m_backupSize; }
    bool storageIsBusy() const noexcept { return m_storageIsBusy; }

    // The events processor's callback, on its delivery thread.
    result_t OnEvent(const qmx::Event& event);

    static QVariant GetInfoByRole(const OneItemInfo& row, int role);

signals:
    void backupSizeChanged(int size);
    void storageIsBusyChanged(bool busy);
    void eventReceived(const qmx::Event& event);
    void RemoveFromBackup(QVariant backupIds);
    void RestoreFromBackup(QVariant backupIds);
    void AddToBackup(QVariant backupIds);
    void GetBackupInfo();

public slots:
    void removeFromBackup();
    void restoreFromBackup();
    void setToRemove(int row, bool value);
    void setToRemoveAll(bool value);
    bool getToRemove(int row);
    // 0 none checked (also for no rows), 1 every row, 2 some.
    int getToRemoveAll();
    void FillBackupInfo(QVariant info);
    void AddBackupItems(QVariant info);
    void SetRestorationErrors(QVariant errorsInfo);

private slots:
    void processReceivedEvent(const qmx::Event& event);
    void UpdateBackupListInfo();
    void backgroundActionBegin();
    void backgroundActionEnd();

public:
    // The event handlers, by type: 15 and 16, 17, 60. A missing or unreadable ObjectId is
    // traced and ignored.
    result_t OnObjectRemovedFromBackup(const qmx::Event& event);
    result_t OnObjectSavedToBackup(const qmx::Event& event);
    result_t OnBackupObjectRemovedSoon(const qmx::Event& event);

private:
    static const EventHandlers<BackupModel>& Handlers();
    // Queues the event's object for the next list update.
    result_t QueueObject(const qmx::Event& event, QList<qulonglong>& queue);
    void DeleteFromBackupList();
    void AddToBackupList();
    void PublishSize();
    void RecordChange() noexcept { m_lastChangeTime = std::time(nullptr); }
    bool HasPendingChanges() const noexcept { return m_lastChangeTime != 0; }
    void ChangesApplied() noexcept { m_lastChangeTime = 0; }
    void EmitSelection(const BackupIdList& ids, bool restore);

    int m_backupSize = 0;
    bool m_storageIsBusy = false;
    QList<OneItemInfo> m_rows;
    QTimer* m_timer = nullptr;
    // When the last pending change was recorded; 0: nothing pending (RecordChange,
    // HasPendingChanges, ChangesApplied).
    std::time_t m_lastChangeTime = 0;
    QList<qulonglong> m_objectsToDelete;
    QList<OneItemInfo> m_itemsToAdd;
    QList<qulonglong> m_idsListToAdd;
    BackupActionsWorker* m_worker = nullptr;
    QThread m_thread;
    // Last: the subscription ends before anything it could reach.
    ModelEvents m_events{this};
};

} // namespace gui
} // namespace qmx
