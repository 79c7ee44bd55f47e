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

        // Before anything is shown there is nothing to close, and killing is harmless.
        function test_startsHiddenAndKillsQuietly() {
            var popups = make()
            compare(popups.showPopup, false)
            compare(popups.popupWindow.visible, false)
            compare(popups.popupWindow.x, top.screenWidth)
            popups.killPopups()
            compare(popups.showPopup, false)
            compare(popups.popupModel.totalNumberOfEvents, 0)
            popups.resubscribeToProduct()
        }

        // The window comes when the holder shows, slides to its place, and every way of
        // closing it leaves the holder hidden.
        function test_comesAndGoes_data() {
            return [
                { tag: "killed", how: "kill" },
                { tag: "closed", how: "close" },
                { tag: "holder hidden", how: "hide" },
            ]
        }

        function test_comesAndGoes(data) {
            var popups = make()
            var window = popups.popupWindow
            popups.showPopup = true
            tryCompare(window, "visible", true)
            compare(window.popupEventModel, popups.popupModel)
            tryCompare(window, "x", top.screenWidth - 32 - window.width)
            if (data.how === "kill")
                popups.killPopups()
            else if (data.how === "close")
                window.close()
            else
                popups.showPopup = false
            tryCompare(window, "visible", false)
            compare(popups.showPopup, false)
            compare(closingSpy.count, 1)
            // It comes again from the right.
            popups.showPopup = true
            tryCompare(window, "visible", true)
            popups.killPopups()
            tryCompare(window, "visible", false)
        }
    }
}
