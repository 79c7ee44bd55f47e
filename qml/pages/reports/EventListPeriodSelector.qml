import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// The period type, the arrows to the previous and next period, and the period's text.
Row {
    id: root

    property string periodText: ""
    property bool canBePeriodIncreased: true
    property bool canBePeriodDecreased: true
    property var periods: []
    property var currentPeriod

    signal buttonFuturePressed()
    signal buttonPastPressed()

    function selectValue(value) {
        for (var i = 0; i < levels.count; ++i) {
            if (levels.get(i).levelValue == value) {
                combo.currentIndex = i
                return
            }
        }
        combo.currentIndex = -1
    }

    spacing: 0
    height: 24

    ListModel { id: levels }

    ZQLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTrId("reports-Period:")
        color: CommonProperties.colorCommonBlack
        font.pixelSize: CommonProperties.pixelSizeSmall
    }
    Item { width: 8; height: 1 }
    ZQComboBox {
        id: combo
        objectName: "periodCombo"
        width: 128
        height: 24
        borderColor: CommonProperties.colorButtonBorderGray
        borderWidth: 1
        font.pixelSize: CommonProperties.pixelSizeSmall
        textRole: "levelName"
        model: levels
        onCurrentIndexChanged: {
            if (currentIndex >= 0 && currentIndex < levels.count)
                root.currentPeriod = levels.get(currentIndex).levelValue
        }
    }
    Item { width: 4 + 8; height: 1 }
    ZQButton {
        objectName: "pastButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        text: ""
        borderColor: "transparent"
        borderColorHover: "transparent"
        borderColorPressed: "transparent"
        borderColorDisabled: "transparent"
        bgColorDisabled: "transparent"
        image: "icon-arrow-left-normal.svg"
        imageHover: "icon-arrow-left-hover.svg"
        imagePressed: "icon-arrow-left-pressed.svg"
        imageDisabled: "icon-arrow-left-disabled.svg"
        enabled: root.canBePeriodDecreased
        onClicked: root.buttonPastPressed()
    }
    Item { width: 8; height: 1 }
    ZQLabel {
        objectName: "periodText"
        anchors.verticalCenter: parent.verticalCenter
        width: 230
        text: root.periodText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        font.pixelSize: CommonProperties.pixelSizeSmall
    }
    Item { width: 8; height: 1 }
    ZQButton {
        objectName: "futureButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        text: ""
        borderColor: "transparent"
        borderColorHover: "transparent"
        borderColorPressed: "transparent"
        borderColorDisabled: "transparent"
        bgColorDisabled: "transparent"
        image: "icon-arrow-right-normal.svg"
        imageHover: "icon-arrow-right-hover.svg"
        imagePressed: "icon-arrow-right-pressed.svg"
        imageDisabled: "icon-arrow-right-disabled.svg"
        enabled: root.canBePeriodIncreased
        onClicked: root.buttonFuturePressed()
    }

    Component.onCompleted: {
        for (var i = 0; i < periods.length; ++i)
            levels.append({ levelName: periods[i].name, levelValue: periods[i].value })
        selectValue(currentPeriod)
    }
}
