import QtQuick 2.8
import QtQuick.Controls 2.1
import "CommonProperties.js" as CommonProperties

// One object of the backup storage: its check box with the detection name, the restore
// error in red when there is one, and its detail lines. Names and paths are the
// storage's texts: shown as plain text.
ItemDelegate {
    id: root

    required property int index
    required property string detectName
    required property bool toRemove
    required property string errorInfo
    required property var additionalInfo

    property bool canCheck: true

    signal checkClicked(bool checked)

    padding: 0
    spacing: 0
    background: Item {}
    hoverEnabled: false

    contentItem: Column {
        leftPadding: 20
        rightPadding: 24
        spacing: 0

        ZQCheckBox {
            id: checkBox
            objectName: "rowCheckBox"
            enabled: root.canCheck
            text: root.detectName
            checkState: root.toRemove ? Qt.Checked : Qt.Unchecked
            // One click checks or unchecks: a row is never partly checked.
            nextCheckState: function () { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
            onClicked: {
                root.checkClicked(checked)
                checkState = Qt.binding(function () { return root.toRemove ? Qt.Checked : Qt.Unchecked })
            }
        }

        Column {
            leftPadding: checkBox.leftPadding + checkBox.textLeftPadding
            spacing: 2

            ZQLabel {
                objectName: "errorLine"
                width: 669
                visible: root.errorInfo !== ""
                text: root.errorInfo
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorTextStorageError
            }

            Repeater {
                model: root.additionalInfo
                ZQLabel {
                    required property string modelData
                    objectName: "detailLine"
                    width: 669
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    color: CommonProperties.colorLightGray
                }
            }
        }
    }
}
