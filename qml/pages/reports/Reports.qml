import QtQuick 2.8
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.reportsData 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// The reports: the sources on the left, the statistics or the journal of the chosen source
// on the right. The journal and its model live as long as the page.
Page {
    id: page

    property int startupComponentId: -1
    property int desirableWindowWidth: CommonProperties.mainWindowWidth
    property int desirableWindowHeight: CommonProperties.mainWindowHeight
    property bool isResizable: true

    // What the page shows, by name (the page stack prints it): the statistics, or the
    // journal's state, its source and its period ("events/source-10/day").
    readonly property string pageState: sources.currentActive === -1 ? "statistics"
                                        : eventList.listState + "/source-" + sources.currentActive + "/"
                                          + eventList.periodState

    ZQPageHeader {
        id: pageHeader
        objectName: "pageHeader"
        title: qsTrId("header-Reports")
    }

    ScrollView {
        id: body
        anchors.top: pageHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: 900
        contentHeight: 700
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOn
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Item {
            width: 900
            height: 700

            Rectangle {
                id: sourcesColumn
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                width: language === "de" ? 224 : 176
                border.width: 1
                border.color: CommonProperties.colorControlDelimiterGray

                ReportsListOfComponents {
                    id: sources
                    objectName: "sourcesColumn"
                    anchors.fill: parent
                    anchors.topMargin: 16
                    onComponentSelected: eventList.componentId = componentId
                }
            }

            Statistics {
                id: statistics
                objectName: "statistics"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: sourcesColumn.right
                anchors.right: parent.right
                anchors.margins: 16
                visible: sources.currentActive === -1
            }

            EventList {
                id: eventList
                objectName: "eventList"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: sourcesColumn.right
                anchors.right: parent.right
                visible: sources.currentActive !== -1
            }
        }
    }

    Component.onCompleted: {
        eventList.componentId = startupComponentId
        sources.currentActive = startupComponentId
    }
}
