pragma Singleton
import QtQuick 2.8

// The font files live in the product's resource directory, outside the resources; a
// missing file leaves Qt's default font in place while fontName still names the family.
QtObject {
    id: fonts

    // Light and bold are in no view of the window's first frame, and reading a face costs
    // start-up: the main window asks for them just after that frame, or at once when it has
    // no window to draw.
    property bool everyFaceWanted: false

    readonly property FontLoader robotoLight: FontLoader {
        readonly property string fontName: "Noto Sans ZH Light"
        readonly property url file: "file:///opt/morvantis/zolm/resource/NotoSansZH-Light.otf"
        source: fonts.everyFaceWanted ? file : ""
    }
    readonly property FontLoader robotoRegular: FontLoader {
        readonly property string fontName: "Noto Sans ZH Medium"
        source: "file:///opt/morvantis/zolm/resource/NotoSansZH-Regular.otf"
    }
    readonly property FontLoader robotoMedium: FontLoader {
        readonly property string fontName: "Noto Sans ZH Medium"
        source: "file:///opt/morvantis/zolm/resource/NotoSansZH-Medium.otf"
    }
    readonly property FontLoader robotoBold: FontLoader {
        readonly property string fontName: "Noto Sans ZH Medium"
        readonly property url file: "file:///opt/morvantis/zolm/resource/NotoSansZH-Medium.otf"
        source: fonts.everyFaceWanted ? file : ""
    }
}
