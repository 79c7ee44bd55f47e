import QtQuick 2.8
import zq.customFonts 1.0
import zq.qt.application.reportsData 1.0
import "CommonProperties.js" as CommonProperties

// The report sources of the reports page: the statistics entry, then the system audit,
// the protection components and the on-demand task groups. -1 selects the statistics.
Item {
    id: root

    property int currentActive: -1

    signal statisticsSelected()
    signal componentSelected(var componentId)

    readonly property int lineHeight: 18
    readonly property string highlightColor: "#009A82"

    function componentText(componentId) {
        switch (componentId) {
        case ComponentsInfoModel.SystemAudit: return qsTrId("reports-System audit")
        case ComponentsInfoModel.Tressalock: return qsTrId("reports-Tressa-Lock")
        case ComponentsInfoModel.OAFIM: return qsTrId("reports-File Integrity Monitoring")
        case ComponentsInfoModel.Firewall: return qsTrId("reports-Firewall Management")
        case ComponentsInfoModel.WebAv: return qsTrId("reports-Web Threat Protection")
        case ComponentsInfoModel.AppControl: return qsTrId("reports-Application Control")
        case ComponentsInfoModel.DeviceControl: return qsTrId("reports-Device Control")
        case ComponentsInfoModel.RDM: return qsTrId("reports-Removable drives scan")
        case ComponentsInfoModel.IDS: return qsTrId("reports-Network Threat Protection")
        case ComponentsInfoModel.Halvorin: return qsTrId("reports-Behavior Detection")
        case ComponentsInfoModel.OAS: return qsTrId("reports-File Anti-Malware")
        case ComponentsInfoModel.ODS: return qsTrId("reports-Scan tasks")
        case ComponentsInfoModel.Updates: return qsTrId("reports-Update")
        case ComponentsInfoModel.ODFIM: return qsTrId("reports-Integrity check")
        default: return "Unknown"
        }
    }

    ComponentsInfoModel { id: componentsModel }

    ListView {
        id: list
        objectName: "reportSources"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        spacing: 8
        model: componentsModel

        header: Item {
            width: list.width
            height: statisticText.lineCount * root.lineHeight + 8

            Rectangle {
                visible: root.currentActive === -1
                color: root.highlightColor
                width: parent.width
                height: statisticText.height + 10
                anchors.verticalCenter: statisticText.verticalCenter
            }
            Text {
                id: statisticText
                objectName: "statisticsEntry"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("statistic-Statistic")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: root.currentActive === -1 ? "#ffffff" : "#000000"
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.currentActive = -1
                    root.statisticsSelected()
                }
            }
        }

        section.property: "groupId"
        section.delegate: Item {
            width: list.width
            // The ungrouped first row has no header.
            height: section === "" || Number(section) === ComponentsInfoModel.None ? 0 : sectionColumn.height
            visible: height > 0

            Column {
                id: sectionColumn
                width: parent.width
                Item { width: 1; height: 3 }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: CommonProperties.colorControlDelimiterGray
                }
                Item { width: 1; height: 12 }
                Text {
                    x: 10
                    width: parent.width - 10
                    text: Number(section) === ComponentsInfoModel.MonitoringTasks ? qsTrId("reports-Threat protection")
                                                                                  : qsTrId("reports-On-demand tasks")
                    textFormat: Text.PlainText
                    color: CommonProperties.colorLightGray
                    font.family: RobotoFonts.robotoRegular.fontName
                    font.pixelSize: CommonProperties.pixelSizeSmall
                }
                Item { width: 1; height: 8 }
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property var componentId

            objectName: "reportSource" + componentId
            width: list.width
            height: rowText.lineCount * root.lineHeight

            readonly property bool active: root.currentActive === index

            Rectangle {
                visible: row.active
                color: root.highlightColor
                width: parent.width
                height: rowText.height + 10
                anchors.verticalCenter: rowText.verticalCenter
            }
            Text {
                id: rowText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.componentText(componentId)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: row.active ? "#ffffff" : "#000000"
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.currentActive = index
                    root.componentSelected(componentId)
                }
            }
        }
    }
}
