import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// A button with an optional picture in front of its text. The pictures of the four states
// lie on top of each other; only the current state's picture is opaque.
Rectangle {
    id: root

    property string text: "ZQButton"
    property int textMargin: 1
    property bool invertColors: false

    property string image: ""
    property string imageHover: image
    property string imagePressed: image
    property string imageDisabled: image

    property color bgColor: CommonProperties.ZQButtonBackgroundNormal
    property color bgColorHover: CommonProperties.ZQButtonBackgroundHover
    property color bgColorPressed: CommonProperties.ZQButtonBackgroundPressed
    property color bgColorDisabled: CommonProperties.ZQButtonBackgroundDisabled
    property color borderColor: CommonProperties.ZQButtonBorderNormal
    property color borderColorHover: CommonProperties.ZQButtonBorderHover
    property color borderColorPressed: CommonProperties.ZQButtonBorderPressed
    property color borderColorDisabled: CommonProperties.ZQButtonBorderDisabled
    property color textColor: CommonProperties.ZQButtonTextNormal
    property color textColorHover: CommonProperties.ZQButtonTextHover
    property color textColorPressed: CommonProperties.ZQButtonTextPressed
    property color textColorDisabled: CommonProperties.ZQButtonTextDisabled

    signal clicked(var mouse, var button)

    implicitWidth: 160
    implicitHeight: 32
    border.width: 1

    state: !enabled ? "disabled"
         : mouseArea.pressed ? "pressed"
         : mouseArea.containsMouse ? "hovered"
         : "active"

    Row {
        anchors.centerIn: parent
        spacing: root.text === "" ? 0 : 4

        Item {
            id: pictureBox
            width: normalPicture.implicitWidth
            height: normalPicture.implicitHeight
            anchors.verticalCenter: parent.verticalCenter

            // A state's picture is read while the state shows it or fades it out, not before:
            // most buttons are never hovered or pressed, and the window's first frame would
            // wait for every picture of every button.
            Image { id: normalPicture; objectName: "picture"; anchors.centerIn: parent; source: root.image; opacity: 0 }
            Image {
                id: hoverPicture; objectName: "pictureHover"; anchors.centerIn: parent; opacity: 0
                source: root.state === "hovered" || opacity > 0 ? root.imageHover : ""
            }
            Image {
                id: pressedPicture; objectName: "picturePressed"; anchors.centerIn: parent; opacity: 0
                source: root.state === "pressed" || opacity > 0 ? root.imagePressed : ""
            }
            Image {
                id: disabledPicture; objectName: "pictureDisabled"; anchors.centerIn: parent; opacity: 0
                source: root.state === "disabled" || opacity > 0 ? root.imageDisabled : ""
            }
        }

        Text {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: root.textMargin
            text: root.text
            textFormat: Text.PlainText
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: CommonProperties.pixelSizeMedium
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked(mouse, root)
    }

    states: [
        State {
            name: "active"
            PropertyChanges { target: root; color: root.invertColors ? root.textColor : root.bgColor
                              border.color: root.invertColors ? root.textColor : root.borderColor }
            PropertyChanges { target: label; color: root.invertColors ? root.bgColor : root.textColor }
            PropertyChanges { target: normalPicture; opacity: 1 }
        },
        State {
            name: "disabled"
            PropertyChanges { target: root; color: root.invertColors ? root.textColorDisabled : root.bgColorDisabled
                              border.color: root.invertColors ? root.textColorDisabled : root.borderColorDisabled }
            PropertyChanges { target: label; color: root.invertColors ? root.bgColorDisabled : root.textColorDisabled }
            PropertyChanges { target: disabledPicture; opacity: 1 }
        },
        State {
            name: "hovered"
            PropertyChanges { target: root; color: root.invertColors ? root.textColorHover : root.bgColorHover
                              border.color: root.invertColors ? root.textColorHover : root.borderColorHover }
            PropertyChanges { target: label; color: root.invertColors ? root.bgColorHover : root.textColorHover }
            PropertyChanges { target: hoverPicture; opacity: 1 }
        },
        State {
            name: "pressed"
            PropertyChanges { target: root; color: root.invertColors ? root.textColorPressed : root.bgColorPressed
                              border.color: root.invertColors ? root.textColorPressed : root.borderColorPressed }
            PropertyChanges { target: label; color: root.invertColors ? root.bgColorPressed : root.textColorPressed }
            PropertyChanges { target: pressedPicture; opacity: 1 }
        }
    ]

    transitions: Transition {
        ColorAnimation { duration: CommonProperties.ZQButtonAnimationSpeed }
        NumberAnimation { property: "opacity"; duration: CommonProperties.ZQButtonAnimationSpeed }
    }
}
