import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

ToolBar {
    id: root

    property string title: ""

    signal cleanup()

    width: parent ? parent.width : 0
    height: 44
    anchors.top: parent ? parent.top : undefined
    padding: 0

    background: Rectangle {
        color: CommonProperties.colorPageHeaderBackground
    }

    Item {
        id: backButton
        objectName: "backButton"
        width: 48
        height: 32
        anchors.verticalCenter: parent.verticalCenter

        state: backArea.pressed ? "pressed" : backArea.containsMouse ? "hovered" : "active"

        Image { id: backNormal; anchors.centerIn: parent; source: "back-dark-normal.svg"; opacity: 0 }
        Image { id: backHover; anchors.centerIn: parent; source: "back-dark-hover.svg"; opacity: 0 }
        Image { id: backPressed; anchors.centerIn: parent; source: "back-dark-pressed.svg"; opacity: 0 }

        MouseArea {
            id: backArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.cleanup()
                stack.pop()
            }
        }

        states: [
            State { name: "active"; PropertyChanges { target: backNormal; opacity: 1 } },
            State { name: "hovered"; PropertyChanges { target: backHover; opacity: 1 } },
            State { name: "pressed"; PropertyChanges { target: backPressed; opacity: 1 } }
        ]
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: CommonProperties.ZQButtonAnimationSpeed }
        }
    }

    Text {
        objectName: "title"
        x: 56
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 1
        text: root.title
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: RobotoFonts.robotoMedium.fontName
        font.weight: Font.Medium
        font.pixelSize: 16
    }
}
