import QtQuick 2.8
import QtQuick.Window 2.2
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.appInfo 1.0
import zq.qt.userRoles 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// The main page: status panel, the scan and update tabs, and the buttons to the other pages.
MainPageFrame {
    id: page

    // The danger level by name, for the page log.
    readonly property string pageState: state
    readonly property alias appInfo: appInfo

    showFooter: false
    managementEnabled: serviceConnection.currentUserRole !== UserRoles.User
    panelPicture: ""
    statusPicture: appInfo.dangerLevel === AppInfoModel.OK ? "status-ok.svg"
                 : appInfo.dangerLevel === AppInfoModel.Warning ? "status-warning.svg"
                 : "status-critical.svg"

    scanEnabled: appInfo.scanInfoAvailable
    scanInfo: appInfo.infoLastScanTime + (appInfo.infoScanResultIsError ? "" : "\n" + appInfo.infoLastScanResult)
    scanError: appInfo.infoScanResultIsError ? appInfo.infoLastScanResult : ""
    updateEnabled: appInfo.updateInfoAvailable
    updateInfo: appInfo.infoLastUpdateTime + (appInfo.infoDatabasesIsError ? "" : "\n" + appInfo.infoDatabasesState)
    updateError: appInfo.infoDatabasesIsError ? appInfo.infoDatabasesState : ""

    onPanelClicked: stack.push("ProtectionState")
    onScanClicked: stack.push("ScanTasks")
    onUpdateClicked: stack.push("UpdateTasks")
    onReportsClicked: stack.push("Reports")
    onStorageClicked: stack.push("Storage")
    onSettingsClicked: stack.pushWithParams("Settings", { showWunEula: false })
    onSupportClicked: stack.push("Support")

    AppInfoModel {
        id: appInfo

        onCustomScanStarted: {
            FunctionsLib.getAppWindow().openWindow()
            stack.push("ScanTasks")
        }
    }

    // Each picture is drawn while its level is the page's or while it fades out, and only
    // then loaded, outside Qt's picture cache: a hidden one would hold a panel-sized image
    // for nothing.
    panelBackground: [
        Image {
            id: okPicture
            readonly property bool drawn: !page.released && (page.state === "OK" || opacity > 0)
            anchors.fill: parent
            cache: false
            source: drawn ? "infotab.svg" : ""
        },
        Image {
            id: warningPicture
            readonly property bool drawn: !page.released && (page.state === "Warning" || opacity > 0)
            anchors.fill: parent
            cache: false
            source: drawn ? "infotab-warning.svg" : ""
            opacity: 0
            scale: 1.2
        },
        Image {
            id: criticalPicture
            readonly property bool drawn: !page.released && (page.state === "Critical" || opacity > 0)
            anchors.fill: parent
            cache: false
            source: drawn ? "infotab-critical.svg" : ""
            opacity: 0
            scale: 1.2
        }
    ]

    ZQLabel {
        objectName: "issuesInfo"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 216
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: appInfo.issuesInfo
        font.pixelSize: CommonProperties.pixelSizeLarge
        color: CommonProperties.colorControlWhite
        lineHeight: 1.3
    }

    // By the enumeration's values: OK 0, Warning 1, Critical 2.
    state: ["OK", "Warning", "Critical"][appInfo.dangerLevel]

    states: [
        State {
            name: "OK"
            PropertyChanges { target: okPicture; opacity: 1; scale: 1 }
            PropertyChanges { target: warningPicture; opacity: 0; scale: 1.2 }
            PropertyChanges { target: criticalPicture; opacity: 0; scale: 1.2 }
        },
        State {
            name: "Warning"
            PropertyChanges { target: okPicture; opacity: 0; scale: 1.2 }
            PropertyChanges { target: warningPicture; opacity: 1; scale: 1 }
            PropertyChanges { target: criticalPicture; opacity: 0; scale: 1.2 }
        },
        State {
            name: "Critical"
            PropertyChanges { target: okPicture; opacity: 0; scale: 1.2 }
            PropertyChanges { target: warningPicture; opacity: 0; scale: 1.2 }
            PropertyChanges { target: criticalPicture; opacity: 1; scale: 1 }
        }
    ]

    transitions: Transition {
        NumberAnimation { properties: "opacity,scale"; duration: 1000; easing.type: Easing.InOutQuad }
    }
    Connections {
        target: page.settingsButton
        function onClicked() { stack.pushWithParams("Settings", { showWunEula: false }) }
    }
    Connections {
        target: page.supportButton
        function onClicked() { stack.push("Support") }
    }
}
