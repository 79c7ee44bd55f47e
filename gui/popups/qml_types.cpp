/*
 * Makes PopupEventsModel creatable from QML; call it before loading QML that imports it.
 */
#include <gui/popups/qml_types.h>

#include <gui/popups/popup_events_model.h>

#include <QtQml>

namespace qmx::gui {

void RegisterPopupsQmlTypes()
{
    qmlRegisterType<PopupEventsModel>("zq.qt.application.popupEvents", 1, 0, "PopupEventsModel");
}

} // namespace qmx::gui
