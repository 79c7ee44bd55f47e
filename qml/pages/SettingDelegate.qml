import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.settings 1.0
import "CommonProperties.js" as CommonProperties

// One protection component: its name with a remark on its availability, its description,
// a busy indicator while it starts or stops, and its switch. The row asks to switch the
// component on or off; the switch itself follows the model alone.
ItemDelegate {
    id: row

    required property var settingId
    required property string settingName
    required property string settingDescription
    required property int settingStatus
    required property int availabilityStatus
    required property bool settingLock

    // The user may switch components (the Admin role).
    property bool editable: false

    signal startClicked(var settingId)
    signal stopClicked(var settingId)

    // Values 7 and 8 take each other's remark.
    function remarkFor(availability) {
        switch (availability) {
        case SettingsModel.Available:
        case SettingsModel.NotCertified:
            return ""
        case SettingsModel.BasesNotLoaded:
            return qsTrId("settings-Remark about bases issue")
        case SettingsModel.InterceptorConfigureError:
            return qsTrId("settings-Remark about interceptor configuring error")
        case SettingsModel.InterceptorDriverError:
            return qsTrId("settings-Remark about interceptor driver error")
        case SettingsModel.NetworkServicesError:
            return qsTrId("settings-Remark about network interceptor driver error")
        case SettingsModel.NetworkInterceptorError:
            return qsTrId("settings-Remark about network services error")
        default:
            return qsTrId("settings-Remark about internal issue")
        }
    }

    padding: 10
    background: null
    hoverEnabled: false

    contentItem: Row {
        enabled: row.editable
        spacing: 8
        leftPadding: 10
        rightPadding: 10

        Column {
            width: row.width - componentSwitch.width - busy.width - 56
            spacing: 0
            Item { width: 1; height: 4 }
            Row {
                width: parent.width
                spacing: 6
                SettingsLabel {
                    id: nameText
                    objectName: "settingName"
                    width: Math.min(implicitWidth, parent.width)
                    heading: true
                    textValue: row.settingName
                }
                SettingsLabel {
                    objectName: "remark"
                    anchors.baseline: nameText.baseline
                    width: parent.width - nameText.width - 6
                    visible: textValue !== ""
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    font.family: RobotoFonts.robotoMedium.fontName
                    font.weight: Font.Medium
                    textValue: row.remarkFor(row.availabilityStatus)
                }
            }
            Item { width: 1; height: 4 }
            SettingsLabel {
                objectName: "settingDescription"
                width: parent.width
                textValue: row.settingDescription
            }
            Item { width: 1; height: 4 }
        }
        ZQBusyIndicator {
            id: busy
            objectName: "busy"
            anchors.verticalCenter: parent.verticalCenter
            running: !row.settingLock && (row.settingStatus === SettingsModel.ComponentStateStarting
                                          || row.settingStatus === SettingsModel.ComponentStateStopping)
            opacity: running ? 1 : 0
        }
        ZQToggleButton {
            id: componentSwitch
            objectName: "componentSwitch"
            anchors.verticalCenter: parent.verticalCenter
            active: row.settingStatus === SettingsModel.ComponentStateEnabled
                    || row.settingStatus === SettingsModel.ComponentStateStopping
            enabled: !row.settingLock
            textActive: qsTrId("button-Disable")
            textInactive: qsTrId("button-Enable")
            onToggled: {
                if (value)
                    row.startClicked(row.settingId)
                else
                    row.stopClicked(row.settingId)
            }
        }
    }
}
