import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

RadioButton {
    id: control

    property bool boldText: false

    spacing: 6
    padding: 0

    indicator: Image {
        objectName: "indicator"
        width: 14
        height: 14
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        source: (control.checked || control.down)
                ? (control.enabled ? "radio-checked.svg" : "radio-checked-disabled.svg")
                : (control.enabled ? "radio-empty.svg" : "radio-empty-disabled.svg")
    }

    contentItem: Text {
        objectName: "label"
        width: control.width - 40
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        topPadding: -1
        text: control.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: CommonProperties.colorCommonBlack
        font.pixelSize: CommonProperties.pixelSizeSmall
        font.family: control.boldText ? RobotoFonts.robotoMedium.fontName : RobotoFonts.robotoRegular.fontName
        font.weight: control.boldText ? Font.Medium : Font.Normal
        verticalAlignment: Text.AlignVCenter
    }
}
