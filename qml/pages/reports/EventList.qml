import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.reportsData 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// The journal of one report source: period, search, the table of events and the details
// of the current one. The model lives as long as the page.
Item {
    id: root

    property string eventsTitle: "EventList"
    property int componentId: -1
    property bool dataLoading: false

    readonly property alias eventsModel: eventsListModel
    readonly property alias rowsView: rowsList
    readonly property alias searchField: searchField
    readonly property alias periodSelector: periodSelector
    // "loading" and "empty" while the table is not shown, "events" with rows.
    readonly property string listState: stateName(rowsList.count, dataLoading)
    // The kind of period chosen: "day", "week", "month", "year" or "all".
    readonly property string periodState: periodName(periodSelector.currentPeriod)

    function stateName(rows, loading) {
        if (rows > 0)
            return "events"
        if (loading)
            return "loading"
        return "empty"
    }

    function periodName(period) {
        switch (period) {
        case EventsListModel.Day: return "day"
        case EventsListModel.Week: return "week"
        case EventsListModel.Month: return "month"
        case EventsListModel.Year: return "year"
        case EventsListModel.All: return "all"
        default: return "none"
        }
    }

    // Only a real source is handed on: the number QML holds is a double, and a negative
    // or fractional one has no unsigned source id.
    function setSource(id) {
        if (id >= 0 && id === Math.floor(id))
            eventsListModel.setEventSource(id)
    }

    function changePeriod(step, period) {
        eventsListModel.changePeriod(step, period)
        if (rowsList.count > 0)
            rowsList.currentIndex = 0
    }

    // Asks for the next page when `view` is scrolled to within 360 px of its end.
    function checkAndLoadMore(view, model) {
        if (view.contentY + view.height < view.contentHeight - 360)
            return false
        if (model.hasMoreData && !model.isDataLoading) {
            model.needMoreData()
            return true
        }
        return false
    }

    // The details follow the current row: a reload empties the table first, and a current
    // index kept across it would leave the details of an event the new rows may not hold.
    function followRowCount(view) {
        if (view.count === 0)
            view.currentIndex = -1
        else if (view.currentIndex < 0)
            view.currentIndex = 0
    }

    onComponentIdChanged: {
        setSource(componentId)
        eventsListModel.searchString = ""
        searchField.text = ""
        // The model's search is already empty: no second search from the cleared field.
        searchTimer.stop()
        if (rowsList.count > 0)
            rowsList.currentIndex = 0
    }

    EventsListModel {
        id: eventsListModel
        Component.onCompleted: {
            root.setSource(root.componentId)
            periodSelector.selectValue(EventsListModel.Day)
        }
        onIsDataLoadingChanged: {
            if (root.dataLoading) {
                isDataLoadingForSure.restart()
            } else if (isDataLoading) {
                root.dataLoading = true
                isDataLoadingForSure.restart()
            } else {
                isDataLoadingForSure.restart()
            }
        }
    }

    Timer {
        id: isDataLoadingForSure
        interval: 500
        repeat: false
        onTriggered: root.dataLoading = false
    }

    Timer {
        id: searchTimer
        interval: 400
        repeat: false
        onTriggered: eventsListModel.searchString = searchField.text
    }

    Timer {
        id: pagingTimer
        interval: 100
        repeat: true
        running: root.visible
        onTriggered: root.checkAndLoadMore(rowsList, eventsListModel)
    }

    Rectangle {
        id: headerArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 16 + titleLabel.height + 8 + controlsRow.height
        color: CommonProperties.colorBackgroundWhite

        ZQLabel {
            id: titleLabel
            objectName: "eventsTitle"
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: eventsListModel.title
            textFormat: Text.PlainText
            color: CommonProperties.colorCommonGray
            font.pixelSize: CommonProperties.pixelSizeLarge
            font.family: RobotoFonts.robotoMedium.fontName
            font.weight: Font.Medium
        }

        Item {
            id: controlsRow
            anchors.top: titleLabel.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            height: 24

            EventListPeriodSelector {
                id: periodSelector
                objectName: "periodSelector"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                periodText: eventsListModel.period
                canBePeriodIncreased: eventsListModel.canBePeriodIncreased
                canBePeriodDecreased: eventsListModel.canBePeriodDecreased
                periods: [
                    { name: eventsListModel.getPeriodName(EventsListModel.Day), value: EventsListModel.Day },
                    { name: eventsListModel.getPeriodName(EventsListModel.Week), value: EventsListModel.Week },
                    { name: eventsListModel.getPeriodName(EventsListModel.Month), value: EventsListModel.Month },
                    { name: eventsListModel.getPeriodName(EventsListModel.Year), value: EventsListModel.Year },
                    { name: eventsListModel.getPeriodName(EventsListModel.All), value: EventsListModel.All }
                ]
                currentPeriod: EventsListModel.Day
                onCurrentPeriodChanged: root.changePeriod(0, currentPeriod)
                onButtonFuturePressed: root.changePeriod(1, currentPeriod)
                onButtonPastPressed: root.changePeriod(-1, currentPeriod)
            }

            Rectangle {
                objectName: "searchBox"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                height: 22
                border.width: 1
                border.color: CommonProperties.colorButtonBorderGray

                TextField {
                    id: searchField
                    objectName: "searchField"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 20
                    height: parent.height
                    leftPadding: 6
                    topPadding: 0
                    bottomPadding: 0
                    background: null
                    selectByMouse: true
                    color: CommonProperties.colorCommonBlack
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    font.family: RobotoFonts.robotoRegular.fontName
                    renderType: Text.NativeRendering
                    onTextChanged: searchTimer.restart()
                }
                Image {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 13
                    sourceSize.width: 12
                    sourceSize.height: 13
                    source: "icon-search.svg"
                }
            }
        }
    }

    Item {
        id: table
        objectName: "eventTable"
        anchors.top: headerArea.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        height: root.height / 2
        z: 1

        ZQLabel {
            objectName: "emptyLabel"
            anchors.centerIn: parent
            visible: rowsList.count === 0
            text: root.dataLoading ? qsTrId("reports-Data is loading...") : qsTrId("reports-No data for this period")
            color: CommonProperties.colorLightGray
            font.pixelSize: CommonProperties.pixelSizeEmptyStatusSmall
        }

        Rectangle {
            objectName: "tableFrame"
            anchors.fill: parent
            visible: rowsList.count > 0
            color: CommonProperties.colorBackgroundWhite
            border.width: 1
            border.color: CommonProperties.colorControlDelimiterGray
            clip: true

            ListView {
                id: headerList
                objectName: "headerList"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: 32
                orientation: ListView.Horizontal
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: false
                cacheBuffer: 4096
                model: eventsListModel.columns

                // The current widths of the header cells, by column; a new array on every
                // change, so that the rows' bindings on columnWidth follow it.
                property var widths: []

                function setColumnWidth(index, width) {
                    var copy = widths.slice()
                    copy[index] = width
                    widths = copy
                }

                delegate: EventListHeaderCell {
                    onResized: headerList.setColumnWidth(column, cellWidth)
                }
            }

            ZQScrollBar {
                id: horizontalBar
                objectName: "horizontalBar"
                orientation: Qt.Horizontal
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                rightPadding: 3
                z: 3
                size: headerList.visibleArea.widthRatio
                position: headerList.visibleArea.xPosition
                visible: needed
                onPositionChanged: {
                    if (active)
                        headerList.contentX = position * headerList.contentWidth
                }
            }

            ZQScrollableListView {
                id: rowsList
                objectName: "rowsList"
                anchors.top: parent.top
                anchors.topMargin: 32
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                x: 1 - headerList.contentX
                width: Math.max(headerList.contentWidth, table.width - 2)
                clip: true
                model: eventsListModel
                currentIndex: -1
                highlightMoveDuration: 0

                header: Rectangle {
                    z: 2
                    width: rowsList.width
                    height: 1
                    color: CommonProperties.colorReportHeaderBorder
                }
                headerPositioning: ListView.OverlayHeader

                delegate: EventListDelegate {
                    width: rowsList.width
                    columnWidths: headerList.widths
                    highlighted: ListView.isCurrentItem
                    onClicked: rowsList.currentIndex = index
                }

                footer: Item {
                    width: table.width
                    height: root.dataLoading ? 24 : 0
                    ZQBusyIndicator {
                        objectName: "footerBusy"
                        x: headerList.contentX + (table.width - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        running: root.dataLoading
                        visible: root.dataLoading
                    }
                }

                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 50; easing.type: Easing.InCubic }
                }
                displaced: Transition {
                    NumberAnimation { properties: "x,y"; duration: 50; easing.type: Easing.OutBounce }
                    NumberAnimation { property: "opacity"; to: 1; duration: 50 }
                }

                onCurrentIndexChanged: {
                    if (eventsListModel.eventModel)
                        eventsListModel.eventModel.currentEventIdx = currentIndex
                }
                onCountChanged: root.followRowCount(rowsList)
                onContentYChanged: root.checkAndLoadMore(rowsList, eventsListModel)
            }
        }
    }

    Item {
        id: details
        objectName: "detailsPane"
        anchors.top: table.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: eventsListModel.eventModel ? eventsListModel.eventModel.hasInfo : false
        z: 0

        Rectangle {
            anchors.fill: parent
            color: CommonProperties.colorBackgroundWhite
        }
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: CommonProperties.colorReportHeaderBorder
        }
        ZQLabel {
            id: detailsTitle
            objectName: "detailsTitle"
            anchors.top: parent.top
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: eventsListModel.eventModel ? eventsListModel.eventModel.title : ""
            textFormat: Text.PlainText
            color: CommonProperties.colorCommonBlack
            font.pixelSize: CommonProperties.pixelSizeSmall
        }

        ZQScrollableListView {
            id: detailsList
            objectName: "detailsList"
            anchors.top: detailsTitle.bottom
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: eventsListModel.eventModel

            delegate: Item {
                required property string field
                required property string description

                width: ListView.view.width
                height: Math.max(fieldLabel.height, valueArea.height)

                ZQLabel {
                    id: fieldLabel
                    width: 256
                    text: field
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: CommonProperties.colorCommonBlack
                    font.pixelSize: CommonProperties.pixelSizeSmall
                }
                TextArea {
                    id: valueArea
                    objectName: "detailsValue"
                    anchors.left: fieldLabel.right
                    width: parent.width - 256 - 32
                    padding: 0
                    topPadding: 2
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    background: null
                    text: description
                    color: CommonProperties.colorLightGray
                    font.pixelSize: CommonProperties.pixelSizeSmall
                    font.family: RobotoFonts.robotoRegular.fontName
                }
            }
        }

        Rectangle {
            anchors.top: detailsList.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 8
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#FFFFFFFF" }
                GradientStop { position: 1.0; color: "#00FFFFFF" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 12
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#00FFFFFF" }
                GradientStop { position: 1.0; color: "#FFFFFFFF" }
            }
        }
    }
}
