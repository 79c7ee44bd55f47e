import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.3
import zq.customFonts 1.0
import zq.qt.application.protectionStateInfo 1.0
import zq.qt.userRoles 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// One protection issue: title, description and the one action of its kind. The row only
// asks for its action; the page carries it out, and the user's role decides what may be
// pressed.
ItemDelegate {
    id: issue

    required property string issueTitle
    required property string issueDescription
    required property int actionsType
    required property string taskName
    required property bool available

    property int userRole: UserRoles.None
    readonly property bool isAdmin: (userRole & UserRoles.Admin) !== 0
    // The scan or the enable action once its button was pressed: that button stays
    // disabled, and "starting..." shown, for as long as this row lives, whatever the
    // model reports for it afterwards.
    property int startedAction: ProtectionStateModel.ActionUnknown

    signal startTaskClicked(string taskName)
    signal stopTaskClicked(string taskName)
    signal storageLinkClicked()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    spacing: 0
    background: Item {}
    implicitHeight: content.implicitHeight + 20

    function startAndWait(action) {
        issue.startTaskClicked(issue.taskName)
        issue.startedAction = action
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
            text: issue.issueTitle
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
                text: issue.issueDescription
                textFormat: Text.PlainText
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorLightGray
            }
        }
        ZQButtonAsLink {
            objectName: "storageLink"
            visible: issue.actionsType === ProtectionStateModel.ActionStorageLink
            enabled: issue.userRole !== UserRoles.User
            text: qsTrId("link-go to Storage")
            onClicked: issue.storageLinkClicked()
        }
        ZQButton {
            objectName: "updateButton"
            readonly property bool starts: issue.actionsType === ProtectionStateModel.ActionStartUpdate
            visible: starts || issue.actionsType === ProtectionStateModel.ActionStopUpdate
            width: CommonProperties.TaskActionsButtonWidth
            Layout.preferredWidth: CommonProperties.TaskActionsButtonWidth
            enabled: issue.available && issue.userRole !== UserRoles.Auditor
            invertColors: starts
            text: starts ? qsTrId("button-Start") : qsTrId("button-Stop")
            onClicked: {
                if (starts)
                    issue.startTaskClicked(issue.taskName)
                else
                    issue.stopTaskClicked(issue.taskName)
            }
        }
        Row {
            spacing: 8
            visible: scanButton.visible || enableButton.visible

            ZQButton {
                id: scanButton
                objectName: "scanButton"
                visible: issue.actionsType === ProtectionStateModel.ActionStartScan
                width: CommonProperties.TaskActionsButtonWidth
                enabled: issue.startedAction !== ProtectionStateModel.ActionStartScan
                         && issue.available && issue.isAdmin
                invertColors: true
                text: qsTrId("button-Start")
                onClicked: issue.startAndWait(ProtectionStateModel.ActionStartScan)
            }
            ZQButton {
                id: enableButton
                objectName: "enableButton"
                visible: issue.actionsType === ProtectionStateModel.ActionEnableComponent
                width: CommonProperties.TaskActionsButtonWidth
                enabled: issue.startedAction !== ProtectionStateModel.ActionEnableComponent
                         && issue.available && issue.isAdmin
                invertColors: true
                text: qsTrId("button-Enable")
                onClicked: issue.startAndWait(ProtectionStateModel.ActionEnableComponent)
            }
            ZQLabel {
                id: showInProgress
                objectName: "showInProgress"
                visible: issue.startedAction !== ProtectionStateModel.ActionUnknown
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
