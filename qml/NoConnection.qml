import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// The main page's layout greyed out, with the reason in the top area.
Page {
    id: page

    // Which reason the page gives, by name (the page stack prints it).
    readonly property string pageState: serviceConnection.isConnectedToProduct ? "no-access" : "unavailable"

    Item {
        id: statusPanel
        anchors.top: parent.top
        width: parent.width
        height: 360
        opacity: panelArea.containsMouse ? 0.9 : 1.0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Image {
            anchors.fill: parent
            source: "infotab-critical"
        }
        Image {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -32
            source: "status-critical"
        }
        Text {
            objectName: "reason"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 216
            color: "white"
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: serviceConnection.isConnectedToProduct ? CommonProperties.pixelSizeMedium
                                                                   : CommonProperties.pixelSizeLarge
            text: serviceConnection.isConnectedToProduct
                  ? qsTrId("app info-You do not have access to the application functionality.")
                  : qsTrId("app info-The application is currently unavailable.")
        }
        MouseArea {
            id: panelArea
            anchors.fill: parent
            hoverEnabled: true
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
            enabled: false
            title: qsTrId("info tab-Scan")
            imageSource: "protection-rest"
            infoText: ""
        }
        ZQInfoTab {
            id: updateTab
            objectName: "updateTab"
            anchors.right: parent.right
            anchors.top: parent.top
            enabled: false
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
            enabled: false
            text: qsTrId("button-Reports")
            image: "reports-normal"
        }
        ZQButton {
            anchors.right: scanTab.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: false
            text: qsTrId("button-Storage")
            image: "storage-normal"
        }
        ZQButton {
            anchors.left: updateTab.left
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: false
            text: qsTrId("button-Settings")
            image: "settings-normal"
        }
        ZQButton {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: false
            text: qsTrId("button-Support")
            image: "support-normal"
        }
    }

    footer: Rectangle {
        height: 32
        color: CommonProperties.colorMainFooter
    }
}
