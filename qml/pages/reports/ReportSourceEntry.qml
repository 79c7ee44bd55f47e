import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// One entry of the report sources: its name, highlighted while its source is shown.
Item {
    id: root

    property string text: ""
    property bool active: false
    property int lineHeight: 18
    // Added to the height of the lines of the name.
    property int extraHeight: 0
    property string highlightColor: "#009A82"

    signal selected()

    height: label.lineCount * lineHeight + extraHeight

    Rectangle {
        visible: root.active
        color: root.highlightColor
        width: parent.width
        height: label.height + 10
        anchors.verticalCenter: label.verticalCenter
    }
    Text {
        id: label
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: root.active ? "#ffffff" : "#000000"
        font.family: RobotoFonts.robotoRegular.fontName
        font.pixelSize: CommonProperties.pixelSizeSmall
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.selected()
    }
}
