import QtQuick 2.8
import QtQuick.Controls 2.1
import QtTest 1.2
import "../../qml"
import "../../qml/CommonProperties.js" as CommonProperties

// The controls reach the program's helper objects and the page stack by these names.
Item {
    id: top
    width: 500
    height: 400

    property var openedLinks: []
    property var urlHelper: ({ OpenUrlExternally: function (link) { top.openedLinks.push(link) } })
    property QtObject stack: QtObject {
        property int pops: 0
        function pop() { ++pops }
    }

    Component {
        id: infoTabComponent
        ZQInfoTab {
            property int calls: 0
            x: 10
            y: 10
            title: "Scan"
            infoText: "Last scan: 1 day ago"
            onClicked: function () { ++calls }
        }
    }

    Component {
        id: dialogComponent
        ZQConfirmationDialog {
            titleLabelText: "Remove?"
            descriptionLabelText: "The object will be removed."
            yesButtonText: "Yes"
            noButtonText: "No"
        }
    }

    Component {
        id: checkBoxComponent
        ZQCheckBox { x: 10; y: 10; text: "Select all" }
    }

    Component {
        id: radioComponent
        ZQRadioButton { x: 10; y: 10; width: 200; text: "Option" }
    }

    Component {
        id: labelComponent
        ZQLabel { x: 10; y: 10; width: 100; height: 20; textValue: "More info"; linkValue: "more_info" }
    }

    Component {
        id: scrollComponent
        ListView {
            x: 10; y: 10; width: 100; height: 100
            ScrollBar.vertical: ZQScrollBar { objectName: "scrollBar" }
            delegate: Rectangle { width: 100; height: 30 }
        }
    }

    Component {
        id: expanderComponent
        ZQExpander { x: 10; y: 10 }
    }

    Component {
        id: pageHeaderComponent
        ZQPageHeader { title: "Reports" }
    }


    Component {
        id: windowHeaderComponent
        ZQWindowHeader {}
    }

    Component {
        id: progressComponent
        ZQProgressBar {}
    }

    Component {
        id: busyComponent
        ZQBusyIndicator {}
    }

    Component {
        id: comboComponent
        ZQComboBox { x: 10; y: 10 }
    }

    Component {
        id: twoRolesComponent
        ListModel {
            ListElement { name: "Day"; value: 0 }
            ListElement { name: "Week"; value: 1 }
            ListElement { name: "<b>Month</b>"; value: 2 }
        }
    }

    Component {
        id: emptyListComponent
        ListModel {}
    }

    Component {
        id: linkComponent
        ZQButtonAsLink { x: 10; y: 10; text: "Go to Storage" }
    }

    Component {
        id: picButtonComponent
        ZQPicButton { x: 10; y: 10 }
    }

    Component {
        id: restComponent
        Column {
            ZQButtonAsLink { text: "Open" }
            ZQLineBreak {}
            ZQScrollableListView { width: 100; height: 50; model: 3; delegate: Text { text: index } }
        }
    }

    TestCase {
        name: "ZQInfoTab"
        when: windowShown

        function inner(tab) { return findChild(tab, "inner") }

        function test_disabledTab() {
            var tab = createTemporaryObject(infoTabComponent, top, { enabled: false })
            compare(findChild(tab, "content").opacity, 0.3)
            compare(tab.state, "disabled")
            mouseMove(tab, tab.width / 2, tab.height / 2)
            compare(tab.state, "disabled")
            verify(Qt.colorEqual(inner(tab).border.color, CommonProperties.colorInfoTabBorder))
            compare(inner(tab).anchors.topMargin, 2)
            mouseClick(tab)
            compare(tab.calls, 0)
        }

        function test_enabledTab_data() {
            return [
                { tag: "active", hover: false, press: false, state: "active",
                  border: CommonProperties.colorInfoTabBorder, top: 2, bottom: 0 },
                { tag: "hovered", hover: true, press: false, state: "hovered",
                  border: CommonProperties.colorInfoTabBorderHovered, top: 0, bottom: 2 },
                { tag: "pressed", hover: true, press: true, state: "pressed",
                  border: CommonProperties.colorInfoTabBorderPressed, top: 2, bottom: 0 }
            ]
        }

        function test_enabledTab(data) {
            var tab = createTemporaryObject(infoTabComponent, top)
            compare(findChild(tab, "content").opacity, 1)
            mouseMove(top, 499, 399)
            if (data.hover)
                mouseMove(tab, tab.width / 2, tab.height / 2)
            if (data.press)
                mousePress(tab, tab.width / 2, tab.height / 2)
            tryCompare(tab, "state", data.state)
            tryVerify(function () { return Qt.colorEqual(inner(tab).border.color, data.border) })
            tryCompare(inner(tab).anchors, "topMargin", data.top)
            tryCompare(inner(tab).anchors, "bottomMargin", data.bottom)
            if (data.press)
                mouseRelease(tab, tab.width / 2, tab.height / 2)
        }

        function test_clickCallsOnClicked() {
            var tab = createTemporaryObject(infoTabComponent, top)
            mouseClick(tab)
            compare(tab.calls, 1)
        }

        function test_textsArePlain() {
            var tab = createTemporaryObject(infoTabComponent, top, { infoText: "<b>x</b>", errorText: "<i>y</i>" })
            compare(findChild(tab, "infoText").textFormat, Text.PlainText)
            compare(findChild(tab, "errorText").textFormat, Text.PlainText)
        }
    }

    TestCase {
        name: "ZQConfirmationDialog"
        when: windowShown

        function test_buttonPlacement_data() {
            return [
                { tag: "yes preferred", preferable: true, yesX: 284, noX: 176, yesInverted: true, noInverted: false },
                { tag: "no preferred", preferable: false, yesX: 176, noX: 284, yesInverted: false, noInverted: true }
            ]
        }

        function test_buttonPlacement(data) {
            var dialog = createTemporaryObject(dialogComponent, top, { yesButtonPreferable: data.preferable })
            dialog.show()
            var yes = findChild(dialog.footer, "yesButton")
            var no = findChild(dialog.footer, "noButton")
            tryCompare(dialog.footer, "width", 400)
            compare(dialog.footer.height, 48)
            compare(yes.width, CommonProperties.YesNoButtonWidth)
            compare(no.width, CommonProperties.YesNoButtonWidth)
            compare(yes.x, data.yesX)
            compare(no.x, data.noX)
            compare(yes.invertColors, data.yesInverted)
            compare(no.invertColors, data.noInverted)
            dialog.close()
        }

        function test_clicksEmitAndClose_data() {
            return [ { tag: "yes", button: "yesButton" }, { tag: "no", button: "noButton" } ]
        }

        function test_clicksEmitAndClose(data) {
            var dialog = createTemporaryObject(dialogComponent, top)
            var yes = 0, no = 0
            dialog.yesClicked.connect(function () { ++yes })
            dialog.noClicked.connect(function () { ++no })
            dialog.show()
            tryCompare(dialog, "visible", true)
            var button = findChild(dialog.footer, data.button)
            tryCompare(dialog.footer, "width", 400)
            button.clicked(null, button)
            compare(yes, data.button === "yesButton" ? 1 : 0)
            compare(no, data.button === "noButton" ? 1 : 0)
            compare(dialog.visible, false)
        }

        function test_fixedFrame() {
            var dialog = createTemporaryObject(dialogComponent, top)
            compare(dialog.width, 400)
            compare(dialog.height, 184)
            compare(dialog.modality, Qt.ApplicationModal)
            verify(dialog.flags & Qt.FramelessWindowHint)
            verify(!dialog.header.showHelpButton)
            verify(!dialog.header.showHideButton)
            compare(findChild(dialog.contentItem, "titleLabel").textFormat, Text.PlainText)
            compare(findChild(dialog.contentItem, "descriptionLabel").textFormat, Text.PlainText)
        }
    }

    TestCase {
        name: "ZQCheckBox"
        when: windowShown

        function test_indicator_data() {
            return [
                { tag: "unchecked", state: Qt.Unchecked, enabled: true, picture: "checkbox-empty.svg", square: false },
                { tag: "checked", state: Qt.Checked, enabled: true, picture: "checkbox-checked.svg", square: false },
                { tag: "partially checked", state: Qt.PartiallyChecked, enabled: true, picture: "", square: true },
                { tag: "disabled unchecked", state: Qt.Unchecked, enabled: false, picture: "checkbox-disabled.svg", square: false },
                { tag: "disabled checked", state: Qt.Checked, enabled: false, picture: "checkbox-disabled.svg", square: false },
                { tag: "disabled partial", state: Qt.PartiallyChecked, enabled: false, picture: "checkbox-disabled.svg", square: false }
            ]
        }

        function test_indicator(data) {
            var box = createTemporaryObject(checkBoxComponent, top, { checkState: data.state, enabled: data.enabled })
            var picture = findChild(box, "indicatorPicture")
            var square = findChild(box, "partialSquare")
            compare(square.visible, data.square)
            compare(picture.visible, !data.square)
            if (!data.square)
                compare(picture.source.toString().split("/").pop(), data.picture)
            else
                verify(Qt.colorEqual(square.border.color, CommonProperties.colorCheckBoxPartiallyChecked))
            var label = findChild(box, "label")
            verify(Qt.colorEqual(label.color, data.enabled ? CommonProperties.colorCommonGray
                                                           : CommonProperties.colorTextGrayDisabled))
        }

        function test_startsUncheckedWithThreeStates() {
            var box = createTemporaryObject(checkBoxComponent, top)
            compare(box.checkState, Qt.Unchecked)
            verify(box.tristate)
        }
    }

    TestCase {
        name: "ZQRadioButton"
        when: windowShown

        function test_indicator_data() {
            return [
                { tag: "empty", checked: false, enabled: true, picture: "radio-empty.svg" },
                { tag: "empty disabled", checked: false, enabled: false, picture: "radio-empty-disabled.svg" },
                { tag: "checked", checked: true, enabled: true, picture: "radio-checked.svg" },
                { tag: "checked disabled", checked: true, enabled: false, picture: "radio-checked-disabled.svg" }
            ]
        }

        function test_indicator(data) {
            var radio = createTemporaryObject(radioComponent, top, { checked: data.checked, enabled: data.enabled })
            compare(findChild(radio, "indicator").source.toString().split("/").pop(), data.picture)
        }

        function test_pressedShowsChecked() {
            var radio = createTemporaryObject(radioComponent, top)
            mousePress(radio, 5, radio.height / 2)
            compare(findChild(radio, "indicator").source.toString().split("/").pop(), "radio-checked.svg")
            mouseRelease(radio, 5, radio.height / 2)
        }
    }

    TestCase {
        name: "ZQLabel"
        when: windowShown

        function init() { top.openedLinks = [] }

        function test_plainLabelIgnoresClicks() {
            var label = createTemporaryObject(labelComponent, top)
            verify(Qt.colorEqual(label.color, CommonProperties.colorCommonGray))
            mouseClick(label)
            compare(top.openedLinks, [])
        }

        function test_linkOpensItsLinkId() {
            var label = createTemporaryObject(labelComponent, top, { link: true })
            verify(Qt.colorEqual(label.color, CommonProperties.colorLink))
            mouseClick(label)
            compare(top.openedLinks, ["more_info"])
        }

        function test_pageReplacesWhenClicked() {
            var label = createTemporaryObject(labelComponent, top, { link: true })
            var calls = 0
            label.whenClicked = function () { ++calls }
            mouseClick(label)
            compare(calls, 1)
            compare(top.openedLinks, [])
        }
    }

    TestCase {
        name: "ZQScrollBar"
        when: windowShown

        function test_visibleOnlyWhenContentDoesNotFit_data() {
            return [ { tag: "fits", rows: 2, shown: false }, { tag: "overflows", rows: 10, shown: true } ]
        }

        function test_visibleOnlyWhenContentDoesNotFit(data) {
            var list = createTemporaryObject(scrollComponent, top, { model: data.rows })
            var bar = list.ScrollBar.vertical
            tryCompare(bar, "needed", data.shown)
            compare(bar.contentItem.visible, data.shown)
            compare(bar.background.visible, data.shown)
            compare(bar.leftPadding, 9)
            compare(bar.rightPadding, 2)
        }
    }

    TestCase {
        name: "ZQExpander"
        when: windowShown

        function test_clickAndToggledFlip() {
            var expander = createTemporaryObject(expanderComponent, top)
            var clicks = 0
            expander.clicked.connect(function () { ++clicks })
            mouseClick(expander)
            compare(clicks, 1)
            compare(expander.expanded, true)
            expander.toggled()
            compare(clicks, 2)
            compare(expander.expanded, false)
        }
    }

    TestCase {
        name: "ZQPageHeader"
        when: windowShown

        function test_backCleansUpAndPops() {
            var header = createTemporaryObject(pageHeaderComponent, top)
            var cleanups = 0
            header.cleanup.connect(function () { ++cleanups })
            top.stack.pops = 0
            var back = findChild(header, "backButton")
            mouseClick(back)
            compare(cleanups, 1)
            compare(top.stack.pops, 1)
            compare(header.height, 44)
            compare(header.width, top.width)
        }
    }

    TestCase {
        name: "ZQWindowHeader"
        when: windowShown

        function source(header, name) {
            return findChild(header, name).image
        }

        function test_pictures_data() {
            return [
                { tag: "dark", dark: true, help: "icon-help-normal.svg", close: "icon-close-normal.svg", background: "#2e2e2e" },
                { tag: "light", dark: false, help: "icon-help-black-normal.svg", close: "icon-close-black-normal.svg", background: "#ffffff" }
            ]
        }

        function test_pictures(data) {
            var header = createTemporaryObject(windowHeaderComponent, top, { needDarkBackground: data.dark })
            compare(source(header, "helpButton"), data.help)
            compare(source(header, "closeButton"), data.close)
            compare(source(header, "minimizeButton"), "icon-minimize-normal.svg")
            verify(Qt.colorEqual(findChild(header, "background").color, data.background))
            compare(header.height, 32)
        }

        function test_buttonsCallTheActions() {
            var calls = []
            var header = createTemporaryObject(windowHeaderComponent, top, {
                minimizeAction: function () { calls.push("minimize") },
                exitAction: function () { calls.push("exit") }
            })
            mouseClick(findChild(header, "minimizeButton"))
            mouseClick(findChild(header, "closeButton"))
            compare(calls, ["minimize", "exit"])
        }

        function test_hiddenButtons() {
            var header = createTemporaryObject(windowHeaderComponent, top, { showHelpButton: false, showHideButton: false })
            compare(findChild(header, "helpButton").visible, false)
            compare(findChild(header, "minimizeButton").visible, false)
            compare(findChild(header, "closeButton").visible, true)
        }
    }

    TestCase {
        name: "SmallControls"
        when: windowShown

        function test_progress_data() {
            return [
                { tag: "default", value: 20, text: "20%", fill: 60 },
                { tag: "fraction", value: 45.7, text: "45%", fill: 137.1 },
                { tag: "full", value: 100, text: "100%", fill: 300 },
                { tag: "above the range", value: 130, text: "100%", fill: 300 }
            ]
        }

        function test_progress(data) {
            var bar = createTemporaryObject(progressComponent, top, { value: data.value })
            compare(findChild(bar, "label").text, data.text)
            fuzzyCompare(findChild(bar, "fill").width, data.fill, 0.01)
        }

        function test_busyIndicatorHiddenWhenNotRunning() {
            var busy = createTemporaryObject(busyComponent, top)
            compare(findChild(busy, "firstHalf").visible, false)
            compare(findChild(busy, "secondHalf").visible, false)
            busy.running = true
            compare(findChild(busy, "secondHalf").visible, true)
        }

        function test_comboBoxShowsTheTextRole() {
            var combo = createTemporaryObject(comboComponent, top, {
                textRole: "name", model: [ { name: "Today" }, { name: "<b>Week</b>" } ] })
            compare(combo.currentIndex, 0)
            compare(findChild(combo, "label").text, "Today")
            combo.currentIndex = 1
            compare(findChild(combo, "label").text, "<b>Week</b>")
            compare(findChild(combo, "label").textFormat, Text.PlainText)
        }

        // The rows of the open list, as a user reads them.
        function openRows(combo) {
            mouseClick(combo)
            var list = combo.popup.contentItem
            tryCompare(list, "count", combo.count)
            // The list grows to its rows' height, and makes the rows as it grows.
            tryVerify(function () { return list.itemAtIndex(list.count - 1) !== null })
            var texts = []
            for (var i = 0; i < list.count; ++i) {
                var entry = list.itemAtIndex(i).contentItem
                compare(entry.textFormat, Text.PlainText)
                texts.push(entry.text)
            }
            combo.popup.close()
            tryCompare(list, "count", 0)
            return texts
        }

        // The models with roles first: once an array model's rows have had `modelData`,
        // the engine may find a name the rows of the next model lack.
        function test_comboBoxOpenListShowsEveryEntry_data() {
            return [
                { tag: "list model of two roles", textRole: "name",
                  model: function () { return createTemporaryObject(twoRolesComponent, top) } },
                { tag: "list model filled later", textRole: "name",
                  model: function () {
                      var model = createTemporaryObject(emptyListComponent, top)
                      model.append({ name: "Day", value: 0 })
                      model.append({ name: "Week", value: 1 })
                      model.append({ name: "<b>Month</b>", value: 2 })
                      return model
                  } },
                { tag: "array with a text role", textRole: "name",
                  model: function () { return [ { name: "Day" }, { name: "Week" }, { name: "<b>Month</b>" } ] } },
                { tag: "array of texts", textRole: "",
                  model: function () { return [ "Day", "Week", "<b>Month</b>" ] } },
            ]
        }

        function test_comboBoxOpenListShowsEveryEntry(data) {
            var combo = createTemporaryObject(comboComponent, top, { textRole: data.textRole, model: data.model() })
            compare(openRows(combo), [ "Day", "Week", "<b>Month</b>" ])
            combo.currentIndex = 2
            compare(findChild(combo, "label").text, "<b>Month</b>")
            compare(openRows(combo), [ "Day", "Week", "<b>Month</b>" ], "opened a second time")
        }

        // "padding 0": the style's Button would set the text two pixels in from either side.
        function test_linkTextStartsAtItsLeftEdge() {
            var link = createTemporaryObject(linkComponent, top)
            var label = findChild(link, "label")
            compare(label.x, 0)
            compare(link.width, label.implicitWidth)
            verify(Qt.colorEqual(label.color, CommonProperties.colorLink))
            var clicks = 0
            link.clicked.connect(function () { ++clicks })
            mouseClick(link)
            compare(clicks, 1)
            link.enabled = false
            compare(label.opacity, 0.3)
        }

        function test_picButton() {
            var button = createTemporaryObject(picButtonComponent, top)
            var clicks = 0
            button.clicked.connect(function () { ++clicks })
            compare(findChild(button, "picture").opacity, 1.0)
            mouseClick(button)
            compare(clicks, 1)
            button.enabled = false
            compare(findChild(button, "picture").opacity, 0.3)
        }

        function test_remainingControlsLoad() {
            verify(createTemporaryObject(restComponent, top) !== null)
        }
    }
}
