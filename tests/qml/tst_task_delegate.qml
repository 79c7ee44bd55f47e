import QtQuick 2.8
import QtTest 1.2
import zq.qt.application.taskList 1.0
import zq.qt.userRoles 1.0
import "../../qml"

// What a task row offers by state, permissions and role; the row reads the context's
// serviceConnection and stack, which are this item's properties here.
Item {
    id: top
    width: 735
    height: 600

    property QtObject serviceConnection: QtObject {
        property int currentUserRole: UserRoles.Admin
    }
    property QtObject stack: QtObject {
        property var pushed: []
        function getItemName(i) { return "ScanTasks" }
        function pop() {}
        function pushWithParams(page, params) { pushed.push(page + ":" + params.startupComponentId) }
    }
    property var urlHelper: ({ OpenUrlExternally: function (l) {} })

    QtObject {
        id: fakeModel
        property bool scanTasksMode: true
        property int defaultUpdateTaskId: 6
        property bool isRollbackAvailable: false
        property var calls: []
        function startTask(id) { calls.push("start " + id) }
        function stopTask(id) { calls.push("stop " + id) }
        function deleteTask(id) { calls.push("delete " + id) }
        function rollbackUpdate() { calls.push("rollback") }
    }

    // The roles a list view would give the row.
    property string taskName: ""
    property var taskId: 0
    property bool cannotBeDeleted: false
    property bool canBeStarted: false
    property bool canBeStopped: false
    property bool showFullInfo: false
    property bool showStartButton: true
    property bool showStopButton: true
    property int currentState: 6
    property int taskReportType: 11
    property int progressValue: 0
    property var progressInfo: []
    property string summary: ""
    property string resultInfo: ""
    property bool resultIsError: false

    Item {
        id: holder
        width: 735
        height: 400
        TaskDelegate { id: delegate; listModel: fakeModel }
    }

    TestCase {
        name: "TaskDelegate"
        when: windowShown

        function row(fields) {
            var base = { taskName: "Task", taskId: 30, cannotBeDeleted: false, canBeStarted: true, canBeStopped: true,
                         showFullInfo: false, showStartButton: true, showStopButton: true, currentState: 6,
                         taskReportType: 11, progressValue: 0, progressInfo: [], summary: "Last start", resultInfo: "",
                         resultIsError: false }
            for (var key in fields)
                base[key] = fields[key]
            top.showFullInfo = false
            findChild(delegate, "content").showFullInfo = false
            for (var role in base)
                top[role] = base[role]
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

        function init() {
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

        function test_clicksCallTheModel() {
            var item = row({ taskId: 2 })
            mouseClick(child(item, "startStopButton"))
            item = row({ taskId: 2, currentState: TaskListModel.TaskStateStarted })
            mouseClick(child(item, "startStopButton"))
            item = row({ taskId: 101, cannotBeDeleted: false })
            mouseClick(child(item, "deleteControl"))
            compare(fakeModel.calls, ["start 2", "stop 2", "delete 101"])
            mouseClick(child(item, "reportButton"))
            compare(stack.pushed[stack.pushed.length - 1], "Reports:11")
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
            waitForRendering(delegate)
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
