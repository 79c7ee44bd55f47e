import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// One row of the journal table: the danger-level icon, then date, event, initiator,
// object and details, each as wide as its header cell.
ItemDelegate {
    id: root

    required property int index
    // The row's texts; empty while they are not made yet.
    required property var event

    // The header cells' widths by column; without them every column is 100 px wide.
    property var columnWidths: null
    readonly property var eventData: event ? event : placeholder
    readonly property var placeholder: ({ dangerLevel: "0", date: "", name: "", value: "", description: "",
                                           details: "", searchString: "" })

    readonly property var levelIcons: ["icon-reports-critical", "icon-reports-high", "icon-reports-medium",
                                       "icon-reports-low", "icon-reports-info", "icon-reports-error"]

    function columnWidth(column) {
        if (!columnWidths)
            return 100
        var width = columnWidths[column]
        return width === undefined ? 0 : width
    }

    function iconOf(level) {
        var value = Number(level)
        if (!isFinite(value) || value < 0 || value >= levelIcons.length || value !== Math.floor(value))
            return ""
        return levelIcons[value] + ".svg"
    }

    padding: 0
    height: visible ? 18 : 0

    background: Rectangle {
        color: root.highlighted ? CommonProperties.comboBoxFocusLightColor : "transparent"
    }

    contentItem: Row {
        Item {
            width: root.columnWidth(0) + 2
            height: root.height
            Image {
                objectName: "levelIcon"
                anchors.centerIn: parent
                width: 12
                height: 12
                sourceSize.width: 12
                sourceSize.height: 12
                source: root.iconOf(root.eventData.dangerLevel)
                visible: source != ""
            }
        }
        EventListCell { cellWidth: root.columnWidth(1); cellText: root.eventData.date }
        EventListCell { cellWidth: root.columnWidth(2); cellText: root.eventData.name }
        EventListCell { cellWidth: root.columnWidth(3); cellText: root.eventData.value }
        EventListCell { cellWidth: root.columnWidth(4); cellText: root.eventData.description }
        EventListCell { cellWidth: root.columnWidth(5); cellText: root.eventData.details }
    }
}
