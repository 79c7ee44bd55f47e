import QtQuick 2.8
import zq.customFonts 1.0
import zq.qt.application.appInfo 1.0
import "CommonProperties.js" as CommonProperties

// The main page's layout greyed out, with the reason in the top area.
MainPageFrame {
    id: page

    interactive: false
    // Which reason the page gives, by name (the page stack prints it).
    readonly property string pageState: serviceConnection.isConnectedToProduct ? "no-access" : "unavailable"
    panelPicture: "infotab-critical.svg"
    statusPicture: "status-critical.svg"

    // Made as on the main page, never read here.
    AppInfoModel {}

    Text {
        objectName: "reason"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 216
        color: "white"
        font.family: RobotoFonts.robotoRegular.fontName
        font.pixelSize: serviceConnection.isConnectedToProduct ? CommonProperties.pixelSizeMedium
                                                               : CommonProperties.pixelSizeLarge
        text: serviceConnection.isConnectedToProduct
              ? qsTrId("app info-You do not have access to the application functionality.")
              : qsTrId("app info-The application is currently unavailable.")
    }
}
