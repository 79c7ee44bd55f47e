import QtQuick 2.8

// The notification window switched off: what Popups.qml asks of it, without a window.
Item {
    property string popupTitle
    property string popupLinkText
    property var popupEventModel: null
    property var pageStack: null

    signal popupLinkAction(var initiator)
    signal closing(var close)

    visible: false

    function setModel(model) { popupEventModel = model }
    function showPopup(expectedX) {}
    function raise() {}
    function close() { closing(null) }
}
