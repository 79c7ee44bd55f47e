import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: CommonProperties.colorControlLightGray
}
