import QtQuick 2.8
import QtTest 1.2
import "../../qml"

// The reports page with its real models and no service behind it: the start source decides
// what shows, and the journal is created with the page either way.
Item {
    id: top
    width: 735
    height: 508

    property string language: "en"

    Loader {
        id: loader
        anchors.fill: parent
    }

    TestCase {
        name: "ReportsPage"
        when: windowShown

        function cleanup() {
            loader.source = ""
        }

        function open(start) {
            loader.setSource("../../qml/Reports.qml", start === undefined ? {} : { startupComponentId: start })
            verify(loader.item !== null)
            return loader.item
        }

        function test_startSourceDecidesWhatShows_data() {
            return [
                { tag: "from the main page", start: undefined, statistics: true, active: -1, title: "" },
                { tag: "update from a notification", start: 12, statistics: false, active: 12,
                  title: "reports-Update" },
                { tag: "system audit", start: 0, statistics: false, active: 0, title: "reports-System audit" },
            ]
        }

        function test_startSourceDecidesWhatShows(data) {
            var page = open(data.start)
            var eventList = findChild(page, "eventList")
            verify(eventList !== null, "the journal is created with the page")
            compare(findChild(page, "statistics").visible, data.statistics)
            compare(eventList.visible, !data.statistics)
            compare(page.pageState === "statistics", data.statistics)
            compare(findChild(page, "sourcesColumn").currentActive, data.active)
            compare(eventList.eventsModel.title, data.title, "a -1 start gives the journal no source")
            compare(findChild(page, "pageHeader").title, "header-Reports")
        }

        // The page log names the journal's state, source and period: what a choice chose.
        function test_stateNamesSourceAndPeriod() {
            var page = open(0)
            var selector = findChild(page, "periodSelector")
            tryCompare(page, "pageState", "empty/source-0/day")
            var periods = [ "day", "week", "month", "year", "all" ]
            for (var i = periods.length - 1; i >= 0; --i) {
                findChild(selector, "periodCombo").currentIndex = i
                // Each change loads again, and the journal says so for a while.
                tryCompare(page, "pageState", "empty/source-0/" + periods[i])
            }
            findChild(page, "sourcesColumn").currentActive = -1
            compare(page.pageState, "statistics")
        }

        function test_choosingASourceKeepsTheJournal() {
            var page = open()
            var eventList = findChild(page, "eventList")
            var sources = findChild(page, "sourcesColumn")
            sources.componentSelected(11)
            sources.currentActive = 11
            compare(eventList.componentId, 11)
            verify(eventList.visible)
            compare(eventList.eventsModel.title, "reports-Scan tasks")
            sources.currentActive = -1
            verify(!eventList.visible)
            compare(findChild(page, "eventList"), eventList, "hidden, not destroyed")
        }
    }
}
