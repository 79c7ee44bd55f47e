import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.taskList 1.0
import "CommonFunctions.js" as FunctionsLib

// The scan tasks: full, critical areas, custom, integrity and container scans.
TaskListPage {
    objectName: "ScanTasks"
    pageTitle: qsTrId("header-Scan")
    scanTasksMode: true
}
