import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// `enabled` here is the tab's own: the item keeps receiving the mouse, so a disabled tab
// still shows the arrow cursor over it, but it neither reacts to hovering nor calls
// `onClicked`. `onClicked` and `onLoaded` are functions: assign them as
// `onClicked: function () { ... }`.
Rectangle {
    id: root

    property string title: "ZQInfoTab"
    property bool enabled: true
    property string infoText: "ZQInfoText"
    property string errorText: ""
    property var onClicked: function () {}
    property var onLoaded: function () {}
    property string imageSource: ""

    implicitWidth: 344
    implicitHeight: 118
    color: "transparent"

    Component.onCompleted: root.onLoaded()

    state: !root.enabled ? "disabled"
         : mouseArea.pressed ? "pressed"
         : mouseArea.containsMouse ? "hovered"
         : "active"

    Rectangle {
        id: inner
        objectName: "inner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 2
        anchors.bottomMargin: 0
        color: "white"
        border.width: 1
        border.color: CommonProperties.colorInfoTabBorder

        Item {
            id: content
            objectName: "content"
            anchors.fill: parent
            opacity: root.enabled ? 1 : 0.3

            Image {
                id: picture
                objectName: "picture"
                x: 16
                y: 18
                source: root.imageSource
            }
            Text {
                objectName: "title"
                anchors.left: picture.right
                anchors.leftMargin: 8
                anchors.verticalCenter: picture.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                color: CommonProperties.colorCommonGray
                font.family: RobotoFonts.robotoMedium.fontName
                font.weight: Font.Medium
                font.pixelSize: CommonProperties.pixelSizeLarge
            }
            Column {
                x: 16
                anchors.top: picture.bottom
                anchors.topMargin: 13
                width: inner.width - 32

                Text {
                    objectName: "infoText"
                    width: parent.width
                    text: root.infoText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: CommonProperties.colorCommonBlack
                    font.family: RobotoFonts.robotoRegular.fontName
                    font.pixelSize: CommonProperties.pixelSizeSmall
                }
                Text {
                    objectName: "errorText"
                    width: parent.width
                    visible: text !== ""
                    text: root.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: CommonProperties.colorAppInfoTaskError
                    font.family: RobotoFonts.robotoRegular.fontName
                    font.pixelSize: CommonProperties.pixelSizeSmall
                }
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.enabled) root.onClicked()
    }

    states: [
        State {
            name: "active"
            PropertyChanges { target: inner; border.color: CommonProperties.colorInfoTabBorder
                              anchors.topMargin: 2; anchors.bottomMargin: 0 }
        },
        State {
            name: "disabled"
            PropertyChanges { target: inner; border.color: CommonProperties.colorInfoTabBorder
                              anchors.topMargin: 2; anchors.bottomMargin: 0 }
        },
        State {
            name: "hovered"
            PropertyChanges { target: inner; border.color: CommonProperties.colorInfoTabBorderHovered
                              anchors.topMargin: 0; anchors.bottomMargin: 2 }
        },
        State {
            name: "pressed"
            PropertyChanges { target: inner; border.color: CommonProperties.colorInfoTabBorderPressed
                              anchors.topMargin: 2; anchors.bottomMargin: 0 }
        }
    ]

    transitions: Transition {
        ColorAnimation { duration: 150 }
        NumberAnimation { properties: "anchors.topMargin,anchors.bottomMargin"; duration: 150 }
    }
}
