import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

Item {
    id: root

    property bool expanded: false

    signal clicked()
    signal toggled()

    implicitWidth: 25
    implicitHeight: 20

    function flip() {
        root.clicked()
        root.expanded = !root.expanded
    }

    onToggled: flip()

    state: mouseArea.pressed ? "pressed" : mouseArea.containsMouse ? "hovered" : "active"

    Item {
        anchors.fill: parent
        anchors.topMargin: root.expanded ? 1 : 2
        anchors.bottomMargin: root.expanded ? 2 : 1
        anchors.leftMargin: 3
        anchors.rightMargin: 1
        rotation: root.expanded ? 180 : 0

        Image { id: normalPicture; objectName: "picture"; anchors.centerIn: parent; source: "path.svg"; opacity: 0 }
        Image { id: hoverPicture; objectName: "pictureHover"; anchors.centerIn: parent; source: "path-hover.svg"; opacity: 0 }
        Image { id: pressedPicture; objectName: "picturePressed"; anchors.centerIn: parent; source: "path-pressed.svg"; opacity: 0 }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.flip()
    }

    states: [
        State { name: "active"; PropertyChanges { target: normalPicture; opacity: 1 } },
        State { name: "hovered"; PropertyChanges { target: hoverPicture; opacity: 1 } },
        State { name: "pressed"; PropertyChanges { target: pressedPicture; opacity: 1 } }
    ]

    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: CommonProperties.ZQButtonAnimationSpeed }
    }
}
