import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Templates 2.15 as T
import "CommonProperties.js" as CommonProperties

// The layout of the main page, which the no-connection page shows greyed out: the status
// panel at the top, the scan and update tabs and the four page buttons at the bottom, the
// footer (the no-connection page's only). Children of a frame go into the status panel,
// above its pictures; `panelBackground` holds pictures of the frame's user below them.
// The template's type, for the reason main.qml gives, with the style's background.
T.Page {
    id: frame

    background: Rectangle { color: frame.palette.window }

    // False: every tab and button disabled, no hover or pressed pictures, no hand cursor.
    property bool interactive: true
    // Storage and settings, closed to plain users on the main page.
    property bool managementEnabled: true
    property string panelPicture: "infotab.svg"
    property string statusPicture: "status-ok.svg"
    property bool showFooter: true
    property bool scanEnabled: true
    property bool updateEnabled: true
    property string scanInfo: ""
    property string scanError: ""
    property string updateInfo: ""
    property string updateError: ""

    signal panelClicked()
    signal scanClicked()
    signal updateClicked()
    signal reportsClicked()
    signal storageClicked()
    signal settingsClicked()
    signal supportClicked()

    // Set once the page is taken off the stack. The page is deleted only after the next one
    // is made, so until then it would hold its panel-sized pictures beside the new page's:
    // pictures bound to this let them go at once.
    property bool released: false
    StackView.onRemoved: released = true

    default property alias panelContent: statusPanel.data
    property alias panelBackground: panelBackground.data
    readonly property alias statusPanel: statusPanel
    readonly property alias panelArea: panelArea
    readonly property alias scanTab: scanTab
    readonly property alias updateTab: updateTab
    readonly property alias reportsButton: reportsButton
    readonly property alias storageButton: storageButton
    readonly property alias settingsButton: settingsButton
    readonly property alias supportButton: supportButton

    Item {
        id: statusPanel
        anchors.top: parent.top
        width: parent.width
        height: 360
        opacity: panelArea.containsMouse ? 0.9 : 1.0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Item {
            id: panelBackground
            anchors.fill: parent
        }
        // Not kept in Qt's picture cache, so that letting it go gives its memory back.
        Image {
            objectName: "panelPicture"
            anchors.fill: parent
            visible: frame.panelPicture !== ""
            cache: false
            source: frame.released ? "" : frame.panelPicture
        }
        Image {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -32
            source: frame.statusPicture
        }
        MouseArea {
            id: panelArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: frame.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (frame.interactive) frame.panelClicked()
        }
    }

    // Two rows at the bottom: the scan and update tabs, then the four page buttons, whose
    // inner edges line up with the tabs' edges.
    Item {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        height: scanTab.height + 16 + reportsButton.height

        ZQInfoTab {
            id: scanTab
            objectName: "scanTab"
            anchors.left: parent.left
            anchors.top: parent.top
            enabled: frame.interactive && frame.scanEnabled
            title: qsTrId("info tab-Scan")
            imageSource: "protection-rest.svg"
            infoText: frame.scanInfo
            errorText: frame.scanError
            onClicked: function () { frame.scanClicked() }
        }
        ZQInfoTab {
            id: updateTab
            objectName: "updateTab"
            anchors.right: parent.right
            anchors.top: parent.top
            enabled: frame.interactive && frame.updateEnabled
            title: qsTrId("info tab-Update")
            imageSource: "update-rest.svg"
            infoText: frame.updateInfo
            errorText: frame.updateError
            onClicked: function () { frame.updateClicked() }
        }
        ZQButton {
            id: reportsButton
            objectName: "reportsButton"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: frame.interactive
            text: qsTrId("button-Reports")
            image: "reports-normal.svg"
            imageHover: frame.interactive ? "reports-hover.svg" : image
            imagePressed: frame.interactive ? "reports-pressed.svg" : image
            onClicked: frame.reportsClicked()
        }
        ZQButton {
            id: storageButton
            objectName: "storageButton"
            anchors.right: scanTab.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: frame.interactive && frame.managementEnabled
            text: qsTrId("button-Storage")
            image: "storage-normal.svg"
            imageHover: frame.interactive ? "storage-hover.svg" : image
            imagePressed: frame.interactive ? "storage-pressed.svg" : image
            onClicked: frame.storageClicked()
        }
        ZQButton {
            id: settingsButton
            objectName: "settingsButton"
            anchors.left: updateTab.left
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: frame.interactive && frame.managementEnabled
            text: qsTrId("button-Settings")
            image: "settings-normal.svg"
            imageHover: frame.interactive ? "settings-hover.svg" : image
            imagePressed: frame.interactive ? "settings-pressed.svg" : image
            onClicked: frame.settingsClicked()
        }
        ZQButton {
            id: supportButton
            objectName: "supportButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 166
            textMargin: 1
            enabled: frame.interactive
            text: qsTrId("button-Support")
            image: "support-normal.svg"
            imageHover: frame.interactive ? "support-hover.svg" : image
            imagePressed: frame.interactive ? "support-pressed.svg" : image
            onClicked: frame.supportClicked()
        }
    }

    footer: Rectangle {
        visible: frame.showFooter
        height: frame.showFooter ? 32 : 0
        color: CommonProperties.colorMainFooter
    }
}
