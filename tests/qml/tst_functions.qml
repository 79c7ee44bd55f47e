import QtQuick 2.8
import QtTest 1.2
import "../../qml/CommonFunctions.js" as FunctionsLib

TestCase {
    name: "CommonFunctions"

    function test_neededLinesCount_data() {
        return [
            { tag: "empty", value: 0, maxLength: 10, lines: 1 },
            { tag: "shorter", value: 9, maxLength: 10, lines: 1 },
            { tag: "exactly one line", value: 10, maxLength: 10, lines: 1 },
            { tag: "one more", value: 11, maxLength: 10, lines: 2 },
            { tag: "exactly two lines", value: 20, maxLength: 10, lines: 2 },
            { tag: "just over two", value: 21, maxLength: 10, lines: 3 },
            { tag: "line of one", value: 3, maxLength: 1, lines: 3 },
            { tag: "long text", value: 1001, maxLength: 100, lines: 11 }
        ]
    }

    function test_neededLinesCount(data) {
        compare(FunctionsLib.getNeededLinesCount(data.value, data.maxLength), data.lines)
    }

    function test_stringValue() {
        compare(FunctionsLib.getStringValue(undefined), "")
        compare(FunctionsLib.getStringValue("text"), "text")
        compare(FunctionsLib.getStringValue(""), "")
    }

    Component {
        id: tree
        Item {
            property int updates: 0
            Item { objectName: "a"; Item { objectName: "a1" } }
            Item { objectName: "b" }
        }
    }

    function test_iterateChildrenVisitsDepthFirst() {
        var root = createTemporaryObject(tree, this)
        root.objectName = "root"
        var names = []
        FunctionsLib.iterateChildren(root, function (obj) { names.push(obj.objectName) })
        compare(names, ["root", "a", "a1", "b"])
    }

    Component {
        id: counting
        Item {
            property int updates: 0
            function update() { ++updates }
            Item {
                property int updates: 0
                function update() { ++updates }
            }
        }
    }

    function test_updateRecursiveUpdatesEachItemOnce() {
        var root = createTemporaryObject(counting, this)
        FunctionsLib.updateRecursive(root)
        compare(root.updates, 1)
        compare(root.children[0].updates, 1)
    }

    // The method is called apart from its item, as the library calls it.
    function test_aMethodReadOffItsItemStillActsOnIt() {
        var root = createTemporaryObject(tree, this)
        var child = root.children[0]
        var forget = child.forceActiveFocus
        verify(!child.focus)
        forget()
        verify(child.focus)
    }

    function test_updateRecursiveSkipsObjectsWithoutUpdate() {
        var root = createTemporaryObject(tree, this)
        FunctionsLib.updateRecursive(root)
        FunctionsLib.updateRecursive(Qt.createQmlObject("import QtQml 2.2; QtObject {}", root))
    }

    function test_appWindow() {
        var marker = { openWindow: function () {} }
        FunctionsLib.setAppWindow(marker)
        verify(FunctionsLib.getAppWindow() === marker)
    }
}
