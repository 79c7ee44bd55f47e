import QtQuick 2.8
import QtQuick.Window 2.2
import QtTest 1.2
import zq.customFonts 1.0
import zq.qt.userRoles 1.0

// main.qml reads the program's context properties; here they are this item's properties.
Item {
    id: top

    property bool isTrayOnly: true
    property QtObject serviceConnection: QtObject {
        property bool isConnectedToProduct: false
        property int currentUserRole: 0
    }
    property var screenSaver: ({ TakeScreenshot: function (w) {} })
    property var urlHelper: ({ OpenUrlExternally: function (l) {} })
    property var mousePosition: ({ cursorPos: function () { return Qt.point(0, 0) } })
    property string onlineHelpLink: "online_help&helpid=index"
    property string language: "en"

    Loader {
        id: loader
        active: false
        source: "../../qml/main.qml"
    }

    SignalSpy {
        id: frameSpy
        signalName: "frameSwapped"
    }

    TestCase {
        name: "MainWindow"

        property var window: null

        function init() {
            top.isTrayOnly = true
            serviceConnection.isConnectedToProduct = false
            serviceConnection.currentUserRole = UserRoles.None
            loader.active = true
            window = loader.item
            verify(window !== null)
        }

        function cleanup() {
            loader.active = false
            window = null
        }

        function tray() { return findChild(window, "trayIcon") }

        function popupWindow() { return findChild(window, "applicationPopups").popupWindow }

        // The tray is not made before the window's first frame, but right after it; with no
        // window to draw it is made at once. Every face is read by then. The notification
        // window waits for a notification either way.
        function test_trayCreation_data() {
            return [
                { tag: "tray only: at once", trayOnly: true },
                { tag: "with the window: after its first frame", trayOnly: false }
            ]
        }

        function test_trayCreation(data) {
            cleanup()
            top.isTrayOnly = data.trayOnly
            frameSpy.clear()
            loader.active = true
            window = loader.item
            frameSpy.target = window
            compare(RobotoFonts.robotoRegular.status, FontLoader.Ready)
            compare(RobotoFonts.robotoMedium.status, FontLoader.Ready)
            if (data.trayOnly) {
                verify(tray() !== null)
                compare(findChild(window, "redrawSystemTrayIconTimer").running, true)
            } else {
                // Inside the test's item the window waits to be shown.
                window.show()
                compare(tray(), null)
                compare(popupWindow(), null)
                tryVerify(function () { return tray() !== null })
                verify(frameSpy.count > 0)
                window.hide()
            }
            compare(RobotoFonts.robotoLight.status, FontLoader.Ready)
            compare(RobotoFonts.robotoBold.status, FontLoader.Ready)
            compare(RobotoFonts.robotoLight.name, RobotoFonts.robotoLight.fontName)
            compare(popupWindow(), null)
        }

        // A notification that comes before the first frame is shown all the same, entering
        // from just off the screen.
        function test_notificationBeforeTheFirstFrame() {
            cleanup()
            top.isTrayOnly = false
            loader.active = true
            window = loader.item
            var popups = findChild(window, "applicationPopups")
            compare(popups.popupWindow, null)
            popups.showPopup = true
            var popup = popups.popupWindow
            verify(popup !== null)
            tryCompare(popup, "visible", true)
            tryCompare(popup, "x", Screen.desktopAvailableWidth - 32 - popup.width)
            popups.killPopups()
            tryCompare(popup, "visible", false)
            compare(popups.showPopup, false)
        }

        // Always shown, with the program's icon.
        function test_trayShowsTheIcon() {
            var icon = tray()
            verify(icon !== null)
            compare(icon.visible, true)
            compare(icon.iconName, "icon-q")
            verify(/icon-q[.]svg$/.test(String(icon.iconSource)), String(icon.iconSource))
        }

        function test_trayOnlyStartsHidden() {
            compare(window.visible, false)
            compare(window.flags & Qt.FramelessWindowHint, Qt.FramelessWindowHint)
        }

        function test_doubleActivationOpensAtDefaultSize() {
            var icon = tray()
            verify(icon !== null)
            icon.activated(0)
            wait(50)
            compare(window.visible, false)
            icon.activated(0)
            tryCompare(window, "visible", true)
            compare(window.width, 735)
            compare(window.height, 540)
            window.hide()
        }

        function test_singleActivationsFarApartOpenNothing() {
            var icon = tray()
            icon.activated(0)
            wait(400)
            icon.activated(0)
            wait(50)
            compare(window.visible, false)
        }

        function test_pageSizeAndResizing() {
            window.onPageShown({ isResizable: true, desirableWindowWidth: 900, desirableWindowHeight: 600 })
            compare(window.canResize, true)
            compare(window.expectedWidth, 900)
            compare(window.expectedHeight, 600)
            window.onPageShown({})
            compare(window.canResize, false)
            compare(window.expectedWidth, 735)
            compare(window.expectedHeight, 540)
        }

        function test_leavingAResizablePageEndsFullScreen() {
            window.show()
            window.x = 40
            window.y = 30
            window.onPageShown({ isResizable: true })
            window.header.headerDoubleClick()
            compare(window.isFullScreen, true)
            compare(window.lastX, 40)
            compare(window.lastY, 30)
            window.onPageShown({})
            compare(window.isFullScreen, false)
            compare(window.visibility, Window.Windowed)
            compare(window.x, 40)
            compare(window.y, 30)
            window.hide()
        }

        function test_doubleClickOnAFixedPageDoesNothing() {
            window.header.headerDoubleClick()
            compare(window.isFullScreen, false)
        }

        function test_shellFollowsTheConnection() {
            var stack = findChild(window, "stack")
            compare(stack.currentItemName, ["NoConnection"])
            serviceConnection.isConnectedToProduct = true
            serviceConnection.currentUserRole = UserRoles.User
            compare(stack.currentItemName, ["MainWindow"])
        }

        function test_trayRefreshIntervals() {
            var timer = findChild(window, "redrawSystemTrayIconTimer")
            compare(timer.interval, 1000)
            var seen = []
            for (var i = 0; i < 7; ++i) {
                timer.triggered()
                seen.push(timer.interval / 1000)
            }
            compare(seen, [5, 10, 30, 60, 3600, 3600, 3600])
            timer.stop()
        }
    }
}
