import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.userRoles 1.0
import "CommonProperties.js" as CommonProperties

// The main page: status panel, the scan and update tabs, and the buttons to the other pages.
Page {
    id: page

    Item {
        id: statusPanel
        anchors.top: parent.top
        width: parent.width
        height: 360
        opacity: panelArea.containsMouse ? 0.9 : 1.0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Image {
            anchors.fill: parent
            source: "infotab"
        }
        Image {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -32
            source: "status-ok"
        }
        MouseArea {
            id: panelArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
        }
    }

    // Two rows at the bottom: the scan and update tabs, then the four page buttons, whose
    // inner edges line up with the tabs' edges.
    Item {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        height: scanTab.height + 16 + reportsButton.height

        ZQInfoTab {
            id: scanTab
            objectName: "scanTab"
            anchors.left: parent.left
            anchors.top: parent.top
            title: qsTrId("info tab-Scan")
            imageSource: "protection-rest"
            infoText: ""
        }
        ZQInfoTab {
            id: updateTab
            objectName: "updateTab"
            anchors.right: parent.right
            anchors.top: parent.top
            title: qsTrId("info tab-Update")
            imageSource: "update-rest"
            infoText: ""
        }
        ZQButton {
            id: reportsButton
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            text: qsTrId("button-Reports")
            image: "reports-normal"
            imageHover: "reports-hover"
            imagePressed: "reports-pressed"
        }
        ZQButton {
            anchors.right: scanTab.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: serviceConnection.currentUserRole !== UserRoles.User
            text: qsTrId("button-Storage")
            image: "storage-normal"
            imageHover: "storage-hover"
            imagePressed: "storage-pressed"
        }
        ZQButton {
            anchors.left: updateTab.left
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: serviceConnection.currentUserRole !== UserRoles.User
            text: qsTrId("button-Settings")
            image: "settings-normal"
            imageHover: "settings-hover"
            imagePressed: "settings-pressed"
        }
        ZQButton {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            text: qsTrId("button-Support")
            image: "support-normal"
            imageHover: "support-hover"
            imagePressed: "support-pressed"
        }
    }

    footer: Rectangle {
        height: 32
        color: CommonProperties.colorMainFooter
    }
}
