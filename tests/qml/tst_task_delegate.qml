import QtQuick 2.8
import QtTest 1.2
import zq.qt.application.taskList 1.0
import zq.qt.userRoles 1.0
import "../../qml"

// What a task row offers by state, permissions and role, given its roles and what the page
// hands down as a list view and the task page give them; and where the page takes a
// row's request for its report. The page reads the context's serviceConnection and stack,
// which are this item's properties here.
Item {
    id: top
    width: 735
    height: 600

    property QtObject serviceConnection: QtObject {
        property int currentUserRole: UserRoles.Admin
    }
    property QtObject stack: QtObject {
        property string below: "ScanTasks"
        property var calls: []
        function getItemName(i) { return i === 1 ? below : "ScanTasks" }
        function pop() { calls.push("pop") }
        function pushWithParams(page, params) { calls.push(page + ":" + params.startupComponentId) }
    }
    property var urlHelper: ({ OpenUrlExternally: function (l) {} })

    QtObject {
        id: fakeModel
        property bool scanTasksMode: true
        property int defaultUpdateTaskId: 6
        property bool isRollbackAvailable: false
        property var calls: []
    }

    Component {
        id: rowComponent
        TaskDelegate {
            userRole: serviceConnection.currentUserRole
            scanTasksMode: fakeModel.scanTasksMode
            defaultUpdateTaskId: fakeModel.defaultUpdateTaskId
            rollbackAvailable: fakeModel.isRollbackAvailable
            onStartClicked: fakeModel.calls.push("start " + taskId)
            onStopClicked: fakeModel.calls.push("stop " + taskId)
            onDeleteClicked: fakeModel.calls.push("delete " + taskId)
            onRollbackClicked: fakeModel.calls.push("rollback")
            onReportClicked: fakeModel.calls.push("report " + taskReportType)
        }
    }

    Component {
        id: pageComponent
        TaskListPage {}
    }

    Item {
        id: holder
        width: 735
        height: 400
    }

    TestCase {
        name: "TaskDelegate"
        when: windowShown

        // A row made anew, as the list view makes one, with these roles.
        function row(fields) {
            var base = { taskName: "Task", taskId: 30, cannotBeDeleted: false, canBeStarted: true, canBeStopped: true,
                         showFullInfo: false, showStartButton: true, showStopButton: true, currentState: 6,
                         taskReportType: 11, progressValue: 0, progressInfo: [], summary: "Last start", resultInfo: "",
                         resultIsError: false }
            for (var key in fields)
                base[key] = fields[key]
            // The last row out of the way of the clicks.
            if (lastRow !== null)
                lastRow.visible = false
            var delegate = createTemporaryObject(rowComponent, holder, base)
            verify(delegate !== null)
            lastRow = delegate
            // The layouts settle on the next polish.
            waitForRendering(delegate)
            wait(20)
            return delegate
        }
        function child(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        property var lastRow: null

        function init() {
            lastRow = null
            stack.below = "ScanTasks"
            stack.calls = []
            serviceConnection.currentUserRole = UserRoles.Admin
            fakeModel.scanTasksMode = true
            fakeModel.isRollbackAvailable = false
            fakeModel.calls = []
        }

        function test_stateTable_data() {
            // state, button shown, its text, enabled, progress shown, delete shown
            return [
                { tag: "Stopped", state: TaskListModel.TaskStateStopped, shown: true, text: "button-Start", enabled: true, progress: false, del: true },
                { tag: "Starting", state: TaskListModel.TaskStateStarting, shown: true, text: "button-Start", enabled: false, progress: true, del: false },
                { tag: "Started", state: TaskListModel.TaskStateStarted, shown: true, text: "button-Stop", enabled: true, progress: true, del: false },
                { tag: "Pausing", state: TaskListModel.TaskStatePausing, shown: true, text: "button-Stop", enabled: false, progress: false, del: false },
                { tag: "Suspended", state: TaskListModel.TaskStateSuspended, shown: true, text: "button-Start", enabled: false, progress: false, del: false },
                { tag: "Resuming", state: TaskListModel.TaskStateResuming, shown: true, text: "button-Start", enabled: false, progress: true, del: false },
                { tag: "Stopping", state: TaskListModel.TaskStateStopping, shown: true, text: "button-Stop", enabled: false, progress: true, del: false },
                { tag: "Unknown", state: TaskListModel.TaskStateUnknown, shown: false, text: "", enabled: false, progress: false, del: false },
            ]
        }
        function test_stateTable(data) {
            var item = row({ currentState: data.state, progressValue: 100 })
            var button = child(item, "startStopButton")
            compare(button.visible, data.shown)
            if (data.shown) {
                compare(button.text, data.text)
                compare(button.enabled, data.enabled)
            }
            tryCompare(child(item, "progressBar"), "opacity", data.progress ? 1 : 0)
            compare(child(item, "deleteControl").visible, data.del)
        }

        function test_auditorSeesNoStartOrStop() {
            serviceConnection.currentUserRole = UserRoles.Auditor
            for (var s = 0; s <= 7; ++s) {
                var item = row({ currentState: s })
                compare(child(item, "startStopButton").visible, false, "state " + s)
            }
            var update = row({ taskId: 6, taskReportType: 12 })
            compare(child(update, "expander").visible, true)
        }

        function test_clicksAskForTheCommands() {
            var item = row({ taskId: 2 })
            mouseClick(child(item, "startStopButton"))
            item = row({ taskId: 2, currentState: TaskListModel.TaskStateStarted })
            mouseClick(child(item, "startStopButton"))
            item = row({ taskId: 101, cannotBeDeleted: false })
            mouseClick(child(item, "deleteControl"))
            compare(fakeModel.calls, ["start 2", "stop 2", "delete 101"])
            mouseClick(child(item, "reportButton"))
            compare(fakeModel.calls[fakeModel.calls.length - 1], "report 11")
        }

        // Opened from the reports page, the task page goes back to that one reports page.
        function test_thePageOpensTheReportOfTheTask_data() {
            return [
                { tag: "from the main page", below: "MainWindow", calls: ["Reports:12"] },
                { tag: "from the reports page", below: "Reports", calls: ["pop", "pop", "Reports:12"] },
            ]
        }
        function test_thePageOpensTheReportOfTheTask(data) {
            var page = createTemporaryObject(pageComponent, holder)
            verify(page !== null)
            stack.below = data.below
            stack.calls = []
            page.openReport(12)
            compare(stack.calls, data.calls)
        }

        function test_customScanShowsNoStartButtonAndStatisticsEntriesADisabledOne() {
            var custom = row({ showStartButton: false, canBeStarted: false, canBeStopped: false })
            compare(child(custom, "startStopButton").visible, false)
            compare(child(custom, "deleteControl").visible, true)
            var gone = row({ canBeStarted: false, canBeStopped: false, cannotBeDeleted: true })
            compare(child(gone, "startStopButton").visible, true)
            compare(child(gone, "startStopButton").enabled, false)
            compare(child(gone, "deleteControl").visible, false)
        }

        function test_defaultUpdateTaskAlwaysHasTheRollbackLink() {
            fakeModel.scanTasksMode = false
            var item = row({ taskId: 6, taskReportType: 12 })
            var expander = child(item, "expander")
            compare(expander.visible, true)
            mouseClick(expander)
            var link = child(item, "rollbackLink")
            tryCompare(link, "visible", true)
            waitForRendering(item)
            wait(20)
            compare(link.link, false)
            mouseClick(link)
            compare(fakeModel.calls, [])
            fakeModel.isRollbackAvailable = true
            compare(link.link, true)
            mouseClick(link)
            compare(fakeModel.calls, ["rollback"])
        }

        function test_expanderNeedsDetailLines() {
            var item = row({ taskId: 30 })
            compare(child(item, "expander").visible, false)
            item = row({ taskId: 30, progressInfo: ["objects scanned: 5", "threats detected: 0"] })
            compare(child(item, "expander").visible, true)
            mouseClick(child(item, "expander"))
            tryCompare(child(item, "details"), "visible", true)
            item = row({ taskId: 30, progressInfo: ["objects scanned: 5"], showFullInfo: true })
            compare(child(item, "details").visible, true, "a task that has just stopped opens its details")
            item = row({ taskId: 30, progressInfo: ["objects scanned: 5"], currentState: TaskListModel.TaskStateStarted })
            compare(child(item, "expander").visible, false)
        }

        function test_namesAndResultsArePlainText() {
            var item = row({ taskName: "<b>bold</b>", resultInfo: "<i>x</i>", resultIsError: true })
            compare(child(item, "taskName").textFormat, Text.PlainText)
            compare(child(item, "result").textFormat, Text.PlainText)
            compare(child(item, "summary").textFormat, Text.PlainText)
            compare(child(item, "result").color, "#d74747")
        }
    }
}
