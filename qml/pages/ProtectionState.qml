import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.1
import zq.customFonts 1.0
import zq.qt.application.protectionStateInfo 1.0
import "CommonFunctions.js" as FunctionsLib
import "CommonProperties.js" as CommonProperties

// The protection issues, one action each; the page owns its model.
Page {
    id: protectionStateInfoPage

    property bool protectionStateOk: protectionStateModel.rowCount() === 0
    // "no-issues" or "issues", for the page log.
    readonly property string pageState: protectionStateOk ? "no-issues" : "issues"

    ProtectionStateModel {
        id: protectionStateModel

        property var recountIssues: function () {
            protectionStateInfoPage.protectionStateOk = protectionStateModel.rowCount() === 0
        }

        onRowsInserted: recountIssues()
        onRowsRemoved: recountIssues()
        onModelReset: recountIssues()
    }

    header: ZQPageHeader {
        title: qsTrId("header-Protection center")
    }

    ColumnLayout {
        objectName: "noIssues"
        visible: protectionStateInfoPage.protectionStateOk
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        spacing: 3 * 8

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "status-ok-green.svg"
        }
        ZQLabel {
            Layout.alignment: Qt.AlignHCenter
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTrId("protection center-There are no issues")
            color: CommonProperties.colorLightGray
            font.pixelSize: CommonProperties.pixelSizeEmptyStatusSmall
        }
    }

    ZQScrollableListView {
        id: issuesList
        objectName: "issuesList"
        anchors.fill: parent
        visible: !protectionStateInfoPage.protectionStateOk
        model: protectionStateModel
        delegate: ProtectionIssueDelegate {
            userRole: serviceConnection.currentUserRole
            onStartTaskClicked: protectionStateModel.startTask(taskName)
            onStopTaskClicked: protectionStateModel.stopTask(taskName)
            onStorageLinkClicked: stack.push("Storage")
        }

        section.property: "issueId"
        section.delegate: Rectangle {
            width: ListView.view.width
            height: 3
            Item {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                ZQLineBreak {
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
