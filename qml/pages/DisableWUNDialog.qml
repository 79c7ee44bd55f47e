import QtQuick 2.8
import "CommonProperties.js" as CommonProperties

// Asks before the computer stops taking part in the cloud network.
ZQConfirmationDialog {
    id: dialog

    readonly property size languageSize: language === "ja" || language === "zh-hans" ? Qt.size(470, 284)
                                       : language === "de" ? Qt.size(500, 234)
                                       : language === "fr" ? Qt.size(450, 264)
                                       : Qt.size(400, 234)

    width: languageSize.width
    height: languageSize.height
    minimumWidth: languageSize.width
    maximumWidth: languageSize.width
    minimumHeight: languageSize.height
    maximumHeight: languageSize.height

    titleLabelText: qsTrId("wun-Do not participate in WUN?")
    descriptionLabelText: qsTrId("wun-WUN benefits description")
    moreInfoLinkText: qsTrId("link-more info...")
    yesButtonText: qsTrId("button-Yes")
    noButtonText: qsTrId("button-Cancel")
    yesButtonPreferable: false
}
