import QtQuick 2.8
import QtQuick.Controls 2.1
import "CommonProperties.js" as CommonProperties

ScrollBar {
    id: control

    readonly property bool isVertical: orientation === Qt.Vertical
    readonly property bool needed: size < 1.0

    active: true
    hoverEnabled: true
    implicitWidth: 16
    implicitHeight: 16
    leftPadding: isVertical ? 9 : 0
    rightPadding: isVertical ? 2 : 0
    topPadding: isVertical ? 0 : 9
    bottomPadding: isVertical ? 0 : 2

    contentItem: Rectangle {
        objectName: "handle"
        implicitWidth: 5
        implicitHeight: 5
        visible: control.needed
        color: control.pressed ? CommonProperties.colorScrollContentPressed
             : control.hovered ? CommonProperties.colorScrollContentHovered
             : CommonProperties.colorScrollContent
    }

    background: Item {
        objectName: "track"
        visible: control.needed

        Rectangle {
            x: control.leftPadding
            y: control.topPadding
            width: control.availableWidth
            height: control.availableHeight
            color: CommonProperties.colorScrollBackground
        }
        // Along the outer edge: a transparent line, then a white one.
        Rectangle {
            x: control.isVertical ? parent.width - 1 : 0
            y: control.isVertical ? 0 : parent.height - 1
            width: control.isVertical ? 1 : parent.width
            height: control.isVertical ? parent.height : 1
            color: "transparent"
        }
        Rectangle {
            x: control.isVertical ? parent.width - 2 : 0
            y: control.isVertical ? 0 : parent.height - 2
            width: control.isVertical ? 1 : parent.width
            height: control.isVertical ? parent.height : 1
            color: CommonProperties.colorBackgroundWhite
        }
    }
}
