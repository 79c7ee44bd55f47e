import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Templates 2.15 as T
import zq.qt.userRoles 1.0

// The page stack of the main window. Pages are named by their file name without the
// extension; the names live here beside the StackView, which knows only page objects.
Item {
    id: stack

    property var currentItemName: []
    property bool isConnectedToProduct: false
    property int currentUserRole: UserRoles.None
    // The notification popups element; closed and resubscribed on every reset.
    property var popups: null

    readonly property alias depth: stackView.depth
    readonly property alias currentItem: stackView.currentItem

    signal pageChanged(var page)

    function pageUrl(page) {
        return Qt.resolvedUrl(page + ".qml")
    }

    function push(page) {
        if (getCurrentItemName() === page)
            return
        currentItemName.push(page)
        stackView.push(pageUrl(page))
    }

    function pushWithParams(page, params) {
        if (getCurrentItemName() === page)
            return
        currentItemName.push(page)
        stackView.push(pageUrl(page), params)
    }

    // StackView keeps its last page, so the last name stays as well.
    function pop() {
        if (stackView.depth <= 1)
            return
        currentItemName.pop()
        stackView.pop()
    }

    function getCurrentItemName() {
        return currentItemName[currentItemName.length - 1]
    }

    function getItemName(id) {
        if (id < 0 || id >= currentItemName.length)
            return null
        return currentItemName[currentItemName.length - 1 - id]
    }

    // One line on the program's output each time a page has come in, and again when the
    // page's `pageState` changes: end-to-end tests and the demo tell the pages apart by it.
    function tracePage() {
        var page = stackView.currentItem
        if (!page || stackView.busy)
            return
        var state = page.pageState
        console.info("page shown: " + getCurrentItemName() + (state ? "/" + state : ""))
    }

    function resetStackState() {
        if (popups)
            popups.killPopups()
        currentItemName = []
        stackView.clear()
        if (isConnectedToProduct && currentUserRole !== UserRoles.None) {
            // Subscribed before the page comes in: once the main page shows, the product's
            // notifications are heard.
            if (popups)
                popups.resubscribeToProduct()
            push("MainWindow")
        } else {
            push("NoConnection")
        }
    }

    onIsConnectedToProductChanged: resetStackState()
    onCurrentUserRoleChanged: resetStackState()

    Connections {
        target: stackView.currentItem
        ignoreUnknownSignals: true
        function onPageStateChanged() { stack.tracePage() }
    }

    // The template's type, for the reason main.qml gives; every transition is set here.
    T.StackView {
        id: stackView
        objectName: "stackView"
        anchors.fill: parent

        readonly property int direction: mirrored ? -1 : 1

        Component.onCompleted: stack.resetStackState()
        onCurrentItemChanged: {
            if (currentItem)
                stack.pageChanged(currentItem)
            stack.tracePage()
        }
        onBusyChanged: stack.tracePage()

        pushEnter: Transition {
            XAnimator { from: stackView.direction * stackView.width; to: 0; duration: 500; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            XAnimator { from: 0; to: -stackView.direction * stackView.width; duration: 500; easing.type: Easing.OutCubic }
        }
        popEnter: Transition {
            XAnimator { from: -stackView.direction * stackView.width; to: 0; duration: 500; easing.type: Easing.OutCubic }
        }
        popExit: Transition {
            XAnimator { from: 0; to: stackView.direction * stackView.width; duration: 500; easing.type: Easing.OutCubic }
        }
        replaceEnter: Transition {
            XAnimator { from: stackView.direction * stackView.width; to: 0; duration: 500; easing.type: Easing.OutCubic }
        }
        replaceExit: Transition {
            XAnimator { from: 0; to: -stackView.direction * stackView.width; duration: 500; easing.type: Easing.OutCubic }
        }
    }
}
