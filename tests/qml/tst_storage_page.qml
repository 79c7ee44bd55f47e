import QtQuick 2.8
import QtTest 1.2
import zq.qt.userRoles 1.0
import "../../qml"

// The storage page with its real model and no service behind it: the storage stays empty,
// the list and its buttons are hidden, and the page says so.
Item {
    id: top
    width: 735
    height: 508

    property QtObject serviceConnection: QtObject {
        property bool isConnectedToProduct: true
        property int currentUserRole: UserRoles.Admin
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "../../qml/Storage.qml"
    }

    Component {
        id: rowComponent
        StorageItemDelegate {
            property var asked: []
            width: 735
            index: 3
            detectName: "<b>EICAR-Test-File</b>"
            toRemove: false
            errorInfo: ""
            additionalInfo: [ "Path: /home/user/eicar.com", "Date: 01.06.2024" ]
            onCheckClicked: asked.push(index + " " + checked)
        }
    }

    TestCase {
        name: "StorageItemDelegate"
        when: windowShown

        function lines(row) {
            var column = findChild(row, "errorLine").parent
            var texts = []
            for (var i = 0; i < column.children.length; ++i) {
                if (column.children[i].objectName === "detailLine")
                    texts.push(column.children[i].text)
            }
            return texts
        }

        function test_aRowShowsItsObject() {
            var row = createTemporaryObject(rowComponent, top)
            var box = findChild(row, "rowCheckBox")
            compare(box.text, "<b>EICAR-Test-File</b>")
            compare(box.checkState, Qt.Unchecked)
            compare(findChild(row, "errorLine").visible, false)
            compare(lines(row), [ "Path: /home/user/eicar.com", "Date: 01.06.2024" ])
            row.errorInfo = "Cannot restore"
            compare(findChild(row, "errorLine").visible, true)
            compare(findChild(row, "errorLine").text, "Cannot restore")
        }

        // A click asks the page; the box then follows the model's answer alone.
        function test_aClickAsksThePageAndTheModelDecides() {
            var row = createTemporaryObject(rowComponent, top)
            var box = findChild(row, "rowCheckBox")
            mouseClick(box, 5, box.height / 2)
            compare(row.asked, [ "3 true" ])
            compare(box.checkState, Qt.Unchecked)
            row.toRemove = true
            compare(box.checkState, Qt.Checked)
            row.canCheck = false
            compare(box.enabled, false)
        }
    }

    TestCase {
        name: "StoragePage"
        when: windowShown

        function init() {
            loader.active = true
            verify(loader.item !== null)
        }

        function cleanup() {
            loader.active = false
        }

        function test_anEmptyStorageSaysSo() {
            var page = loader.item
            compare(page.pageState, "empty")
            compare(page.enabled, true)
            var label = findChild(page, "emptyLabel")
            verify(label.visible)
            compare(label.text, "storage-No objects in Storage")
            compare(findChild(page, "storageList").visible, false)
            compare(findChild(page, "busyIndicator").visible, false)
            compare(findChild(page, "pageHeader").title, "header-Storage")
        }

        // Remove alone is drawn inverted; Restore beside it is a plain button.
        function test_onlyRemoveHasInvertedColours() {
            var page = loader.item
            var restore = findChild(page, "restoreButton")
            var remove = findChild(page, "removeButton")
            verify(restore !== null && remove !== null)
            compare(remove.invertColors, true)
            compare(restore.invertColors, false)
        }

        function test_theAuditorMayCheckNothing() {
            compare(loader.item.canCheck, true)
            serviceConnection.currentUserRole = UserRoles.Auditor
            compare(loader.item.canCheck, false)
            serviceConnection.currentUserRole = UserRoles.Admin
        }
    }
}
