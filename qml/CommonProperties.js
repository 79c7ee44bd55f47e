.pragma library
// Colours, sizes and durations shared by every view. Colours are "#RRGGBB", sizes pixels,
// durations milliseconds.

var colorMainBorder = "#7B8186"
var colorMainFooter = "#2E2E2E"
var colorCommonGray = "#333333"
var colorCommonBlack = "#000000"
var colorCommonRed = "#D84342"
var colorInfoTabBorder = "#CCCCCC"
var colorInfoTabBorderHovered = "#B3B3B3"
var colorInfoTabBorderPressed = "#999999"
var colorLightGray = "#979797"
var colorLink = "#006D5C"
var colorBackgroundWhite = "#FFFFFF"
var colorControlGreen = "#009A82"
var colorControlDarkGreen = "#006D5C"
var colorControlWhite = "#FFFFFF"
var colorControlLightGray = "#E6E6E6"
var colorControlDelimiterGray = "#E0E0E0"
var colorButtonBorderGray = "#E2E2E2"
var colorAppInfoTaskError = "#D74747"
var colorScrollContent = "#D8D8D8"
var colorScrollContentPressed = "#C8C8C8"
var colorScrollContentHovered = "#D3D3D3"
var colorScrollBackground = "#F6F6F6"
var colorCheckBoxPartiallyChecked = "#009A82"
var colorTextGrayDisabled = "#B3B3B3"
var colorTextStorageError = "#D84342"
var colorWunEulaBorder = "#979797"
var comboBoxHeaderTextColor = "#333333"
var comboBoxFocusLightColor = "#E7F7FF"
var comboBoxBackgroundColor = "#FFFFFF"
var colorReportHeaderBorder = "#c7d4ba"
var colorPageHeaderBackground = "#2e2e2e"
var colorHeaderBackgroundDark = "#2e2e2e"
var colorHeaderBackgroundLight = "#FFFFFF"
var controlBusyIndicatorColor = "#F5A623"

var pixelSizeSmall = 13
var pixelSizeMedium = 14
var pixelSizeLarge = 16
var pixelSizeEmptyStatusSmall = 18
var mainWindowWidth = 735
var mainWindowHeight = 540

var ZQButtonAnimationSpeed = 150
var ZQButtonBackgroundNormal = "#FFFFFF"
var ZQButtonBackgroundHover = "#FFFFFF"
var ZQButtonBackgroundPressed = "#FFFFFF"
var ZQButtonBackgroundDisabled = "#F2F2F2"
var ZQButtonBorderNormal = "#E2E2E2"
var ZQButtonBorderHover = "#009A82"
var ZQButtonBorderPressed = "#005448"
var ZQButtonBorderDisabled = "#CCCCCC"
var ZQButtonTextNormal = "#006D5C"
var ZQButtonTextHover = "#009A82"
var ZQButtonTextPressed = "#005448"
var ZQButtonTextDisabled = "#B3B3B3"
var ZQPopupWidth = 378
var ZQPopupHeight = 170
var ZQPopupScreenXOffset = 32
var ZQPopupScreenYOffset = 32
var TaskActionsButtonWidth = 116
var YesNoButtonWidth = 100
