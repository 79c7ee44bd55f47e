import QtQuick 2.8
import QtTest 1.2
import zq.qt.application.popupEvents 1.0
import "../../qml"

// The notification window over a stand-in of its model: what each row shows and how, the
// counter and the arrows, where the links lead, and closing.
Item {
    id: top
    width: 200
    height: 200

    property string language: "en"

    // The model's properties and rows as the window reads them.
    ListModel {
        id: fakeModel
        property int currentEventIdx: 0
        property int totalNumberOfEvents: 1
        property int popupEventType: PopupEventsModel.CommonEvent
        property int tabId: 10
    }

    QtObject {
        id: fakeStack
        property var pushes: []
        function pushWithParams(page, params) {
            pushes.push({ page: page, params: params })
        }
    }

    Component {
        id: popupComponent
        ZQPopup {
            pageStack: fakeStack
            popupTitle: "Threat is detected"
            popupLinkText: "Open reports"
        }
    }

    SignalSpy {
        id: linkSpy
        signalName: "popupLinkAction"
    }

    SignalSpy {
        id: closingSpy
        signalName: "closing"
    }

    TestCase {
        name: "PopupWindow"
        when: windowShown

        function init() {
            fakeModel.clear()
            fakeModel.currentEventIdx = 0
            fakeModel.totalNumberOfEvents = 1
            fakeModel.popupEventType = PopupEventsModel.CommonEvent
            fakeModel.tabId = 10
            fakeStack.pushes = []
            linkSpy.clear()
            closingSpy.clear()
        }

        function openWith(rows) {
            for (var i = 0; i < rows.length; ++i)
                fakeModel.append(rows[i])
            var popup = createTemporaryObject(popupComponent, top)
            verify(popup !== null)
            linkSpy.target = popup
            closingSpy.target = popup
            popup.setModel(fakeModel)
            popup.showPopup(0)
            tryCompare(popup, "visible", true)
            // Laid out at the window's fixed size before anything is clicked.
            tryCompare(popup.contentItem, "height", 170)
            compare(popup.contentItem.width, 378)
            return popup
        }

        // Children of `parent` with `name`, in order (a Repeater's delegates).
        function childrenNamed(parent, name) {
            var found = []
            for (var i = 0; i < parent.children.length; ++i) {
                if (parent.children[i].objectName === name)
                    found.push(parent.children[i])
            }
            return found
        }

        // Texts from events are never markup; a link row is a link and nothing else.
        function test_rowsShowTheirFormat() {
            var popup = openWith([
                { fieldValue: "Virus", fieldFormat: PopupEventsModel.InfoFormatBold },
                { fieldValue: "EICAR-Test-File", fieldFormat: PopupEventsModel.InfoFormatRed },
                { fieldValue: "/home/alex/<b>invoice</b>.pdf.exe", fieldFormat: PopupEventsModel.InfoFormatNone },
                { fieldValue: "/opt/morvantis/zolm/doc/wun_license.en", fieldFormat: PopupEventsModel.InfoFormatLink },
            ])
            var rows = childrenNamed(findChild(popup.contentItem, "popupRows"), "popupRow")
            compare(rows.length, 4)
            var expected = [
                { visible: true, color: "#333333", weight: Font.Medium },
                { visible: true, color: "#d84342", weight: Font.Normal },
                { visible: true, color: "#979797", weight: Font.Normal },
                { visible: false },
            ]
            for (var i = 0; i < rows.length; ++i) {
                compare(rows[i].textFormat, Text.PlainText, "row " + i)
                compare(rows[i].visible, expected[i].visible, "row " + i)
                if (!expected[i].visible)
                    continue
                compare(String(rows[i].color), expected[i].color, "row " + i)
                compare(rows[i].font.weight, expected[i].weight, "row " + i)
            }
            compare(rows[2].text, "/home/alex/<b>invoice</b>.pdf.exe")
            var links = childrenNamed(findChild(popup.contentItem, "popupStatementLink").parent, "popupStatementLink")
            compare(links.length, 4)
            for (var j = 0; j < links.length; ++j)
                compare(links[j].visible, j === 3, "link " + j)
            compare(links[3].text, "/opt/morvantis/zolm/doc/wun_license.en")
            compare(findChild(popup.contentItem, "popupTitle").textFormat, Text.PlainText)
        }

        function test_counterAndArrows_data() {
            return [
                { tag: "one", idx: 0, total: 1, counter: "1/1", previous: false, next: false },
                { tag: "first of three", idx: 0, total: 3, counter: "1/3", previous: false, next: true },
                { tag: "second of three", idx: 1, total: 3, counter: "2/3", previous: true, next: true },
                { tag: "last of three", idx: 2, total: 3, counter: "3/3", previous: true, next: false },
            ]
        }

        function test_counterAndArrows(data) {
            fakeModel.currentEventIdx = data.idx
            fakeModel.totalNumberOfEvents = data.total
            var popup = openWith([{ fieldValue: "Virus", fieldFormat: 1 }])
            compare(findChild(popup.contentItem, "popupCounter").text, data.counter)
            var previous = findChild(popup.contentItem, "popupPrevious")
            var next = findChild(popup.contentItem, "popupNext")
            compare(previous.enabled, data.previous)
            compare(next.enabled, data.next)
            // A disabled arrow does nothing; an enabled one moves by one.
            mouseClick(previous)
            compare(fakeModel.currentEventIdx, data.previous ? data.idx - 1 : data.idx)
            fakeModel.currentEventIdx = data.idx
            mouseClick(next)
            compare(fakeModel.currentEventIdx, data.next ? data.idx + 1 : data.idx)
        }

        function test_titleStandsAloneOnlyForTitleOnlyEntries_data() {
            return [
                { tag: "common", type: PopupEventsModel.CommonEvent, padding: 14, weight: Font.Medium },
                { tag: "scan result", type: PopupEventsModel.ScanResultEvent, padding: 14, weight: Font.Medium },
                { tag: "title only", type: PopupEventsModel.NoFieldsEvent, padding: 40, weight: Font.Normal },
            ]
        }

        function test_titleStandsAloneOnlyForTitleOnlyEntries(data) {
            fakeModel.popupEventType = data.type
            var popup = openWith([])
            var title = findChild(popup.contentItem, "popupTitle")
            compare(title.topPadding, data.padding)
            compare(title.font.weight, data.weight)
            compare(title.text, "Threat is detected")
        }

        function test_linksPushTheirPageThenAnnounceTheAction_data() {
            return [
                { tag: "reports", name: "popupReportsLink", page: "Reports", key: "startupComponentId", value: 10 },
                { tag: "statement", name: "popupStatementLink", page: "Settings", key: "showWunEula", value: true },
            ]
        }

        function test_linksPushTheirPageThenAnnounceTheAction(data) {
            var popup = openWith([
                { fieldValue: "WUN Extended", fieldFormat: PopupEventsModel.InfoFormatNone },
                { fieldValue: "/opt/morvantis/zolm/doc/wun_license.en", fieldFormat: PopupEventsModel.InfoFormatLink },
            ])
            var links = childrenNamed(findChild(popup.contentItem, "popupStatementLink").parent, data.name)
            var link = data.name === "popupStatementLink" ? links[1] : findChild(popup.contentItem, data.name)
            verify(link.visible)
            mouseClick(link)
            compare(fakeStack.pushes.length, 1)
            compare(fakeStack.pushes[0].page, data.page)
            compare(fakeStack.pushes[0].params[data.key], data.value)
            compare(linkSpy.count, 1)
            compare(linkSpy.signalArguments[0][0], link)
        }

        function test_closeButtonClosesTheWindow() {
            var popup = openWith([{ fieldValue: "Virus", fieldFormat: 1 }])
            mouseClick(findChild(popup.contentItem, "popupClose"))
            compare(closingSpy.count, 1)
            tryCompare(popup, "visible", false)
        }
    }
}
