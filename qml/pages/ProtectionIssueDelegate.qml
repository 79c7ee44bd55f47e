import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.3
import zq.customFonts 1.0
import zq.qt.application.protectionStateInfo 1.0
import zq.qt.userRoles 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// One protection issue: title, description and the one action of its kind. The delegate
// only calls the model; the role decides what may be pressed.
ItemDelegate {
    id: issue

    readonly property int role: serviceConnection.currentUserRole
    readonly property bool isAdmin: (role & UserRoles.Admin) !== 0

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    spacing: 0
    background: Item {}
    implicitHeight: content.implicitHeight + 20

    function startAndWait(button) {
        protectionStateModel.startTask(taskName)
        showInProgress.visible = true
        button.enabled = false
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 20
        spacing: 8

        ZQLabel {
            objectName: "issueTitle"
            text: issueTitle
            textFormat: Text.PlainText
            font.pixelSize: CommonProperties.pixelSizeLarge
            color: CommonProperties.colorCommonGray
        }
        Column {
            Layout.fillWidth: true
            ZQLabel {
                objectName: "issueDescription"
                width: 690
                wrapMode: Text.WordWrap
                text: issueDescription
                textFormat: Text.PlainText
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorLightGray
            }
        }
        ZQButtonAsLink {
            objectName: "storageLink"
            visible: actionsType === ProtectionStateModel.ActionStorageLink
            enabled: issue.role !== UserRoles.User
            text: qsTrId("link-go to Storage")
            onClicked: stack.push("Storage")
        }
        ZQButton {
            objectName: "updateButton"
            visible: actionsType === ProtectionStateModel.ActionStartUpdate
                     || actionsType === ProtectionStateModel.ActionStopUpdate
            width: CommonProperties.TaskActionsButtonWidth
            Layout.preferredWidth: CommonProperties.TaskActionsButtonWidth
            enabled: available && issue.role !== UserRoles.Auditor
            invertColors: actionsType === ProtectionStateModel.ActionStartUpdate
            text: actionsType === ProtectionStateModel.ActionStartUpdate ? qsTrId("button-Start") : qsTrId("button-Stop")
            onClicked: {
                if (actionsType === ProtectionStateModel.ActionStartUpdate)
                    protectionStateModel.startTask(taskName)
                else
                    protectionStateModel.stopTask(taskName)
            }
        }
        Row {
            spacing: 8
            visible: scanButton.visible || enableButton.visible

            ZQButton {
                id: scanButton
                objectName: "scanButton"
                visible: actionsType === ProtectionStateModel.ActionStartScan
                width: CommonProperties.TaskActionsButtonWidth
                enabled: available && issue.isAdmin
                invertColors: true
                text: qsTrId("button-Start")
                onClicked: issue.startAndWait(scanButton)
            }
            ZQButton {
                id: enableButton
                objectName: "enableButton"
                visible: actionsType === ProtectionStateModel.ActionEnableComponent
                width: CommonProperties.TaskActionsButtonWidth
                enabled: available && issue.isAdmin
                invertColors: true
                text: qsTrId("button-Enable")
                onClicked: issue.startAndWait(enableButton)
            }
            ZQLabel {
                id: showInProgress
                objectName: "showInProgress"
                visible: false
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("protection center-starting...")
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorLightGray
            }
        }
        Item {
            height: 8
            width: 1
        }
    }
}
