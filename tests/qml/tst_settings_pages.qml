import QtQuick 2.8
import QtTest 1.2
import zq.qt.userRoles 1.0
import zq.qt.application.settings 1.0
import zq.qt.application.supportInfo 1.0
import "../../qml"

// The Settings, Support and Tracing pages with their real models and no service behind
// them, and the cloud network statement dialog on its own.
Item {
    id: top
    width: 735
    height: 508

    property QtObject serviceConnection: QtObject {
        property bool isConnectedToProduct: true
        property int currentUserRole: UserRoles.Admin
    }
    property string language: "en"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
    }

    Component {
        id: eulaComponent
        WUNEulaDialog {}
    }

    Component {
        id: rowComponent
        SettingDelegate {
            property var asked: []
            width: 735
            settingId: 31
            settingName: "<b>File Threat Protection</b>"
            settingDescription: "Scans files."
            settingStatus: SettingsModel.ComponentStateDisabled
            availabilityStatus: SettingsModel.Available
            settingLock: false
            editable: true
            onStartClicked: asked.push("start " + settingId)
            onStopClicked: asked.push("stop " + settingId)
        }
    }

    TestCase {
        name: "SettingsPages"
        when: windowShown

        function load(page) {
            loader.source = "../../qml/" + page + ".qml"
            loader.active = true
            verify(loader.item !== null)
            return loader.item
        }

        function cleanup() {
            loader.active = false
            loader.source = ""
            serviceConnection.currentUserRole = UserRoles.Admin
        }

        // Values 7 and 8 take each other's remark.
        function test_remarksByAvailability() {
            var row = createTemporaryObject(rowComponent, top)
            var remark = findChild(row, "remark")
            var table = [
                [SettingsModel.Available, ""],
                [SettingsModel.NotCertified, ""],
                [SettingsModel.BasesNotLoaded, "settings-Remark about bases issue"],
                [SettingsModel.InterceptorConfigureError, "settings-Remark about interceptor configuring error"],
                [SettingsModel.InterceptorDriverError, "settings-Remark about interceptor driver error"],
                [SettingsModel.NetworkServicesError, "settings-Remark about network interceptor driver error"],
                [SettingsModel.NetworkInterceptorError, "settings-Remark about network services error"],
                [SettingsModel.UnknownIssue, "settings-Remark about internal issue"],
                [10, "settings-Remark about internal issue"],
            ]
            for (var i = 0; i < table.length; ++i) {
                row.availabilityStatus = table[i][0]
                compare(remark.text, table[i][1], "availability " + table[i][0])
                compare(remark.visible, table[i][1] !== "", "availability " + table[i][0])
            }
        }

        // status, lock; then the switch's text, whether it may be pressed, the busy
        // indicator, and what a press asks for
        function test_aComponentRow_data() {
            return [
                { tag: "disabled", status: SettingsModel.ComponentStateDisabled, lock: false,
                  text: "button-Enable", enabled: true, busy: false, asked: "start 31" },
                { tag: "enabled", status: SettingsModel.ComponentStateEnabled, lock: false,
                  text: "button-Disable", enabled: true, busy: false, asked: "stop 31" },
                { tag: "starting", status: SettingsModel.ComponentStateStarting, lock: false,
                  text: "button-Enable", enabled: true, busy: true, asked: "start 31" },
                { tag: "stopping", status: SettingsModel.ComponentStateStopping, lock: false,
                  text: "button-Disable", enabled: true, busy: true, asked: "stop 31" },
                { tag: "starting, locked", status: SettingsModel.ComponentStateStarting, lock: true,
                  text: "button-Enable", enabled: false, busy: false, asked: "" },
            ]
        }
        function test_aComponentRow(data) {
            var row = createTemporaryObject(rowComponent, top, { settingStatus: data.status, settingLock: data.lock })
            waitForRendering(row)
            var toggle = findChild(row, "componentSwitch")
            compare(toggle.text, data.text)
            compare(toggle.enabled, data.enabled)
            compare(findChild(row, "busy").running, data.busy)
            compare(findChild(row, "settingName").text, "<b>File Threat Protection</b>")
            compare(findChild(row, "settingName").textFormat, Text.PlainText)
            compare(findChild(row, "settingDescription").text, "Scans files.")
            mouseClick(toggle)
            compare(row.asked, data.asked === "" ? [] : [data.asked])
            // The switch follows the model, not the press.
            compare(toggle.text, data.text)
            row.editable = false
            compare(row.contentItem.enabled, false)
        }

        // Declining sends "off" even when already off; Basic is 2, Extended 1.
        function test_theStatementsAnswerChoosesTheMode() {
            var page = load("Settings")
            compare(page.modeFor(false, true), SettingsModel.WunModeNone)
            compare(page.modeFor(false, false), SettingsModel.WunModeNone)
            compare(page.modeFor(true, true), SettingsModel.WunModeExtended)
            compare(page.modeFor(true, false), SettingsModel.WunModeBasic)
            compare(SettingsModel.WunModeBasic, 2)
            compare(SettingsModel.WunModeExtended, 1)
        }

        function test_theSectionLocksWithoutTheAdminRole() {
            var page = load("Settings")
            compare(page.pageState, "wun-off")
            verify(findChild(page, "wunSwitch").enabled)
            verify(findChild(page, "withStatistics").enabled)
            verify(findChild(page, "withStatistics").checked)
            serviceConnection.currentUserRole = UserRoles.Auditor
            compare(page.pageState, "wun-off-locked")
            verify(!findChild(page, "wunSwitch").enabled)
            verify(!findChild(page, "withoutStatistics").enabled)
        }

        function test_theStatementNeedsAChoiceOnlyInSelectionMode() {
            var dialog = eulaComponent.createObject(top, { showEulaMode: false })
            var ok = findChild(dialog.contentItem, "okButton")
            verify(!ok.enabled)
            findChild(dialog.contentItem, "declineButton").checked = true
            verify(ok.enabled)
            var answers = []
            dialog.changeWunState.connect(function (accepted) { answers.push(accepted) })
            findChild(dialog.contentItem, "acceptButton").checked = true
            ok.clicked(null, ok)
            compare(answers, [true])
            // Exit unchecks both choices.
            verify(!findChild(dialog.contentItem, "acceptButton").checked)
            dialog.showEulaMode = true
            verify(ok.enabled)
            ok.clicked(null, ok)
            compare(answers, [true])
            dialog.destroy()
        }

        function test_supportWithoutServiceShowsNoTracingLink() {
            var page = load("Support")
            compare(page.pageState, "no-tracing")
            verify(!findChild(page, "tracingLink").visible)
            verify(!findChild(page, "policy").visible)
        }

        function test_tracingPageOffersLevelsAndTheSwitch() {
            var page = load("SupportTracing")
            compare(page.pageState, "off/diagnostic")
            var box = findChild(page, "levelBox")
            compare(box.count, 3)
            compare(box.currentIndex, 0)
            var traceSwitch = findChild(page, "traceSwitch")
            verify(traceSwitch.active)
            compare(traceSwitch.text, "button-Enable")
        }

        // The page names the level its list shows; chosen while tracing is off, a level is
        // only remembered (for the whole process: the last choice puts the first back).
        function test_tracingPageNamesTheLevelChosen() {
            var page = load("SupportTracing")
            var box = findChild(page, "levelBox")
            compare(page.pageState, "off/diagnostic")
            var choices = [ [2, "off/debug"], [1, "off/informational"], [0, "off/diagnostic"] ]
            for (var c = 0; c < choices.length; ++c) {
                mouseClick(box)
                var list = box.popup.contentItem
                tryCompare(list, "count", 3)
                tryVerify(function () { return list.itemAtIndex(2) !== null })
                var texts = []
                for (var i = 0; i < list.count; ++i)
                    texts.push(list.itemAtIndex(i).contentItem.text)
                compare(texts, [ "support-Diagnostic (300)", "support-Informational (700)", "support-Debug (800)" ])
                mouseClick(list.itemAtIndex(choices[c][0]))
                tryCompare(page, "pageState", choices[c][1])
                compare(box.currentIndex, choices[c][0])
                tryCompare(list, "count", 0)
            }
        }
    }
}
