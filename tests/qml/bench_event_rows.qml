import QtQuick 2.8
import QtQuick.Window 2.2
import QtTest 1.2
import "../../qml"

// Frame times while scrolling through 10,000 journal rows, beside a plain ListView of the
// same rows with one Text per row. Prints figures; asserts nothing about speed.
//
//   xvfb-run -a build/tests/zolm-qml-tests -input build/tests/qml-tree/tests/qml/bench_event_rows.qml
Item {
    id: top
    width: 900
    height: 400

    property string language: "en"
    property int rowCount: 10000

    ListModel { id: rows }

    Component {
        id: journalList
        ListView {
            anchors.fill: parent
            model: rows
            clip: true
            delegate: EventListDelegate {
                width: 900
                event: ({ dangerLevel: index % 7, date: "12/19/2026 02:17 AM", name: "Task status changed",
                          value: "Application", description: "/home/user/documents/file-" + index + ".txt",
                          details: "Trojan.Generic", searchString: "" })
                columnWidths: [32, 168, 168, 168, 168, 168]
            }
        }
    }

    Component {
        id: plainList
        ListView {
            anchors.fill: parent
            model: rows
            clip: true
            delegate: Text {
                height: 18
                text: "12/19/2026 02:17 AM  Task status changed  Application  /home/user/documents/file-" + index
            }
        }
    }

    TestCase {
        name: "EventRowsScrolling"
        when: windowShown

        function initTestCase() {
            for (var i = 0; i < top.rowCount; ++i)
                rows.append({ n: i })
        }

        function measure(component, label) {
            var view = createTemporaryObject(component, top)
            var window = top.Window.window
            var frames = []
            var last = Date.now()
            var onFrame = function () {
                var now = Date.now()
                frames.push(now - last)
                last = now
            }
            window.frameSwapped.connect(onFrame)
            // 18 px a step through the whole list, one step per frame.
            var end = view.contentHeight - view.height
            var steps = 0
            for (var y = 0; y < end; y += 18 * 25) {
                view.contentY = y
                waitForRendering(view, 1000)
                ++steps
            }
            window.frameSwapped.disconnect(onFrame)
            frames.shift()
            var sorted = []
            for (var k = 0; k < frames.length; ++k)
                sorted.push(Number(frames[k]))
            sorted.sort(function (a, b) { return a - b })
            frames = sorted
            var sum = 0
            for (var i = 0; i < frames.length; ++i)
                sum += frames[i]
            var pick = function (q) { return frames[Math.min(frames.length - 1, Math.floor(q * frames.length))] }
            console.log(label + ": " + frames.length + " frames over " + top.rowCount + " rows, mean "
                        + (sum / frames.length).toFixed(2) + " ms, median " + pick(0.5) + " ms, p95 " + pick(0.95)
                        + " ms, max " + Math.max.apply(null, frames) + " ms")
        }

        function test_journalRows() { measure(journalList, "journal delegate") }
        function test_plainRows() { measure(plainList, "plain ListView") }
    }
}
