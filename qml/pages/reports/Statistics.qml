import QtQuick 2.8
import zq.customFonts 1.0
import zq.qt.application.reportsData 1.0
import "CommonProperties.js" as CommonProperties

// The scan statistics of the reports page: file threat protection on the left, the
// on-demand scans together on the right. Each model loads once when it is created and
// again on Reload.
Item {
    id: root

    property int statisticsHeight: 290 + ((language === "ja" || language === "zh-hans") ? 45 : 0)

    readonly property alias oasModel: oasStatistics
    readonly property alias odsModel: odsStatistics

    StatisticsProviderModel {
        id: oasStatistics
        componentId: StatisticsProviderModel.OAS
    }

    StatisticsProviderModel {
        id: odsStatistics
        componentId: StatisticsProviderModel.ODS
    }

    ZQLabel {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTrId("statistic-Statistic")
        color: CommonProperties.colorCommonGray
        font.pixelSize: CommonProperties.pixelSizeLarge
        font.family: RobotoFonts.robotoMedium.fontName
        font.weight: Font.Medium
    }

    ComponentStatistics {
        id: oasBlock
        objectName: "oasStatistics"
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        width: root.width / 2
        height: root.statisticsHeight
        statTitle: qsTrId("statistic-File Threat Protection")
        statData: oasStatistics
    }

    ComponentStatistics {
        objectName: "odsStatistics"
        anchors.top: oasBlock.top
        anchors.left: oasBlock.right
        width: root.width / 2
        height: root.statisticsHeight
        statTitle: qsTrId("statistic-On-demand scan tasks")
        statData: odsStatistics
    }

    ZQButton {
        objectName: "reloadButton"
        anchors.top: oasBlock.bottom
        anchors.topMargin: 22
        anchors.left: parent.left
        width: 100
        text: qsTrId("button-Reload")
        onClicked: {
            odsStatistics.loadStatistics()
            oasStatistics.loadStatistics()
        }
    }
}
