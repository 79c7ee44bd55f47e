import QtQuick 2.8
import QtTest 1.2
import "../../qml"

// The scan statistics view with its real models and no service behind it: both columns
// show eleven rows of 0 under their titles, and Reload loads both again.
Item {
    id: top
    width: 700
    height: 420

    property string language: "en"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "../../qml/Statistics.qml"
    }

    TestCase {
        name: "Statistics"
        when: windowShown

        function init() {
            loader.active = true
            verify(loader.item !== null)
        }

        function cleanup() {
            loader.active = false
        }

        function values(block) {
            var list = findChild(block, "statList")
            var shown = []
            for (var row = 0; row < list.count; ++row) {
                list.currentIndex = row
                shown.push(findChild(list.currentItem, "statValue").text)
            }
            return shown
        }

        function test_noServiceGivesElevenZerosInBothColumns_data() {
            return [
                { tag: "file threat protection", block: "oasStatistics", title: "statistic-File Threat Protection" },
                { tag: "on-demand scans", block: "odsStatistics", title: "statistic-On-demand scan tasks" },
            ]
        }

        function test_noServiceGivesElevenZerosInBothColumns(data) {
            var block = findChild(loader.item, data.block)
            compare(findChild(block, "statTitle").text, data.title)
            tryCompare(findChild(block, "statList"), "count", 11)
            compare(values(block), ["0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"])
        }

        function test_reloadLoadsBothColumns() {
            var page = loader.item
            var oasResets = 0, odsResets = 0
            page.oasModel.modelReset.connect(function () { ++oasResets })
            page.odsModel.modelReset.connect(function () { ++odsResets })
            mouseClick(findChild(page, "reloadButton"))
            compare(oasResets, 1)
            compare(odsResets, 1)
        }

        function test_heightGrowsForTallScripts_data() {
            return [ { tag: "en", language: "en", height: 290 }, { tag: "ja", language: "ja", height: 335 },
                     { tag: "zh-hans", language: "zh-hans", height: 335 }, { tag: "de", language: "de", height: 290 } ]
        }

        function test_heightGrowsForTallScripts(data) {
            top.language = data.language
            compare(loader.item.statisticsHeight, data.height)
            compare(findChild(loader.item, "oasStatistics").height, data.height)
            top.language = "en"
        }
    }
}
