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

    function selectStatistics() {
        currentActive = -1
        statisticsSelected()
    }

    function selectComponent(row, componentId) {
        currentActive = row
        componentSelected(componentId)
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

        header: ReportSourceEntry {
            objectName: "statisticsEntry"
            width: ListView.view.width
            text: qsTrId("statistic-Statistic")
            active: root.currentActive === -1
            lineHeight: root.lineHeight
            extraHeight: 8
            highlightColor: root.highlightColor
            onSelected: root.selectStatistics()
        }

        section.property: "groupId"
        section.delegate: Item {
            required property string section

            width: ListView.view.width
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

        delegate: ReportSourceEntry {
            required property int index
            required property var componentId

            objectName: "reportSource" + componentId
            width: ListView.view.width
            text: root.componentText(componentId)
            active: root.currentActive === index
            lineHeight: root.lineHeight
            highlightColor: root.highlightColor
            onSelected: root.selectComponent(index, componentId)
        }
    }
}
