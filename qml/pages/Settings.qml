import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.settings 1.0
import zq.qt.userRoles 1.0
import "CommonProperties.js" as CommonProperties

// The protection components with a switch each, and the cloud network (WUN) mode.
Page {
    id: page

    property bool showWunEula: false

    readonly property bool isAdmin: (serviceConnection.currentUserRole & UserRoles.Admin) !== 0
    readonly property bool wunLocked: !isAdmin || settingsModel.isWUNUnderPolicy
    // For the page log: the cloud network mode, whether it is locked, and an open dialog.
    readonly property string pageState: stateName(settingsModel.currentWunMode, wunLocked, eulaDialog.visible,
                                                  disableDialog.visible || eulaDialog.confirming)

    function stateName(mode, locked, statementOpen, confirmationOpen) {
        var state = "wun-extended"
        if (mode === SettingsModel.WunModeNone)
            state = "wun-off"
        else if (mode === SettingsModel.WunModeBasic)
            state = "wun-basic"
        if (locked)
            state += "-locked"
        if (statementOpen)
            state += "/statement"
        if (confirmationOpen)
            state += "/disable"
        return state
    }

    // The mode the statement's answer asks for.
    function modeFor(accepted, withStatistics) {
        if (!accepted)
            return SettingsModel.WunModeNone
        return withStatistics ? SettingsModel.WunModeExtended : SettingsModel.WunModeBasic
    }

    function remarkFor(availability) {
        switch (availability) {
        case SettingsModel.Available:
        case SettingsModel.NotCertified:
            return ""
        case SettingsModel.BasesNotLoaded:
            return qsTrId("settings-Remark about bases issue")
        case SettingsModel.InterceptorConfigureError:
            return qsTrId("settings-Remark about interceptor configuring error")
        case SettingsModel.InterceptorDriverError:
            return qsTrId("settings-Remark about interceptor driver error")
        case SettingsModel.NetworkServicesError:
            return qsTrId("settings-Remark about network interceptor driver error")
        case SettingsModel.NetworkInterceptorError:
            return qsTrId("settings-Remark about network services error")
        default:
            return qsTrId("settings-Remark about internal issue")
        }
    }

    header: ZQPageHeader {
        title: qsTrId("header-Settings")
    }

    background: Rectangle {
        color: CommonProperties.colorBackgroundWhite
    }

    SettingsModel {
        id: settingsModel
    }

    DisableWUNDialog {
        id: disableDialog
        moreInfoLinkLink: settingsModel.moreInfoLink
        onYesClicked: settingsModel.changeWUNState(SettingsModel.WunModeNone)
    }

    WUNEulaDialog {
        id: eulaDialog
        showEulaMode: page.showWunEula
        wunSettingsModel: settingsModel
        onChangeWunState: settingsModel.changeWUNState(page.modeFor(accepted, changingWunStatisticsOption))
    }

    // Once the caller is done: a notification's link raises the main window after pushing
    // the page, and the statement must come up above it.
    Component.onCompleted: {
        if (showWunEula)
            Qt.callLater(eulaDialog.show)
    }

    ZQScrollableListView {
        id: list
        objectName: "componentList"
        anchors.fill: parent
        spacing: 0
        clip: true
        model: settingsModel
        section.property: "settingId"
        section.delegate: Item {
            width: list.width
            height: 3
            ZQLineBreak {
                x: 20
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        header: Column {
            id: wunSection
            x: 20
            width: list.width - 40
            spacing: 1

            Item { width: 1; height: 20 }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: CommonProperties.colorCommonGray
                font.family: RobotoFonts.robotoMedium.fontName
                font.weight: Font.Medium
                font.pixelSize: CommonProperties.pixelSizeMedium
                text: qsTrId("settings-Morvantis Security Network")
            }
            Item { width: 1; height: 4 }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: CommonProperties.colorLightGray
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                text: qsTrId("settings-WUN description")
            }
            Item { width: 1; height: 4 }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: CommonProperties.colorLightGray
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                text: qsTrId("settings-WUN benefits description")
            }
            Item { width: 1; height: 4 }
            ZQLabel {
                link: true
                font.pixelSize: CommonProperties.pixelSizeSmall
                textValue: qsTrId("link-more info...")
                linkValue: settingsModel.moreInfoLink
            }
            Item { width: 1; height: 8 }
            ButtonGroup { id: wunKind }
            ZQRadioButton {
                id: withStatistics
                objectName: "withStatistics"
                width: parent.width
                ButtonGroup.group: wunKind
                enabled: !page.wunLocked && settingsModel.currentWunMode === SettingsModel.WunModeNone
                checked: settingsModel.currentWunMode !== SettingsModel.WunModeBasic
                text: qsTrId("settings-WUN with statistics")
            }
            Text {
                x: 20
                width: parent.width - 20
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: CommonProperties.colorLightGray
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                text: qsTrId("settings-WUN with statistics description")
            }
            Item { width: 1; height: 8 }
            ZQRadioButton {
                id: withoutStatistics
                objectName: "withoutStatistics"
                width: parent.width
                ButtonGroup.group: wunKind
                enabled: !page.wunLocked && settingsModel.currentWunMode === SettingsModel.WunModeNone
                checked: settingsModel.currentWunMode === SettingsModel.WunModeBasic
                text: qsTrId("settings-WUN without statistics")
            }
            Text {
                x: 20
                width: parent.width - 20
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: CommonProperties.colorLightGray
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                text: qsTrId("settings-WUN without statistics description")
            }
            Item { width: 1; height: 8 }
            ZQToggleButton {
                id: wunSwitch
                objectName: "wunSwitch"
                active: settingsModel.currentWunMode !== SettingsModel.WunModeNone
                enabled: !page.wunLocked
                textActive: qsTrId("button-Disable")
                textInactive: qsTrId("button-Enable")
                onToggled: {
                    if (value) {
                        eulaDialog.changingWunStatisticsOption = withStatistics.checked
                        page.showWunEula = false
                        eulaDialog.show()
                    } else {
                        disableDialog.show()
                    }
                }
            }
            Item { width: 1; height: 10 }
        }

        delegate: ItemDelegate {
            id: row
            width: list.width
            padding: 10
            background: null
            hoverEnabled: false

            contentItem: Row {
                enabled: page.isAdmin
                spacing: 8
                leftPadding: 10
                rightPadding: 10

                Column {
                    width: list.width - componentSwitch.width - busy.width - 56
                    spacing: 0
                    Item { width: 1; height: 4 }
                    Row {
                        width: parent.width
                        spacing: 6
                        Text {
                            id: nameText
                            width: Math.min(implicitWidth, parent.width)
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            color: CommonProperties.colorCommonGray
                            font.family: RobotoFonts.robotoMedium.fontName
                            font.weight: Font.Medium
                            font.pixelSize: CommonProperties.pixelSizeMedium
                            text: settingName
                        }
                        Text {
                            objectName: "remark"
                            anchors.baseline: nameText.baseline
                            width: parent.width - nameText.width - 6
                            visible: text !== ""
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            color: CommonProperties.colorLightGray
                            font.family: RobotoFonts.robotoMedium.fontName
                            font.weight: Font.Medium
                            font.pixelSize: CommonProperties.pixelSizeSmall
                            text: page.remarkFor(availabilityStatus)
                        }
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        color: CommonProperties.colorLightGray
                        font.family: RobotoFonts.robotoRegular.fontName
                        font.pixelSize: CommonProperties.pixelSizeSmall
                        text: settingDescription
                    }
                    Item { width: 1; height: 4 }
                }
                ZQBusyIndicator {
                    id: busy
                    anchors.verticalCenter: parent.verticalCenter
                    running: !settingLock && (settingStatus === SettingsModel.ComponentStateStarting
                                              || settingStatus === SettingsModel.ComponentStateStopping)
                    opacity: running ? 1 : 0
                }
                ZQToggleButton {
                    id: componentSwitch
                    objectName: "componentSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    active: settingStatus === SettingsModel.ComponentStateEnabled
                            || settingStatus === SettingsModel.ComponentStateStopping
                    enabled: !settingLock
                    textActive: qsTrId("button-Disable")
                    textInactive: qsTrId("button-Enable")
                    onToggled: {
                        if (value)
                            settingsModel.startTask(settingId)
                        else
                            settingsModel.stopTask(settingId)
                    }
                }
            }
        }
    }
}
