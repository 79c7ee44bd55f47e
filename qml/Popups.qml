import QtQuick 2.8
import QtQuick.Window 2.2
import zq.qt.application.popupEvents 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// The notification popups of the main window: owns the only notification model and decides
// when the window at the bottom right of the desktop shows. It lives as long as the QML
// engine, outside the page stack, so notifications outlive every page.
Item {
    id: rootPopupItem
    objectName: "popups"

    property bool showPopup: false
    // Where the links push their pages: the main window's page stack.
    property var pageStack: null

    // The window, once made: null until then.
    readonly property alias popupWindow: windowLoader.item
    readonly property alias popupModel: popupModel

    // The window is made by the first notification that wants showing, and kept from then
    // on: a session without notifications never pays for it, and the main window's first
    // frame never waits for it. The model is here from the start all the same, and hears
    // the product from its construction.
    function createWindow() {
        windowLoader.active = true
    }

    onShowPopupChanged: {
        if (showPopup)
            createWindow()
    }

    function killPopups() {
        if (popupWindow)
            popupWindow.close()
        // A window that was never shown has no closing to run.
        showPopup = false
        popupModel.CleanPopupModel()
    }

    function resubscribeToProduct() {
        popupModel.ResubscribeToProduct()
    }

    // What a new count of `kind`'s entries means with `topPage` on top of the stack: "show",
    // "hide", or "drop": a lone custom-scan result while the user looks at the scan tasks,
    // which already show it, is dropped and not shown later either.
    function decide(count, topPage, kind) {
        if (count < 1)
            return "hide"
        if (count > 1)
            return "show"
        if (topPage === "ScanTasks" && kind === PopupEventsModel.ScanResultEvent)
            return "drop"
        return "show"
    }

    // One line on the program's output whenever what the window shows changes, "1/3" or
    // "closed": end-to-end tests and the demo tell the notifications apart by it.
    function tracePopup() {
        if (popupWindow && popupWindow.visible)
            console.info("popup shown: " + (popupModel.currentEventIdx + 1) + "/" + popupModel.totalNumberOfEvents)
        else
            console.info("popup shown: closed")
    }

    PopupEventsModel {
        id: popupModel
        objectName: "popupModel"

        // The model makes the first new entry current before it announces the count, so
        // the kind read here is that of the entry the count is about.
        onTotalNumberOfEventsChanged: {
            var topPage = rootPopupItem.pageStack ? rootPopupItem.pageStack.getCurrentItemName() : ""
            var decision = rootPopupItem.decide(totalNumberOfEvents, topPage, popupEventType)
            rootPopupItem.showPopup = decision === "show"
            if (decision === "drop")
                CleanPopupModel()
            if (popupWindow && popupWindow.visible)
                Qt.callLater(rootPopupItem.tracePopup)
        }
        onCurrentEventIdxChanged: {
            if (popupWindow && popupWindow.visible)
                Qt.callLater(rootPopupItem.tracePopup)
        }
    }

    Item {
        id: popupHolder
        objectName: "popupHolder"
        visible: rootPopupItem.showPopup

        // The window's place at the bottom of the desktop; once it is placed, a change of
        // place is animated.
        readonly property real windowY: popupWindow ? Screen.desktopAvailableHeight
                                                      - CommonProperties.ZQPopupScreenYOffset - popupWindow.height
                                                    : 0
        property bool windowPlaced: false
        // The holder hides on the way of a closing, and must not close the window a second time.
        property bool closingNow: false

        function popupLinkAction(initiator) {
            var appWindow = FunctionsLib.getAppWindow()
            if (appWindow && appWindow.openWindow)
                appWindow.openWindow()
            popupModel.EraseCurrentPopup()
            // The notifications left stay in sight above the main window just raised.
            if (popupWindow && popupWindow.visible)
                popupWindow.raise()
        }

        // The entrance, when the holder shows, or when the window it waited for is made.
        function enter() {
            if (!visible || !popupWindow)
                return
            popupWindow.setModel(popupModel)
            popupWindow.showPopup(Screen.desktopAvailableWidth - CommonProperties.ZQPopupScreenXOffset
                                  - popupWindow.width)
        }

        onVisibleChanged: {
            if (visible)
                enter()
            else if (popupWindow && !closingNow)
                popupWindow.close()
        }

        onWindowYChanged: {
            if (!windowPlaced)
                return
            yAnimation.to = windowY
            yAnimation.restart()
        }

        // Loaded by its file name: a component declared here would have the window's views
        // compiled with the main window, before its first frame.
        Loader {
            id: windowLoader
            objectName: "popupWindowLoader"
            active: false
            source: "ZQPopup.qml"
            onLoaded: {
                item.y = popupHolder.windowY
                popupHolder.windowPlaced = true
                popupHolder.enter()
            }
        }

        Binding {
            target: popupWindow
            property: "pageStack"
            value: rootPopupItem.pageStack
        }
        Binding {
            target: popupWindow
            property: "popupTitle"
            value: popupModel.popupEventName
        }
        Binding {
            target: popupWindow
            property: "popupLinkText"
            value: popupModel.link
        }

        NumberAnimation {
            id: yAnimation
            target: popupWindow
            property: "y"
            duration: 250
            easing.type: Easing.OutBounce
        }

        Connections {
            target: popupWindow
            function onPopupLinkAction(initiator) { popupHolder.popupLinkAction(initiator) }
            function onClosing() {
                popupHolder.closingNow = true
                rootPopupItem.showPopup = false
                popupModel.CleanPopupModel()
                popupHolder.closingNow = false
            }
            function onVisibleChanged() { Qt.callLater(rootPopupItem.tracePopup) }
        }
    }

    Component.onDestruction: {
        if (showPopup) {
            showPopup = false
            if (popupWindow)
                popupWindow.close()
        }
    }
}
