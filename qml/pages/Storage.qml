import QtQuick 2.8
import QtQuick.Controls 2.1
import QtQuick.Layouts 1.3
import zq.customFonts 1.0
import zq.qt.application.backupInfo 1.0
import zq.qt.userRoles 1.0
import "CommonFunctions.js" as CommonFunctions
import "CommonProperties.js" as CommonProperties

// The objects of the backup storage: check some, restore or remove them. The model lives
// as long as the page.
Page {
    id: page

    // What the page shows, by name (the page stack prints it): "empty", "busy", or the list
    // with "none-checked", "some-checked" or "all-checked".
    readonly property string pageState: stateName(backupModel.storageIsBusy, backupModel.backupSize,
                                                  listView.groupCheckBoxCheckState)
    readonly property bool canCheck: serviceConnection.currentUserRole !== UserRoles.Auditor

    enabled: !backupModel.storageIsBusy

    function stateName(busy, size, groupState) {
        if (busy)
            return "busy"
        if (size === 0)
            return "empty"
        if (groupState === Qt.Checked)
            return "all-checked"
        if (groupState === Qt.PartiallyChecked)
            return "some-checked"
        return "none-checked"
    }

    BackupInfoModel {
        id: backupModel

        property var recountGroupCheck: function () {
            var checked = backupModel.getToRemoveAll()
            listView.groupCheckBoxCheckState = checked === 0 ? Qt.Unchecked
                                             : checked === 1 ? Qt.Checked
                                             : Qt.PartiallyChecked
        }

        onRowsInserted: recountGroupCheck()
        onRowsRemoved: recountGroupCheck()
        onDataChanged: recountGroupCheck()
    }

    ZQPageHeader {
        id: pageHeader
        objectName: "pageHeader"
        title: qsTrId("header-Storage")
    }

    ZQLabel {
        objectName: "emptyLabel"
        anchors.top: pageHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: backupModel.backupSize === 0
        text: qsTrId("storage-No objects in Storage")
        color: CommonProperties.colorLightGray
        font.pixelSize: CommonProperties.pixelSizeEmptyStatusSmall
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    ZQScrollableListView {
        id: listView
        objectName: "storageList"

        property int groupCheckBoxCheckState: Qt.Unchecked

        anchors.top: pageHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: backupModel.backupSize > 0
        clip: true
        model: backupModel
        spacing: 0
        headerPositioning: ListView.OverlayHeader

        header: Rectangle {
            width: listView.width
            height: 32 + 20 + 8
            color: CommonProperties.colorBackgroundWhite
            z: 3

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 24
                anchors.topMargin: 20
                anchors.bottomMargin: 8
                spacing: 0

                ZQCheckBox {
                    id: groupCheckBox
                    objectName: "groupCheckBox"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    checkState: listView.groupCheckBoxCheckState
                    enabled: page.canCheck
                    // A click checks all unless all are checked: never the partial state.
                    nextCheckState: function () { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
                    text: qsTrId("storage-Total number of objects in Storage: ") + backupModel.backupSize
                    font.family: RobotoFonts.robotoMedium.fontName
                    font.weight: Font.Medium
                    font.pixelSize: CommonProperties.pixelSizeLarge
                    onClicked: {
                        backupModel.setToRemoveAll(checked)
                        checkState = Qt.binding(function () { return listView.groupCheckBoxCheckState })
                    }
                }

                ZQButton {
                    id: restoreButton
                    objectName: "restoreButton"
                    Layout.preferredWidth: 120
                    Layout.fillHeight: true
                    Layout.rightMargin: 8
                    enabled: listView.groupCheckBoxCheckState !== Qt.Unchecked
                    text: qsTrId("button-Restore")
                    onClicked: backupModel.restoreFromBackup()
                }

                ZQButton {
                    id: removeButton
                    objectName: "removeButton"
                    Layout.preferredWidth: 96
                    Layout.fillHeight: true
                    invertColors: true
                    enabled: listView.groupCheckBoxCheckState !== Qt.Unchecked
                    text: qsTrId("button-Remove")
                    onClicked: backupModel.removeFromBackup()
                }
            }
        }

        delegate: StorageItemDelegate {
            width: listView.width
            canCheck: page.canCheck
            onCheckClicked: backupModel.setToRemove(index, checked)
        }
    }

    ZQBusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: listView
        width: 120
        height: 120
        borderWidth: 9
        visible: backupModel.storageIsBusy
        running: visible
    }
}
