import QtQuick 2.8
import QtTest 1.2
import "../../qml"

// A journal row, a header cell and the period selector on their own: the icon of each
// danger level, event texts as plain text, the cells as wide as the header says; the header
// cell's width as it tells it; the period entries, loose value matching, and the arrows.
Item {
    id: top
    width: 900
    height: 200

    property string language: "en"

    Component {
        id: rowComponent
        EventListDelegate {
            width: 900
            columnWidths: [40, 50, 60, 70, 80, 90]
        }
    }

    Component {
        id: headerCellComponent
        EventListHeaderCell {}
    }

    Component {
        id: selectorComponent
        EventListPeriodSelector {
            periods: [ { name: "Day", value: 0 }, { name: "Week", value: 1 }, { name: "Month", value: 2 } ]
            currentPeriod: 1
        }
    }

    TestCase {
        name: "EventListParts"
        when: windowShown

        function event(level, text) {
            return { dangerLevel: level, date: "01.06.2024 10:00:00", name: text, value: "root",
                     description: "/tmp/file", details: "Trojan", searchString: "" }
        }

        function test_dangerLevelIcons_data() {
            return [
                { tag: "0", level: 0, icon: "icon-reports-critical.svg" },
                { tag: "1", level: 1, icon: "icon-reports-high.svg" },
                { tag: "2", level: 2, icon: "icon-reports-medium.svg" },
                { tag: "3", level: 3, icon: "icon-reports-low.svg" },
                { tag: "4", level: 4, icon: "icon-reports-info.svg" },
                { tag: "5", level: 5, icon: "icon-reports-error.svg" },
                { tag: "6", level: 6, icon: "" },
                { tag: "4294967295", level: 4294967295, icon: "" },
                { tag: "-1", level: -1, icon: "" },
                { tag: "placeholder", level: null, icon: "icon-reports-critical.svg" },
            ]
        }

        function test_dangerLevelIcons(data) {
            var row = createTemporaryObject(rowComponent, top, {
                index: 0, event: data.level === null ? null : event(data.level, "x") })
            var icon = findChild(row, "levelIcon")
            compare(String(icon.source).replace(/^.*\//, ""), data.icon)
            compare(icon.visible, data.icon !== "")
        }

        function test_eventTextsArePlainAndCellsFollowTheHeader() {
            var markup = "<b>bold</b><img src=\"http://example.invalid/x.png\">"
            var row = createTemporaryObject(rowComponent, top, { index: 0, event: event(2, markup) })
            var labels = []
            for (var i = 0; i < row.contentItem.children.length; ++i) {
                var cell = row.contentItem.children[i]
                if (cell.cellText !== undefined) {
                    labels.push(cell.cellText)
                    compare(cell.width, 40 + 10 * (labels.length))
                    compare(findChild(cell, "cellLabel").textFormat, Text.PlainText)
                }
            }
            compare(labels, ["01.06.2024 10:00:00", markup, "root", "/tmp/file", "Trojan"])
            compare(row.contentItem.children[0].width, 42)
            compare(row.height, 18)
        }

        // The cell tells its width when it is made and whenever the separator drags it.
        function test_headerCellTellsItsWidth() {
            var told = []
            var cell = createTemporaryObject(headerCellComponent, top, { index: 2, display: "Type" })
            compare(cell.width, 168)
            cell.resized.connect(function (column, width) { told.push([column, width]) })
            var separator = findChild(cell, "columnSeparator")
            mousePress(separator, 3, 16)
            mouseMove(separator, 43, 16)
            mouseRelease(separator, 43, 16)
            compare(cell.width, 208)
            compare(told[told.length - 1], [2, 208])
            var icon = createTemporaryObject(headerCellComponent, top, { index: 0, display: "" })
            compare(icon.width, 32)
        }

        function test_periodEntriesAndLooseSelection() {
            var selector = createTemporaryObject(selectorComponent, top)
            var combo = findChild(selector, "periodCombo")
            compare(combo.count, 3)
            compare(combo.currentIndex, 1)
            compare(combo.currentText, "Week")
            selector.selectValue("2")
            compare(combo.currentIndex, 2)
            compare(selector.currentPeriod, 2)
            selector.selectValue(7)
            compare(combo.currentIndex, -1)
            compare(selector.currentPeriod, 2, "no entry keeps the period")
        }

        // The open list shows every period by name, and a click on one chooses it.
        function test_theOpenListShowsThePeriods() {
            var selector = createTemporaryObject(selectorComponent, top)
            var combo = findChild(selector, "periodCombo")
            mouseClick(combo)
            var list = combo.popup.contentItem
            tryCompare(list, "count", 3)
            tryVerify(function () { return list.itemAtIndex(2) !== null })
            var texts = []
            for (var i = 0; i < list.count; ++i)
                texts.push(list.itemAtIndex(i).contentItem.text)
            compare(texts, [ "Day", "Week", "Month" ])
            mouseClick(list.itemAtIndex(2))
            compare(selector.currentPeriod, 2)
            tryCompare(list, "count", 0)
            compare(combo.displayText, "Month")
        }

        function test_arrowsFollowTheirFlagsAndSignal() {
            var selector = createTemporaryObject(selectorComponent, top)
            var past = 0, future = 0
            selector.buttonPastPressed.connect(function () { ++past })
            selector.buttonFuturePressed.connect(function () { ++future })
            selector.canBePeriodIncreased = false
            verify(!findChild(selector, "futureButton").enabled)
            verify(findChild(selector, "pastButton").enabled)
            mouseClick(findChild(selector, "pastButton"))
            compare(past, 1)
            selector.canBePeriodIncreased = true
            mouseClick(findChild(selector, "futureButton"))
            compare(future, 1)
        }
    }
}
