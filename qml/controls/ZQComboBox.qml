import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

ComboBox {
    id: control

    property color borderColor: "transparent"
    property int borderWidth: 0

    implicitWidth: 120
    implicitHeight: 20
    leftPadding: 6
    rightPadding: 6
    currentIndex: 0

    // The text of one row: its entry `textRole` names, else the whole entry. Only an array
    // model's rows have `modelData`; a row of a model with roles has them on `model`.
    function entryText(model) {
        var entry = Array.isArray(control.model) || !control.textRole ? model.modelData : model
        if (entry !== undefined && entry !== null && control.textRole)
            entry = entry[control.textRole]
        return entry === undefined || entry === null ? "" : String(entry)
    }

    background: Rectangle {
        color: "transparent"
        border.color: control.borderColor
        border.width: control.borderWidth
    }

    indicator: Image {
        objectName: "indicator"
        width: 9
        height: 5
        source: "comboboxIndicator.svg"
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: (control.height - height) / 2
        opacity: control.enabled ? 1.0 : 0.3
    }

    contentItem: Text {
        objectName: "label"
        leftPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        text: control.displayText
        textFormat: Text.PlainText
        font.family: RobotoFonts.robotoRegular.fontName
        font.pixelSize: CommonProperties.pixelSizeSmall
        color: CommonProperties.comboBoxHeaderTextColor
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        opacity: control.enabled ? 1.0 : 0.3
    }

    delegate: MenuItem {
        required property var model
        required property int index

        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.entryText(model)
            textFormat: Text.PlainText
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: CommonProperties.pixelSizeSmall
            color: CommonProperties.comboBoxHeaderTextColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
    }

    popup: Popup {
        y: control.visualFocus ? control.height : control.height - 1
        width: control.width
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
        padding: 1

        contentItem: ListView {
            clip: true
            interactive: false
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            highlight: Rectangle { color: CommonProperties.comboBoxFocusLightColor }
        }

        background: Rectangle {
            color: CommonProperties.comboBoxBackgroundColor
            border.width: 1
            border.color: CommonProperties.comboBoxFocusLightColor
        }
    }
}
