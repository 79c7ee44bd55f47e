#pragma once
// One row of the backup storage list, built from the service's record with its display
// lines, and the value types that travel between the storage model and its worker.

#include <types/backup_item.h>

#include <uvo/types/string.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace qmx {
namespace gui {

struct OneItemInfo {
    quint64 objectId = 0;
    qint8 dangerLevel = 0;
    QString detectName;
    QString errorInfo;
    uvo::types::string16_t path;
    QStringList additionalInfo;
    bool toRemove = false;

    OneItemInfo() = default;
    // The display lines: path, date added, removal date (only with a storage period; 0 is
    // unknown) and size. A line that cannot be made ends the lines there, traced.
    OneItemInfo(const qmx::BackupItemInfo& item, std::uint32_t storagePeriodDays);
};

// Rows cross threads in a shared list that the receiver ends up owning alone.
using QBackupInfo = QSharedPointer<QList<OneItemInfo>>;
using BackupIdList = QVector<ulong>;
using RestoreErrors = QMap<qulonglong, int>;

// Registers the three value types of the worker's signals; safe to call more than once.
void RegisterBackupMetaTypes();

// The ids in `value`: a `QVector<ulong>`, or anything that converts to one; otherwise none.
BackupIdList BackupIdsOf(const QVariant& value);

} // namespace gui
} // namespace qmx

Q_DECLARE_METATYPE(qmx::gui::QBackupInfo)
