import QtQuick 2.8
import QtQuick.Layouts 1.1
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.taskList 1.0
import zq.qt.userRoles 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// One task row: name, summary and result, start or stop, the report, the progress while it
// runs, and the details (scan counters; the rollback link of the default update task).
// Names and texts come from the service: plain text only. The row asks for each command;
// the page carries it out.
ItemDelegate {
    id: root

    required property string taskName
    required property var taskId
    required property bool cannotBeDeleted
    required property bool canBeStarted
    required property bool canBeStopped
    required property bool showFullInfo
    required property bool showStartButton
    required property bool showStopButton
    required property int currentState
    required property int taskReportType
    required property int progressValue
    required property var progressInfo
    required property string summary
    required property string resultInfo
    required property bool resultIsError

    // From the page: the user's role, and its model's mode, default update task and
    // whether that task's last update can be rolled back.
    property int userRole: UserRoles.None
    property bool scanTasksMode: false
    property int defaultUpdateTaskId: -1
    property bool rollbackAvailable: false

    readonly property bool isAuditor: userRole === UserRoles.Auditor
    readonly property bool isDefaultUpdateTask: taskId === defaultUpdateTaskId
    // The model marks a task that has just stopped; its details then open by themselves.
    readonly property bool justStopped: root.showFullInfo

    signal startClicked(var taskId)
    signal stopClicked(var taskId)
    signal deleteClicked(var taskId)
    signal reportClicked(int taskReportType)
    signal rollbackClicked()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    padding: 0
    spacing: 0
    background: Item {}
    hoverEnabled: false

    function isCanBeStopped(taskState, canBeStopped) {
        return !isAuditor && canBeStopped
                && (taskState === TaskListModel.TaskStateStarted || taskState === TaskListModel.TaskStateStopping
                    || taskState === TaskListModel.TaskStatePausing || taskState === TaskListModel.TaskStateSuspended)
    }
    function isCanBeStarted(taskState, canBeStarted) {
        return !isAuditor && canBeStarted
                && (taskState === TaskListModel.TaskStateStopped || taskState === TaskListModel.TaskStateSuspended
                    || taskState === TaskListModel.TaskStateStarting || taskState === TaskListModel.TaskStateResuming)
    }
    function isRunning(taskState) {
        return taskState === TaskListModel.TaskStateStarted || taskState === TaskListModel.TaskStateStarting
                || taskState === TaskListModel.TaskStateStopping || taskState === TaskListModel.TaskStateResuming
    }

    contentItem: ColumnLayout {
        id: content
        objectName: "content"

        property bool showFullInfo: false
        readonly property bool shortInfoOnly: progressInfo.length === 0 && !root.isDefaultUpdateTask

        spacing: 0
        x: 20
        width: root.width - 40

        states: State {
            name: "expand"
            when: root.justStopped
            PropertyChanges { target: content; showFullInfo: true }
            PropertyChanges { target: expander; expanded: true }
        }

        RowLayout {
            id: titleLine
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 0

            Item {
                id: titleArea
                Layout.fillWidth: true
                Layout.minimumHeight: 43
                implicitHeight: 43

                ZQLabel {
                    id: nameLabel
                    objectName: "taskName"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 7
                    textValue: taskName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, titleLine.width - expander.width - 26)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !content.shortInfoOnly
                    visible: enabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: expander.toggled()
                }
                MouseArea {
                    id: deleteControl
                    objectName: "deleteControl"
                    anchors.left: nameLabel.right
                    width: 26
                    height: parent.height
                    visible: !cannotBeDeleted && currentState === TaskListModel.TaskStateStopped
                    enabled: visible
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.deleteClicked(root.taskId)
                    Image {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 6
                        width: 10
                        height: 10
                        source: "delete-icon"
                    }
                }
            }

            ZQExpander {
                id: expander
                objectName: "expander"
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.topMargin: 12
                visible: (root.scanTasksMode && !content.shortInfoOnly && root.isCanBeStarted(currentState, true))
                         || root.isDefaultUpdateTask
                onClicked: content.showFullInfo = !content.showFullInfo
            }
        }

        // Two plain texts in a row that wraps: the result may have the error colour.
        Flow {
            objectName: "summaryLine"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4

            Text {
                objectName: "summary"
                width: Math.min(implicitWidth, parent.width)
                text: summary
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorLightGray
            }
            Text {
                objectName: "result"
                visible: resultInfo !== ""
                width: Math.min(implicitWidth, parent.width)
                text: resultInfo
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: resultIsError ? CommonProperties.colorAppInfoTaskError : CommonProperties.colorLightGray
            }
        }

        Item { implicitHeight: 9 }

        RowLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 8

            ZQButton {
                id: startStopButton
                objectName: "startStopButton"
                Layout.preferredWidth: CommonProperties.TaskActionsButtonWidth
                Layout.preferredHeight: 32
                readonly property bool startText: root.isCanBeStarted(currentState, true)
                text: startText ? qsTrId("button-Start") : qsTrId("button-Stop")
                visible: root.isCanBeStarted(currentState, showStartButton) || root.isCanBeStopped(currentState, showStopButton)
                enabled: !root.isAuditor
                         && ((currentState === TaskListModel.TaskStateStopped && canBeStarted)
                             || (currentState === TaskListModel.TaskStateStarted && canBeStopped))
                onClicked: {
                    if (root.isCanBeStarted(currentState, canBeStarted))
                        root.startClicked(root.taskId)
                    else if (root.isCanBeStopped(currentState, canBeStopped))
                        root.stopClicked(root.taskId)
                }
            }
            ZQButton {
                objectName: "reportButton"
                Layout.preferredWidth: 148
                Layout.preferredHeight: 32
                text: qsTrId("button-Show report")
                onClicked: root.reportClicked(root.taskReportType)
            }
            ZQProgressBar {
                objectName: "progressBar"
                value: progressValue
                opacity: root.isRunning(currentState) ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: CommonProperties.ZQButtonAnimationSpeed } }
            }
        }

        Item {
            implicitHeight: 16
            visible: details.visible
        }

        Column {
            id: details
            objectName: "details"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            spacing: 2
            visible: content.showFullInfo && !content.shortInfoOnly

            Repeater {
                model: progressInfo
                ZQLabel {
                    required property string modelData
                    textValue: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    color: CommonProperties.colorLightGray
                }
            }
            ZQLabel {
                objectName: "rollbackLink"
                visible: root.isDefaultUpdateTask
                readonly property bool available: root.rollbackAvailable
                textValue: qsTrId("link-Rollback update")
                textFormat: Text.PlainText
                font.pixelSize: CommonProperties.pixelSizeSmall
                link: available
                color: available ? CommonProperties.colorLink : CommonProperties.colorLightGray
                whenClicked: function () { root.rollbackClicked() }
            }
        }

        Item { implicitHeight: 19 }
    }
}
