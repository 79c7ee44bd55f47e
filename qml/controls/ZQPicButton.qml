import QtQuick 2.8

Item {
    id: root

    property string source: "remove-rest.svg"

    signal clicked()

    implicitWidth: 10
    implicitHeight: 10

    Image {
        objectName: "picture"
        anchors.fill: parent
        source: root.source
        opacity: root.enabled ? 1.0 : 0.3
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
