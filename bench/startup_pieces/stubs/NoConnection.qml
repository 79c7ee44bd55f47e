import QtQuick 2.8
import QtQuick.Controls 2.1

// The no-connection page switched off: an empty page that still names its state.
Page {
    readonly property string pageState: serviceConnection.isConnectedToProduct ? "no-access" : "unavailable"
}
