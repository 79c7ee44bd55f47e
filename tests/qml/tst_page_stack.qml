import QtQuick 2.8
import QtTest 1.2
import zq.qt.userRoles 1.0
import "../../qml"

// The pages the stack loads read "serviceConnection" as the program's engine provides it.
Item {
    id: top
    width: 735
    height: 508

    property QtObject serviceConnection: QtObject {
        property bool isConnectedToProduct: false
        property int currentUserRole: 0
    }

    QtObject {
        id: fakePopups
        property int killed: 0
        property int resubscribed: 0
        // The pages of the stack under test when the popups subscribed.
        property var stack: null
        property var pagesAtResubscribe: null
        function killPopups() { ++killed }
        function resubscribeToProduct() {
            ++resubscribed
            pagesAtResubscribe = stack ? stack.currentItemName.slice() : null
        }
    }

    Component {
        id: stackComponent
        PageStack {
            anchors.fill: parent
            popups: fakePopups
            isConnectedToProduct: serviceConnection.isConnectedToProduct
            currentUserRole: serviceConnection.currentUserRole
        }
    }

    TestCase {
        name: "PageStack"
        when: windowShown

        function init() {
            serviceConnection.isConnectedToProduct = false
            serviceConnection.currentUserRole = UserRoles.None
            fakePopups.killed = 0
            fakePopups.resubscribed = 0
        }

        function makeStack() {
            var stack = createTemporaryObject(stackComponent, top)
            verify(stack !== null)
            return stack
        }

        function test_startsOnNoConnectionPage() {
            var stack = makeStack()
            compare(stack.currentItemName, ["NoConnection"])
            compare(stack.depth, 1)
            compare(fakePopups.killed, 1)
            compare(fakePopups.resubscribed, 0)
        }

        function test_pushAddsNoDuplicateOnTop() {
            var stack = makeStack()
            stack.push("NoConnection")
            compare(stack.currentItemName, ["NoConnection"])
            compare(stack.depth, 1)
            stack.push("MainWindow")
            stack.push("MainWindow")
            compare(stack.currentItemName, ["NoConnection", "MainWindow"])
            compare(stack.depth, 2)
            stack.pushWithParams("MainWindow", { objectName: "again" })
            compare(stack.depth, 2)
            stack.push("NoConnection")
            compare(stack.currentItemName, ["NoConnection", "MainWindow", "NoConnection"])
            compare(stack.depth, 3)
        }

        function test_pushWithParamsSetsInitialProperties() {
            var stack = makeStack()
            stack.pushWithParams("MainWindow", { objectName: "withParams" })
            compare(stack.getCurrentItemName(), "MainWindow")
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.objectName, "withParams")
        }

        function test_popKeepsTheLastPageAndItsName() {
            var stack = makeStack()
            stack.pop()
            compare(stack.currentItemName, ["NoConnection"])
            compare(stack.depth, 1)
            compare(stack.getCurrentItemName(), "NoConnection")
        }

        function test_popRemovesTheTopPage() {
            var stack = makeStack()
            stack.push("MainWindow")
            stack.pop()
            compare(stack.currentItemName, ["NoConnection"])
            tryCompare(stack, "depth", 1)
        }

        function test_itemName_data() {
            return [
                { tag: "top", id: 0, name: "NoConnection" },
                { tag: "below the top", id: 1, name: "MainWindow" },
                { tag: "bottom", id: 2, name: "NoConnection" },
                { tag: "past the bottom", id: 3, name: null },
                { tag: "negative", id: -1, name: null }
            ]
        }

        function test_itemName(data) {
            var stack = makeStack()
            stack.push("MainWindow")
            stack.push("NoConnection")
            compare(stack.getItemName(data.id), data.name)
        }

        function test_itemNameOnStackOfOne_data() {
            return [
                { tag: "top", id: 0, name: "NoConnection" },
                { tag: "past the bottom", id: 1, name: null },
                { tag: "negative", id: -1, name: null }
            ]
        }

        function test_itemNameOnStackOfOne(data) {
            var stack = makeStack()
            compare(stack.getItemName(data.id), data.name)
        }

        function test_reset_data() {
            return [
                { tag: "disconnected, None", connected: false, role: UserRoles.None, page: "NoConnection" },
                { tag: "disconnected, Admin", connected: false, role: UserRoles.Admin, page: "NoConnection" },
                { tag: "disconnected, User", connected: false, role: UserRoles.User, page: "NoConnection" },
                { tag: "disconnected, Auditor", connected: false, role: UserRoles.Auditor, page: "NoConnection" },
                { tag: "connected, None", connected: true, role: UserRoles.None, page: "NoConnection" },
                { tag: "connected, Admin", connected: true, role: UserRoles.Admin, page: "MainWindow" },
                { tag: "connected, User", connected: true, role: UserRoles.User, page: "MainWindow" },
                { tag: "connected, Auditor", connected: true, role: UserRoles.Auditor, page: "MainWindow" }
            ]
        }

        function test_reset(data) {
            var stack = makeStack()
            stack.push("MainWindow")
            stack.push("NoConnection")
            stack.isConnectedToProduct = data.connected
            stack.currentUserRole = data.role
            fakePopups.killed = 0
            fakePopups.resubscribed = 0
            fakePopups.stack = stack
            fakePopups.pagesAtResubscribe = null
            stack.resetStackState()
            compare(stack.currentItemName, [data.page])
            compare(stack.depth, 1)
            compare(fakePopups.killed, 1)
            compare(fakePopups.resubscribed, data.page === "MainWindow" ? 1 : 0)
            // The notifications listen before the main page is there to say so.
            if (data.page === "MainWindow")
                compare(fakePopups.pagesAtResubscribe, [])
            fakePopups.stack = null
        }

        // Connecting announces the connection first and the role second: the user passes
        // through the no-access page on the way to the main page.
        function test_connectionChangesRebuildTheStack() {
            var stack = makeStack()
            stack.push("MainWindow")
            serviceConnection.isConnectedToProduct = true
            compare(stack.currentItemName, ["NoConnection"])
            compare(stack.depth, 1)
            serviceConnection.currentUserRole = UserRoles.Admin
            compare(stack.currentItemName, ["MainWindow"])
            compare(fakePopups.resubscribed, 1)
            stack.push("NoConnection")
            serviceConnection.isConnectedToProduct = false
            serviceConnection.currentUserRole = UserRoles.None
            compare(stack.currentItemName, ["NoConnection"])
            compare(stack.depth, 1)
            compare(fakePopups.killed, 5)
        }

        // The page taken off is deleted only after the next one is made; its panel picture
        // is let go at once, so that the two pages' pictures are not held together.
        function test_pageTakenOffLetsItsPictureGo() {
            var stack = makeStack()
            var old = stack.currentItem
            var picture = findChild(old, "panelPicture")
            tryCompare(picture, "status", Image.Ready)
            compare(old.released, false)
            serviceConnection.isConnectedToProduct = true
            verify(stack.currentItem !== old)
            compare(old.released, true)
            compare(picture.status, Image.Null)
            tryCompare(findChild(stack.currentItem, "panelPicture"), "status", Image.Ready)
        }

        function test_noConnectionReason_data() {
            return [
                { tag: "service unavailable", connected: false,
                  text: "app info-The application is currently unavailable.", size: 16 },
                { tag: "no access", connected: true,
                  text: "app info-You do not have access to the application functionality.", size: 14 }
            ]
        }

        function test_noConnectionReason(data) {
            serviceConnection.isConnectedToProduct = data.connected
            var stack = makeStack()
            var reason = findChild(stack.currentItem, "reason")
            verify(reason !== null)
            compare(reason.text, data.text)
            compare(reason.font.pixelSize, data.size)
        }
    }
}
