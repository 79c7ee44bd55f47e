pragma Singleton
import QtQuick 2.8

// The fonts switched off: the family names the controls ask for, no font file loaded.
QtObject {
    readonly property QtObject robotoLight: QtObject { readonly property string fontName: "RobotoLight" }
    readonly property QtObject robotoRegular: QtObject { readonly property string fontName: "RobotoRegular" }
    readonly property QtObject robotoMedium: QtObject { readonly property string fontName: "RobotoMedium" }
    readonly property QtObject robotoBold: QtObject { readonly property string fontName: "RobotoBold" }
}
