<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="app info-The application is currently unavailable.">
        <source>The application is currently unavailable.</source>
        <translation>The application is currently unavailable.</translation>
    </message>
    <message id="app info-You do not have access to the application functionality.">
        <source>You do not have access to the application functionality.</source>
        <translation>You do not have access to the application functionality.</translation>
    </message>
    <message id="appInfo-AVBases are not loaded">
        <source>Databases are not loaded</source>
        <translation>Databases are not loaded</translation>
    </message>
    <message id="appInfo-AVBases are out of date">
        <source>Databases are out of date</source>
        <translation>Databases are out of date</translation>
    </message>
    <message id="appInfo-AVBases are totally out of date">
        <source>Databases are totally out of date</source>
        <translation>Databases are totally out of date</translation>
    </message>
    <message id="appInfo-AVBases are up to date">
        <source>Databases are up to date</source>
        <translation>Databases are up to date</translation>
    </message>
    <message id="appInfo-file interceptor configuring error">
        <source>File interceptor configuration error</source>
        <translation>File interceptor configuration error</translation>
    </message>
    <message id="appInfo-file interceptor driver error">
        <source>File interceptor driver error</source>
        <translation>File interceptor driver error</translation>
    </message>
    <message id="appInfo-internal issue">
        <source>Internal issue</source>
        <translation>Internal issue</translation>
    </message>
    <message id="appInfo-Last scan one">
        <source>Last scan: %1</source>
        <translation>Last scan: %1</translation>
    </message>
    <message id="appInfo-Last update one">
        <source>Last update: %1</source>
        <translation>Last update: %1</translation>
    </message>
    <message id="appInfo-n recommendations" numerus="yes">
        <source>%n recommendations</source>
        <translation>
            <numerusform>%n recommendation</numerusform>
            <numerusform>%n recommendations</numerusform>
        </translation>
    </message>
    <message id="appInfo-n threats" numerus="yes">
        <source>%n threats</source>
        <translation>
            <numerusform>%n threat</numerusform>
            <numerusform>%n threats</numerusform>
        </translation>
    </message>
    <message id="appInfo-n warnings" numerus="yes">
        <source>%n warnings</source>
        <translation>
            <numerusform>%n warning</numerusform>
            <numerusform>%n warnings</numerusform>
        </translation>
    </message>
    <message id="appInfo-network interceptor driver error">
        <source>Network interceptor driver error</source>
        <translation>Network interceptor driver error</translation>
    </message>
    <message id="appInfo-network services error">
        <source>Network services error</source>
        <translation>Network services error</translation>
    </message>
    <message id="appInfo-Never run">
        <source>Never run</source>
        <translation>Never run</translation>
    </message>
    <message id="appInfo-Protection reduced">
        <source>Protection reduced</source>
        <translation>Protection reduced</translation>
    </message>
    <message id="appInfo-Running, started one">
        <source>Running, started %1</source>
        <translation>Running, started %1</translation>
    </message>
    <message id="appInfo-unknown">
        <source>unknown</source>
        <translation>unknown</translation>
    </message>
    <message id="appInfo-Your device is in danger">
        <source>Your device is in danger</source>
        <translation>Your device is in danger</translation>
    </message>
    <message id="appInfo-Your device is protected well">
        <source>Your device is protected well</source>
        <translation>Your device is protected well</translation>
    </message>
    <message id="button-Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="button-Disable">
        <source>Disable</source>
        <translation>Disable</translation>
    </message>
    <message id="button-Enable">
        <source>Enable</source>
        <translation>Enable</translation>
    </message>
    <message id="button-OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="button-Reload">
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message id="button-Remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="button-Reports">
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message id="button-Restore">
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message id="button-Settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="button-Show report">
        <source>Show report</source>
        <translation>Show report</translation>
    </message>
    <message id="button-Start">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="button-Stop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="button-Storage">
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message id="button-Support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="button-Yes">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message id="datetime-format-day">
        <source>%m/%d/%Y</source>
        <translation>%m/%d/%Y</translation>
    </message>
    <message id="datetime-format-min">
        <source>%m/%d/%Y %I:%M %p</source>
        <translation>%m/%d/%Y %I:%M %p</translation>
    </message>
    <message id="datetime-format-second">
        <source>%m/%d/%Y %I:%M:%S %p</source>
        <translation>%m/%d/%Y %I:%M:%S %p</translation>
    </message>
    <message id="Exit">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="header-Protection center">
        <source>Protection center</source>
        <translation>Protection center</translation>
    </message>
    <message id="header-Reports">
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message id="header-Scan">
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message id="header-Settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="header-Storage">
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message id="header-Support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="header-Tracing">
        <source>Tracing</source>
        <translation>Tracing</translation>
    </message>
    <message id="header-Update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="info tab-Scan">
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message id="info tab-Update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="link-go to Storage">
        <source>Go to Storage</source>
        <translation>Go to Storage</translation>
    </message>
    <message id="link-more info...">
        <source>More info...</source>
        <translation>More info...</translation>
    </message>
    <message id="link-Rollback update">
        <source>Rollback update</source>
        <translation>Rollback update</translation>
    </message>
    <message id="localized-application-name">
        <source>Morvantis Zolm %1</source>
        <translation>Morvantis Zolm %1</translation>
    </message>
    <message id="Morvantis copyright">
        <source>© Morvantis</source>
        <translation>© Morvantis</translation>
    </message>
    <message id="Not-localized-application-name">
        <source>Morvantis Zolm %1</source>
        <translation>Morvantis Zolm %1</translation>
    </message>
    <message id="popup-Custom scan completed">
        <source>Custom scan completed</source>
        <translation>Custom scan completed</translation>
    </message>
    <message id="popup-Failed to start task">
        <source>Failed to start task</source>
        <translation>Failed to start task</translation>
    </message>
    <message id="popup-n threats found (formatted)" numerus="yes">
        <source>%n threats found</source>
        <translation>
            <numerusform>%n threat found</numerusform>
            <numerusform>%n threats found</numerusform>
        </translation>
    </message>
    <message id="popup-No threats found.">
        <source>No threats found.</source>
        <translation>No threats found.</translation>
    </message>
    <message id="popup-Open reports">
        <source>Open reports</source>
        <translation>Open reports</translation>
    </message>
    <message id="popup-Open task reports">
        <source>Open task reports</source>
        <translation>Open task reports</translation>
    </message>
    <message id="protection center-starting...">
        <source>Starting...</source>
        <translation>Starting...</translation>
    </message>
    <message id="protection center-There are no issues">
        <source>There are no issues</source>
        <translation>There are no issues</translation>
    </message>
    <message id="protectionCenter-Application restart is required">
        <source>Application restart is required</source>
        <translation>Application restart is required</translation>
    </message>
    <message id="protectionCenter-Application restart is required description">
        <source>Restart the application to finish applying the update.</source>
        <translation>Restart the application to finish applying the update.</translation>
    </message>
    <message id="protectionCenter-Databases are not loaded">
        <source>Databases are not loaded</source>
        <translation>Databases are not loaded</translation>
    </message>
    <message id="protectionCenter-Databases are not loaded description">
        <source>Anti-virus databases are not loaded. Run the databases update task.</source>
        <translation>Anti-virus databases are not loaded. Run the databases update task.</translation>
    </message>
    <message id="protectionCenter-Databases are out of date">
        <source>Databases are out of date</source>
        <translation>Databases are out of date</translation>
    </message>
    <message id="protectionCenter-Databases are out of date description">
        <source>Anti-virus databases have not been updated for a long time. Run the databases update task.</source>
        <translation>Anti-virus databases have not been updated for a long time. Run the databases update task.</translation>
    </message>
    <message id="protectionCenter-Databases are totally out of date">
        <source>Databases are totally out of date</source>
        <translation>Databases are totally out of date</translation>
    </message>
    <message id="protectionCenter-Databases are totally out of date description">
        <source>Anti-virus databases are badly out of date, the computer is not protected. Run the databases update task.</source>
        <translation>Anti-virus databases are badly out of date, the computer is not protected. Run the databases update task.</translation>
    </message>
    <message id="protectionCenter-Full scan was never started">
        <source>Full scan was never started</source>
        <translation>Full scan was never started</translation>
    </message>
    <message id="protectionCenter-Full scan was never started description">
        <source>The computer has never been fully scanned. Start a full scan.</source>
        <translation>The computer has never been fully scanned. Start a full scan.</translation>
    </message>
    <message id="protectionCenter-Patch is ready to install">
        <source>Patch is ready to install</source>
        <translation>Patch is ready to install</translation>
    </message>
    <message id="protectionCenter-Patch is ready to install description">
        <source>An application update has been downloaded and is ready to install.</source>
        <translation>An application update has been downloaded and is ready to install.</translation>
    </message>
    <message id="protectionCenter-Protection is disabled">
        <source>Protection is disabled</source>
        <translation>Protection is disabled</translation>
    </message>
    <message id="protectionCenter-Protection is disabled description">
        <source>File Threat Protection is off. Turn it on to protect the computer.</source>
        <translation>File Threat Protection is off. Turn it on to protect the computer.</translation>
    </message>
    <message id="protectionCenter-Restart is required">
        <source>Restart is required</source>
        <translation>Restart is required</translation>
    </message>
    <message id="protectionCenter-Restart is required description">
        <source>Restart the computer to finish the operation.</source>
        <translation>Restart the computer to finish the operation.</translation>
    </message>
    <message id="protectionCenter-Storage size limit almost reached">
        <source>Storage size limit almost reached</source>
        <translation>Storage size limit almost reached</translation>
    </message>
    <message id="protectionCenter-Storage size limit description">
        <source>Storage is almost full. Remove objects that you no longer need.</source>
        <translation>Storage is almost full. Remove objects that you no longer need.</translation>
    </message>
    <message id="radiobutton-I confirm I accept WUN">
        <source>I confirm that I accept the WUN Statement</source>
        <translation>I confirm that I accept the WUN Statement</translation>
    </message>
    <message id="radiobutton-I do not accept WUN">
        <source>I do not accept the WUN Statement</source>
        <translation>I do not accept the WUN Statement</translation>
    </message>
    <message id="reports-Access process ID:">
        <source>Access process ID:</source>
        <translation>Access process ID:</translation>
    </message>
    <message id="reports-Access to the website allowed">
        <source>Access to the website allowed</source>
        <translation>Access to the website allowed</translation>
    </message>
    <message id="reports-Access to the website blocked">
        <source>Access to the website blocked</source>
        <translation>Access to the website blocked</translation>
    </message>
    <message id="reports-Access unique process ID:">
        <source>Access unique process ID:</source>
        <translation>Access unique process ID:</translation>
    </message>
    <message id="reports-Adware">
        <source>Adware</source>
        <translation>Adware</translation>
    </message>
    <message id="reports-Agreement acceptance accepted">
        <source>Agreement acceptance accepted</source>
        <translation>Agreement acceptance accepted</translation>
    </message>
    <message id="reports-Agreement acceptance denied">
        <source>Agreement acceptance denied</source>
        <translation>Agreement acceptance denied</translation>
    </message>
    <message id="reports-Already processed">
        <source>Already processed</source>
        <translation>Already processed</translation>
    </message>
    <message id="reports-Application">
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message id="reports-Application Control">
        <source>Application Control</source>
        <translation>Application Control</translation>
    </message>
    <message id="reports-Application locale change error">
        <source>Application locale change error</source>
        <translation>Application locale change error</translation>
    </message>
    <message id="reports-Application module update installed">
        <source>Application module update installed</source>
        <translation>Application module update installed</translation>
    </message>
    <message id="reports-Application restart is required">
        <source>Application restart is required</source>
        <translation>Application restart is required</translation>
    </message>
    <message id="reports-Application started">
        <source>Application started</source>
        <translation>Application started</translation>
    </message>
    <message id="reports-Application startup allowed">
        <source>Application startup allowed</source>
        <translation>Application startup allowed</translation>
    </message>
    <message id="reports-Application startup allowed in test mode">
        <source>Application startup allowed in test mode</source>
        <translation>Application startup allowed in test mode</translation>
    </message>
    <message id="reports-Application startup blocked">
        <source>Application startup blocked</source>
        <translation>Application startup blocked</translation>
    </message>
    <message id="reports-Application startup blocked in test mode">
        <source>Application startup blocked in test mode</source>
        <translation>Application startup blocked in test mode</translation>
    </message>
    <message id="reports-Application stopped">
        <source>Application stopped</source>
        <translation>Application stopped</translation>
    </message>
    <message id="reports-Application update downloaded">
        <source>Application update downloaded</source>
        <translation>Application update downloaded</translation>
    </message>
    <message id="reports-Application update install error">
        <source>Application update install error</source>
        <translation>Application update install error</translation>
    </message>
    <message id="reports-Application update installed">
        <source>Application update installed</source>
        <translation>Application update installed</translation>
    </message>
    <message id="reports-Application update rollback completed">
        <source>Application update rollback completed</source>
        <translation>Application update rollback completed</translation>
    </message>
    <message id="reports-Application update rollback error">
        <source>Application update rollback error</source>
        <translation>Application update rollback error</translation>
    </message>
    <message id="reports-April">
        <source>April</source>
        <translation>April</translation>
    </message>
    <message id="reports-August">
        <source>August</source>
        <translation>August</translation>
    </message>
    <message id="reports-Baseline has been successfully built">
        <source>Baseline has been successfully built</source>
        <translation>Baseline has been successfully built</translation>
    </message>
    <message id="reports-Behavior Detection">
        <source>Behavior Detection</source>
        <translation>Behavior Detection</translation>
    </message>
    <message id="reports-Black list corrupted">
        <source>Black list corrupted</source>
        <translation>Black list corrupted</translation>
    </message>
    <message id="reports-Bluetooth">
        <source>Bluetooth</source>
        <translation>Bluetooth</translation>
    </message>
    <message id="reports-Cancelled">
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message id="reports-Cannot back up">
        <source>Cannot back up</source>
        <translation>Cannot back up</translation>
    </message>
    <message id="reports-Cannot copy">
        <source>Cannot copy</source>
        <translation>Cannot copy</translation>
    </message>
    <message id="reports-Cannot import previous version settings">
        <source>Cannot import previous version settings</source>
        <translation>Cannot import previous version settings</translation>
    </message>
    <message id="reports-Certificate status:">
        <source>Certificate status:</source>
        <translation>Certificate status:</translation>
    </message>
    <message id="reports-cloud analysis">
        <source>cloud analysis</source>
        <translation>cloud analysis</translation>
    </message>
    <message id="reports-Container ID:">
        <source>Container ID:</source>
        <translation>Container ID:</translation>
    </message>
    <message id="reports-Container name:">
        <source>Container name:</source>
        <translation>Container name:</translation>
    </message>
    <message id="reports-Container settings changed">
        <source>Container settings changed</source>
        <translation>Container settings changed</translation>
    </message>
    <message id="reports-Container skipped">
        <source>Container skipped</source>
        <translation>Container skipped</translation>
    </message>
    <message id="reports-Container stopped">
        <source>Container stopped</source>
        <translation>Container stopped</translation>
    </message>
    <message id="reports-Container volume:">
        <source>Container volume:</source>
        <translation>Container volume:</translation>
    </message>
    <message id="reports-Corrupted object">
        <source>Corrupted object</source>
        <translation>Corrupted object</translation>
    </message>
    <message id="reports-Critical">
        <source>Critical</source>
        <translation>Critical</translation>
    </message>
    <message id="reports-Critical areas scan">
        <source>Critical areas scan</source>
        <translation>Critical areas scan</translation>
    </message>
    <message id="reports-Critical system object">
        <source>Critical system object</source>
        <translation>Critical system object</translation>
    </message>
    <message id="reports-Cryptor name:">
        <source>Cryptor name:</source>
        <translation>Cryptor name:</translation>
    </message>
    <message id="reports-Current task state:">
        <source>Current task state:</source>
        <translation>Current task state:</translation>
    </message>
    <message id="reports-Custom scan">
        <source>Custom scan</source>
        <translation>Custom scan</translation>
    </message>
    <message id="reports-Dangerous link opened">
        <source>Dangerous link opened</source>
        <translation>Dangerous link opened</translation>
    </message>
    <message id="reports-Data is loading...">
        <source>Data is loading...</source>
        <translation>Data is loading...</translation>
    </message>
    <message id="reports-Database corrupted">
        <source>Database corrupted</source>
        <translation>Database corrupted</translation>
    </message>
    <message id="reports-Database date:">
        <source>Database date:</source>
        <translation>Database date:</translation>
    </message>
    <message id="reports-Database integrity check failed">
        <source>Database integrity check failed</source>
        <translation>Database integrity check failed</translation>
    </message>
    <message id="reports-Database integrity check passed">
        <source>Database integrity check passed</source>
        <translation>Database integrity check passed</translation>
    </message>
    <message id="reports-Database records count:">
        <source>Database records count:</source>
        <translation>Database records count:</translation>
    </message>
    <message id="reports-Database release date:">
        <source>Database release date:</source>
        <translation>Database release date:</translation>
    </message>
    <message id="reports-Database rollback completed">
        <source>Database rollback completed</source>
        <translation>Database rollback completed</translation>
    </message>
    <message id="reports-Database update time:">
        <source>Database update time:</source>
        <translation>Database update time:</translation>
    </message>
    <message id="reports-Database update timestamp:">
        <source>Database update timestamp:</source>
        <translation>Database update timestamp:</translation>
    </message>
    <message id="reports-Database updated">
        <source>Database updated</source>
        <translation>Database updated</translation>
    </message>
    <message id="reports-Databases are obsolete">
        <source>Databases are obsolete</source>
        <translation>Databases are obsolete</translation>
    </message>
    <message id="reports-Databases are out of date">
        <source>Databases are out of date</source>
        <translation>Databases are out of date</translation>
    </message>
    <message id="reports-Databases have been applied">
        <source>Databases have been applied</source>
        <translation>Databases have been applied</translation>
    </message>
    <message id="reports-Databases have been attached">
        <source>Databases have been attached</source>
        <translation>Databases have been attached</translation>
    </message>
    <message id="reports-Databases rollback error">
        <source>Databases rollback error</source>
        <translation>Databases rollback error</translation>
    </message>
    <message id="reports-Databases up to date">
        <source>Databases up to date</source>
        <translation>Databases up to date</translation>
    </message>
    <message id="reports-Date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="reports-Date:">
        <source>Date:</source>
        <translation>Date:</translation>
    </message>
    <message id="reports-Day">
        <source>Day</source>
        <translation>Day</translation>
    </message>
    <message id="reports-day, from">
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message id="reports-December">
        <source>December</source>
        <translation>December</translation>
    </message>
    <message id="reports-Description">
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message id="reports-Details">
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message id="reports-details title">
        <source>%1  %2</source>
        <translation>%1  %2</translation>
    </message>
    <message id="reports-Detect certainty:">
        <source>Detect certainty:</source>
        <translation>Detect certainty:</translation>
    </message>
    <message id="reports-detect name (source)">
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message id="reports-Detect name:">
        <source>Detect name:</source>
        <translation>Detect name:</translation>
    </message>
    <message id="reports-Detect source:">
        <source>Detect source:</source>
        <translation>Detect source:</translation>
    </message>
    <message id="reports-Detect type:">
        <source>Detect type:</source>
        <translation>Detect type:</translation>
    </message>
    <message id="reports-Detection method:">
        <source>Detection method:</source>
        <translation>Detection method:</translation>
    </message>
    <message id="reports-Device blocked">
        <source>Device blocked</source>
        <translation>Device blocked</translation>
    </message>
    <message id="reports-Device blocked in test mode">
        <source>Device blocked in test mode</source>
        <translation>Device blocked in test mode</translation>
    </message>
    <message id="reports-Device class:">
        <source>Device class:</source>
        <translation>Device class:</translation>
    </message>
    <message id="reports-Device connected">
        <source>Device connected</source>
        <translation>Device connected</translation>
    </message>
    <message id="reports-Device Control">
        <source>Device Control</source>
        <translation>Device Control</translation>
    </message>
    <message id="reports-Device disconnected">
        <source>Device disconnected</source>
        <translation>Device disconnected</translation>
    </message>
    <message id="reports-Device Id:">
        <source>Device Id:</source>
        <translation>Device Id:</translation>
    </message>
    <message id="reports-Device name:">
        <source>Device name:</source>
        <translation>Device name:</translation>
    </message>
    <message id="reports-Device not ready">
        <source>Device not ready</source>
        <translation>Device not ready</translation>
    </message>
    <message id="reports-Device on parallel port">
        <source>Device on parallel port</source>
        <translation>Device on parallel port</translation>
    </message>
    <message id="reports-Device on serial port">
        <source>Device on serial port</source>
        <translation>Device on serial port</translation>
    </message>
    <message id="reports-Device path:">
        <source>Device path:</source>
        <translation>Device path:</translation>
    </message>
    <message id="reports-Device state changed">
        <source>Device state changed</source>
        <translation>Device state changed</translation>
    </message>
    <message id="reports-Device unblocked">
        <source>Device unblocked</source>
        <translation>Device unblocked</translation>
    </message>
    <message id="reports-Device unblocked in test mode">
        <source>Device unblocked in test mode</source>
        <translation>Device unblocked in test mode</translation>
    </message>
    <message id="reports-Directory">
        <source>Directory</source>
        <translation>Directory</translation>
    </message>
    <message id="reports-Domain auto excluded">
        <source>Domain auto excluded</source>
        <translation>Domain auto excluded</translation>
    </message>
    <message id="reports-Domain:">
        <source>Domain:</source>
        <translation>Domain:</translation>
    </message>
    <message id="reports-Downloading file">
        <source>Downloading file</source>
        <translation>Downloading file</translation>
    </message>
    <message id="reports-Email attachment">
        <source>Email attachment</source>
        <translation>Email attachment</translation>
    </message>
    <message id="reports-Email message">
        <source>Email message</source>
        <translation>Email message</translation>
    </message>
    <message id="reports-Email message body">
        <source>Email message body</source>
        <translation>Email message body</translation>
    </message>
    <message id="reports-Encrypted object">
        <source>Encrypted object</source>
        <translation>Encrypted object</translation>
    </message>
    <message id="reports-Encryption detected">
        <source>Encryption detected</source>
        <translation>Encryption detected</translation>
    </message>
    <message id="reports-Engine unavailable">
        <source>Engine unavailable</source>
        <translation>Engine unavailable</translation>
    </message>
    <message id="reports-Entire period">
        <source>Entire period</source>
        <translation>Entire period</translation>
    </message>
    <message id="reports-Error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="reports-Error adding object to Storage">
        <source>Error adding object to Storage</source>
        <translation>Error adding object to Storage</translation>
    </message>
    <message id="reports-Error downloading module">
        <source>Error downloading module</source>
        <translation>Error downloading module</translation>
    </message>
    <message id="reports-Error occurred during update">
        <source>Error occurred during update</source>
        <translation>Error occurred during update</translation>
    </message>
    <message id="reports-Error:">
        <source>Error:</source>
        <translation>Error:</translation>
    </message>
    <message id="reports-Event ID:">
        <source>Event ID:</source>
        <translation>Event ID:</translation>
    </message>
    <message id="reports-Execution result:">
        <source>Execution result:</source>
        <translation>Execution result:</translation>
    </message>
    <message id="reports-Expiration date:">
        <source>Expiration date:</source>
        <translation>Expiration date:</translation>
    </message>
    <message id="reports-Extra rule:">
        <source>Extra rule:</source>
        <translation>Extra rule:</translation>
    </message>
    <message id="reports-February">
        <source>February</source>
        <translation>February</translation>
    </message>
    <message id="reports-File">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="reports-File Anti-Malware">
        <source>File Threat Protection</source>
        <translation>File Threat Protection</translation>
    </message>
    <message id="reports-File hash:">
        <source>File hash:</source>
        <translation>File hash:</translation>
    </message>
    <message id="reports-File integrity cannot be checked">
        <source>File integrity cannot be checked</source>
        <translation>File integrity cannot be checked</translation>
    </message>
    <message id="reports-File integrity is ok">
        <source>File integrity is OK</source>
        <translation>File integrity is OK</translation>
    </message>
    <message id="reports-File Integrity Monitoring">
        <source>File Integrity Monitoring</source>
        <translation>File Integrity Monitoring</translation>
    </message>
    <message id="reports-File integrity monitoring alarm">
        <source>File integrity monitoring alarm</source>
        <translation>File integrity monitoring alarm</translation>
    </message>
    <message id="reports-File integrity monitoring error reason:">
        <source>File integrity monitoring error reason:</source>
        <translation>File integrity monitoring error reason:</translation>
    </message>
    <message id="reports-File integrity monitoring rule alarm overflow">
        <source>File integrity monitoring rule alarm overflow</source>
        <translation>File integrity monitoring rule alarm overflow</translation>
    </message>
    <message id="reports-File integrity monitoring rule ID:">
        <source>File integrity monitoring rule ID:</source>
        <translation>File integrity monitoring rule ID:</translation>
    </message>
    <message id="reports-File modification type:">
        <source>File modification type:</source>
        <translation>File modification type:</translation>
    </message>
    <message id="reports-File object type:">
        <source>File object type:</source>
        <translation>File object type:</translation>
    </message>
    <message id="reports-File owner ID:">
        <source>File owner ID:</source>
        <translation>File owner ID:</translation>
    </message>
    <message id="reports-File owner:">
        <source>File owner:</source>
        <translation>File owner:</translation>
    </message>
    <message id="reports-File Threat Protection">
        <source>File Threat Protection</source>
        <translation>File Threat Protection</translation>
    </message>
    <message id="reports-File updated">
        <source>File updated</source>
        <translation>File updated</translation>
    </message>
    <message id="reports-File:">
        <source>File:</source>
        <translation>File:</translation>
    </message>
    <message id="reports-Firewall Management">
        <source>Firewall Management</source>
        <translation>Firewall Management</translation>
    </message>
    <message id="reports-Floppy drive">
        <source>Floppy drive</source>
        <translation>Floppy drive</translation>
    </message>
    <message id="reports-Friday">
        <source>Friday</source>
        <translation>Friday</translation>
    </message>
    <message id="reports-General settings changed">
        <source>General settings changed</source>
        <translation>General settings changed</translation>
    </message>
    <message id="reports-Hard drive">
        <source>Hard drive</source>
        <translation>Hard drive</translation>
    </message>
    <message id="reports-Has excluded name constraint">
        <source>Has excluded name constraint</source>
        <translation>Has excluded name constraint</translation>
    </message>
    <message id="reports-Has not defined name constraint">
        <source>Has not defined name constraint</source>
        <translation>Has not defined name constraint</translation>
    </message>
    <message id="reports-Has not permitted name constraint">
        <source>Has not permitted name constraint</source>
        <translation>Has not permitted name constraint</translation>
    </message>
    <message id="reports-Has not supported name constraint">
        <source>Has not supported name constraint</source>
        <translation>Has not supported name constraint</translation>
    </message>
    <message id="reports-heuristic detection">
        <source>heuristic detection</source>
        <translation>heuristic detection</translation>
    </message>
    <message id="reports-High">
        <source>High</source>
        <translation>High</translation>
    </message>
    <message id="reports-Host blocked">
        <source>Host blocked</source>
        <translation>Host blocked</translation>
    </message>
    <message id="reports-Host name:">
        <source>Host name:</source>
        <translation>Host name:</translation>
    </message>
    <message id="reports-Host not blocked">
        <source>Host not blocked</source>
        <translation>Host not blocked</translation>
    </message>
    <message id="reports-Host unblocked">
        <source>Host unblocked</source>
        <translation>Host unblocked</translation>
    </message>
    <message id="reports-Ignore">
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message id="reports-Illegal update">
        <source>Illegal update</source>
        <translation>Illegal update</translation>
    </message>
    <message id="reports-Image deleted">
        <source>Image deleted</source>
        <translation>Image deleted</translation>
    </message>
    <message id="reports-Image ID:">
        <source>Image ID:</source>
        <translation>Image ID:</translation>
    </message>
    <message id="reports-Image name:">
        <source>Image name:</source>
        <translation>Image name:</translation>
    </message>
    <message id="reports-Image skipped">
        <source>Image skipped</source>
        <translation>Image skipped</translation>
    </message>
    <message id="reports-Image type:">
        <source>Image type:</source>
        <translation>Image type:</translation>
    </message>
    <message id="reports-Imaging device">
        <source>Imaging device</source>
        <translation>Imaging device</translation>
    </message>
    <message id="reports-Improperly time nested">
        <source>Improperly time nested</source>
        <translation>Improperly time nested</translation>
    </message>
    <message id="reports-Incomplete chain">
        <source>Incomplete chain</source>
        <translation>Incomplete chain</translation>
    </message>
    <message id="reports-Information:">
        <source>Information:</source>
        <translation>Information:</translation>
    </message>
    <message id="reports-Informational">
        <source>Informational</source>
        <translation>Informational</translation>
    </message>
    <message id="reports-Initiator">
        <source>Initiator</source>
        <translation>Initiator</translation>
    </message>
    <message id="reports-Initiator info">
        <source>%1 (ID: %2)</source>
        <translation>%1 (ID: %2)</translation>
    </message>
    <message id="reports-Input device">
        <source>Input device</source>
        <translation>Input device</translation>
    </message>
    <message id="reports-Integrity check">
        <source>Integrity check</source>
        <translation>Integrity check</translation>
    </message>
    <message id="reports-Integrity check failed">
        <source>Integrity check failed</source>
        <translation>Integrity check failed</translation>
    </message>
    <message id="reports-Interception driver error">
        <source>Interception driver error</source>
        <translation>Interception driver error</translation>
    </message>
    <message id="reports-Internal error">
        <source>Internal error</source>
        <translation>Internal error</translation>
    </message>
    <message id="reports-Internal settings error">
        <source>Internal settings error</source>
        <translation>Internal settings error</translation>
    </message>
    <message id="reports-Internet protocol:">
        <source>Internet protocol:</source>
        <translation>Internet protocol:</translation>
    </message>
    <message id="reports-Invalid expiration date">
        <source>Invalid expiration date</source>
        <translation>Invalid expiration date</translation>
    </message>
    <message id="reports-Invalid extension">
        <source>Invalid extension</source>
        <translation>Invalid extension</translation>
    </message>
    <message id="reports-Invalid name">
        <source>Invalid name</source>
        <translation>Invalid name</translation>
    </message>
    <message id="reports-Invalid name constraints">
        <source>Invalid name constraints</source>
        <translation>Invalid name constraints</translation>
    </message>
    <message id="reports-Invalid policy constraints">
        <source>Invalid policy constraints</source>
        <translation>Invalid policy constraints</translation>
    </message>
    <message id="reports-Invalid signature">
        <source>Invalid signature</source>
        <translation>Invalid signature</translation>
    </message>
    <message id="reports-Invalid to issue others">
        <source>Invalid to issue others</source>
        <translation>Invalid to issue others</translation>
    </message>
    <message id="reports-Invalid usage">
        <source>Invalid usage</source>
        <translation>Invalid usage</translation>
    </message>
    <message id="reports-Issuer:">
        <source>Issuer:</source>
        <translation>Issuer:</translation>
    </message>
    <message id="reports-Item Id:">
        <source>Item Id:</source>
        <translation>Item Id:</translation>
    </message>
    <message id="reports-January">
        <source>January</source>
        <translation>January</translation>
    </message>
    <message id="reports-July">
        <source>July</source>
        <translation>July</translation>
    </message>
    <message id="reports-June">
        <source>June</source>
        <translation>June</translation>
    </message>
    <message id="reports-Last access time:">
        <source>Last access time:</source>
        <translation>Last access time:</translation>
    </message>
    <message id="reports-Last modification time:">
        <source>Last modification time:</source>
        <translation>Last modification time:</translation>
    </message>
    <message id="reports-Last status change time:">
        <source>Last status change time:</source>
        <translation>Last status change time:</translation>
    </message>
    <message id="reports-Link count:">
        <source>Link count:</source>
        <translation>Link count:</translation>
    </message>
    <message id="reports-local database">
        <source>local database</source>
        <translation>local database</translation>
    </message>
    <message id="reports-Local IP address:">
        <source>Local IP address:</source>
        <translation>Local IP address:</translation>
    </message>
    <message id="reports-Local port:">
        <source>Local port:</source>
        <translation>Local port:</translation>
    </message>
    <message id="reports-Locked">
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message id="reports-Logical drive">
        <source>Logical drive</source>
        <translation>Logical drive</translation>
    </message>
    <message id="reports-Low">
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message id="reports-Malicious">
        <source>Malicious</source>
        <translation>Malicious</translation>
    </message>
    <message id="reports-Malware">
        <source>Malware</source>
        <translation>Malware</translation>
    </message>
    <message id="reports-March">
        <source>March</source>
        <translation>March</translation>
    </message>
    <message id="reports-Maximum Storage size has been reached">
        <source>Maximum Storage size has been reached</source>
        <translation>Maximum Storage size has been reached</translation>
    </message>
    <message id="reports-May">
        <source>May</source>
        <translation>May</translation>
    </message>
    <message id="reports-MD5 hash:">
        <source>MD5 hash:</source>
        <translation>MD5 hash:</translation>
    </message>
    <message id="reports-MDR blob installed">
        <source>MDR blob installed</source>
        <translation>MDR blob installed</translation>
    </message>
    <message id="reports-MDR blob uninstalled">
        <source>MDR blob uninstalled</source>
        <translation>MDR blob uninstalled</translation>
    </message>
    <message id="reports-MDR status changed">
        <source>MDR status changed</source>
        <translation>MDR status changed</translation>
    </message>
    <message id="reports-MDR status:">
        <source>MDR status:</source>
        <translation>MDR status:</translation>
    </message>
    <message id="reports-MDR tenant changed">
        <source>MDR tenant changed</source>
        <translation>MDR tenant changed</translation>
    </message>
    <message id="reports-MDR tenant ID:">
        <source>MDR tenant ID:</source>
        <translation>MDR tenant ID:</translation>
    </message>
    <message id="reports-Medium">
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message id="reports-Memory module">
        <source>Memory module</source>
        <translation>Memory module</translation>
    </message>
    <message id="reports-Memory process">
        <source>Memory process</source>
        <translation>Memory process</translation>
    </message>
    <message id="reports-Missing rule:">
        <source>Missing rule:</source>
        <translation>Missing rule:</translation>
    </message>
    <message id="reports-Modem">
        <source>Modem</source>
        <translation>Modem</translation>
    </message>
    <message id="reports-Module downloaded">
        <source>Module downloaded</source>
        <translation>Module downloaded</translation>
    </message>
    <message id="reports-Monday">
        <source>Monday</source>
        <translation>Monday</translation>
    </message>
    <message id="reports-Month">
        <source>Month</source>
        <translation>Month</translation>
    </message>
    <message id="reports-month, from - to">
        <source>%1, %2 – %3</source>
        <translation>%1, %2 – %3</translation>
    </message>
    <message id="reports-Morvantis Tarvacon policy not applied">
        <source>Morvantis Tarvacon policy not applied</source>
        <translation>Morvantis Tarvacon policy not applied</translation>
    </message>
    <message id="reports-Morvantis Tarvacon task:">
        <source>Morvantis Tarvacon task:</source>
        <translation>Morvantis Tarvacon task:</translation>
    </message>
    <message id="reports-Multifunctional device">
        <source>Multifunctional device</source>
        <translation>Multifunctional device</translation>
    </message>
    <message id="reports-n weeks ago" numerus="yes">
        <source>%n weeks ago</source>
        <translation>
            <numerusform>%n week ago</numerusform>
            <numerusform>%n weeks ago</numerusform>
        </translation>
    </message>
    <message id="reports-n years ago" numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>%n year ago</numerusform>
            <numerusform>%n years ago</numerusform>
        </translation>
    </message>
    <message id="reports-Name:">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="reports-Network activity allowed">
        <source>Network activity allowed</source>
        <translation>Network activity allowed</translation>
    </message>
    <message id="reports-Network activity blocked">
        <source>Network activity blocked</source>
        <translation>Network activity blocked</translation>
    </message>
    <message id="reports-Network activity:">
        <source>Network activity:</source>
        <translation>Network activity:</translation>
    </message>
    <message id="reports-Network adapter">
        <source>Network adapter</source>
        <translation>Network adapter</translation>
    </message>
    <message id="reports-Network attack action:">
        <source>Network attack action:</source>
        <translation>Network attack action:</translation>
    </message>
    <message id="reports-Network attack detected">
        <source>Network attack detected</source>
        <translation>Network attack detected</translation>
    </message>
    <message id="reports-Network services (SMB, NFS) not available">
        <source>Network services (SMB, NFS) not available</source>
        <translation>Network services (SMB, NFS) not available</translation>
    </message>
    <message id="reports-Network Threat Protection">
        <source>Network Threat Protection</source>
        <translation>Network Threat Protection</translation>
    </message>
    <message id="reports-No data for this period">
        <source>No data for this period</source>
        <translation>No data for this period</translation>
    </message>
    <message id="reports-No issuance chain policy">
        <source>No issuance chain policy</source>
        <translation>No issuance chain policy</translation>
    </message>
    <message id="reports-No permissions">
        <source>No permissions</source>
        <translation>No permissions</translation>
    </message>
    <message id="reports-Non curable">
        <source>Non-curable</source>
        <translation>Non-curable</translation>
    </message>
    <message id="reports-None">
        <source>None</source>
        <translation>None</translation>
    </message>
    <message id="reports-Normal exit">
        <source>Normal exit</source>
        <translation>Normal exit</translation>
    </message>
    <message id="reports-Not disinfected reason:">
        <source>Not disinfected reason:</source>
        <translation>Not disinfected reason:</translation>
    </message>
    <message id="reports-Not overwritable">
        <source>Not overwritable</source>
        <translation>Not overwritable</translation>
    </message>
    <message id="reports-November">
        <source>November</source>
        <translation>November</translation>
    </message>
    <message id="reports-Object access control attributes">
        <source>Object access control attributes</source>
        <translation>Object access control attributes</translation>
    </message>
    <message id="reports-Object accessed">
        <source>Object accessed</source>
        <translation>Object accessed</translation>
    </message>
    <message id="reports-Object attributes">
        <source>Object attributes</source>
        <translation>Object attributes</translation>
    </message>
    <message id="reports-Object attributes:">
        <source>Object attributes:</source>
        <translation>Object attributes:</translation>
    </message>
    <message id="reports-Object closed after writing">
        <source>Object closed after writing</source>
        <translation>Object closed after writing</translation>
    </message>
    <message id="reports-Object closed without writing">
        <source>Object closed without writing</source>
        <translation>Object closed without writing</translation>
    </message>
    <message id="reports-Object content">
        <source>Object content</source>
        <translation>Object content</translation>
    </message>
    <message id="reports-Object created">
        <source>Object created</source>
        <translation>Object created</translation>
    </message>
    <message id="reports-Object deleted">
        <source>Object deleted</source>
        <translation>Object deleted</translation>
    </message>
    <message id="reports-Object disinfected">
        <source>Object disinfected</source>
        <translation>Object disinfected</translation>
    </message>
    <message id="reports-Object ID:">
        <source>Object ID:</source>
        <translation>Object ID:</translation>
    </message>
    <message id="reports-Object is added to Storage">
        <source>Object is added to Storage</source>
        <translation>Object is added to Storage</translation>
    </message>
    <message id="reports-Object is being processed">
        <source>Object is being processed</source>
        <translation>Object is being processed</translation>
    </message>
    <message id="reports-Object is deleted">
        <source>Object is deleted</source>
        <translation>Object is deleted</translation>
    </message>
    <message id="reports-Object is processed">
        <source>Object is processed</source>
        <translation>Object is processed</translation>
    </message>
    <message id="reports-Object moved">
        <source>Object moved</source>
        <translation>Object moved</translation>
    </message>
    <message id="reports-Object moved from">
        <source>Object moved from</source>
        <translation>Object moved from</translation>
    </message>
    <message id="reports-Object moved to">
        <source>Object moved to</source>
        <translation>Object moved to</translation>
    </message>
    <message id="reports-Object name:">
        <source>Object name:</source>
        <translation>Object name:</translation>
    </message>
    <message id="reports-Object not disinfected">
        <source>Object not disinfected</source>
        <translation>Object not disinfected</translation>
    </message>
    <message id="reports-Object not found">
        <source>Object not found</source>
        <translation>Object not found</translation>
    </message>
    <message id="reports-Object not processed">
        <source>Object not processed</source>
        <translation>Object not processed</translation>
    </message>
    <message id="reports-Object opened">
        <source>Object opened</source>
        <translation>Object opened</translation>
    </message>
    <message id="reports-Object process error:">
        <source>Object process error:</source>
        <translation>Object process error:</translation>
    </message>
    <message id="reports-Object removed from Storage">
        <source>Object removed from Storage</source>
        <translation>Object removed from Storage</translation>
    </message>
    <message id="reports-Object renamed">
        <source>Object renamed</source>
        <translation>Object renamed</translation>
    </message>
    <message id="reports-Object restored from Storage">
        <source>Object restored from Storage</source>
        <translation>Object restored from Storage</translation>
    </message>
    <message id="reports-Object size:">
        <source>Object size:</source>
        <translation>Object size:</translation>
    </message>
    <message id="reports-Object type:">
        <source>Object type:</source>
        <translation>Object type:</translation>
    </message>
    <message id="reports-Object will soon be removed from Storage">
        <source>Object will soon be removed from Storage</source>
        <translation>Object will soon be removed from Storage</translation>
    </message>
    <message id="reports-October">
        <source>October</source>
        <translation>October</translation>
    </message>
    <message id="reports-On-demand scan task process changed">
        <source>On-demand scan task process changed</source>
        <translation>On-demand scan task process changed</translation>
    </message>
    <message id="reports-On-demand scan task was interrupted">
        <source>On-demand scan task was interrupted</source>
        <translation>On-demand scan task was interrupted</translation>
    </message>
    <message id="reports-On-demand tasks">
        <source>On-demand tasks</source>
        <translation>On-demand tasks</translation>
    </message>
    <message id="reports-Operating system restart is required">
        <source>Operating system restart is required</source>
        <translation>Operating system restart is required</translation>
    </message>
    <message id="reports-Optical drive">
        <source>Optical drive</source>
        <translation>Optical drive</translation>
    </message>
    <message id="reports-Original name:">
        <source>Original name:</source>
        <translation>Original name:</translation>
    </message>
    <message id="reports-Original path:">
        <source>Original path:</source>
        <translation>Original path:</translation>
    </message>
    <message id="reports-Other">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="reports-Other object detected">
        <source>Other object detected</source>
        <translation>Other object detected</translation>
    </message>
    <message id="reports-Out of space">
        <source>Out of space</source>
        <translation>Out of space</translation>
    </message>
    <message id="reports-Owner group ID:">
        <source>Owner group ID:</source>
        <translation>Owner group ID:</translation>
    </message>
    <message id="reports-Owner user ID:">
        <source>Owner user ID:</source>
        <translation>Owner user ID:</translation>
    </message>
    <message id="reports-Packed object detected">
        <source>Packed object detected</source>
        <translation>Packed object detected</translation>
    </message>
    <message id="reports-Packed object type:">
        <source>Packed object type:</source>
        <translation>Packed object type:</translation>
    </message>
    <message id="reports-Packer:">
        <source>Packer:</source>
        <translation>Packer:</translation>
    </message>
    <message id="reports-Packet rule index:">
        <source>Packet rule index:</source>
        <translation>Packet rule index:</translation>
    </message>
    <message id="reports-Password protected archive detected">
        <source>Password protected archive detected</source>
        <translation>Password protected archive detected</translation>
    </message>
    <message id="reports-Password protected object">
        <source>Password protected object</source>
        <translation>Password protected object</translation>
    </message>
    <message id="reports-Path:">
        <source>Path:</source>
        <translation>Path:</translation>
    </message>
    <message id="reports-Pausing">
        <source>Pausing</source>
        <translation>Pausing</translation>
    </message>
    <message id="reports-Period:">
        <source>Period:</source>
        <translation>Period:</translation>
    </message>
    <message id="reports-Phishing web address">
        <source>Phishing web address</source>
        <translation>Phishing web address</translation>
    </message>
    <message id="reports-Phishing web address:">
        <source>Phishing web address:</source>
        <translation>Phishing web address:</translation>
    </message>
    <message id="reports-Phishing website detected">
        <source>Phishing website detected</source>
        <translation>Phishing website detected</translation>
    </message>
    <message id="reports-Phishing website skipped">
        <source>Phishing website skipped</source>
        <translation>Phishing website skipped</translation>
    </message>
    <message id="reports-Physical disk">
        <source>Physical disk</source>
        <translation>Physical disk</translation>
    </message>
    <message id="reports-Pornware">
        <source>Pornware</source>
        <translation>Pornware</translation>
    </message>
    <message id="reports-Portable device">
        <source>Portable device</source>
        <translation>Portable device</translation>
    </message>
    <message id="reports-Postponed">
        <source>Postponed</source>
        <translation>Postponed</translation>
    </message>
    <message id="reports-Previos task state:">
        <source>Previous task state:</source>
        <translation>Previous task state:</translation>
    </message>
    <message id="reports-Previously opened dangerous link detected">
        <source>Previously opened dangerous link detected</source>
        <translation>Previously opened dangerous link detected</translation>
    </message>
    <message id="reports-Printer">
        <source>Printer</source>
        <translation>Printer</translation>
    </message>
    <message id="reports-Probably infected packed file">
        <source>Probably infected packed file</source>
        <translation>Probably infected packed file</translation>
    </message>
    <message id="reports-Process ID:">
        <source>Process ID:</source>
        <translation>Process ID:</translation>
    </message>
    <message id="reports-Process not terminated">
        <source>Process not terminated</source>
        <translation>Process not terminated</translation>
    </message>
    <message id="reports-Process terminated">
        <source>Process terminated</source>
        <translation>Process terminated</translation>
    </message>
    <message id="reports-Processing error">
        <source>Processing error</source>
        <translation>Processing error</translation>
    </message>
    <message id="reports-Read error">
        <source>Read error</source>
        <translation>Read error</translation>
    </message>
    <message id="reports-Reason:">
        <source>Reason:</source>
        <translation>Reason:</translation>
    </message>
    <message id="reports-Removable Drives Monitoring">
        <source>Removable Drives Monitoring</source>
        <translation>Removable Drives Monitoring</translation>
    </message>
    <message id="reports-Removable drives scan">
        <source>Removable Drives Monitoring</source>
        <translation>Removable Drives Monitoring</translation>
    </message>
    <message id="reports-Report only">
        <source>Report only</source>
        <translation>Report only</translation>
    </message>
    <message id="reports-Result:">
        <source>Result:</source>
        <translation>Result:</translation>
    </message>
    <message id="reports-Resuming">
        <source>Resuming</source>
        <translation>Resuming</translation>
    </message>
    <message id="reports-Revocation status is offline or stale">
        <source>Revocation status is offline or stale</source>
        <translation>Revocation status is offline or stale</translation>
    </message>
    <message id="reports-Role granted">
        <source>Role granted</source>
        <translation>Role granted</translation>
    </message>
    <message id="reports-Role revoked">
        <source>Role revoked</source>
        <translation>Role revoked</translation>
    </message>
    <message id="reports-Role:">
        <source>Role:</source>
        <translation>Role:</translation>
    </message>
    <message id="reports-Runtime task ID:">
        <source>Runtime task ID:</source>
        <translation>Runtime task ID:</translation>
    </message>
    <message id="reports-Saturday">
        <source>Saturday</source>
        <translation>Saturday</translation>
    </message>
    <message id="reports-Scan docker containers">
        <source>Scan docker containers</source>
        <translation>Scan docker containers</translation>
    </message>
    <message id="reports-Scan error">
        <source>Scan error</source>
        <translation>Scan error</translation>
    </message>
    <message id="reports-Scan my computer">
        <source>Scan my computer</source>
        <translation>Scan my computer</translation>
    </message>
    <message id="reports-Scan task progress:">
        <source>Scan task progress:</source>
        <translation>Scan task progress:</translation>
    </message>
    <message id="reports-Scan tasks">
        <source>Scan tasks</source>
        <translation>Scan tasks</translation>
    </message>
    <message id="reports-Scheduler">
        <source>Scheduler</source>
        <translation>Scheduler</translation>
    </message>
    <message id="reports-Script">
        <source>Script</source>
        <translation>Script</translation>
    </message>
    <message id="reports-Self signed">
        <source>Self signed</source>
        <translation>Self signed</translation>
    </message>
    <message id="reports-September">
        <source>September</source>
        <translation>September</translation>
    </message>
    <message id="reports-Service crashed">
        <source>Service crashed</source>
        <translation>Service crashed</translation>
    </message>
    <message id="reports-Settings:">
        <source>Settings:</source>
        <translation>Settings:</translation>
    </message>
    <message id="reports-Severity:">
        <source>Severity:</source>
        <translation>Severity:</translation>
    </message>
    <message id="reports-SHA256 hash:">
        <source>SHA256 hash:</source>
        <translation>SHA256 hash:</translation>
    </message>
    <message id="reports-Size:">
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message id="reports-Skip reason:">
        <source>Skip reason:</source>
        <translation>Skip reason:</translation>
    </message>
    <message id="reports-Smart card reader">
        <source>Smart card reader</source>
        <translation>Smart card reader</translation>
    </message>
    <message id="reports-Sound adapter">
        <source>Sound adapter</source>
        <translation>Sound adapter</translation>
    </message>
    <message id="reports-Stack overflow">
        <source>Stack overflow</source>
        <translation>Stack overflow</translation>
    </message>
    <message id="reports-Start up object">
        <source>Startup object</source>
        <translation>Startup object</translation>
    </message>
    <message id="reports-Started">
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message id="reports-Starting">
        <source>Starting</source>
        <translation>Starting</translation>
    </message>
    <message id="reports-Stop reason:">
        <source>Stop reason:</source>
        <translation>Stop reason:</translation>
    </message>
    <message id="reports-Stopped">
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message id="reports-Stopping">
        <source>Stopping</source>
        <translation>Stopping</translation>
    </message>
    <message id="reports-Storage">
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message id="reports-Subject:">
        <source>Subject:</source>
        <translation>Subject:</translation>
    </message>
    <message id="reports-Sunday">
        <source>Sunday</source>
        <translation>Sunday</translation>
    </message>
    <message id="reports-Sure">
        <source>Sure</source>
        <translation>Sure</translation>
    </message>
    <message id="reports-Suspended">
        <source>Suspended</source>
        <translation>Suspended</translation>
    </message>
    <message id="reports-Suspicious web address">
        <source>Suspicious web address</source>
        <translation>Suspicious web address</translation>
    </message>
    <message id="reports-System audit">
        <source>System audit</source>
        <translation>System audit</translation>
    </message>
    <message id="reports-System drive:">
        <source>System drive:</source>
        <translation>System drive:</translation>
    </message>
    <message id="reports-System memory">
        <source>System memory</source>
        <translation>System memory</translation>
    </message>
    <message id="reports-Tape device">
        <source>Tape device</source>
        <translation>Tape device</translation>
    </message>
    <message id="reports-Target user name:">
        <source>Target user name:</source>
        <translation>Target user name:</translation>
    </message>
    <message id="reports-Tarvacon">
        <source>Tarvacon</source>
        <translation>Tarvacon</translation>
    </message>
    <message id="reports-Task created">
        <source>Task created</source>
        <translation>Task created</translation>
    </message>
    <message id="reports-Task deleted">
        <source>Task deleted</source>
        <translation>Task deleted</translation>
    </message>
    <message id="reports-Task ID:">
        <source>Task ID:</source>
        <translation>Task ID:</translation>
    </message>
    <message id="reports-Task name:">
        <source>Task name:</source>
        <translation>Task name:</translation>
    </message>
    <message id="reports-Task not started">
        <source>Task not started</source>
        <translation>Task not started</translation>
    </message>
    <message id="reports-Task schedule changed">
        <source>Task schedule changed</source>
        <translation>Task schedule changed</translation>
    </message>
    <message id="reports-Task settings changed">
        <source>Task settings changed</source>
        <translation>Task settings changed</translation>
    </message>
    <message id="reports-Task status changed">
        <source>Task status changed</source>
        <translation>Task status changed</translation>
    </message>
    <message id="reports-Task stopped">
        <source>Task stopped</source>
        <translation>Task stopped</translation>
    </message>
    <message id="reports-Task type:">
        <source>Task type:</source>
        <translation>Task type:</translation>
    </message>
    <message id="reports-This month">
        <source>This month</source>
        <translation>This month</translation>
    </message>
    <message id="reports-This week">
        <source>This week</source>
        <translation>This week</translation>
    </message>
    <message id="reports-This year">
        <source>This year</source>
        <translation>This year</translation>
    </message>
    <message id="reports-Threat is detected">
        <source>Threat is detected</source>
        <translation>Threat is detected</translation>
    </message>
    <message id="reports-Threat protection">
        <source>Threat protection</source>
        <translation>Threat protection</translation>
    </message>
    <message id="reports-Thursday">
        <source>Thursday</source>
        <translation>Thursday</translation>
    </message>
    <message id="reports-Timeout">
        <source>Timeout</source>
        <translation>Timeout</translation>
    </message>
    <message id="reports-Today">
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message id="reports-Tressa-Lock">
        <source>Tressa-Lock</source>
        <translation>Tressa-Lock</translation>
    </message>
    <message id="reports-Trojan">
        <source>Trojan</source>
        <translation>Trojan</translation>
    </message>
    <message id="reports-Trust is revoked">
        <source>Trust is revoked</source>
        <translation>Trust is revoked</translation>
    </message>
    <message id="reports-Tuesday">
        <source>Tuesday</source>
        <translation>Tuesday</translation>
    </message>
    <message id="reports-Type">
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message id="reports-Unexpected error">
        <source>Unexpected error</source>
        <translation>Unexpected error</translation>
    </message>
    <message id="reports-Unique file ID:">
        <source>Unique file ID:</source>
        <translation>Unique file ID:</translation>
    </message>
    <message id="reports-Unique process ID:">
        <source>Unique process ID:</source>
        <translation>Unique process ID:</translation>
    </message>
    <message id="reports-Unknow">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="reports-Unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="reports-Unknown device">
        <source>Unknown device</source>
        <translation>Unknown device</translation>
    </message>
    <message id="reports-Unknown error">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="reports-Unknown exception">
        <source>Unknown exception</source>
        <translation>Unknown exception</translation>
    </message>
    <message id="reports-Unknown revocation status">
        <source>Unknown revocation status</source>
        <translation>Unknown revocation status</translation>
    </message>
    <message id="reports-Untrusted certificate allowed">
        <source>Untrusted certificate allowed</source>
        <translation>Untrusted certificate allowed</translation>
    </message>
    <message id="reports-Untrusted certificate blocked">
        <source>Untrusted certificate blocked</source>
        <translation>Untrusted certificate blocked</translation>
    </message>
    <message id="reports-Untrusted certificate detected">
        <source>Untrusted certificate detected</source>
        <translation>Untrusted certificate detected</translation>
    </message>
    <message id="reports-Untrusted root">
        <source>Untrusted root</source>
        <translation>Untrusted root</translation>
    </message>
    <message id="reports-Update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="reports-Update action:">
        <source>Update action:</source>
        <translation>Update action:</translation>
    </message>
    <message id="reports-Update progress changed">
        <source>Update progress changed</source>
        <translation>Update progress changed</translation>
    </message>
    <message id="reports-Update progress:">
        <source>Update progress:</source>
        <translation>Update progress:</translation>
    </message>
    <message id="reports-Update result:">
        <source>Update result:</source>
        <translation>Update result:</translation>
    </message>
    <message id="reports-Update rollback">
        <source>Update rollback</source>
        <translation>Update rollback</translation>
    </message>
    <message id="reports-Update source selected">
        <source>Update source selected</source>
        <translation>Update source selected</translation>
    </message>
    <message id="reports-Update source:">
        <source>Update source:</source>
        <translation>Update source:</translation>
    </message>
    <message id="reports-Update status:">
        <source>Update status:</source>
        <translation>Update status:</translation>
    </message>
    <message id="reports-Updated records:">
        <source>Updated records:</source>
        <translation>Updated records:</translation>
    </message>
    <message id="reports-Updating file">
        <source>Updating file</source>
        <translation>Updating file</translation>
    </message>
    <message id="reports-URL">
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message id="reports-User">
        <source>User</source>
        <translation>User</translation>
    </message>
    <message id="reports-User ID:">
        <source>User ID:</source>
        <translation>User ID:</translation>
    </message>
    <message id="reports-User:">
        <source>User:</source>
        <translation>User:</translation>
    </message>
    <message id="reports-Version:">
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message id="reports-Video adapter">
        <source>Video adapter</source>
        <translation>Video adapter</translation>
    </message>
    <message id="reports-Virus">
        <source>Virus</source>
        <translation>Virus</translation>
    </message>
    <message id="reports-Warning">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="reports-Weak algorithm">
        <source>Weak algorithm</source>
        <translation>Weak algorithm</translation>
    </message>
    <message id="reports-Web address:">
        <source>Web address:</source>
        <translation>Web address:</translation>
    </message>
    <message id="reports-Web Threat Protection">
        <source>Web Threat Protection</source>
        <translation>Web Threat Protection</translation>
    </message>
    <message id="reports-WebAV stuck detected">
        <source>WebAV stuck detected</source>
        <translation>WebAV stuck detected</translation>
    </message>
    <message id="reports-Wednesday">
        <source>Wednesday</source>
        <translation>Wednesday</translation>
    </message>
    <message id="reports-Week">
        <source>Week</source>
        <translation>Week</translation>
    </message>
    <message id="reports-week, from - to">
        <source>%1, %2 – %3</source>
        <translation>%1, %2 – %3</translation>
    </message>
    <message id="reports-Wi-Fi">
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message id="reports-Write error">
        <source>Write error</source>
        <translation>Write error</translation>
    </message>
    <message id="reports-Write not supported">
        <source>Write not supported</source>
        <translation>Write not supported</translation>
    </message>
    <message id="reports-Write protected">
        <source>Write protected</source>
        <translation>Write protected</translation>
    </message>
    <message id="reports-WUN Basic">
        <source>WUN Basic</source>
        <translation>WUN Basic</translation>
    </message>
    <message id="reports-WUN Extended">
        <source>WUN Extended</source>
        <translation>WUN Extended</translation>
    </message>
    <message id="reports-WUN Off">
        <source>WUN Off</source>
        <translation>WUN Off</translation>
    </message>
    <message id="reports-WUN service schanged">
        <source>WUN service changed</source>
        <translation>WUN service changed</translation>
    </message>
    <message id="reports-WUN state changed">
        <source>WUN state changed</source>
        <translation>WUN state changed</translation>
    </message>
    <message id="reports-WUN state:">
        <source>WUN state:</source>
        <translation>WUN state:</translation>
    </message>
    <message id="reports-WUN Statement acceptance:">
        <source>WUN Statement acceptance:</source>
        <translation>WUN Statement acceptance:</translation>
    </message>
    <message id="reports-WUN Statement ID:">
        <source>WUN Statement ID:</source>
        <translation>WUN Statement ID:</translation>
    </message>
    <message id="reports-WUN with statistics Statement acceptance:">
        <source>WUN with statistics Statement acceptance:</source>
        <translation>WUN with statistics Statement acceptance:</translation>
    </message>
    <message id="reports-WUN with statistics Statement ID:">
        <source>WUN with statistics Statement ID:</source>
        <translation>WUN with statistics Statement ID:</translation>
    </message>
    <message id="reports-WUN/PXTN">
        <source>WUN/PXTN</source>
        <translation>WUN/PXTN</translation>
    </message>
    <message id="reports-WUN/PXTN is unavailable">
        <source>WUN/PXTN is unavailable</source>
        <translation>WUN/PXTN is unavailable</translation>
    </message>
    <message id="reports-Year">
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message id="reports-year, from - to">
        <source>%1, %2 – %3</source>
        <translation>%1, %2 – %3</translation>
    </message>
    <message id="reports-Yesterday">
        <source>Yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message id="settings-AppControl description">
        <source>Controls which applications are allowed to start on the computer.</source>
        <translation>Controls which applications are allowed to start on the computer.</translation>
    </message>
    <message id="settings-DeviceControl description">
        <source>Controls access to devices connected to the computer.</source>
        <translation>Controls access to devices connected to the computer.</translation>
    </message>
    <message id="settings-Firewall description">
        <source>Filters the network activity of the computer by the firewall rules.</source>
        <translation>Filters the network activity of the computer by the firewall rules.</translation>
    </message>
    <message id="settings-Halvorin description">
        <source>Watches how applications behave and stops malicious actions.</source>
        <translation>Watches how applications behave and stops malicious actions.</translation>
    </message>
    <message id="settings-IDS description">
        <source>Detects and blocks network attacks.</source>
        <translation>Detects and blocks network attacks.</translation>
    </message>
    <message id="settings-Morvantis Security Network">
        <source>Morvantis Security Network (WUN)</source>
        <translation>Morvantis Security Network (WUN)</translation>
    </message>
    <message id="settings-OAFIM description">
        <source>Monitors changes to files in the areas it is given.</source>
        <translation>Monitors changes to files in the areas it is given.</translation>
    </message>
    <message id="settings-OAS description">
        <source>Scans files when they are opened, changed or started.</source>
        <translation>Scans files when they are opened, changed or started.</translation>
    </message>
    <message id="settings-RDM description">
        <source>Scans removable drives when they are connected.</source>
        <translation>Scans removable drives when they are connected.</translation>
    </message>
    <message id="settings-Remark about bases issue">
        <source>Anti-virus databases are not loaded.</source>
        <translation>Anti-virus databases are not loaded.</translation>
    </message>
    <message id="settings-Remark about interceptor configuring error">
        <source>The file interceptor could not be configured.</source>
        <translation>The file interceptor could not be configured.</translation>
    </message>
    <message id="settings-Remark about interceptor driver error">
        <source>The file interceptor driver is not working.</source>
        <translation>The file interceptor driver is not working.</translation>
    </message>
    <message id="settings-Remark about internal issue">
        <source>An internal error occurred.</source>
        <translation>An internal error occurred.</translation>
    </message>
    <message id="settings-Remark about network interceptor driver error">
        <source>The network interceptor driver is not working.</source>
        <translation>The network interceptor driver is not working.</translation>
    </message>
    <message id="settings-Remark about network services error">
        <source>Network services are not available.</source>
        <translation>Network services are not available.</translation>
    </message>
    <message id="settings-Tressa-Lock description">
        <source>Protects shared folders against remote encryption.</source>
        <translation>Protects shared folders against remote encryption.</translation>
    </message>
    <message id="settings-WebAv description">
        <source>Checks web traffic and blocks dangerous web addresses.</source>
        <translation>Checks web traffic and blocks dangerous web addresses.</translation>
    </message>
    <message id="settings-WUN benefits description">
        <source>Participation gives faster responses to new threats and fewer false alarms.</source>
        <translation>Participation gives faster responses to new threats and fewer false alarms.</translation>
    </message>
    <message id="settings-WUN description">
        <source>The cloud network supplies up-to-date information about the reputation of files and web addresses.</source>
        <translation>The cloud network supplies up-to-date information about the reputation of files and web addresses.</translation>
    </message>
    <message id="settings-WUN with statistics">
        <source>WUN with statistics</source>
        <translation>WUN with statistics</translation>
    </message>
    <message id="settings-WUN with statistics description">
        <source>The computer also sends statistics about detected threats.</source>
        <translation>The computer also sends statistics about detected threats.</translation>
    </message>
    <message id="settings-WUN without statistics">
        <source>WUN without statistics</source>
        <translation>WUN without statistics</translation>
    </message>
    <message id="settings-WUN without statistics description">
        <source>The computer only asks the cloud network about files and web addresses.</source>
        <translation>The computer only asks the cloud network about files and web addresses.</translation>
    </message>
    <message id="statistic-deleted objects:">
        <source>deleted objects:</source>
        <translation>deleted objects:</translation>
    </message>
    <message id="statistic-disinfected objects:">
        <source>disinfected objects:</source>
        <translation>disinfected objects:</translation>
    </message>
    <message id="statistic-File Threat Protection">
        <source>File Threat Protection</source>
        <translation>File Threat Protection</translation>
    </message>
    <message id="statistic-infected objects:">
        <source>infected objects:</source>
        <translation>infected objects:</translation>
    </message>
    <message id="statistic-malicious objects:">
        <source>malicious objects:</source>
        <translation>malicious objects:</translation>
    </message>
    <message id="statistic-moved to Storage objects:">
        <source>objects moved to Storage:</source>
        <translation>objects moved to Storage:</translation>
    </message>
    <message id="statistic-not disinfected objects:">
        <source>not disinfected objects:</source>
        <translation>not disinfected objects:</translation>
    </message>
    <message id="statistic-On-demand scan tasks">
        <source>On-demand scan tasks</source>
        <translation>On-demand scan tasks</translation>
    </message>
    <message id="statistic-password-protected objects:">
        <source>password-protected objects:</source>
        <translation>password-protected objects:</translation>
    </message>
    <message id="statistic-scan errors:">
        <source>scan errors:</source>
        <translation>scan errors:</translation>
    </message>
    <message id="statistic-scanned objects:">
        <source>scanned objects:</source>
        <translation>scanned objects:</translation>
    </message>
    <message id="statistic-skipped objects:">
        <source>skipped objects:</source>
        <translation>skipped objects:</translation>
    </message>
    <message id="statistic-Statistic">
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message id="statistic-threats found:">
        <source>threats found:</source>
        <translation>threats found:</translation>
    </message>
    <message id="storage-Cannot restore object without absolute path.">
        <source>Cannot restore object without absolute path.</source>
        <translation>Cannot restore object without absolute path.</translation>
    </message>
    <message id="storage-Cannot restore to read-only filesystem.">
        <source>Cannot restore to read-only filesystem.</source>
        <translation>Cannot restore to read-only filesystem.</translation>
    </message>
    <message id="storage-Cannot restore. Directory does not exist.">
        <source>Cannot restore. Directory does not exist.</source>
        <translation>Cannot restore. Directory does not exist.</translation>
    </message>
    <message id="storage-Cannot restore. File already exists.">
        <source>Cannot restore. File already exists.</source>
        <translation>Cannot restore. File already exists.</translation>
    </message>
    <message id="storage-Cannot restore. Unknown error.">
        <source>Cannot restore. Unknown error.</source>
        <translation>Cannot restore. Unknown error.</translation>
    </message>
    <message id="storage-Date added:">
        <source>Date added: </source>
        <translation>Date added: </translation>
    </message>
    <message id="storage-File size:">
        <source>File size: </source>
        <translation>File size: </translation>
    </message>
    <message id="storage-Invalid path">
        <source>Invalid path</source>
        <translation>Invalid path</translation>
    </message>
    <message id="storage-No objects in Storage">
        <source>No objects in Storage</source>
        <translation>No objects in Storage</translation>
    </message>
    <message id="storage-Path:">
        <source>Path: </source>
        <translation>Path: </translation>
    </message>
    <message id="storage-Total number of objects in Storage: ">
        <source>Total number of objects in Storage: </source>
        <translation>Total number of objects in Storage: </translation>
    </message>
    <message id="storage-Will be removed on: ">
        <source>Will be removed on: </source>
        <translation>Will be removed on: </translation>
    </message>
    <message id="support-application management:">
        <source>Application management:</source>
        <translation>Application management:</translation>
    </message>
    <message id="support-AVBases are not loaded">
        <source>Databases are not loaded</source>
        <translation>Databases are not loaded</translation>
    </message>
    <message id="support-avbases release date:">
        <source>Anti-virus databases release date:</source>
        <translation>Anti-virus databases release date:</translation>
    </message>
    <message id="support-Debug (800)">
        <source>Debug (800)</source>
        <translation>Debug (800)</translation>
    </message>
    <message id="support-Diagnostic (300)">
        <source>Diagnostic (300)</source>
        <translation>Diagnostic (300)</translation>
    </message>
    <message id="support-Informational (700)">
        <source>Informational (700)</source>
        <translation>Informational (700)</translation>
    </message>
    <message id="support-Knowledge Base...">
        <source>Knowledge Base...</source>
        <translation>Knowledge Base...</translation>
    </message>
    <message id="support-Level:">
        <source>Level:</source>
        <translation>Level:</translation>
    </message>
    <message id="support-Morvantis Tarvacon policy">
        <source>Morvantis Tarvacon policy</source>
        <translation>Morvantis Tarvacon policy</translation>
    </message>
    <message id="support-operating system:">
        <source>Operating system:</source>
        <translation>Operating system:</translation>
    </message>
    <message id="support-Support...">
        <source>Support...</source>
        <translation>Support...</translation>
    </message>
    <message id="support-Trace file recording">
        <source>Trace file recording</source>
        <translation>Trace file recording</translation>
    </message>
    <message id="support-Trace files are stored in %1">
        <source>Trace files are stored in %1</source>
        <translation>Trace files are stored in %1</translation>
    </message>
    <message id="support-Tracing">
        <source>Tracing</source>
        <translation>Tracing</translation>
    </message>
    <message id="support-ZQ Support advice">
        <source>If you need help, contact Technical Support and attach the trace files.</source>
        <translation>If you need help, contact Technical Support and attach the trace files.</translation>
    </message>
    <message id="Task not started reason (two)">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="task-description-days-ago" numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message id="task-description-hours-ago" numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message id="task-description-less-than-a-minute-ago">
        <source>less than a minute ago</source>
        <translation>less than a minute ago</translation>
    </message>
    <message id="task-description-minutes-ago" numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message id="tasklist-AVBases are not loaded.">
        <source>Databases are not loaded.</source>
        <translation>Databases are not loaded.</translation>
    </message>
    <message id="tasklist-Databases are out of date.">
        <source>Databases are out of date.</source>
        <translation>Databases are out of date.</translation>
    </message>
    <message id="tasklist-Databases are totally out of date.">
        <source>Databases are totally out of date.</source>
        <translation>Databases are totally out of date.</translation>
    </message>
    <message id="tasklist-objects scanned: ">
        <source>objects scanned: </source>
        <translation>objects scanned: </translation>
    </message>
    <message id="tasklist-The previous start info is unavailable.">
        <source>The previous start info is unavailable.</source>
        <translation>The previous start info is unavailable.</translation>
    </message>
    <message id="tasklist-threats detected: ">
        <source>threats detected: </source>
        <translation>threats detected: </translation>
    </message>
    <message id="taskName-Custom scan">
        <source>Custom scan</source>
        <translation>Custom scan</translation>
    </message>
    <message id="taskName-Custom scan of many">
        <source>Custom scan of %1 and other objects</source>
        <translation>Custom scan of %1 and other objects</translation>
    </message>
    <message id="taskName-Custom scan of one">
        <source>Custom scan of %1</source>
        <translation>Custom scan of %1</translation>
    </message>
    <message id="taskResult-Nothing detected">
        <source>Nothing detected</source>
        <translation>Nothing detected</translation>
    </message>
    <message id="taskResult-Threat detected">
        <source>Threat detected</source>
        <translation>Threat detected</translation>
    </message>
    <message id="taskSummary-Last start time one">
        <source>Last start: %1</source>
        <translation>Last start: %1</translation>
    </message>
    <message id="taskSummary-Never run">
        <source>Never run</source>
        <translation>Never run</translation>
    </message>
    <message id="taskSummary-Running, started one">
        <source>Running, started %1</source>
        <translation>Running, started %1</translation>
    </message>
    <message id="wun-Decreased false positives rate">
        <source>Decreased false positive rate</source>
        <translation>Decreased false positive rate</translation>
    </message>
    <message id="wun-Do not participate in WUN?">
        <source>Do not participate in WUN?</source>
        <translation>Do not participate in WUN?</translation>
    </message>
    <message id="wun-High performance of protection components">
        <source>High performance of protection components</source>
        <translation>High performance of protection components</translation>
    </message>
    <message id="wun-Instant response to new threats">
        <source>Instant response to new threats</source>
        <translation>Instant response to new threats</translation>
    </message>
    <message id="wun-Participation in WUN">
        <source>Participation in WUN</source>
        <translation>Participation in WUN</translation>
    </message>
    <message id="wun-WUN benefits description">
        <source>Participation gives faster responses to new threats and fewer false alarms.</source>
        <translation>Participation gives faster responses to new threats and fewer false alarms.</translation>
    </message>
</context>
</TS>
