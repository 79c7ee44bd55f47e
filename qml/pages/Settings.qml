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
            width: ListView.view.width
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
            SettingsLabel {
                width: parent.width
                heading: true
                textValue: qsTrId("settings-Morvantis Security Network")
            }
            Item { width: 1; height: 4 }
            SettingsLabel {
                width: parent.width
                textValue: qsTrId("settings-WUN description")
            }
            Item { width: 1; height: 4 }
            SettingsLabel {
                width: parent.width
                textValue: qsTrId("settings-WUN benefits description")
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
            SettingsLabel {
                x: 20
                width: parent.width - 20
                textValue: qsTrId("settings-WUN with statistics description")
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
            SettingsLabel {
                x: 20
                width: parent.width - 20
                textValue: qsTrId("settings-WUN without statistics description")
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

        delegate: SettingDelegate {
            width: list.width
            editable: page.isAdmin
            onStartClicked: settingsModel.startTask(settingId)
            onStopClicked: settingsModel.stopTask(settingId)
        }
    }
}
