/*
 * Makes the four report types creatable from QML under one module name and version. Registration
 * has to run before the engine loads a document that imports the module, since the import is
 * resolved against the types known by then.
 */
#include <gui/reports_manager/qml_types.h>

#include <gui/reports_manager/components_info_model.h>
#include <gui/reports_manager/event_model.h>
#include <gui/reports_manager/events_list_model.h>
#include <gui/reports_manager/statistics_provider_model.h>

#include <QtQml>

namespace qmx {
namespace gui {

void RegisterReportsQmlTypes()
{
    constexpr char kModule[] = "zq.qt.application.reportsData";
    qmlRegisterType<EventsListModel>(kModule, 1, 0, "EventsListModel");
    qmlRegisterType<EventModel>(kModule, 1, 0, "EventModel");
    qmlRegisterType<ComponentsInfoModel>(kModule, 1, 0, "ComponentsInfoModel");
    qmlRegisterType<StatisticsProviderModel>(kModule, 1, 0, "StatisticsProviderModel");
}

} // namespace gui
} // namespace qmx
