import QtQuick 2.8

// The status panel model switched off: what the main page reads of it, at rest.
QtObject {
    property int dangerLevel: 0
    property bool scanInfoAvailable: false
    property string infoLastScanTime
    property bool infoScanResultIsError: false
    property string infoLastScanResult
    property bool updateInfoAvailable: false
    property string infoLastUpdateTime
    property bool infoDatabasesIsError: false
    property string infoDatabasesState
    property string issuesInfo

    signal customScanStarted()
}
