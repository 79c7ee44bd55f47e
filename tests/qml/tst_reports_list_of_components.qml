import QtQuick 2.8
import QtTest 1.2
import zq.qt.application.reportsData 1.0
import "../../qml"

// The list of report sources: its rows, the highlighted entry and what a click reports.
Item {
    id: top
    width: 260
    height: 600

    ReportsListOfComponents { id: sources; anchors.fill: parent }

    Component {
        id: entryComponent
        ReportSourceEntry { width: 200; text: "Update" }
    }

    SignalSpy { id: statistics; target: sources; signalName: "statisticsSelected" }
    SignalSpy { id: components; target: sources; signalName: "componentSelected" }

    TestCase {
        name: "ReportsListOfComponents"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                var inner = findByName(item.contentItem, name)
                if (inner)
                    return inner
            }
            return null
        }

        function test_rowsAndClicks() {
            var list = findByName(sources, "reportSources")
            verify(list)
            compare(list.count, 14)
            tryVerify(function () { return findByName(list, "reportSource12") !== null })
            var update = findByName(list, "reportSource12")
            mouseClick(update)
            compare(sources.currentActive, 12)
            compare(components.count, 1)
            compare(components.signalArguments[0][0], 12)

            var entry = findByName(list, "statisticsEntry")
            mouseClick(entry)
            compare(sources.currentActive, -1)
            compare(statistics.count, 1)
        }

        // An entry on its own: it shows what it is given and tells of a click, nothing more.
        function test_anEntryTellsOfAClick() {
            var entry = createTemporaryObject(entryComponent, top)
            var clicks = 0
            entry.selected.connect(function () { ++clicks })
            compare(entry.height, 18)
            mouseClick(entry)
            compare(clicks, 1)
            compare(entry.active, false)
            entry.active = true
            entry.extraHeight = 8
            compare(entry.height, 26)
        }

        function test_textsByComponent() {
            compare(sources.componentText(ComponentsInfoModel.SystemAudit), "reports-System audit")
            compare(sources.componentText(ComponentsInfoModel.ODFIM), "reports-Integrity check")
            compare(sources.componentText(42), "Unknown")
        }
    }
}
