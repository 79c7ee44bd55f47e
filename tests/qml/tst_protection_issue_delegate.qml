import QtQuick 2.8
import QtTest 1.2
import zq.qt.application.protectionStateInfo 1.0
import zq.qt.userRoles 1.0
import "../../qml"

// One protection issue on its own, given its roles and the user's role as a list view and
// the page give them: the control of each action, when it may be pressed, what a click
// asks of the page, and a started scan that stays started.
Item {
    id: top
    width: 735
    height: 300

    Component {
        id: issueComponent
        ProtectionIssueDelegate {
            property var asked: []
            issueTitle: "Title"
            issueDescription: "Description"
            actionsType: ProtectionStateModel.ActionNone
            taskName: "Scan_My_Computer"
            available: true
            userRole: UserRoles.Admin
            onStartTaskClicked: asked.push("start " + taskName)
            onStopTaskClicked: asked.push("stop " + taskName)
            onStorageLinkClicked: asked.push("storage")
        }
    }

    TestCase {
        name: "ProtectionIssueDelegate"
        when: windowShown

        function issue(fields) {
            var item = createTemporaryObject(issueComponent, top, fields)
            verify(item !== null)
            waitForRendering(item)
            return item
        }
        function child(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function test_oneControlPerAction_data() {
            return [
                { tag: "storage link", action: ProtectionStateModel.ActionStorageLink, shown: "storageLink", text: "link-go to Storage" },
                { tag: "start update", action: ProtectionStateModel.ActionStartUpdate, shown: "updateButton", text: "button-Start", inverted: true },
                { tag: "stop update", action: ProtectionStateModel.ActionStopUpdate, shown: "updateButton", text: "button-Stop", inverted: false },
                { tag: "start scan", action: ProtectionStateModel.ActionStartScan, shown: "scanButton", text: "button-Start", inverted: true },
                { tag: "enable", action: ProtectionStateModel.ActionEnableComponent, shown: "enableButton", text: "button-Enable", inverted: true },
                { tag: "none", action: ProtectionStateModel.ActionNone, shown: "" },
            ]
        }
        function test_oneControlPerAction(data) {
            var item = issue({ actionsType: data.action, issueTitle: "<b>Title</b>", issueDescription: "<i>why</i>" })
            var controls = ["storageLink", "updateButton", "scanButton", "enableButton"]
            for (var i = 0; i < controls.length; ++i)
                compare(child(item, controls[i]).visible, controls[i] === data.shown, controls[i])
            if (data.shown !== "") {
                compare(child(item, data.shown).text, data.text)
                if (data.inverted !== undefined)
                    compare(child(item, data.shown).invertColors, data.inverted)
            }
            compare(child(item, "showInProgress").visible, false)
            compare(child(item, "issueTitle").text, "<b>Title</b>")
            compare(child(item, "issueTitle").textFormat, Text.PlainText)
            compare(child(item, "issueDescription").textFormat, Text.PlainText)
        }

        // role, available; then whether the storage link, the update button and the scan
        // (and enable) button may be pressed
        function test_enabledByRoleAndAvailability_data() {
            return [
                { tag: "admin", role: UserRoles.Admin, available: true, storage: true, update: true, scan: true },
                { tag: "admin, not available", role: UserRoles.Admin, available: false, storage: true, update: false, scan: false },
                { tag: "user", role: UserRoles.User, available: true, storage: false, update: true, scan: false },
                { tag: "auditor", role: UserRoles.Auditor, available: true, storage: true, update: false, scan: false },
                { tag: "admin and auditor", role: UserRoles.Admin | UserRoles.Auditor, available: true, storage: true, update: true, scan: true },
            ]
        }
        function test_enabledByRoleAndAvailability(data) {
            var actions = [
                [ProtectionStateModel.ActionStorageLink, "storageLink", data.storage],
                [ProtectionStateModel.ActionStartUpdate, "updateButton", data.update],
                [ProtectionStateModel.ActionStopUpdate, "updateButton", data.update],
                [ProtectionStateModel.ActionStartScan, "scanButton", data.scan],
                [ProtectionStateModel.ActionEnableComponent, "enableButton", data.scan],
            ]
            for (var i = 0; i < actions.length; ++i) {
                var item = issue({ actionsType: actions[i][0], userRole: data.role, available: data.available })
                compare(child(item, actions[i][1]).enabled, actions[i][2], actions[i][1] + " for action " + actions[i][0])
            }
        }

        function test_clicksAskThePage() {
            var item = issue({ actionsType: ProtectionStateModel.ActionStartUpdate, taskName: "Update" })
            mouseClick(child(item, "updateButton"))
            item.actionsType = ProtectionStateModel.ActionStopUpdate
            waitForRendering(item)
            mouseClick(child(item, "updateButton"))
            compare(item.asked, ["start Update", "stop Update"])
            item = issue({ actionsType: ProtectionStateModel.ActionStorageLink })
            mouseClick(child(item, "storageLink"))
            compare(item.asked, ["storage"])
            item = issue({ actionsType: ProtectionStateModel.ActionStorageLink, userRole: UserRoles.User })
            mouseClick(child(item, "storageLink"))
            compare(item.asked, [], "the disabled link")
        }

        function test_aStartedActionStaysStarted_data() {
            return [
                { tag: "scan", action: ProtectionStateModel.ActionStartScan, button: "scanButton" },
                { tag: "enable", action: ProtectionStateModel.ActionEnableComponent, button: "enableButton" },
            ]
        }
        function test_aStartedActionStaysStarted(data) {
            var item = issue({ actionsType: data.action, taskName: "Task" })
            var button = child(item, data.button)
            mouseClick(button)
            compare(item.asked, ["start Task"])
            compare(button.enabled, false)
            compare(child(item, "showInProgress").visible, true)
            // Whatever the model says of the row afterwards.
            item.available = false
            item.available = true
            item.issueDescription = "Changed"
            compare(button.enabled, false)
            compare(child(item, "showInProgress").visible, true)
            mouseClick(button)
            compare(item.asked, ["start Task"], "the disabled button")
        }
    }
}
