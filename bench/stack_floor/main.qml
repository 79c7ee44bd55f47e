import QtQuick 2.8
import QtQuick.Controls 2.1
import Qt.labs.platform 1.0 as Platform

ApplicationWindow {
    id: window

    width: 735
    height: 540
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint

    Text {
        anchors.centerIn: parent
        text: "zolm"
    }

    // Made after the first frame, as zolm-gui makes its own: the floor is the cheapest way
    // to start this stack, not the costliest.
    Loader {
        id: trayLoader
        active: false
        sourceComponent: Platform.SystemTrayIcon {
            iconSource: "icon-q.svg"
            visible: true
        }
    }

    Connections {
        target: window
        enabled: !trayLoader.active
        function onFrameSwapped() { Qt.callLater(function () { trayLoader.active = true }) }
    }
}
