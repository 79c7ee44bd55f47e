import QtQuick 2.8
import QtQuick.Window 2.2
import QtTest 1.2
import zq.qt.application.popupEvents 1.0
import "../../qml"

// The main window's notifications with their real model and no service behind it: when a
// count shows the window, and how it comes and goes.
Item {
    id: top
    width: 200
    height: 200

    property string language: "en"
    readonly property int screenWidth: Screen.desktopAvailableWidth
    readonly property int screenHeight: Screen.desktopAvailableHeight

    QtObject {
        id: fakeStack
        property string topPage: "MainWindow"
        function getCurrentItemName() { return topPage }
        function pushWithParams(page, params) {}
    }

    Component {
        id: popupsComponent
        Popups {
            pageStack: fakeStack
        }
    }

    SignalSpy {
        id: closingSpy
        signalName: "closing"
    }

    TestCase {
        name: "Popups"
        when: windowShown

        function make() {
            var popups = createTemporaryObject(popupsComponent, top)
            verify(popups !== null)
            closingSpy.clear()
            return popups
        }

        // Makes the window ahead, as an earlier notification would have.
        function makeWithWindow() {
            var popups = make()
            popups.createWindow()
            verify(popups.popupWindow !== null)
            closingSpy.target = popups.popupWindow
            return popups
        }

        function test_decide_data() {
            var scan = PopupEventsModel.ScanResultEvent
            var common = PopupEventsModel.CommonEvent
            var titleOnly = PopupEventsModel.NoFieldsEvent
            return [
                { tag: "none", count: 0, page: "MainWindow", kind: common, decision: "hide" },
                { tag: "none on the scan tasks", count: 0, page: "ScanTasks", kind: scan, decision: "hide" },
                { tag: "one", count: 1, page: "MainWindow", kind: common, decision: "show" },
                { tag: "one title alone", count: 1, page: "Reports", kind: titleOnly, decision: "show" },
                { tag: "lone scan result elsewhere", count: 1, page: "MainWindow", kind: scan, decision: "show" },
                { tag: "lone scan result on the scan tasks", count: 1, page: "ScanTasks", kind: scan, decision: "drop" },
                { tag: "other kind on the scan tasks", count: 1, page: "ScanTasks", kind: common, decision: "show" },
                { tag: "scan result first of two on the scan tasks", count: 2, page: "ScanTasks", kind: scan,
                  decision: "show" },
                { tag: "three", count: 3, page: "UpdateTasks", kind: common, decision: "show" },
            ]
        }

        function test_decide(data) {
            var popups = make()
            compare(popups.decide(data.count, data.page, data.kind), data.decision)
        }

        // Before anything is shown there is nothing to close, and killing is harmless; the
        // window waits off the screen at the right, made when first asked for.
        function test_startsHiddenAndKillsQuietly() {
            var popups = make()
            compare(popups.showPopup, false)
            compare(popups.popupWindow, null)
            popups.killPopups()
            compare(popups.showPopup, false)
            compare(popups.popupModel.totalNumberOfEvents, 0)
            popups.resubscribeToProduct()
            popups.createWindow()
            var window = popups.popupWindow
            verify(window !== null)
            compare(window.visible, false)
            compare(window.x, top.screenWidth)
            // At the bottom from the start, not brought there by the animation of a change.
            compare(window.y, top.screenHeight - 32 - window.height)
            // Beside the main window, as a window declared in it would be.
            compare(window.transientParent, top.Window.window)
            popups.killPopups()
            compare(window.visible, false)
            compare(popups.showPopup, false)
            // Asking again keeps the one window.
            popups.createWindow()
            compare(popups.popupWindow, window)
        }

        // The window comes when the holder shows, slides in from just off the screen, and
        // every way of closing it leaves the holder hidden; the first notification, which finds
        // no window yet (during start-up too), makes it and shows all the same.
        function test_comesAndGoes_data() {
            return [
                { tag: "killed", how: "kill", early: false },
                { tag: "closed", how: "close", early: false },
                { tag: "holder hidden", how: "hide", early: false },
                { tag: "first notification, killed", how: "kill", early: true },
                { tag: "first notification, closed", how: "close", early: true },
                { tag: "first notification, holder hidden", how: "hide", early: true },
            ]
        }

        function test_comesAndGoes(data) {
            var popups = data.early ? make() : makeWithWindow()
            var xWhenShown = []
            var watch = function (window) {
                window.visibleChanged.connect(function () {
                    if (window.visible)
                        xWhenShown.push(window.x)
                })
            }
            if (popups.popupWindow)
                watch(popups.popupWindow)
            else
                popups.popupWindowChanged.connect(function () { watch(popups.popupWindow) })
            popups.showPopup = true
            var window = popups.popupWindow
            verify(window !== null)
            closingSpy.target = window
            tryCompare(window, "visible", true)
            compare(window.popupEventModel, popups.popupModel)
            compare(window.transientParent, top.Window.window)
            tryCompare(window, "x", top.screenWidth - 32 - window.width)
            compare(xWhenShown, [top.screenWidth])
            compare(window.y, top.screenHeight - 32 - window.height)
            compare(window.pageStack, fakeStack)
            if (data.how === "kill")
                popups.killPopups()
            else if (data.how === "close")
                window.close()
            else
                popups.showPopup = false
            tryCompare(window, "visible", false)
            compare(popups.showPopup, false)
            compare(closingSpy.count, 1)
            // It comes again, the same window.
            popups.showPopup = true
            compare(popups.popupWindow, window)
            tryCompare(window, "visible", true)
            tryCompare(window, "x", top.screenWidth - 32 - window.width)
            popups.killPopups()
            tryCompare(window, "visible", false)
        }
    }
}
