#include <gui/backup_manager/qml_types.h>

#include <gui/backup_manager/backup_model.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterBackupQmlTypes()
{
    RegisterBackupMetaTypes();
    qmlRegisterType<BackupModel>("zq.qt.application.backupInfo", 1, 0, "BackupInfoModel");
}

} // namespace gui
} // namespace qmx
