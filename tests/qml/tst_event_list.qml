import QtQuick 2.8
import QtTest 1.2
import "../../qml"

// The journal view with its real model and no service behind it: the search is sent once,
// 400 ms after the last key, and cleared with the source; the empty table says whether it
// is loading; paging asks only near the end and never during a load.
Item {
    id: top
    width: 724
    height: 700

    property string language: "en"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "../../qml/EventList.qml"
    }

    SignalSpy {
        id: searchSpy
        signalName: "searchStringChanged"
    }

    TestCase {
        name: "EventList"
        when: windowShown

        function init() {
            loader.active = true
            verify(loader.item !== null)
            searchSpy.target = loader.item.eventsModel
            searchSpy.clear()
        }

        function cleanup() {
            loader.active = false
        }

        function test_threeQuickKeysSendOneSearch() {
            var view = loader.item
            var field = view.searchField
            field.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            wait(150)
            keyClick(Qt.Key_C)
            compare(field.text, "abc")
            wait(300)
            compare(searchSpy.count, 0, "nothing before 400 ms after the last key")
            tryCompare(view.eventsModel, "searchString", "abc", 1000)
            wait(450)
            compare(searchSpy.count, 1)
        }

        function test_sourceChangeClearsTheSearch() {
            var view = loader.item
            view.searchField.text = "trojan"
            tryCompare(view.eventsModel, "searchString", "trojan", 1000)
            view.componentId = 11
            compare(view.eventsModel.searchString, "")
            compare(view.searchField.text, "")
            wait(450)
            compare(view.eventsModel.searchString, "", "the cleared field sends nothing afterwards")
        }

        function test_emptyTableTellsLoadingFromNoData() {
            var view = loader.item
            var label = findChild(view, "emptyLabel")
            verify(label.visible)
            compare(findChild(view, "tableFrame").visible, false)
            compare(label.text, "reports-No data for this period")
            compare(view.listState, "empty")
            view.dataLoading = true
            compare(label.text, "reports-Data is loading...")
            compare(view.listState, "loading")
            view.dataLoading = false
            compare(label.text, "reports-No data for this period")
        }

        function fakeModel(hasMore, loading) {
            return { hasMoreData: hasMore, isDataLoading: loading, asked: 0,
                     needMoreData: function () { ++this.asked } }
        }

        function test_pagingAsksOnlyNearTheEnd_data() {
            // A 300 px view over 2000 px of rows: its end is within 360 px from contentY 1340.
            return [
                { tag: "far from the end", contentY: 1339, hasMore: true, loading: false, asked: 0 },
                { tag: "360 px before the end", contentY: 1340, hasMore: true, loading: false, asked: 1 },
                { tag: "at the end", contentY: 1700, hasMore: true, loading: false, asked: 1 },
                { tag: "no more data", contentY: 1700, hasMore: false, loading: false, asked: 0 },
                { tag: "a load is running", contentY: 1700, hasMore: true, loading: true, asked: 0 },
                { tag: "short list", contentY: 0, hasMore: true, loading: false, asked: 1, contentHeight: 100 },
            ]
        }

        function test_pagingAsksOnlyNearTheEnd(data) {
            var view = { contentY: data.contentY, height: 300,
                         contentHeight: data.contentHeight !== undefined ? data.contentHeight : 2000 }
            var model = fakeModel(data.hasMore, data.loading)
            loader.item.checkAndLoadMore(view, model)
            compare(model.asked, data.asked)
        }

        function test_theCurrentRowFollowsTheRowCount_data() {
            return [
                { tag: "first rows", count: 100, current: -1, after: 0 },
                { tag: "more rows", count: 200, current: 42, after: 42 },
                // A reload empties the table: the next first row becomes current anew.
                { tag: "emptied by a reload", count: 0, current: 0, after: -1 },
                { tag: "still empty", count: 0, current: -1, after: -1 },
            ]
        }

        function test_theCurrentRowFollowsTheRowCount(data) {
            var view = { count: data.count, currentIndex: data.current }
            loader.item.followRowCount(view)
            compare(view.currentIndex, data.after)
        }

        function test_negativeSourceAsksForNothing() {
            var view = loader.item
            view.componentId = -1
            compare(view.eventsModel.title, "")
            compare(view.eventsModel.isDataLoading, false)
        }
    }
}
