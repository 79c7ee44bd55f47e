import QtQuick 2.8
import QtTest 1.2
import "../../qml"
import "../../qml/CommonProperties.js" as CommonProperties

Item {
    id: top
    width: 400
    height: 200

    Component {
        id: buttonComponent
        ZQButton {
            property int clicks: 0
            x: 20
            y: 20
            text: "Start"
            // The program's own pictures: a picture that does not load is a warning.
            image: "icon-arrow-left-normal.svg"
            imageHover: "icon-arrow-left-hover.svg"
            imagePressed: "icon-arrow-left-pressed.svg"
            imageDisabled: "icon-arrow-left-disabled.svg"
            onClicked: ++clicks
        }
    }

    Component {
        id: toggleComponent
        ZQToggleButton {
            property var requests: []
            x: 20
            y: 80
            textActive: "On"
            textInactive: "Off"
            onToggled: requests.push(value)
        }
    }

    TestCase {
        name: "ZQButton"
        when: windowShown

        function pictureOf(button, name) {
            return findChild(button, name)
        }

        // Moves the button into a state the way a user would.
        function enter(button, state) {
            if (state === "disabled") {
                button.enabled = false
            } else if (state === "hovered") {
                mouseMove(button, button.width / 2, button.height / 2)
            } else if (state === "pressed") {
                mouseMove(button, button.width / 2, button.height / 2)
                mousePress(button, button.width / 2, button.height / 2)
            } else {
                mouseMove(top, 1, 1)
            }
            tryCompare(button, "state", state)
        }

        function test_states_data() {
            var P = CommonProperties
            return [
                { tag: "active", state: "active", inverted: false, fill: P.ZQButtonBackgroundNormal,
                  border: P.ZQButtonBorderNormal, label: P.ZQButtonTextNormal, picture: "picture" },
                { tag: "hovered", state: "hovered", inverted: false, fill: P.ZQButtonBackgroundHover,
                  border: P.ZQButtonBorderHover, label: P.ZQButtonTextHover, picture: "pictureHover" },
                { tag: "pressed", state: "pressed", inverted: false, fill: P.ZQButtonBackgroundPressed,
                  border: P.ZQButtonBorderPressed, label: P.ZQButtonTextPressed, picture: "picturePressed" },
                { tag: "disabled", state: "disabled", inverted: false, fill: P.ZQButtonBackgroundDisabled,
                  border: P.ZQButtonBorderDisabled, label: P.ZQButtonTextDisabled, picture: "pictureDisabled" },
                { tag: "inverted active", state: "active", inverted: true, fill: P.ZQButtonTextNormal,
                  border: P.ZQButtonTextNormal, label: P.ZQButtonBackgroundNormal, picture: "picture" },
                { tag: "inverted hovered", state: "hovered", inverted: true, fill: P.ZQButtonTextHover,
                  border: P.ZQButtonTextHover, label: P.ZQButtonBackgroundHover, picture: "pictureHover" },
                { tag: "inverted pressed", state: "pressed", inverted: true, fill: P.ZQButtonTextPressed,
                  border: P.ZQButtonTextPressed, label: P.ZQButtonBackgroundPressed, picture: "picturePressed" },
                { tag: "inverted disabled", state: "disabled", inverted: true, fill: P.ZQButtonTextDisabled,
                  border: P.ZQButtonTextDisabled, label: P.ZQButtonBackgroundDisabled, picture: "pictureDisabled" }
            ]
        }

        function test_states(data) {
            var button = createTemporaryObject(buttonComponent, top, { invertColors: data.inverted })
            enter(button, data.state)
            tryVerify(function () { return Qt.colorEqual(button.color, data.fill) })
            tryVerify(function () { return Qt.colorEqual(button.border.color, data.border) })
            var label = findChild(button, "label")
            tryVerify(function () { return Qt.colorEqual(label.color, data.label) })
            var names = ["picture", "pictureHover", "picturePressed", "pictureDisabled"]
            for (var i = 0; i < names.length; ++i)
                tryCompare(pictureOf(button, names[i]), "opacity", names[i] === data.picture ? 1 : 0)
            if (data.state === "pressed")
                mouseRelease(button, button.width / 2, button.height / 2)
        }

        function pictureName(button, name) {
            return pictureOf(button, name).source.toString().split("/").pop()
        }

        // Each state's own picture, read once the state shows it; an idle button has read
        // only its normal picture, and a picture faded out is let go.
        function test_picturesPerState_data() {
            return [
                { tag: "hovered", state: "hovered", name: "pictureHover", file: "icon-arrow-left-hover.svg" },
                { tag: "pressed", state: "pressed", name: "picturePressed", file: "icon-arrow-left-pressed.svg" },
                { tag: "disabled", state: "disabled", name: "pictureDisabled", file: "icon-arrow-left-disabled.svg" }
            ]
        }

        function test_picturesPerState(data) {
            var button = createTemporaryObject(buttonComponent, top)
            enter(button, "active")
            compare(pictureName(button, "picture"), "icon-arrow-left-normal.svg")
            tryCompare(pictureOf(button, "picture"), "status", Image.Ready)
            for (var name of ["pictureHover", "picturePressed", "pictureDisabled"])
                compare(pictureName(button, name), "")
            enter(button, data.state)
            compare(pictureName(button, data.name), data.file)
            tryCompare(pictureOf(button, data.name), "status", Image.Ready)
            tryCompare(pictureOf(button, data.name), "opacity", 1)
            if (data.state === "pressed")
                mouseRelease(button, button.width / 2, button.height / 2)
            button.enabled = true
            enter(button, "active")
            tryCompare(pictureOf(button, data.name), "opacity", 0)
            tryVerify(function () { return pictureName(button, data.name) === "" })
        }

        function test_clickEmitsWithTheButton() {
            var button = createTemporaryObject(buttonComponent, top)
            var seen = null
            button.clicked.connect(function (mouse, which) { seen = which })
            mouseClick(button)
            compare(button.clicks, 1)
            verify(seen === button)
        }

        function test_disabledButtonEmitsNothing() {
            var button = createTemporaryObject(buttonComponent, top, { enabled: false })
            mouseClick(button)
            compare(button.clicks, 0)
        }

        function test_emptyTextLeavesNoGap() {
            var button = createTemporaryObject(buttonComponent, top, { text: "" })
            compare(findChild(button, "label").parent.spacing, 0)
            button.text = "Start"
            compare(findChild(button, "label").parent.spacing, 4)
        }
    }

    TestCase {
        name: "ZQToggleButton"
        when: windowShown

        function test_textAndFillFollowActive_data() {
            return [
                { tag: "inactive", active: false, text: "Off", inverted: true },
                { tag: "active", active: true, text: "On", inverted: false }
            ]
        }

        function test_textAndFillFollowActive(data) {
            var toggle = createTemporaryObject(toggleComponent, top, { active: data.active })
            compare(toggle.text, data.text)
            compare(toggle.invertColors, data.inverted)
            compare(toggle.width, CommonProperties.TaskActionsButtonWidth)
        }

        function test_ownerIgnoringToggledKeepsTheState() {
            var toggle = createTemporaryObject(toggleComponent, top)
            mouseClick(toggle)
            compare(toggle.requests, [true])
            compare(toggle.active, false)
            compare(toggle.text, "Off")
            toggle.active = true
            mouseClick(toggle)
            compare(toggle.requests, [true, false])
            compare(toggle.active, true)
            compare(toggle.text, "On")
        }
    }
}
