import QtQuick 2.8

// The notification popups element of the main window.
Item {
    id: root

    function killPopups() {}
    function resubscribeToProduct() {}
}
