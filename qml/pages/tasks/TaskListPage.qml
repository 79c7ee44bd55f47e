import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.taskList 1.0
import "CommonFunctions.js" as FunctionsLib

// A list of tasks under a page header: the scan tasks page and the update tasks page differ
// only in their title and their model's mode.
Page {
    id: page

    property string pageTitle: ""
    property bool scanTasksMode: true
    readonly property alias taskListModel: taskListModel
    readonly property alias listView: listView

    // The reports on the task's component. A task page opened from the reports page goes
    // back to that one page rather than stacking a second on top of it.
    function openReport(taskReportType) {
        if (stack.getItemName(1) === "Reports") {
            stack.pop()
            stack.pop()
        }
        stack.pushWithParams("Reports", { startupComponentId: taskReportType })
    }

    header: ZQPageHeader {
        title: page.pageTitle
    }

    TaskListModel {
        id: taskListModel
    }

    ZQScrollableListView {
        id: listView
        objectName: "taskList"
        anchors.fill: parent
        spacing: 0
        clip: true
        model: taskListModel
        delegate: TaskDelegate {
            userRole: serviceConnection.currentUserRole
            scanTasksMode: taskListModel.scanTasksMode
            defaultUpdateTaskId: taskListModel.defaultUpdateTaskId
            rollbackAvailable: taskListModel.isRollbackAvailable
            onStartClicked: taskListModel.startTask(taskId)
            onStopClicked: taskListModel.stopTask(taskId)
            onDeleteClicked: taskListModel.deleteTask(taskId)
            onRollbackClicked: taskListModel.rollbackUpdate()
            onReportClicked: page.openReport(taskReportType)
        }
        section.property: "taskId"
        section.delegate: Rectangle {
            width: ListView.view.width
            height: 3
            color: "white"
            ZQLineBreak {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                width: undefined
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Component.onCompleted: taskListModel.scanTasksMode = page.scanTasksMode
}
