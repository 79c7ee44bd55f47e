import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

Row {
    id: root

    property real value: 20

    readonly property real position: Math.max(0, Math.min(100, value)) / 100

    spacing: 8

    Item {
        width: 300
        height: 16
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            objectName: "fill"
            width: root.position * 300
            height: parent.height
            color: CommonProperties.colorControlDarkGreen
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: CommonProperties.colorControlLightGray
        }
    }

    Text {
        objectName: "label"
        anchors.verticalCenter: parent.verticalCenter
        text: Math.floor(Math.max(0, Math.min(100, root.value))) + "%"
        font.family: RobotoFonts.robotoRegular.fontName
        font.pixelSize: CommonProperties.pixelSizeSmall
        color: CommonProperties.colorLightGray
    }
}
