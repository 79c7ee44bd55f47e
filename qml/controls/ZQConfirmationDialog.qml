import QtQuick 2.8
import QtQuick.Window 2.2
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

ApplicationWindow {
    id: dialog

    property string titleLabelText: ""
    property string descriptionLabelText: ""
    property string moreInfoLinkText: ""
    property string moreInfoLinkLink: ""
    property string noButtonText: ""
    property string yesButtonText: ""
    property bool yesButtonPreferable: true

    signal yesClicked()
    signal noClicked()

    title: Qt.application.name
    modality: Qt.ApplicationModal
    flags: Qt.Dialog | Qt.FramelessWindowHint
    width: 400
    height: 184
    minimumWidth: 400
    maximumWidth: 400
    minimumHeight: 184
    maximumHeight: 184

    background: Rectangle {
        z: 10
        color: "transparent"
        border.width: 1
        border.color: CommonProperties.colorMainBorder
    }

    header: ZQWindowHeader {
        id: dialogHeader
        windowToMove: dialog
        exitAction: function () { dialog.close() }
        showHelpButton: false
        showHideButton: false
    }

    Rectangle {
        id: content
        anchors.fill: parent
        color: "white"

        Text {
            id: titleLabel
            objectName: "titleLabel"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            text: dialog.titleLabelText
            textFormat: Text.PlainText
            color: CommonProperties.colorCommonGray
            font.family: RobotoFonts.robotoMedium.fontName
            font.weight: Font.Medium
            font.pixelSize: CommonProperties.pixelSizeMedium
        }
        Text {
            id: descriptionLabel
            objectName: "descriptionLabel"
            anchors.top: titleLabel.bottom
            anchors.topMargin: 8
            anchors.left: titleLabel.left
            anchors.right: titleLabel.right
            text: dialog.descriptionLabelText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: CommonProperties.colorCommonGray
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: CommonProperties.pixelSizeSmall
        }
        ZQLabel {
            objectName: "moreInfoLink"
            anchors.top: descriptionLabel.bottom
            anchors.topMargin: 8
            anchors.left: titleLabel.left
            link: true
            textValue: dialog.moreInfoLinkText
            linkValue: dialog.moreInfoLinkLink
            font.pixelSize: CommonProperties.pixelSizeSmall
        }
    }

    footer: Rectangle {
        id: footerArea
        objectName: "footer"
        height: 48
        color: "white"

        ZQButton {
            id: yesButton
            objectName: "yesButton"
            width: CommonProperties.YesNoButtonWidth
            anchors.verticalCenter: parent.verticalCenter
            x: dialog.yesButtonPreferable ? footerArea.width - 16 - width
                                          : footerArea.width - 16 - CommonProperties.YesNoButtonWidth - 8 - width
            text: dialog.yesButtonText
            invertColors: dialog.yesButtonPreferable
            onClicked: {
                dialog.yesClicked()
                dialog.close()
            }
        }
        ZQButton {
            id: noButton
            objectName: "noButton"
            width: CommonProperties.YesNoButtonWidth
            anchors.verticalCenter: parent.verticalCenter
            x: dialog.yesButtonPreferable ? footerArea.width - 16 - CommonProperties.YesNoButtonWidth - 8 - width
                                          : footerArea.width - 16 - width
            text: dialog.noButtonText
            invertColors: !dialog.yesButtonPreferable
            onClicked: {
                dialog.noClicked()
                dialog.close()
            }
        }
    }

    // A frameless window is not always repainted by the window manager on its own.
    Timer {
        id: repaintTimer
        interval: 100
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: {
            FunctionsLib.updateRecursive(dialogHeader)
            FunctionsLib.updateRecursive(content)
            FunctionsLib.updateRecursive(footerArea)
        }
    }

    onActiveChanged: {
        repaintTimer.interval = active ? 1000 : 100
        if (active)
            repaintTimer.restart()
    }
}
