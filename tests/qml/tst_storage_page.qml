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
