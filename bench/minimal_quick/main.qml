import QtQuick 2.8
import QtQuick.Window 2.2

Window {
    width: 735
    height: 540
    visible: true
    color: "white"
}
