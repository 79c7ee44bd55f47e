import QtQuick 2.8
import zq.customFonts 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties
import "ProductVersion.js" as Version

// The header of a frameless window: it moves the window, and carries the help,
// minimize and close buttons.
Item {
    id: root

    property var windowToMove: null
    property var minimizeAction: null
    property var exitAction: null
    property bool showHelpButton: true
    property bool showHideButton: true
    property bool needDarkBackground: true

    signal headerDoubleClick()

    width: parent ? parent.width : 0
    height: 32

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: root.needDarkBackground ? CommonProperties.colorHeaderBackgroundDark
                                       : CommonProperties.colorHeaderBackgroundLight
    }

    Row {
        id: titleRow
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Image {
            objectName: "productPicture"
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            source: "tuq-icon.svg"
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("localized-application-name").arg(Version.ProductVersionWithoutBuild)
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: CommonProperties.pixelSizeSmall
            color: root.needDarkBackground ? "#FFFFFF" : CommonProperties.colorCommonGray
        }
    }

    MouseArea {
        id: moveArea
        property point pressPoint: Qt.point(0, 0)

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttons.left

        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!root.windowToMove)
                return
            var cursor = mousePosition.cursorPos()
            root.windowToMove.x = cursor.x - pressPoint.x
            root.windowToMove.y = cursor.y - pressPoint.y
        }
        onDoubleClicked: root.headerDoubleClick()
    }

    // Above the move area, so that a click on the picture is its own.
    MouseArea {
        x: titleRow.x
        y: titleRow.y
        width: 16
        height: titleRow.height
        onClicked: screenSaver.TakeScreenshot(FunctionsLib.getAppWindow())
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        ZQButton {
            id: helpButton
            objectName: "helpButton"
            width: 48
            height: 32
            visible: root.showHelpButton
            text: ""
            border.width: 0
            bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
            borderColor: "transparent"; borderColorHover: "transparent"; borderColorPressed: "transparent"; borderColorDisabled: "transparent"
            image: root.needDarkBackground ? "icon-help-normal.svg" : "icon-help-black-normal.svg"
            imageHover: root.needDarkBackground ? "icon-help-hover.svg" : "icon-help-black-hover.svg"
            imagePressed: root.needDarkBackground ? "icon-help-pressed.svg" : "icon-help-black-pressed.svg"
            onClicked: urlHelper.OpenUrlExternally(onlineHelpLink)
        }
        ZQButton {
            id: minimizeButton
            objectName: "minimizeButton"
            width: 48
            height: 32
            visible: root.showHideButton
            text: ""
            border.width: 0
            bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
            borderColor: "transparent"; borderColorHover: "transparent"; borderColorPressed: "transparent"; borderColorDisabled: "transparent"
            image: "icon-minimize-normal.svg"
            imageHover: "icon-minimize-hover.svg"
            imagePressed: "icon-minimize-pressed.svg"
            onClicked: if (root.minimizeAction) root.minimizeAction()
        }
        ZQButton {
            id: closeButton
            objectName: "closeButton"
            width: 48
            height: 32
            text: ""
            border.width: 0
            bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
            borderColor: "transparent"; borderColorHover: "transparent"; borderColorPressed: "transparent"; borderColorDisabled: "transparent"
            image: root.needDarkBackground ? "icon-close-normal.svg" : "icon-close-black-normal.svg"
            imageHover: root.needDarkBackground ? "icon-close-hover.svg" : "icon-close-black-hover.svg"
            imagePressed: root.needDarkBackground ? "icon-close-pressed.svg" : "icon-close-black-pressed.svg"
            onClicked: if (root.exitAction) root.exitAction()
        }
    }
}
