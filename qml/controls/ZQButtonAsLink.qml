import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

Button {
    id: control

    flat: true
    padding: 0
    // The style's Button pads the sides by two more than `padding`.
    horizontalPadding: 0
    font.pixelSize: CommonProperties.pixelSizeSmall
    font.family: RobotoFonts.robotoRegular.fontName

    contentItem: Text {
        objectName: "label"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: CommonProperties.colorLink
        opacity: control.enabled ? 1.0 : 0.3
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {}

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
}
