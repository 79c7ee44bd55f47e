#pragma once
// Every backup storage call of the storage model, on the model's worker thread: the whole
// list, rows for newly saved objects, removal and restore. Reached only through queued
// slots; answers through signals whose values are QVariants (one_item_info.h).

#include <gui/backup_manager/backup_actions.h>

#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <QObject>
#include <QRecursiveMutex>
#include <QVariant>

#include <functional>
#include <memory>

namespace qmx {
namespace gui {

class BackupActionsWorker : public QObject {
    Q_OBJECT

public:
    // Throws when there is no service connection.
    using RemoteLocatorSource = std::function<uvo::objptr_t<uvo::IServiceLocator>()>;

    // The application's locators.
    BackupActionsWorker();
    BackupActionsWorker(uvo::IServiceLocator* rootSl, RemoteLocatorSource remoteSl);
    ~BackupActionsWorker() override;

    // Removal requests go in batches of this many ids.
    static constexpr int kRemoveBatchSize = 100;

signals:
    void BackupDataLoaded(QVariant info);
    void BackupDataAdded(QVariant info);
    // Whatever the outcome.
    void BackupRemoveFinished();
    // The failures by id as `QMap<qulonglong, int>`; an invalid value when there are none.
    void BackupRestoreFinished(QVariant errorsInfo);

public slots:
    void FillBackupInfo();
    void AddToBackup(QVariant backupIds);
    void RemoveFromBackup(QVariant backupIds);
    void RestoreFromBackup(QVariant backupIds);

private:
    std::uint32_t StoragePeriod();

    std::unique_ptr<BackupActions> m_backupActions;
    QRecursiveMutex m_mutex;
    RemoteLocatorSource m_remoteSl;
};

} // namespace gui
} // namespace qmx
