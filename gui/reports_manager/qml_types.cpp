#include <gui/reports_manager/qml_types.h>

#include <gui/reports_manager/statistics_provider_model.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterReportsQmlTypes()
{
    constexpr char kModule[] = "zq.qt.application.reportsData";
    qmlRegisterType<StatisticsProviderModel>(kModule, 1, 0, "StatisticsProviderModel");
}

} // namespace gui
} // namespace qmx
