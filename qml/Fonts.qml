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
        readonly property string fontName: "RobotoLight"
        readonly property url file: "file:///opt/morvantis/zolm/resource/RobotoLight.ttf"
        source: fonts.everyFaceWanted ? file : ""
    }
    readonly property FontLoader robotoRegular: FontLoader {
        readonly property string fontName: "RobotoRegular"
        source: "file:///opt/morvantis/zolm/resource/RobotoRegular.ttf"
    }
    readonly property FontLoader robotoMedium: FontLoader {
        readonly property string fontName: "RobotoMedium"
        source: "file:///opt/morvantis/zolm/resource/RobotoMedium.ttf"
    }
    readonly property FontLoader robotoBold: FontLoader {
        readonly property string fontName: "RobotoBold"
        readonly property url file: "file:///opt/morvantis/zolm/resource/RobotoBold.ttf"
        source: fonts.everyFaceWanted ? file : ""
    }
}
