import QtQuick 2.8
import QtQuick.Controls 2.1

// The main page switched off: an empty page that still names its state.
Page {
    readonly property string pageState: "OK"
}
