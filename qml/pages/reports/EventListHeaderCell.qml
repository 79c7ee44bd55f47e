import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

// One header cell of the journal table: the column's title and, at its right edge, a
// separator that drags the column wider or narrower. Tells its width, at the start and at
// every change, so that the rows follow it.
Item {
    id: root

    required property int index
    required property string display

    signal resized(int column, real cellWidth)

    width: display === "" ? 32 : 168
    height: 32
    onWidthChanged: resized(index, width)
    Component.onCompleted: resized(index, width)

    ZQLabel {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: root.display
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.pixelSize: CommonProperties.pixelSizeSmall
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: CommonProperties.colorReportHeaderBorder
    }
    MouseArea {
        objectName: "columnSeparator"
        anchors.right: parent.right
        anchors.rightMargin: -3
        width: 7
        height: parent.height
        cursorShape: Qt.SplitHCursor
        preventStealing: true
        property real startX: 0
        property real startWidth: 0
        onPressed: {
            startX = mapToItem(null, mouse.x, 0).x
            startWidth = root.width
        }
        onPositionChanged: {
            if (pressed)
                root.width = Math.max(16, startWidth + mapToItem(null, mouse.x, 0).x - startX)
        }
    }
}
