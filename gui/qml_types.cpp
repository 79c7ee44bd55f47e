#include <gui/qml_types.h>

#include <gui/app_info/qml_types.h>
#include <gui/backup_manager/qml_types.h>
#include <gui/common/qml_types.h>
#include <gui/popups/qml_types.h>
#include <gui/protection_info/qml_types.h>
#include <gui/reports_manager/qml_types.h>
#include <gui/settings_manager/qml_types.h>
#include <gui/support/qml_types.h>
#include <gui/task_manager/qml_types.h>

#include <QtQml>

namespace qmx {
namespace gui {

QUrl FontsSingletonUrl(const QString& language)
{
    if (language.startsWith(QLatin1String("ja")))
        return QUrl(QStringLiteral("qrc:/FontsJA.qml"));
    if (language.startsWith(QLatin1String("zh")))
        return QUrl(QStringLiteral("qrc:/FontsZH.qml"));
    return QUrl(QStringLiteral("qrc:/Fonts.qml"));
}

void RegisterQmlTypes(const QUrl& fontsUrl)
{
    qmlRegisterSingletonType(fontsUrl, "zq.customFonts", 1, 0, "RobotoFonts");
    // One line per subsystem folder, in the order of the program's registration table
    // (task list, backup, reports, settings, support, protection state, application
    // information, popups); the user roles come last.
    RegisterTaskManagerQmlTypes();
    RegisterBackupQmlTypes();
    RegisterReportsQmlTypes();
    RegisterSettingsQmlTypes();
    RegisterSupportQmlTypes();
    RegisterProtectionInfoQmlTypes();
    RegisterAppInfoQmlTypes();
    RegisterPopupsQmlTypes();
    RegisterCommonQmlTypes();
}

} // namespace gui
} // namespace qmx
