import QtQuick 2.8
import QtQuick.Window 2.2
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// The cloud network statement: read it (view mode), or accept or decline it before the
// computer takes part (selection mode).
ApplicationWindow {
    id: dialog

    property bool showEulaMode: false
    property var wunSettingsModel: null
    property bool changingWunStatisticsOption: false

    // Its own confirmation is open (the statement was declined).
    readonly property bool confirming: disableConfirmation.visible

    signal changeWunState(bool accepted)

    function exit() {
        dialog.hide()
        acceptButton.checked = false
        declineButton.checked = false
    }

    title: Qt.application.name
    modality: Qt.ApplicationModal
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 520
    height: CommonProperties.mainWindowHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    background: Rectangle {
        z: 10
        color: "transparent"
        border.width: 1
        border.color: CommonProperties.colorMainBorder
    }

    header: ZQWindowHeader {
        id: dialogHeader
        windowToMove: dialog
        exitAction: function () { dialog.exit() }
        showHelpButton: false
        showHideButton: false
        needDarkBackground: false
    }

    Rectangle {
        id: content
        anchors.fill: parent
        color: "white"

        Item {
            id: topRow
            anchors.top: parent.top
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            height: Math.max(benefits.height, wunIcon.height)

            Column {
                id: benefits
                x: 16
                width: 520 - wunIcon.width - 68
                spacing: 0

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: CommonProperties.colorCommonGray
                    font.family: RobotoFonts.robotoRegular.fontName
                    font.pixelSize: CommonProperties.pixelSizeLarge
                    text: qsTrId("wun-Participation in WUN")
                }
                Item { width: 1; height: 12 }
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [qsTrId("wun-Instant response to new threats"),
                                qsTrId("wun-High performance of protection components"),
                                qsTrId("wun-Decreased false positives rate")]
                        Row {
                            required property string modelData
                            width: parent.width
                            spacing: 8
                            Image {
                                source: "marker-for-wun"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                width: parent.width - 24
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                color: CommonProperties.colorCommonBlack
                                font.family: RobotoFonts.robotoRegular.fontName
                                font.pixelSize: CommonProperties.pixelSizeSmall
                                text: modelData
                            }
                        }
                    }
                }
                Item { width: 1; height: 12 }
                ZQLabel {
                    link: true
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    textValue: qsTrId("link-more info...")
                    linkValue: dialog.wunSettingsModel ? dialog.wunSettingsModel.moreInfoLink : ""
                }
            }
            Image {
                id: wunIcon
                anchors.right: parent.right
                anchors.rightMargin: 16
                width: 105
                height: 105
                sourceSize: Qt.size(width, height)
                source: "wun-black-icon"
            }
        }

        Rectangle {
            id: statementBox
            objectName: "statementBox"
            anchors.top: topRow.bottom
            anchors.topMargin: 18
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: dialog.showEulaMode ? line.top : choices.top
            anchors.bottomMargin: dialog.showEulaMode ? 16 : 12
            border.width: 1
            border.color: CommonProperties.colorWunEulaBorder

            Flickable {
                id: statementFlick
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                flickableDirection: Flickable.VerticalFlick
                contentWidth: width
                contentHeight: statementText.paintedHeight + 16
                ScrollBar.vertical: ZQScrollBar {}

                TextEdit {
                    id: statementText
                    objectName: "statementText"
                    x: 8
                    y: 8
                    width: statementFlick.width - 24
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WordWrap
                    horizontalAlignment: TextEdit.AlignJustify
                    textMargin: 0
                    font.family: RobotoFonts.robotoRegular.fontName
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    font.hintingPreference: Font.PreferNoHinting
                    renderType: Text.NativeRendering
                    color: CommonProperties.colorCommonGray
                    text: dialog.wunSettingsModel ? dialog.wunSettingsModel.wunEulaText : ""
                }
            }
        }

        Column {
            id: choices
            visible: !dialog.showEulaMode
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.bottom: line.top
            anchors.bottomMargin: 16
            spacing: 8

            ButtonGroup { id: choiceGroup }
            ZQRadioButton {
                id: acceptButton
                objectName: "acceptButton"
                width: dialog.width - 32
                boldText: true
                ButtonGroup.group: choiceGroup
                text: qsTrId("radiobutton-I confirm I accept WUN")
            }
            ZQRadioButton {
                id: declineButton
                objectName: "declineButton"
                width: dialog.width - 32
                ButtonGroup.group: choiceGroup
                text: qsTrId("radiobutton-I do not accept WUN")
            }
        }

        ZQLineBreak {
            id: line
            color: CommonProperties.colorControlDelimiterGray
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 64
        }

        ZQButton {
            id: okButton
            objectName: "okButton"
            anchors.top: line.bottom
            anchors.topMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            width: CommonProperties.YesNoButtonWidth
            invertColors: true
            enabled: dialog.showEulaMode || acceptButton.checked || declineButton.checked
            text: qsTrId("button-OK")
            onClicked: {
                if (acceptButton.checked) {
                    dialog.changeWunState(true)
                    dialog.exit()
                } else if (!dialog.showEulaMode) {
                    disableConfirmation.show()
                } else {
                    dialog.exit()
                }
            }
        }
    }

    DisableWUNDialog {
        id: disableConfirmation
        moreInfoLinkLink: dialog.wunSettingsModel ? dialog.wunSettingsModel.moreInfoLink : ""
        onYesClicked: {
            dialog.changeWunState(false)
            dialog.exit()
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
        }
    }

    onActiveChanged: {
        repaintTimer.interval = active ? 1000 : 100
        if (active)
            repaintTimer.restart()
    }
}
