import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

// The owner decides: a click only asks for the opposite state through `toggled`.
ZQButton {
    id: root

    property string textActive: "Active"
    property string textInactive: "Inactive"
    property bool active: false

    signal toggled(bool value)

    width: CommonProperties.TaskActionsButtonWidth
    text: active ? textActive : textInactive
    invertColors: !active

    onClicked: root.toggled(!root.active)
}
