import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

// A ring drawn as two half-circles: one half turns into place, then the other follows.
Row {
    id: root

    property int loadtimer: 1500
    property color borderColor: CommonProperties.controlBusyIndicatorColor
    property int borderWidth: 2
    property bool running: false

    width: 16
    height: 16

    Item {
        width: 16
        height: 16

        Item {
            id: firstHalf
            objectName: "firstHalf"
            property bool shown: true
            anchors.fill: parent
            visible: root.running && shown
            Item {
                width: parent.width / 2
                height: parent.height
                clip: true
                Rectangle {
                    width: 16; height: 16; radius: 8
                    color: "transparent"
                    border.width: root.borderWidth
                    border.color: root.borderColor
                }
            }
        }
        Item {
            id: secondHalf
            objectName: "secondHalf"
            anchors.fill: parent
            visible: root.running
            rotation: 180
            Item {
                width: parent.width / 2
                height: parent.height
                clip: true
                Rectangle {
                    width: 16; height: 16; radius: 8
                    color: "transparent"
                    border.width: root.borderWidth
                    border.color: root.borderColor
                }
            }
        }
    }

    SequentialAnimation {
        running: root.running && root.visible
        loops: Animation.Infinite
        PropertyAction { target: firstHalf; property: "shown"; value: false }
        NumberAnimation { target: secondHalf; property: "rotation"; from: 180; to: 360; duration: root.loadtimer / 2 }
        PropertyAction { target: firstHalf; property: "shown"; value: true }
        NumberAnimation { target: firstHalf; property: "rotation"; from: 180; to: 360; duration: root.loadtimer / 2 }
    }
}
