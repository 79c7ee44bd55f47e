import QtQuick 2.8

// The notification popups switched off: no model, no window, what the shell calls.
Item {
    property bool showPopup: false
    property var pageStack: null

    function killPopups() {}
    function resubscribeToProduct() {}
    function createWindow() {}
}
