import QtQuick 2.8
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// One column of scan counters under its title.
Item {
    id: root

    property string statTitle: "ComponentStatistics"
    property var statData: ListModel {}

    ZQLabel {
        id: header
        objectName: "statTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        text: root.statTitle
        color: CommonProperties.colorCommonGray
        font.pixelSize: CommonProperties.pixelSizeMedium
        font.family: RobotoFonts.robotoMedium.fontName
        font.weight: Font.Medium
    }

    ListView {
        id: list
        objectName: "statList"
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 56
        anchors.bottom: parent.bottom
        boundsBehavior: Flickable.StopAtBounds
        spacing: 2
        model: root.statData

        delegate: RowLayout {
            required property string statName
            required property var statValue

            width: ListView.view.width

            ZQLabel {
                Layout.alignment: Qt.AlignLeft
                Layout.fillWidth: true
                text: statName
                color: CommonProperties.colorCommonBlack
                font.pixelSize: CommonProperties.pixelSizeSmall
                elide: Text.ElideRight
            }
            ZQLabel {
                objectName: "statValue"
                Layout.alignment: Qt.AlignRight
                text: String(statValue)
                color: CommonProperties.colorCommonBlack
                font.pixelSize: CommonProperties.pixelSizeSmall
                horizontalAlignment: Text.AlignRight
            }
        }
    }
}
