import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.taskList 1.0
import "CommonFunctions.js" as FunctionsLib

// The databases update task, with the rollback of the last update.
TaskListPage {
    objectName: "UpdateTasks"
    pageTitle: qsTrId("header-Update")
    scanTasksMode: false
}
