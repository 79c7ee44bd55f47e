import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// A label that may act as a link. A page that shows a text from the service sets
// `textFormat: Text.PlainText`, so that no markup in it is interpreted.
Text {
    id: root

    property bool link: false
    property string textValue: ""
    property string linkValue: " "
    property var whenClicked: function () { urlHelper.OpenUrlExternally(root.linkValue) }

    text: textValue
    color: link ? CommonProperties.colorLink : CommonProperties.colorCommonGray
    font.family: RobotoFonts.robotoRegular.fontName
    font.weight: Font.Normal
    font.pixelSize: CommonProperties.pixelSizeMedium
    font.hintingPreference: Font.PreferNoHinting
    renderType: Text.NativeRendering
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    lineHeight: 1.2

    onLinkActivated: root.whenClicked()

    MouseArea {
        anchors.fill: parent
        enabled: root.link
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.linkActivated(root.linkValue)
    }
}
