import QtQuick 2.8
import QtQuick.Window 2.2
import zq.customFonts 1.0
import zq.qt.application.popupEvents 1.0
import "CommonProperties.js" as CommonProperties
import "CommonFunctions.js" as FunctionsLib

// The notification window: the current notification of the model, its place among the
// shown ones, and the links to its reports or to the cloud network statement. Every text
// in it comes from events (file names, addresses, domains) and is shown as plain text.
Window {
    id: popupWindow
    objectName: "popupWindow"

    property alias popupTitle: title.text
    property alias popupLinkText: reportsLink.text
    property var popupEventModel: null
    // Where the links push their pages.
    property var pageStack: null

    readonly property int fixedWidth: language === "de" ? 458 : CommonProperties.ZQPopupWidth
    readonly property int fixedHeight: language === "ja" || language === "zh-hans" ? 200 : CommonProperties.ZQPopupHeight
    readonly property int leftColumnWidth: 74
    readonly property bool titleOnly: popupEventModel !== null
                                      && popupEventModel.popupEventType === PopupEventsModel.NoFieldsEvent
    readonly property int currentIndex: popupEventModel ? popupEventModel.currentEventIdx : -1
    readonly property int totalCount: popupEventModel ? popupEventModel.totalNumberOfEvents : 0

    signal popupLinkAction(var initiator)

    function setModel(model) {
        popupEventModel = model
    }

    function showPopup(expectedX) {
        xAnimation.to = expectedX
        show()
        raise()
        requestActivate()
        xAnimation.restart()
    }

    function pushPage(page, params) {
        if (pageStack)
            pageStack.pushWithParams(page, params)
    }

    function selectEntry(idx) {
        if (popupEventModel)
            popupEventModel.currentEventIdx = idx
    }

    flags: Qt.Popup | Qt.FramelessWindowHint
    color: CommonProperties.colorBackgroundWhite
    width: fixedWidth
    height: fixedHeight
    minimumWidth: fixedWidth
    maximumWidth: fixedWidth
    minimumHeight: fixedHeight
    maximumHeight: fixedHeight

    // Just off the screen at the right until the first entrance slides it in.
    Component.onCompleted: x = Screen.desktopAvailableWidth

    NumberAnimation {
        id: xAnimation
        target: popupWindow
        property: "x"
        from: Screen.desktopAvailableWidth
        duration: 250
        easing.type: Easing.OutBounce
    }

    // A frameless window is not always repainted by the window manager on its own.
    Timer {
        interval: popupWindow.active ? 1000 : 100
        repeat: true
        running: popupWindow.visible
        triggeredOnStart: true
        onTriggered: FunctionsLib.updateRecursive(content)
    }
    onXChanged: FunctionsLib.updateRecursive(content)
    onYChanged: FunctionsLib.updateRecursive(content)

    Rectangle {
        id: content
        anchors.fill: parent
        color: CommonProperties.colorBackgroundWhite
        border.width: 1
        border.color: CommonProperties.colorCommonGray

        Item {
            id: leftColumn
            width: popupWindow.leftColumnWidth
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left

            Item {
                id: iconArea
                width: 74
                height: 68

                Image {
                    x: 16
                    y: 16
                    width: 46
                    height: 52
                    sourceSize: Qt.size(46, 52)
                    source: "tuq-icon-popup.svg"
                }
            }

            Text {
                id: counter
                objectName: "popupCounter"
                anchors.top: iconArea.bottom
                anchors.topMargin: 32
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: (popupWindow.currentIndex + 1) + "/" + popupWindow.totalCount
                font.family: RobotoFonts.robotoRegular.fontName
                font.pixelSize: CommonProperties.pixelSizeSmall
                color: CommonProperties.colorCommonGray
            }

            Row {
                anchors.top: counter.bottom
                anchors.topMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8

                ZQButton {
                    id: previousButton
                    objectName: "popupPrevious"
                    width: 16
                    height: 16
                    text: ""
                    border.width: 0
                    bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
                    image: "icon-arrow-left-normal.svg"
                    imageHover: "icon-arrow-left-hover.svg"
                    imagePressed: "icon-arrow-left-pressed.svg"
                    imageDisabled: "icon-arrow-left-disabled.svg"
                    enabled: popupWindow.currentIndex > 0
                    onClicked: popupWindow.selectEntry(popupWindow.currentIndex - 1)
                }
                ZQButton {
                    id: nextButton
                    objectName: "popupNext"
                    width: 16
                    height: 16
                    text: ""
                    border.width: 0
                    bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
                    image: "icon-arrow-right-normal.svg"
                    imageHover: "icon-arrow-right-hover.svg"
                    imagePressed: "icon-arrow-right-pressed.svg"
                    imageDisabled: "icon-arrow-right-disabled.svg"
                    enabled: popupWindow.currentIndex + 1 < popupWindow.totalCount
                    onClicked: popupWindow.selectEntry(popupWindow.currentIndex + 1)
                }
            }
        }

        Item {
            id: rightColumn
            anchors.left: leftColumn.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            Text {
                id: title
                objectName: "popupTitle"
                width: popupWindow.width - popupWindow.leftColumnWidth - closeButton.width
                topPadding: popupWindow.titleOnly ? 40 : 14
                bottomPadding: 16
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: RobotoFonts.robotoMedium.fontName
                font.pixelSize: CommonProperties.pixelSizeMedium
                font.weight: popupWindow.titleOnly ? Font.Normal : Font.Medium
                color: CommonProperties.colorCommonGray
            }

            Item {
                id: rowsArea
                readonly property real remaining: Math.max(0, reportsLink.y - title.height)
                anchors.top: title.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 16
                height: remaining

                Column {
                    id: fieldRows
                    objectName: "popupRows"
                    width: parent.width
                    height: rowsArea.remaining * 2 / 3
                    clip: true
                    spacing: 2

                    Repeater {
                        model: popupWindow.popupEventModel
                        delegate: Text {
                            objectName: "popupRow"
                            visible: model.fieldFormat !== PopupEventsModel.InfoFormatLink
                            width: fieldRows.width
                            text: model.fieldValue
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: RobotoFonts.robotoRegular.fontName
                            font.pixelSize: CommonProperties.pixelSizeSmall
                            font.weight: model.fieldFormat === PopupEventsModel.InfoFormatBold ? Font.Medium : Font.Normal
                            color: model.fieldFormat === PopupEventsModel.InfoFormatNone ? CommonProperties.colorLightGray
                                 : model.fieldFormat === PopupEventsModel.InfoFormatRed ? CommonProperties.colorCommonRed
                                 : CommonProperties.colorCommonGray
                        }
                    }
                }

                Column {
                    id: linkRows
                    anchors.top: fieldRows.bottom
                    width: parent.width
                    height: rowsArea.remaining / 3
                    clip: true

                    Repeater {
                        model: popupWindow.popupEventModel
                        delegate: ZQButtonAsLink {
                            id: statementLink
                            objectName: "popupStatementLink"
                            visible: model.fieldFormat === PopupEventsModel.InfoFormatLink
                            width: Math.min(implicitWidth, linkRows.width)
                            height: visible ? implicitHeight : 0
                            text: model.fieldValue
                            onClicked: {
                                popupWindow.pushPage("Settings", { showWunEula: true })
                                popupWindow.popupLinkAction(statementLink)
                            }
                        }
                    }
                }
            }

            ZQButtonAsLink {
                id: reportsLink
                objectName: "popupReportsLink"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                onClicked: {
                    popupWindow.pushPage("Reports", { startupComponentId: popupWindow.popupEventModel.tabId })
                    popupWindow.popupLinkAction(reportsLink)
                }
            }
        }

        ZQButton {
            id: closeButton
            objectName: "popupClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 1
            width: 48
            height: 32
            text: ""
            border.width: 0
            bgColor: "transparent"; bgColorHover: "transparent"; bgColorPressed: "transparent"; bgColorDisabled: "transparent"
            borderColor: "transparent"; borderColorHover: "transparent"; borderColorPressed: "transparent"; borderColorDisabled: "transparent"
            image: "icon-close-black-normal.svg"
            // The white picture of the dark headers would vanish on this white window.
            imageHover: "icon-close-black-hover.svg"
            imagePressed: "icon-close-pressed.svg"
            onClicked: popupWindow.close()
        }
    }
}
