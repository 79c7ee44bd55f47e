import QtQuick 2.8
import QtQuick.Controls 2.1
import zq.customFonts 1.0
import zq.qt.application.supportInfo 1.0
import "CommonProperties.js" as CommonProperties
import "ProductVersion.js" as ProductVersion

// Product, databases and system information, links to help, and the way to tracing.
Page {
    id: page

    // For the page log: whether a policy row and the tracing link show.
    readonly property string pageState: stateName(supportInfo.policyType, supportInfo.appSettingsAreAccessible)

    function stateName(policyType, tracingShown) {
        var state = ""
        if (policyType !== SupportInfoModel.NoPolicy)
            state = "policy"
        if (!tracingShown)
            state += "no-tracing"
        return state
    }

    header: ZQPageHeader {
        title: qsTrId("header-Support")
    }

    SupportInfoModel {
        id: supportInfo
    }

    background: Rectangle {
        color: CommonProperties.colorBackgroundWhite
    }

    Image {
        id: productIcon
        x: 25
        y: 25
        width: 56
        height: 64
        source: "tuq-icon-black"
        sourceSize: Qt.size(width, height)
    }

    Column {
        anchors.left: productIcon.right
        anchors.leftMargin: 20
        anchors.top: productIcon.top
        anchors.right: parent.right
        anchors.rightMargin: 25
        spacing: 8

        ZQLabel {
            objectName: "applicationName"
            textFormat: Text.PlainText
            font.family: RobotoFonts.robotoMedium.fontName
            font.weight: Font.Medium
            textValue: qsTrId("localized-application-name").replace("%1", ProductVersion.ProductVersionWithoutBuild)
        }
        Column {
            spacing: 6
            ZQLabel {
                objectName: "applicationVersion"
                textFormat: Text.PlainText
                textValue: Qt.application.version
            }
            ZQLabel {
                objectName: "organization"
                textFormat: Text.PlainText
                textValue: Qt.application.organization
            }
        }
        Item { width: 1; height: 5 }
        Grid {
            columns: 2
            rowSpacing: 6
            columnSpacing: 15

            ZQLabel {
                width: Math.min(implicitWidth, 250)
                color: CommonProperties.colorLightGray
                textValue: qsTrId("support-avbases release date:")
            }
            ZQLabel {
                objectName: "avBasesDate"
                width: Math.min(implicitWidth, 390)
                textFormat: Text.PlainText
                textValue: supportInfo.avBasesDate
            }
            ZQLabel {
                width: Math.min(implicitWidth, 250)
                color: CommonProperties.colorLightGray
                textValue: qsTrId("support-operating system:")
            }
            ZQLabel {
                objectName: "osInfo"
                width: Math.min(implicitWidth, 390)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textValue: supportInfo.osInfo
            }
            ZQLabel {
                visible: supportInfo.policyType !== SupportInfoModel.NoPolicy
                width: Math.min(implicitWidth, 250)
                color: CommonProperties.colorLightGray
                textValue: qsTrId("support-application management:")
            }
            ZQLabel {
                objectName: "policy"
                visible: supportInfo.policyType !== SupportInfoModel.NoPolicy
                width: Math.min(implicitWidth, 390)
                textValue: qsTrId("support-Morvantis Tarvacon policy")
            }
        }
        Item { width: 1; height: 15 }
        ZQLabel {
            objectName: "knowledgeBaseLink"
            link: true
            textValue: qsTrId("support-Knowledge Base...")
            linkValue: supportInfo.kbLink
        }
        ZQLabel {
            objectName: "supportLink"
            link: true
            textValue: qsTrId("support-Support...")
            linkValue: supportInfo.supportLink
        }
        ZQLabel {
            objectName: "tracingLink"
            link: true
            visible: supportInfo.appSettingsAreAccessible
            textValue: qsTrId("support-Tracing")
            whenClicked: function () { stack.push("SupportTracing") }
        }
    }
}
