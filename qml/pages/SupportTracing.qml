import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.supportInfo 1.0
import "CommonProperties.js" as CommonProperties

// The product's tracing: on or off, and at which level.
Page {
    id: page

    // For the page log: on or off, and the level shown ("off/diagnostic"; "none" when no
    // entry has the level).
    readonly property string pageState: (supportInfo.productTracesTurnedOn ? "on" : "off") + "/"
                                        + levelName(levelBox.currentIndex, levels.count)

    function levelName(index, count) {
        if (index < 0 || index >= count)
            return "none"
        switch (levels.get(index).level) {
        case SupportInfoModel.TraceLevelNotDetailed: return "diagnostic"
        case SupportInfoModel.TraceLevelMediumDetailed: return "informational"
        case SupportInfoModel.TraceLevelDetailed: return "debug"
        default: return "none"
        }
    }

    header: ZQPageHeader {
        title: qsTrId("header-Tracing")
    }

    SupportInfoModel {
        id: supportInfo
        onProductTraceLevelChanged: levelBox.selectLevel()
    }

    background: Rectangle {
        color: CommonProperties.colorBackgroundWhite
    }

    Column {
        x: 25
        y: 20
        width: page.width - 40
        spacing: 4

        ZQLabel {
            width: parent.width
            wrapMode: Text.Wrap
            color: CommonProperties.colorLightGray
            font.pixelSize: CommonProperties.pixelSizeSmall
            textValue: qsTrId("support-ZQ Support advice")
        }
        Item { width: 1; height: 16 }
        ZQLabel {
            textValue: qsTrId("support-Trace file recording")
        }
        Row {
            spacing: 8
            ZQLabel {
                anchors.verticalCenter: parent.verticalCenter
                textValue: qsTrId("support-Level:")
            }
            ZQComboBox {
                id: levelBox
                objectName: "levelBox"
                width: 200
                textRole: "text"
                model: ListModel { id: levels }

                // The entry of the selected level; none for a level no entry has.
                function selectLevel() {
                    currentIndex = -1
                    for (var i = 0; i < levels.count; ++i)
                        if (levels.get(i).level === supportInfo.productTraceLevel)
                            currentIndex = i
                }

                Component.onCompleted: {
                    levels.append({ text: qsTrId("support-Diagnostic (300)"), level: SupportInfoModel.TraceLevelNotDetailed })
                    levels.append({ text: qsTrId("support-Informational (700)"), level: SupportInfoModel.TraceLevelMediumDetailed })
                    levels.append({ text: qsTrId("support-Debug (800)"), level: SupportInfoModel.TraceLevelDetailed })
                    selectLevel()
                }
                onActivated: supportInfo.setSelectedTraceLevel(levels.get(index).level)
            }
        }
        ZQToggleButton {
            id: traceSwitch
            objectName: "traceSwitch"
            // Active while tracing is off: it offers to switch it on.
            active: !supportInfo.productTracesTurnedOn
            enabled: !supportInfo.settingsChanging
            textActive: qsTrId("button-Enable")
            textInactive: qsTrId("button-Disable")
            onToggled: supportInfo.toggleTraceLevel()
        }
        Item { width: 1; height: 20 }
        TextEdit {
            objectName: "traceFolder"
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            color: CommonProperties.colorLightGray
            font.family: RobotoFonts.robotoRegular.fontName
            font.pixelSize: CommonProperties.pixelSizeSmall
            text: qsTrId("support-Trace files are stored in %1").replace("%1", supportInfo.tracingTraceFolder)
        }
    }
}
