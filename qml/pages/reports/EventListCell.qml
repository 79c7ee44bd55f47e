import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// One text cell of a journal row. Event texts are never read as markup.
Rectangle {
    id: root

    property int cellWidth: 100
    property string cellText: ""

    width: cellWidth
    height: parent ? parent.height : 18
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    color: "transparent"

    ZQLabel {
        objectName: "cellLabel"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: root.cellText
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.pixelSize: CommonProperties.pixelSizeSmall
        lineHeight: 1.0
    }
}
