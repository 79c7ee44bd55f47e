/*
 * Runs the backup page's requests against the service and answers each with a signal. A request's
 * ids arrive in a QVariant, are unpacked into a list and go to BackupActions, with a remote
 * locator asked for anew at each call. Calls to the service are made under m_mutex, so requests on
 * one worker do not overlap there. Exceptions stop at the slots and are traced: loading and adding
 * then send no signal, while removing and restoring still report that they finished.
 */
#include <gui/backup_manager/backup_actions_worker.h>

#include <gui/backup_manager/one_item_info.h>
#include <gui/common/entry_guard.h>
#include <gui/common/remote_locator.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/backup_manager/backup_actions_worker.cpp";
constexpr int kNoConnectionLine = 31;
constexpr int kRemoveBatchLine = 139;

constexpr char kFillSignature[] = "void qmx::gui::BackupActionsWorker::FillBackupInfo()";
constexpr char kAddSignature[] = "void qmx::gui::BackupActionsWorker::AddToBackup(QVariant)";
constexpr char kRemoveSignature[] = "void qmx::gui::BackupActionsWorker::RemoveFromBackup(QVariant)";
constexpr char kRestoreSignature[] = "void qmx::gui::BackupActionsWorker::RestoreFromBackup(QVariant)";

} // namespace

// The remote side is passed as a function, not as a locator, so that each service call asks for
// the current one.
BackupActionsWorker::BackupActionsWorker()
    : BackupActionsWorker(LocalLocator(), [] { return RemoteLocator(kSourceFile, kNoConnectionLine); })
{
}

BackupActionsWorker::BackupActionsWorker(uvo::IServiceLocator* rootSl, RemoteLocatorSource remoteSl)
    : m_backupActions(std::make_unique<BackupActions>(rootSl)), m_remoteSl(std::move(remoteSl))
{
    // Done at construction, before a slot of this object can emit a signal carrying these types.
    RegisterBackupMetaTypes();
}

BackupActionsWorker::~BackupActionsWorker() = default;

// 0 when the settings cannot be read: rows then have no removal date.
std::uint32_t BackupActionsWorker::StoragePeriod()
{
    qmx::settings::BackupSettings settings;
    // The temporary returned by m_remoteSl() lives until the whole expression ends, so the raw
    // pointer stays valid during the call. Both callers already hold m_mutex, so no lock is taken
    // here.
    if (UVO_FAILED(m_backupActions->GetSettings(m_remoteSl().get(), settings)))
        return 0;
    return settings.storagePeriod;
}

void BackupActionsWorker::FillBackupInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kFillSignature;
    try {
        qmx::BackupItems items;
        std::uint32_t storagePeriod = 0;
        {
            // The lock covers only the service calls; the rows are built and the signal is sent
            // after it is released.
            QMutexLocker lock(&m_mutex);
            // A failed query leaves the list empty: the page shows an empty storage.
            m_backupActions->Query(m_remoteSl().get(), items);
            storagePeriod = StoragePeriod();
        }
        QBackupInfo info = QBackupInfo::create();
        // The Qt container counts in int, hence the cast.
        info->reserve(static_cast<int>(items.size()));
        for (const qmx::BackupItemInfo& item : items)
            info->append(OneItemInfo(item, storagePeriod));
        emit BackupDataLoaded(QVariant::fromValue(info));
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kFillSignature);
    }
}

void BackupActionsWorker::AddToBackup(QVariant backupIds)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kAddSignature;
    try {
        QMutexLocker lock(&m_mutex);
        // Read once for the whole request, so its rows share the same storage period.
        const std::uint32_t storagePeriod = StoragePeriod();
        const BackupIdList ids = BackupIdsOf(backupIds);
        QBackupInfo info = QBackupInfo::create();
        info->reserve(ids.size());
        for (const ulong id : ids) {
            qmx::BackupItemInfo item;
            // Set before the query, which leaves the item alone when it fails. The row is then
            // still added, with its id and otherwise default data.
            item.id = id;
            if (UVO_FAILED(m_backupActions->Query(m_remoteSl().get(), id, item))) {
                UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot get full info from IQmxBackupManager";
            }
            info->append(OneItemInfo(item, storagePeriod));
        }
        emit BackupDataAdded(QVariant::fromValue(info));
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kAddSignature);
    }
}

// Sends the ids in batches of at most kRemoveBatchSize, so batches removed before a failure stay
// removed.
void BackupActionsWorker::RemoveFromBackup(QVariant backupIds)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kRemoveSignature;
    try {
        const BackupIdList ids = BackupIdsOf(backupIds);
        for (int offset = 0; offset < ids.size(); offset += kRemoveBatchSize) {
            // Taken anew for each batch, so another request can get its turn between two batches
            // of a long removal.
            QMutexLocker lock(&m_mutex);
            // Cuts the last batch at the end of the list; with fewer ids than one batch, the first
            // pass takes them all.
            const int end = std::min(offset + kRemoveBatchSize, ids.size());
            const std::vector<long unsigned int> batch(ids.begin() + offset, ids.begin() + end);
            // A failed batch ends the request: the later ones are not sent.
            UVO_THROW_IF_FAILED_AT(kSourceFile, kRemoveBatchLine, m_backupActions->Remove(m_remoteSl().get(), batch));
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kRemoveSignature);
    }
    // Sent after a failure too, and without a result, so the receiver cannot tell from it what was
    // removed.
    emit BackupRemoveFinished();
}

void BackupActionsWorker::RestoreFromBackup(QVariant backupIds)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kRestoreSignature;
    RestoreErrors errors;
    try {
        const BackupIdList ids = BackupIdsOf(backupIds);
        // Declared outside the inner try so that its handler knows where the loop stopped.
        int next = 0;
        try {
            // Held for the whole loop, but released before the handler below runs, as leaving the
            // try block destroys it.
            QMutexLocker lock(&m_mutex);
            for (; next < ids.size(); ++next) {
                // A failure code is noted and the loop goes on; only an exception ends it. With
                // ids 5, 6 and 7, a failure code for 5 and an exception at 6, the map holds 5 with
                // its own code and 6 and 7 with the exception's.
                const result_t result = m_backupActions->Restore(m_remoteSl().get(), ids[next]);
                if (UVO_FAILED(result))
                    errors[ids[next]] = result;
            }
        } catch (...) {
            // The object under way and the untried ones are not restored: each shows the
            // failure, so that the page does not take the request for a success.
            result_t failure = uvo::HandleCurrentException(GetTracer(), kRestoreSignature);
            // Being in the map means not restored, so a success code must not be stored there.
            if (UVO_SUCCEEDED(failure))
                failure = uvo::errors::eUnspecified;
            for (; next < ids.size(); ++next)
                errors[ids[next]] = failure;
        }
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kRestoreSignature);
    }
    // An empty map is sent as an invalid QVariant, so the receiver must check for that before
    // reading the errors.
    emit BackupRestoreFinished(errors.isEmpty() ? QVariant() : QVariant::fromValue(errors));
}

} // namespace gui
} // namespace qmx
