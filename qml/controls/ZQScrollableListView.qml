import QtQuick 2.8
import QtQuick.Controls 2.1

ListView {
    id: root

    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ZQScrollBar {}

    Component.onCompleted: forceActiveFocus()

    add: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 450; easing.type: Easing.OutCubic }
    }
    remove: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 200 }
    }
    removeDisplaced: Transition {
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            ParallelAnimation {
                NumberAnimation { properties: "x,y"; duration: 250; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; to: 1; duration: 250 }
            }
        }
    }
}
