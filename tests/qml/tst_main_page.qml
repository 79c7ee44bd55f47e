import QtQuick 2.8
import QtTest 1.2
import "../../qml"

// The main page's status panel pictures, over its real model with no service behind it: a
// picture is loaded while its danger level is shown or while it fades out, and not else.
Item {
    id: top
    width: 735
    height: 540

    property QtObject serviceConnection: QtObject {
        property bool isConnectedToProduct: true
        property int currentUserRole: 1
    }
    property string language: "en"

    Component {
        id: pageComponent
        MainWindow {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "MainPage"
        when: windowShown

        function loaded(picture) { return picture.source.toString() !== "" }

        function test_onlyShownPicturesAreLoaded_data() {
            return [
                { tag: "OK to Warning", from: "OK", to: "Warning", shown: 1, hidden: 2 },
                { tag: "Warning to Critical", from: "Warning", to: "Critical", shown: 2, hidden: 0 },
                { tag: "Critical to OK", from: "Critical", to: "OK", shown: 0, hidden: 1 },
            ]
        }

        function test_onlyShownPicturesAreLoaded(data) {
            var page = createTemporaryObject(pageComponent, top)
            verify(page !== null)
            var pictures = [page.panelBackground[0], page.panelBackground[1], page.panelBackground[2]]
            var index = { "OK": 0, "Warning": 1, "Critical": 2 }
            var from = index[data.from]
            page.state = data.from
            tryCompare(pictures[from], "opacity", 1, 5000)
            tryVerify(function () { return !loaded(pictures[(from + 1) % 3]) && !loaded(pictures[(from + 2) % 3]) })
            compare(pictures[from].status, Image.Ready)

            // The new level's picture is there before it fades in; the old one until it has
            // faded out; the third never.
            page.state = data.to
            verify(loaded(pictures[data.shown]))
            compare(pictures[data.shown].status, Image.Ready)
            verify(loaded(pictures[from]))
            // Exactly 0: tryCompare takes a number within 1e-5 as equal, which the fade passes
            // through a frame before its end, while the picture is still drawn.
            tryVerify(function () { return pictures[from].opacity === 0 }, 5000)
            compare(loaded(pictures[from]), false)
            compare(loaded(pictures[data.hidden]), false)
            compare(pictures[data.shown].opacity, 1)
        }
    }
}
