import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

CheckBox {
    id: control

    property real textLeftPadding: indicator.width + spacing

    tristate: true
    checkState: Qt.Unchecked
    leftPadding: 0
    spacing: 10
    font.family: RobotoFonts.robotoRegular.fontName
    font.pixelSize: CommonProperties.pixelSizeMedium

    readonly property bool showsPartial: control.enabled && control.checkState === Qt.PartiallyChecked

    indicator: Item {
        width: 14
        height: 15
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2

        Image {
            objectName: "indicatorPicture"
            anchors.fill: parent
            visible: !control.showsPartial
            source: !control.enabled ? "checkbox-disabled.svg"
                  : control.checkState === Qt.Checked ? "checkbox-checked.svg"
                  : "checkbox-empty.svg"
        }
        Rectangle {
            objectName: "partialSquare"
            anchors.fill: parent
            visible: control.showsPartial
            color: "white"
            border.width: 4
            border.color: CommonProperties.colorCheckBoxPartiallyChecked
        }
    }

    contentItem: Text {
        objectName: "label"
        leftPadding: control.textLeftPadding
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: control.enabled ? CommonProperties.colorCommonGray : CommonProperties.colorTextGrayDisabled
    }
}
