import QtQuick 2.8
import zq.qt.userRoles 1.0

// The main page: status panel, the scan and update tabs, and the buttons to the other pages.
MainPageFrame {
    id: page

    managementEnabled: serviceConnection.currentUserRole !== UserRoles.User

    Component.onCompleted: {
        scanTab.onClicked = function () { stack.push("ScanTasks") }
        updateTab.onClicked = function () { stack.push("UpdateTasks") }
    }

    Connections {
        target: page.storageButton
        function onClicked() { stack.push("Storage") }
    }
    Connections {
        target: page.settingsButton
        function onClicked() { stack.pushWithParams("Settings", { showWunEula: false }) }
    }
    Connections {
        target: page.supportButton
        function onClicked() { stack.push("Support") }
    }
}
