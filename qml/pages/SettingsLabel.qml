import QtQuick 2.8
import zq.customFonts 1.0
import "CommonProperties.js" as CommonProperties

// A text of the settings page, wrapped at its width: a description (small, light grey), or
// a heading (medium weight and size, grey). Never read as markup; single line spacing
// keeps the page's gaps as they are given.
ZQLabel {
    property bool heading: false

    lineHeight: 1.0
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    color: heading ? CommonProperties.colorCommonGray : CommonProperties.colorLightGray
    font.family: heading ? RobotoFonts.robotoMedium.fontName : RobotoFonts.robotoRegular.fontName
    font.weight: heading ? Font.Medium : Font.Normal
    font.pixelSize: heading ? CommonProperties.pixelSizeMedium : CommonProperties.pixelSizeSmall
}
