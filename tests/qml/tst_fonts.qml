import QtQuick 2.8
import QtTest 1.2
import zq.customFonts 1.0

// The fonts singleton reads the faces of the window's first frame at once, and light and
// bold only when the window asks for every face.
TestCase {
    name: "Fonts"

    function test_facesReadWhenAsked() {
        compare(RobotoFonts.robotoRegular.status, FontLoader.Ready)
        compare(RobotoFonts.robotoMedium.status, FontLoader.Ready)
        compare(RobotoFonts.robotoLight.status, FontLoader.Null)
        compare(RobotoFonts.robotoBold.status, FontLoader.Null)
        RobotoFonts.everyFaceWanted = true
        for (var face of ["robotoLight", "robotoRegular", "robotoMedium", "robotoBold"]) {
            tryCompare(RobotoFonts[face], "status", FontLoader.Ready)
            compare(RobotoFonts[face].name, RobotoFonts[face].fontName)
        }
    }
}
