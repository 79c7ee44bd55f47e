import QtQuick 2.8
import QtQuick.Window 2.2
import QtQuick.Controls 2.1
import QtQuick.Templates 2.15 as T
import Qt.labs.platform 1.0 as Platform
import zq.customFonts 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// The window, the page stack and the first page's frame are the templates' types rather than
// the style's: the style's are QML files of Qt's that the engine compiles from source at every
// start, the disk cache being off, and the first frame waits for that. They add nothing else
// here but the colours restated below; no popup of the window dims what lies under it.
T.ApplicationWindow {
    id: window

    property bool isFullScreen: false
    property int lastX: 0
    property int lastY: 0
    property bool canResize: false
    property int expectedWidth: CommonProperties.mainWindowWidth
    property int expectedHeight: CommonProperties.mainWindowHeight
    // The first page's types are read on the type loader's thread while the rest of the
    // window is made, not after it.
    readonly property Component firstPageLoading: Qt.createComponent("NoConnection.qml", Component.Asynchronous)

    visible: !isTrayOnly
    visibility: isTrayOnly ? Window.Hidden : Window.Windowed
    flags: Qt.Window | Qt.FramelessWindowHint
    title: Qt.application.name

    maximumWidth: isFullScreen ? Screen.desktopAvailableWidth : expectedWidth
    maximumHeight: isFullScreen ? Screen.desktopAvailableHeight : expectedHeight
    minimumWidth: maximumWidth
    minimumHeight: maximumHeight
    width: maximumWidth
    height: maximumHeight

    Behavior on maximumWidth { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
    Behavior on maximumHeight { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }

    function openWindow() {
        window.show()
        window.raise()
        window.requestActivate()
    }

    function openFromTray() {
        window.flags = window.flags & ~Qt.WindowMinimizeButtonHint
        window.openWindow()
    }

    function toggleFullScreen() {
        if (!isFullScreen) {
            lastX = x
            lastY = y
            x = 0
            y = 0
            isFullScreen = true
            visibility = Window.Maximized
        } else {
            x = lastX
            y = lastY
            isFullScreen = false
            visibility = Window.Windowed
        }
    }

    function onPageShown(page) {
        canResize = page.isResizable !== undefined ? page.isResizable : false
        if (isFullScreen && !canResize) {
            // A window left maximized would keep its place at 0, 0 whatever x and y say.
            isFullScreen = false
            if (visible)
                visibility = Window.Windowed
            x = lastX
            y = lastY
        }
        expectedHeight = page.desirableWindowHeight !== undefined ? page.desirableWindowHeight
                                                                  : CommonProperties.mainWindowHeight
        expectedWidth = page.desirableWindowWidth !== undefined ? page.desirableWindowWidth
                                                                : CommonProperties.mainWindowWidth
    }

    Component.onCompleted: {
        FunctionsLib.setAppWindow(window)
        if (isTrayOnly) {
            RobotoFonts.everyFaceWanted = true
        }
    }

    color: palette.window

    // Drawn above the content: the frame of a frameless window.
    background: Rectangle {
        z: 10
        color: "transparent"
        border.width: 1
        border.color: CommonProperties.colorMainBorder
    }

    header: ZQWindowHeader {
        id: windowHeader
        windowToMove: window
        minimizeAction: function () {
            window.flags = window.flags | Qt.WindowMinimizeButtonHint
            window.showMinimized()
        }
        exitAction: function () { window.hide() }
        onHeaderDoubleClick: {
            if (window.canResize)
                window.toggleFullScreen()
        }
    }

    Popups {
        id: applicationPopups
        objectName: "applicationPopups"
        pageStack: stack
    }

    PageStack {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        popups: applicationPopups
        isConnectedToProduct: serviceConnection.isConnectedToProduct
        currentUserRole: serviceConnection.currentUserRole
        onPageChanged: window.onPageShown(page)
    }

    // A frameless window is not always repainted by the window manager on its own.
    Timer {
        interval: window.active ? 1000 : 100
        repeat: true
        running: window.visible
        triggeredOnStart: true
        onTriggered: {
            FunctionsLib.updateRecursive(windowHeader)
            FunctionsLib.updateRecursive(stack)
        }
    }

    // The tray icon, its menu and timers are not part of the first frame, and the icon's
    // theme lookup and picture would delay it: they are made just after it, or at once when
    // there is no window to draw. The notification window is made by the first notification.
    function createTray() { trayLoader.active = true }

    function createAfterFirstFrame() {
        RobotoFonts.everyFaceWanted = true
        createTray()
    }

    Loader {
        id: trayLoader
        objectName: "trayLoader"
        active: isTrayOnly
        sourceComponent: Item {
            Platform.SystemTrayIcon {
                id: trayIcon
                objectName: "trayIcon"

                property bool wasClicked: false

                // The icon goes in before the tray shows: a tray shown first appears without
                // its picture (Qt says "No Icon set"), and a picture given with the tray is
                // loaded only once it shows.
                visible: false
                Component.onCompleted: {
                    iconSource = "icon-q.svg"
                    iconName = "icon-q"
                    visible = true
                }

                // Two activations within the click timer's interval open the window.
                onActivated: {
                    if (wasClicked) {
                        window.openFromTray()
                    } else {
                        wasClicked = true
                        resetClickTimer.restart()
                    }
                }

                menu: Platform.Menu {
                    Platform.MenuItem {
                        text: window.title
                        onTriggered: window.openFromTray()
                    }
                    Platform.MenuItem {
                        text: qsTrId("Exit")
                        onTriggered: Qt.quit()
                    }
                }
            }

            Timer {
                id: resetClickTimer
                interval: 300
                repeat: false
                onTriggered: trayIcon.wasClicked = false
            }

            // Some tray hosts lose the icon after they restart; drawing it again now and then
            // brings it back.
            Timer {
                id: redrawSystemTrayIconTimer
                objectName: "redrawSystemTrayIconTimer"

                property var intervals: [5, 10, 30, 60, 3600]
                property int nextIndex: 0

                interval: 1000
                repeat: false
                running: true
                onTriggered: {
                    trayIcon.iconSource = trayIcon.iconSource
                    interval = intervals[nextIndex] * 1000
                    if (nextIndex < intervals.length - 1)
                        ++nextIndex
                    start()
                }
            }
        }
    }

    Connections {
        target: window
        enabled: !trayLoader.active
        function onFrameSwapped() { Qt.callLater(window.createAfterFirstFrame) }
    }
}
