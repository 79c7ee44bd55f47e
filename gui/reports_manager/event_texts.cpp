/*
 * Turns the numeric event types, field names and field values of report events into translated
 * text for the user interface. Constant tables pair a number with a translation id. Find searches
 * them by halves and TrOnce supplies the text for the id. GetLocalizedAdditionalValue is the entry
 * for field values: it picks an escaped path text, the text-keyed process error table, a number
 * table, or the generic conversion in GenericText. A number missing from its table is traced as an
 * error and shown by its registry name, except in the tables that go through LookupOr. Results are
 * written to the caller's QString, and the file's own data is constant.
 */
#include <gui/reports_manager/event_texts.h>

#include <gui/common/event_fields.h>
#include <gui/common/text_escape.h>
#include <gui/common/tr_once.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/vrek_gui.h>

#include <types/enum_registry.h>
#include <types/value_text.h>

#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace qmx {
namespace gui {

namespace {

namespace kind = uvo::types::variant_kind;
using qmx::types::AdditionalName;

// Trace prefixes for the two functions named in them. They are plain literals, so renaming a
// function or changing its parameters does not update them and the compiler gives no warning.
constexpr char kEventTypeSignature[] =
    "void qmx::gui::GetLocalizedEventType(qmx::types::EventName::Type, QString&)";
constexpr char kAdditionalValueSignature[] =
    "void qmx::gui::GetLocalizedAdditionalValue(qmx::types::AdditionalName::Type, const uvo::types::variant_t&, QString&)";

// Row of a table keyed by number. Rows hold pointers to string literals, which live as long as the
// program, so Find can hand out an id that nobody has to free.
struct TextRow {
    // Sort key of the row. Keys must rise strictly within a searched table, though gaps are
    // allowed: event types go from 6 straight to 8.
    std::uint32_t value;
    // Key handed to TrOnce, not the text to display. Its exact spelling counts, so rewording it
    // here also needs the same change wherever the translations are kept.
    const char* id;
};

// Row of the table keyed by text. The key is UTF-16, like the String16 value it is compared with,
// so no conversion takes place before the comparison.
struct ProcessErrorRow {
    // Zero-terminated. The comparison in GetLocalizedObjectProcessError takes its length up to
    // that zero.
    const char16_t* value;
    const char* id;
};

// Event types: value, translation id.
constexpr TextRow kEventTypeTexts[] = {
    {0, "reports-Integrity check failed"},   // IntegrityCheckFailed
    {1, "reports-Task status changed"},   // TaskStateChanged
    {2, "reports-Task settings changed"},   // TaskSettingsChanged
    {3, "reports-Task schedule changed"},   // TaskScheduleChanged
    {4, "reports-Task created"},   // TaskCreated
    {5, "reports-Task deleted"},   // TaskDeleted
    {6, "reports-Threat is detected"},   // ThreatDetected
    {8, "reports-Object is deleted"},   // ObjectDeleted
    {9, "reports-Object disinfected"},   // ObjectDisinfected
    {10, "reports-Object not disinfected"},   // ObjectNotDisinfected
    {11, "reports-Object not processed"},   // ObjectNotProcessed
    {12, "reports-Object is processed"},   // ObjectProcessed
    {13, "reports-Processing error"},   // ObjectProcessingError
    {14, "reports-Object is being processed"},   // ObjectProcessingStarted
    {15, "reports-Object removed from Storage"},   // ObjectRemovedFromBackup
    {16, "reports-Object restored from Storage"},   // ObjectRestoredFromBackup
    {17, "reports-Object is added to Storage"},   // ObjectSavedToBackup
    {18, "reports-Error adding object to Storage"},   // ObjectSaveToBackupFailed
    {19, "reports-Other object detected"},   // OtherObjectDetected
    {20, "reports-Packed object detected"},   // PackedObjectDetected
    {21, "reports-Application stopped"},   // ApplicationStopped
    {22, "reports-Application started"},   // ApplicationStarted
    {23, "reports-General settings changed"},   // ApplicationSettingsChanged
    {24, "reports-Task not started"},   // TaskNotStarted
    {25, "reports-Databases have been attached"},   // BasesAttached
    {26, "reports-Database integrity check passed"},   // BasesIntegrityCheckOK
    {27, "reports-Database integrity check failed"},   // BasesIntegrityCheckFailed
    {28, "reports-Databases have been applied"},   // BasesApplied
    {29, "reports-Databases up to date"},   // NothingToUpdate
    {30, "reports-Error occurred during update"},   // UpdateError
    {31, "reports-Database rollback completed"},   // BasesRollbackCompleted
    {32, "reports-Databases rollback error"},   // BasesRollbackError
    {33, "reports-Databases are obsolete"},   // BasesAreTotallyOutOfDate
    {34, "reports-Databases are out of date"},   // BasesAreOutOfDate
    {36, "reports-Update source selected"},   // UpdateSourceSelected
    {37, "reports-Updating file"},   // FileUpdateStarted
    {38, "reports-File updated"},   // FileUpdateFinished
    {39, "reports-Downloading file"},   // FileDownloadStarted
    {40, "reports-Module downloaded"},   // ModuleDownloaded
    {41, "reports-Error downloading module"},   // ModuleNotDownloaded
    {42, "reports-Update progress changed"},   // UpdateProgressChanged
    {43, "reports-Morvantis Tarvacon policy not applied"},   // PolicyNotApplied
    {47, "reports-On-demand scan task process changed"},   // ODSProgressChanged
    {48, "reports-On-demand scan task was interrupted"},   // OnDemandTaskInterrupted
    {49, "reports-Application locale change error"},   // SettingLocaleFailed
    {50, "reports-Black list corrupted"},   // DenylistCorrupted
    {51, "reports-Database corrupted"},   // BasesCorrupted
    {52, "reports-Illegal update"},   // IllegalUpdate
    {59, "reports-Maximum Storage size has been reached"},   // BackupSizeLimitReached
    {60, "reports-Object will soon be removed from Storage"},   // BackupObjectRemovedSoon
    {64, "reports-WUN/PXTN is unavailable"},   // WunServiceProtocolNotSupported
    {65, "reports-WUN/PXTN is unavailable"},   // WunServiceUnavailable
    {66, "reports-Database updated"},   // BromtalUpdateDone
    {67, "reports-File integrity monitoring alarm"},   // SystemIntegrityIssue
    {68, "reports-File integrity is ok"},   // SystemIntegrityOk
    {69, "reports-Baseline has been successfully built"},   // BaselineBuilt
    {70, "reports-File integrity monitoring rule alarm overflow"},   // SystemIntegrityMonitorAlarmOverflow
    {71, "reports-File integrity cannot be checked"},   // ObjectIntegrityCannotBeChecked
    {72, "reports-File integrity monitoring alarm"},   // IntegrityMonitorError
    {73, "reports-Encryption detected"},   // EncryptionDetected
    {74, "reports-Host blocked"},   // HostBlocked
    {75, "reports-Host not blocked"},   // HostNotBlocked
    {76, "reports-Host unblocked"},   // HostUnblocked
    {77, "reports-Network activity allowed"},   // NetworkActivityAllowed
    {78, "reports-Network activity blocked"},   // NetworkActivityBlocked
    {79, "reports-Operating system restart is required"},   // OSRebootRequired
    {80, "reports-Application restart is required"},   // ProgramRestartRequired
    {81, "reports-Application update downloaded"},   // PatchDownloaded
    {82, "reports-Application update installed"},   // PatchInstalled
    {83, "reports-Application update install error"},   // PatchInstallError
    {84, "reports-Application update rollback completed"},   // PatchRollbackCompleted
    {85, "reports-Application update rollback error"},   // PatchRollbackError
    {86, "reports-Application module update installed"},   // ProductModuleInstalled
    {89, "reports-WUN state changed"},   // WunStateChanged
    {90, "reports-Device connected"},   // DeviceConnected
    {91, "reports-Device disconnected"},   // DeviceDisconnected
    {94, "reports-Device blocked"},   // DeviceBlocked
    {95, "reports-Device unblocked"},   // DeviceUnblocked
    {96, "reports-Phishing website detected"},   // PhishingDetected
    {97, "reports-Access to the website allowed"},   // AccessAllowed
    {98, "reports-Access to the website blocked"},   // AccessBlocked
    {99, "reports-Phishing website skipped"},   // ObjectSkipped
    {100, "reports-Dangerous link opened"},   // DangerousLinkOpened
    {101, "reports-Previously opened dangerous link detected"},   // PreviouslyOpenedLinkDetected
    {102, "reports-Network attack detected"},   // NetworkAttackDetected
    {103, "reports-Device state changed"},   // DeviceStateChanged
    {104, "reports-Container stopped"},   // ContainerStopped
    {105, "reports-Container skipped"},   // ContainerSkipped
    {106, "reports-Image skipped"},   // ImageSkipped
    {107, "reports-Image deleted"},   // ImageDeleted
    {108, "reports-Role granted"},   // RoleGranted
    {109, "reports-Role revoked"},   // RoleRevoked
    {110, "reports-Untrusted certificate detected"},   // UntrustedCertificateDetected
    {111, "reports-Untrusted certificate allowed"},   // UntrustedCertificateAllowed
    {112, "reports-Domain auto excluded"},   // DomainAutoExcluded
    {113, "reports-Untrusted certificate blocked"},   // UntrustedCertificateBlocked
    {114, "reports-WebAV stuck detected"},   // WebTrafficProcessingStuckDetected
    {116, "reports-WUN service schanged"},   // WunServiceChanged
    {117, "reports-Container settings changed"},   // ContainerSettingsChanged
    {118, "reports-Process terminated"},   // ProcessTerminated
    {119, "reports-Process not terminated"},   // ProcessNotTerminated
    {120, "reports-Application startup allowed"},   // ApplicationStartupAllowed
    {121, "reports-Application startup allowed in test mode"},   // ApplicationStartupAllowedInTestMode
    {122, "reports-Application startup blocked"},   // ApplicationStartupBlocked
    {123, "reports-Application startup blocked in test mode"},   // ApplicationStartupBlockedInTestMode
    {124, "reports-MDR blob installed"},   // MDRBlobLoaded
    {125, "reports-MDR blob uninstalled"},   // MDRBlobRemoved
    {126, "reports-MDR status changed"},   // MdrStatusChanged
    {127, "reports-MDR tenant changed"},   // MdrTenantChanged
    {133, "reports-Password protected archive detected"},   // PasswordProtectedArchiveDetected
    {142, "reports-Device blocked in test mode"},   // DeviceBlockedInTestMode
    {143, "reports-Device unblocked in test mode"},   // DeviceUnblockedInTestMode
};

// Field labels: value, translation id.
constexpr TextRow kFieldLabels[] = {
    {0, "reports-File:"},   // FileName
    {1, "reports-Object name:"},   // ObjectName
    {2, "reports-Object type:"},   // ObjectType
    {3, "reports-Object size:"},   // Size
    {4, "reports-Result:"},   // ProcessResult
    {5, "reports-Task name:"},   // TaskName
    {6, "reports-Morvantis Tarvacon task:"},   // TQTaskName
    {7, "reports-Runtime task ID:"},   // RuntimeTaskId
    {8, "reports-Task ID:"},   // TaskId
    {9, "reports-Current task state:"},   // TaskState
    {10, "reports-Previos task state:"},   // PrevTaskState
    {11, "reports-Detect name:"},   // DetectName
    {12, "reports-Task type:"},   // TaskType
    {13, "reports-Object process error:"},   // ObjectProcessError
    {14, "reports-Skip reason:"},   // SkipReason
    {15, "reports-Execution result:"},   // ExecutionResult
    {16, "reports-File owner:"},   // FileOwner
    {17, "reports-File owner ID:"},   // FileOwnerId
    {18, "reports-Detect certainty:"},   // DetectCertainty
    {19, "reports-Detect type:"},   // DetectType
    {20, "reports-Detect source:"},   // DetectSource
    {21, "reports-Object ID:"},   // ObjectId
    {22, "reports-Reason:"},   // Reason
    {23, "reports-Update source:"},   // UpdateSource
    {24, "reports-Update action:"},   // FileUpdateAction
    {25, "reports-Size:"},   // FileSize
    {26, "reports-Update progress:"},   // UpdateProgress
    {27, "reports-Database update time:"},   // UpdateTime
    {28, "reports-Database update timestamp:"},   // UpdateTimestamp
    {29, "reports-Update status:"},   // UpdateStatus
    {30, "reports-Name:"},   // ModuleName
    {31, "reports-Packed object type:"},   // PackedObjectType
    {32, "reports-Packer:"},   // PackerName
    {33, "reports-Settings:"},   // TaskScanSettings
    {34, "reports-Scan task progress:"},   // ODSProgress
    {35, "reports-Database date:"},   // AVBasesDate
    {36, "reports-Database records count:"},   // AVRecordsCount
    {37, "reports-User:"},   // AccessUser
    {38, "reports-User ID:"},   // AccessUserId
    {39, "reports-Not disinfected reason:"},   // ObjectNotDisinfectedReason
    {41, "reports-Information:"},   // Information
    {48, "reports-Stop reason:"},   // ApplicationStopReason
    {50, "reports-Settings:"},   // Settings
    {51, "reports-Update result:"},   // BromtalUpdateResult
    {52, "reports-Error:"},   // TaskNotStartedReason
    {53, "reports-Database release date:"},   // AVBasesReleaseDate
    {54, "reports-File modification type:"},   // FileModificationType
    {55, "reports-File object type:"},   // FileObjectType
    {56, "reports-Last access time:"},   // LastAccessTime
    {57, "reports-Last modification time:"},   // LastModificationTime
    {58, "reports-Last status change time:"},   // LastStatusChangeTime
    {59, "reports-Link count:"},   // LinkCount
    {60, "reports-Object attributes:"},   // ObjectAttributes
    {61, "reports-Size:"},   // ObjectSize
    {62, "reports-Original name:"},   // OriginalFileName
    {63, "reports-Original path:"},   // OriginalPath
    {64, "reports-Owner group ID:"},   // OwnerGroupId
    {65, "reports-Owner user ID:"},   // OwnerUserId
    {66, "reports-Path:"},   // Path
    {67, "reports-Updated records:"},   // UpdatedRecords
    {68, "reports-File integrity monitoring error reason:"},   // FimErrorReason
    {69, "reports-File integrity monitoring rule ID:"},   // FimRuleId
    {70, "reports-Host name:"},   // HostName
    {71, "reports-Cryptor name:"},   // CryptorName
    {74, "reports-Extra rule:"},   // ExtraRule
    {75, "reports-Missing rule:"},   // MissingRule
    {76, "reports-Network activity:"},   // NetworkActivity
    {77, "reports-Packet rule index:"},   // PacketRuleIndex
    {78, "reports-Version:"},   // PatchVersion
    {79, "reports-WUN Statement ID:"},   // WunStatementId
    {80, "reports-WUN Statement acceptance:"},   // WunAcceptance
    {81, "reports-WUN with statistics Statement ID:"},   // WunStatisticsId
    {82, "reports-WUN with statistics Statement acceptance:"},   // WunStatisticsAcceptance
    {83, "reports-WUN state:"},   // WunState
    {85, "reports-Item Id:"},   // ItemId
    {86, "reports-Device class:"},   // DeviceClass
    {88, "reports-Device name:"},   // DeviceName
    {90, "reports-Device Id:"},   // DeviceId
    {91, "reports-Web address:"},   // URL
    {92, "reports-Phishing web address:"},   // PhishingUrl
    {93, "reports-Detection method:"},   // DetectionMethod
    {94, "reports-Network attack action:"},   // NetworkAttackAction
    {95, "reports-Device path:"},   // DevicePath
    {96, "reports-System drive:"},   // SystemDrive
    {97, "reports-Container ID:"},   // ContainerId
    {98, "reports-Container name:"},   // ContainerName
    {100, "reports-Container volume:"},   // ContainerVolume
    {101, "reports-Role:"},   // Role
    {102, "reports-Target user name:"},   // TargetUserName
    {103, "reports-Subject:"},   // Subject
    {104, "reports-Issuer:"},   // Issuer
    {105, "reports-Domain:"},   // Domain
    {106, "reports-Expiration date:"},   // ExpirationDate
    {107, "reports-Certificate status:"},   // CertificateStatus
    {114, "reports-MD5 hash:"},   // Md5Hash
    {115, "reports-Local port:"},   // LocalPort
    {116, "reports-Local IP address:"},   // LocalIpAddress
    {117, "reports-Internet protocol:"},   // InternetProtocol
    {118, "reports-Process ID:"},   // ProcessId
    {119, "reports-Image ID:"},   // ImageId
    {120, "reports-Image name:"},   // ImageName
    {121, "reports-Image type:"},   // ImageType
    {122, "reports-File hash:"},   // FileHash
    {123, "reports-Unique file ID:"},   // UniqueFileId
    {124, "reports-Unique process ID:"},   // UniqueProcessId
    {125, "reports-SHA256 hash:"},   // Sha256Hash
    {126, "reports-MDR status:"},   // MdrStatus
    {127, "reports-Reason:"},   // MdrStatusChangeReason
    {128, "reports-MDR tenant ID:"},   // MdrTenantId
    {129, "reports-Access process ID:"},   // AccessProcessId
    {130, "reports-Access unique process ID:"},   // AccessUniqueProcessId
};

// GetLocalizedObjectName (fallback word "ObjectName")
constexpr TextRow kObjectNameTexts[] = {
    {0, "reports-File"},   // File
    {1, "reports-Logical drive"},   // LogicalDrive
    {2, "reports-Physical disk"},   // PhysicalDisk
    {3, "reports-System memory"},   // SystemMemory
    {4, "reports-Memory process"},   // MemoryProcess
    {5, "reports-Memory module"},   // MemoryModule
    {6, "reports-Email message"},   // MailMsgRef
    {7, "reports-Email message"},   // MailMsgMime
    {8, "reports-Email message body"},   // MailMsgBody
    {9, "reports-Email attachment"},   // MailMsgAttach
    {10, "reports-Start up object"},   // StartUp
    {11, "reports-Directory"},   // Folder
    {12, "reports-Script"},   // Script
    {13, "reports-URL"},   // URL
};

// GetLocalizedTaskState (fallback word "TaskState")
constexpr TextRow kTaskStateTexts[] = {
    {0, "reports-Starting"},   // Starting
    {1, "reports-Started"},   // Started
    {2, "reports-Pausing"},   // Pausing
    {3, "reports-Suspended"},   // Suspended
    {4, "reports-Resuming"},   // Resuming
    {5, "reports-Stopping"},   // Stopping
    {6, "reports-Stopped"},   // Stopped
    {7, "reports-Unknow"},   // Unknown
};

// GetLocalizedDetectCertainty (fallback word "DetectCertainty")
constexpr TextRow kDetectCertaintyTexts[] = {
    {0, "reports-Unknown"},   // Unknown
    {1, "reports-Sure"},   // Sure
    {2, "reports-Warning"},   // Warning
    {3, "reports-Malicious"},   // Suspicion
};

// GetLocalizedDetectType (fallback word "DetectType")
constexpr TextRow kDetectTypeTexts[] = {
    {0, "reports-Other"},   // Other
    {1, "reports-Virus"},   // Virware
    {2, "reports-Trojan"},   // Trojware
    {3, "reports-Malware"},   // Malware
    {4, "reports-Adware"},   // Adware
    {5, "reports-Pornware"},   // Pornware
    {6, "reports-Probably infected packed file"},   // SuspiciousPackedFiles
    {7, "reports-Malware"},   // LegacyDetect
    {8, "reports-Phishing web address"},   // Phishing
    {9, "reports-Suspicious web address"},   // SuspiciousUrl
};

// GetLocalizedDetectSource
constexpr TextRow kDetectSourceTexts[] = {
    {1, "reports-WUN/PXTN"},   // WUN
};

// GetLocalizedObjectNotDisinfectedReason (fallback word "ObjectNotDisinfectedReason")
constexpr TextRow kObjectNotDisinfectedReasonTexts[] = {
    {0, "reports-None"},   // None
    {1, "reports-Non curable"},   // NonCurable
    {2, "reports-Locked"},   // Locked
    {3, "reports-Report only"},   // ReportOnly
    {4, "reports-No permissions"},   // NoPermissions
    {5, "reports-Cancelled"},   // Cancelled
    {6, "reports-Write protected"},   // WriteProtect
    {7, "reports-Task stopped"},   // TaskStopped
    {8, "reports-Postponed"},   // Postponed
    {9, "reports-Not overwritable"},   // NonOverwritable
    {10, "reports-Cannot copy"},   // CopyFailed
    {11, "reports-Write error"},   // WriteError
    {12, "reports-Out of space"},   // OutOfSpace
    {13, "reports-Read error"},   // ReadError
    {14, "reports-Device not ready"},   // DeviceNotReady
    {15, "reports-Object not found"},   // ObjectNotFound
    {16, "reports-Write not supported"},   // WriteNotSupported
    {17, "reports-Cannot back up"},   // CannotBackup
    {18, "reports-Critical system object"},   // SystemCriticalObject
    {19, "reports-Already processed"},   // AlreadyProcessed
};

// GetLocalizedApplicationStopReason (fallback word "ApplicationStopReason")
constexpr TextRow kApplicationStopReasonTexts[] = {
    {0, "reports-Normal exit"},   // NormalExit
    {1, "reports-Service crashed"},   // Crash
    {2, "reports-Integrity check failed"},   // IntegrityCheckFailed
    {3, "reports-Cannot import previous version settings"},   // CannotImportPreviousVersionSettings
};

// GetLocalizedTaskNotStartedReason (fallback word "TaskNotStartedReason")
constexpr TextRow kTaskNotStartedReasonTexts[] = {
    {0, "reports-Internal settings error"},   // InternalSettingsError
    {1, "reports-Interception driver error"},   // InterceptionDriverError
    {2, "reports-Network services (SMB, NFS) not available"},   // NetworkServicesNotAvailable
    {5, "reports-Internal error"},   // InternalError
};

// GetLocalizedFileModificationType (fallback word "FileModificationType")
constexpr TextRow kFileModificationTypeTexts[] = {
    {0, "reports-Ignore"},   // Ignore
    {1, "reports-Object access control attributes"},   // ObjectAccessControlAttributesChanged
    {2, "reports-Object accessed"},   // ObjectAccessed
    {3, "reports-Object attributes"},   // ObjectAttributesChanged
    {4, "reports-Object closed after writing"},   // ObjectClosedAfterWrite
    {5, "reports-Object closed without writing"},   // ObjectClosedWithoutWrite
    {6, "reports-Object content"},   // ObjectContentChanged
    {7, "reports-Object created"},   // ObjectCreated
    {8, "reports-Object deleted"},   // ObjectDeleted
    {9, "reports-Object moved"},   // ObjectMoved
    {10, "reports-Object moved from"},   // ObjectMovedFrom
    {11, "reports-Object moved to"},   // ObjectMovedTo
    {12, "reports-Object opened"},   // ObjectOpened
    {13, "reports-Object renamed"},   // ObjectRenamed
    {14, "reports-Unknown"},   // Unknown
};

// GetLocalizedAgreementAcceptance
constexpr TextRow kAgreementAcceptanceTexts[] = {
    {0, "reports-Agreement acceptance accepted"},   // Accepted
};

// GetLocalizedWunState (fallback word "WunState")
constexpr TextRow kWunStateTexts[] = {
    {0, "reports-WUN Off"},   // Off
    {1, "reports-WUN Extended"},   // Extended
    {2, "reports-WUN Basic"},   // Basic
};

// GetLocalizedDeviceClass (fallback word "deviceClass")
constexpr TextRow kDeviceClassTexts[] = {
    {0, "reports-Unknown device"},   // UnknownDevice
    {1, "reports-Hard drive"},   // HardDrive
    {3, "reports-Printer"},   // Printer
    {4, "reports-Floppy drive"},   // FloppyDrive
    {5, "reports-Optical drive"},   // OpticalDrive
    {6, "reports-Modem"},   // Modem
    {7, "reports-Tape device"},   // TapeDrive
    {9, "reports-Multifunctional device"},   // MultifuncDevice
    {10, "reports-Smart card reader"},   // SmartCardReader
    {11, "reports-Portable device"},   // PortableDevice
    {13, "reports-Wi-Fi"},   // WiFiAdapter
    {14, "reports-Network adapter"},   // NetworkAdapter
    {15, "reports-Bluetooth"},   // BluetoothDevice
    {16, "reports-Imaging device"},   // ImagingDevice
    {17, "reports-Device on serial port"},   // SerialPort
    {18, "reports-Device on parallel port"},   // ParallelPort
    {19, "reports-Input device"},   // InputDevice
    {20, "reports-Video adapter"},   // VideoAdapter
    {21, "reports-Sound adapter"},   // SoundAdapter
};

// GetLocalizedDetectionMethod (fallback word "detectionMethod")
constexpr TextRow kDetectionMethodTexts[] = {
    {0, "reports-local database"},   // Database
    {1, "reports-heuristic detection"},   // Heuristic
    {2, "reports-cloud analysis"},   // Cloud
};

// GetLocalizedCertificateStatus (fallback word "certificateStatus")
constexpr TextRow kCertificateStatusTexts[] = {
    {0, "reports-Trust is revoked"},   // TrustIsRevoked
    {1, "reports-Unknown revocation status"},   // UnknownRevocationStatus
    {2, "reports-Revocation status is offline or stale"},   // RevocationStatusIsOfflineOrStale
    {3, "reports-Incomplete chain"},   // IncompleteChain
    {4, "reports-Invalid to issue others"},   // InvalidToIssueOthers
    {5, "reports-Untrusted root"},   // UntrustedRoot
    {6, "reports-Self signed"},   // SelfSigned
    {7, "reports-Invalid signature"},   // InvalidSignature
    {8, "reports-Improperly time nested"},   // ImproperlyTimeNested
    {9, "reports-Has not permitted name constraint"},   // HasNotPermittedNameConstraint
    {10, "reports-No issuance chain policy"},   // NoIssuanceChainPolicy
    {11, "reports-Has excluded name constraint"},   // HasExcludedNameConstraint
    {12, "reports-Invalid name constraints"},   // InvalidNameConstraints
    {13, "reports-Has not supported name constraint"},   // HasNotSupportedNameConstraint
    {14, "reports-Has not defined name constraint"},   // HasNotDefinedNameConstraint
    {15, "reports-Invalid extension"},   // InvalidExtension
    {16, "reports-Invalid policy constraints"},   // InvalidPolicyConstraints
    {17, "reports-Invalid usage"},   // InvalidUsage
    {18, "reports-Invalid expiration date"},   // InvalidExpirationDate
    {19, "reports-Invalid name"},   // InvalidName
    {20, "reports-Weak algorithm"},   // WeakAlgorithm
    {21, "reports-Unknown error"},   // UnknownError
};

// Scanned from top to bottom, so the rows need no order and are left out of the ascending check
// below. Some ids also occur in kObjectNotDisinfectedReasonTexts: the text "noncurable" here and
// the number 1 there both lead to "reports-Non curable", so both fields show the same wording.
constexpr ProcessErrorRow kObjectProcessErrorTexts[] = {
    {u"timeout", "reports-Timeout"},
    {u"Encrypted object", "reports-Encrypted object"},
    {u"Corrupted object", "reports-Corrupted object"},
    {u"Password protected object", "reports-Password protected object"},
    {u"none", "reports-None"},
    {u"noncurable", "reports-Non curable"},
    {u"locked", "reports-Locked"},
    {u"reponly", "reports-Report only"},
    {u"no permission", "reports-No permissions"},
    {u"cancelled", "reports-Cancelled"},
    {u"write protect", "reports-Write protected"},
    {u"task stopped", "reports-Task stopped"},
    {u"postponed", "reports-Postponed"},
    {u"nonoverwritable", "reports-Not overwritable"},
    {u"copy failed", "reports-Cannot copy"},
    {u"write error", "reports-Write error"},
    {u"out of space", "reports-Out of space"},
    {u"read error", "reports-Read error"},
    {u"device not ready", "reports-Device not ready"},
    {u"object not found", "reports-Object not found"},
    {u"write not supported", "reports-Write not supported"},
    {u"cannot backup", "reports-Cannot back up"},
    {u"system critical object", "reports-Critical system object"},
    {u"already processed", "reports-Already processed"},
    {u"exception", "reports-Unknown exception"},
    {u"stack overflow", "reports-Stack overflow"},
    {u"scan error", "reports-Scan error"},
    {u"engine unavailable", "reports-Engine unavailable"},
    {u"unexpected", "reports-Unexpected error"},
};

// GetLocalizedInitiator
constexpr TextRow kInitiatorTexts[] = {
    {0, "reports-Tarvacon"},   // Tarvacon
    {1, "reports-User"},   // User
    {3, "reports-Scheduler"},   // Scheduler
};

// GetLocalizedWeekDayName
constexpr TextRow kWeekDayNameTexts[] = {
    {0, "reports-Sunday"},
    {1, "reports-Monday"},
    {2, "reports-Tuesday"},
    {3, "reports-Wednesday"},
    {4, "reports-Thursday"},
    {5, "reports-Friday"},
    {6, "reports-Saturday"},
};

// GetLocalizedMonthName
constexpr TextRow kMonthNameTexts[] = {
    {0, "reports-January"},
    {1, "reports-February"},
    {2, "reports-March"},
    {3, "reports-April"},
    {4, "reports-May"},
    {5, "reports-June"},
    {6, "reports-July"},
    {7, "reports-August"},
    {8, "reports-September"},
    {9, "reports-October"},
    {10, "reports-November"},
    {11, "reports-December"},
};

// Compile-time check that keys rise strictly. Taking the array by reference keeps its size N, so
// the loop bound cannot drift from the table. Neighbours 6 and 8 pass; 8 and 8, or 9 and 8, fail
// and stop the build through the static_assert below. A new table that is passed to Find should be
// added to that assert.
template <std::size_t N>
constexpr bool IsAscending(const TextRow (&rows)[N])
{
    // Starts at 1 because each step looks back at row i - 1. A table with a single row, such as
    // kDetectSourceTexts, makes no comparison and counts as ascending.
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i - 1].value >= rows[i].value)
            return false;
    return true;
}

// The tables are searched by halves.
static_assert(IsAscending(kEventTypeTexts) && IsAscending(kFieldLabels) && IsAscending(kObjectNameTexts) &&
              IsAscending(kTaskStateTexts) && IsAscending(kDetectCertaintyTexts) && IsAscending(kDetectTypeTexts) &&
              IsAscending(kDetectSourceTexts) && IsAscending(kObjectNotDisinfectedReasonTexts) &&
              IsAscending(kApplicationStopReasonTexts) && IsAscending(kTaskNotStartedReasonTexts) &&
              IsAscending(kFileModificationTypeTexts) && IsAscending(kAgreementAcceptanceTexts) &&
              IsAscending(kWunStateTexts) && IsAscending(kDeviceClassTexts) && IsAscending(kDetectionMethodTexts) &&
              IsAscending(kCertificateStatusTexts) && IsAscending(kInitiatorTexts));

// Returns the translation id for a number, or null when the table has no such row. It relies on
// the strict order checked above: in an unsorted table the search could step past a row that is
// there.
template <std::size_t N>
const char* Find(const TextRow (&rows)[N], std::uint32_t value)
{
    // Finds the first row whose key is not less than the number. The comparison takes a row on the
    // left and a bare number on the right, so no temporary TextRow has to be built for the search.
    const TextRow* row =
        std::lower_bound(std::begin(rows), std::end(rows), value, [](const TextRow& r, std::uint32_t v) { return r.value < v; });
    // The end test must come first, since the end position cannot be read. The equality test then
    // rejects gaps. In kEventTypeTexts, 144 lies past the last key 143 and gives the end; 7 lands
    // on the row for 8, differs from it and gives null as well.
    return row != std::end(rows) && row->value == value ? row->id : nullptr;
}

// Fetches the untranslated name of a number from the registry. Enum selects the registry table
// through EnumInfo, so it must be the type that the number belongs to; a wrong one still compiles
// but looks in another type's names.
template <class Enum>
std::string InternalName(std::uint32_t value)
{
    const auto& table = qmx::types::EnumNameRegistry::Instance().Table(qmx::types::EnumInfo<Enum>::id);
    // Builds a string of its own, so the result does not depend on how long the registry's own
    // text stays valid.
    return std::string(table.NameOf(value));
}

// A hit gives its translation; a miss the registry's name after the trace.
template <class Enum, std::size_t N>
void Lookup(const TextRow (&rows)[N], const char* word, std::uint32_t value, QString& text)
{
    // With kTaskStateTexts, 3 finds "reports-Suspended" and returns translated, while 8 lies past
    // the last row, 7, and goes on to the trace and the registry name.
    if (const char* id = Find(rows, value)) {
        text = TrOnce(id);
        return;
    }
    // The word serves the trace alone and has no part in the search or in the displayed text, so
    // its spelling can differ from the type's name, as "deviceClass" does.
    UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Unknown " << word << " = " << value << ", fallback to internal name";
    // This text is the internal name, the same in every interface language. The temporary string
    // lives until the end of the statement, long enough for QString to take its own copy.
    text = QString::fromUtf8(InternalName<Enum>(value).c_str());
}

// A table with one text for every value it does not list.
template <std::size_t N>
void LookupOr(const TextRow (&rows)[N], const char* otherwise, std::uint32_t value, QString& text)
{
    // Unlike Lookup, this needs no Enum type, because it does not consult the registry, and it
    // leaves no trace on a miss. An unexpected number therefore looks just like one that the
    // default text is meant for.
    const char* id = Find(rows, value);
    // The default goes through TrOnce too, so it must be a translation id and not finished text.
    // With kInitiatorTexts, which lists 0, 1 and 3, the number 2 gives the translation of
    // "reports-Application".
    text = TrOnce(id ? id : otherwise);
}

// Registry name of a field. GetLocalizedAdditionalName shows it when a label is missing, and
// AdditionalValueToText receives it as the field name under which a value is converted.
std::string FieldInternalName(AdditionalName::Type name)
{
    // The enumeration converts to the 32-bit number without a cast, as it also does in the calls
    // to Find.
    return InternalName<AdditionalName>(name);
}

// A UTF-16 value of ASCII characters (no zero) that cannot be read as a number comes through
// the locale's text, the registry and UTF-8 unchanged.
bool PassesUnchanged(const uvo::types::string16_t& value)
{
    // Must precede the read of value[0]. An empty value takes the general path in GenericText
    // instead.
    if (value.empty())
        return false;
    const char16_t first = value[0];
    // Looks at the first character alone, which is stricter than needed: "12" and "-5" are refused
    // because the registry might replace a number with a name, and "7z" is refused along with
    // them. A needless refusal does no harm, as the general path handles the value; a wrong
    // acceptance would skip the registry. "eth0" goes on to the next check.
    if ((first >= u'0' && first <= u'9') || first == u'+' || first == u'-')
        return false;
    // Each unit has to be in the range 1 to 0x7F. Surrogate halves lie far above that, so
    // characters stored as two units are refused too and need no special handling.
    for (const char16_t unit : value)
        if (unit == 0 || unit > 0x7F)
            return false;
    // Asked last, once the value itself has qualified. The answer depends on the locale, so the
    // same value may take the short path in one locale and the general one in another, with the
    // same resulting text.
    return uvo::text::LocaleKeepsAscii();
}

// Conversion for values that no table handles. It serves fields without a case in
// GetLocalizedAdditionalValue, and also fields with a table whose value could not be read as a
// fitting number, or a process error that is not UTF-16 text.
void GenericText(AdditionalName::Type name, const uvo::types::variant_t& value, QString& text)
{
    // Appears for those table fields too, so this trace does not prove that the field lacks a
    // table.
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "No custom localization for this field found.";
    // get_if gives null when the variant holds another kind, and the second test then does not
    // run. PassesUnchanged is what permits the shortcut: the branch must produce the same text as
    // the conversion chain below.
    if (const auto* wide = value.get_if<kind::String16>(); wide && PassesUnchanged(*wide)) {
        // QChar holds one 16-bit unit, just as char16_t does, so the buffer can be read as QChar.
        // The length is passed explicitly, no terminating zero is needed, and QString copies the
        // units, so the text does not refer to the variant afterwards.
        text = QString(reinterpret_cast<const QChar*>(wide->data()), static_cast<int>(wide->size()));
        return;
    }
    // Works from the inside out: the variant becomes text in the locale's multibyte encoding, with
    // registry names filled in, then UTF-8, then a QString. Leaving out the middle step would pass
    // locale bytes on as UTF-8 and garble non-ASCII text in other encodings.
    text = qmx::tools::ToQString(MultibyteToUtf8(AdditionalValueToText(FieldInternalName(name), value)));
}

} // namespace

// Gives the title of an event. The steps are those of Lookup, with an extra verbose trace on
// entry, and the text is set on both the hit and the miss path.
void GetLocalizedEventType(qmx::types::EventName::Type type, QString& text)
{
    // Written before the search, so that a following error entry can be matched to its call. The
    // cast makes the trace print the number.
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kEventTypeSignature << " " << static_cast<std::uint32_t>(type);
    // Some types share an id: 64 and 65 both give "reports-WUN/PXTN is unavailable", so the text
    // alone does not identify the event type.
    if (const char* id = Find(kEventTypeTexts, type)) {
        text = TrOnce(id);
        return;
    }
    // Reached for numbers in the table's gaps, such as 7 or 35, and for those above 143. An event
    // type added elsewhere without a row here ends up in this branch.
    UVO_TRACE(GetTracer(), uvo::trace_level::error)
        << "Unknown eventType = " << static_cast<std::uint32_t>(type) << ", fallback to internal name";
    // Shows the registry name, so the report still says something about an event that has no
    // translation.
    text = QString::fromUtf8(InternalName<qmx::types::EventName>(type).c_str());
}

// Gives the label in front of a value; the value itself comes from GetLocalizedAdditionalValue.
// The colon is part of the ids in kFieldLabels, whereas the registry name used on a miss is taken
// as it is, with no colon added.
void GetLocalizedAdditionalName(AdditionalName::Type name, QString& text)
{
    // Labels are not unique: 22 and 127 both give "reports-Reason:", and 33 and 50 both give
    // "reports-Settings:". Code that must tell fields apart has to use the number.
    if (const char* id = Find(kFieldLabels, name)) {
        text = TrOnce(id);
        return;
    }
    // The number 40, for example, has no row between 39 and 41 and is reported here.
    UVO_TRACE(GetTracer(), uvo::trace_level::error)
        << "Unknown additionalName = " << static_cast<std::uint32_t>(name) << ", fallback to internal name";
    text = QString::fromUtf8(FieldInternalName(name).c_str());
}

// This function and the similar ones below share one signature, because
// GetLocalizedAdditionalValue keeps their addresses in a single pointer type. Changing the
// parameters of one that it uses breaks that assignment.
void GetLocalizedObjectName(std::uint32_t v, QString& t) { Lookup<qmx::types::ObjectName>(kObjectNameTexts, "ObjectName", v, t); }
// Serves both the current and the previous state of a task, so the two fields use the same words
// for the same number.
void GetLocalizedTaskState(std::uint32_t v, QString& t) { Lookup<qmx::types::TaskState>(kTaskStateTexts, "TaskState", v, t); }
void GetLocalizedDetectCertainty(std::uint32_t v, QString& t)
{
    Lookup<qmx::types::DetectCertainty>(kDetectCertaintyTexts, "DetectCertainty", v, t);
}
// The numbers 3 and 7 both read as "reports-Malware", so the number cannot be recovered from the
// text.
void GetLocalizedDetectType(std::uint32_t v, QString& t) { Lookup<qmx::types::DetectType>(kDetectTypeTexts, "DetectType", v, t); }
// Of all numbers, 1 alone names the network service. Every other one, 0 and unexpected numbers
// included, is shown as the local database, without a trace.
void GetLocalizedDetectSource(std::uint32_t v, QString& t) { LookupOr(kDetectSourceTexts, "reports-local database", v, t); }
void GetLocalizedObjectNotDisinfectedReason(std::uint32_t v, QString& t)
{
    // The rows cover 0 to 19 without a gap, so the registry name comes into play from 20 upwards.
    Lookup<qmx::types::ObjectNotDisinfectedReason>(kObjectNotDisinfectedReasonTexts, "ObjectNotDisinfectedReason", v, t);
}
void GetLocalizedApplicationStopReason(std::uint32_t v, QString& t)
{
    // Reason 2 uses the same id as event type 0, "reports-Integrity check failed". A new
    // translation of that id changes the event title and this reason together.
    Lookup<qmx::types::ApplicationStopReason>(kApplicationStopReasonTexts, "ApplicationStopReason", v, t);
}
void GetLocalizedTaskNotStartedReason(std::uint32_t v, QString& t)
{
    // The numbers 3 and 4 have no rows. The search for either lands on the row for 5, finds a
    // different key and falls back to the registry name.
    Lookup<qmx::types::TaskNotStartedReason>(kTaskNotStartedReasonTexts, "TaskNotStartedReason", v, t);
}
void GetLocalizedFileModificationType(std::uint32_t v, QString& t)
{
    // Number 14 is a listed row, so it gives a translated "Unknown" with no error trace, while 15
    // and above are traced and shown by registry name.
    Lookup<qmx::types::FileModificationType>(kFileModificationTypeTexts, "FileModificationType", v, t);
}
void GetLocalizedAgreementAcceptance(std::uint32_t v, QString& t)
{
    // Acceptance is shown for 0 alone. Any other number reads as denied, so an unexpected value
    // cannot appear as consent. Adding a row changes that rule.
    LookupOr(kAgreementAcceptanceTexts, "reports-Agreement acceptance denied", v, t);
}
void GetLocalizedWunState(std::uint32_t v, QString& t) { Lookup<qmx::types::WunState>(kWunStateTexts, "WunState", v, t); }
// The numbers 2, 8 and 12 are gaps in the table and appear under their registry names, with an
// error trace.
void GetLocalizedDeviceClass(std::uint32_t v, QString& t) { Lookup<qmx::types::DeviceClass>(kDeviceClassTexts, "deviceClass", v, t); }
void GetLocalizedDetectionMethod(std::uint32_t v, QString& t)
{
    // Number 0 shares the id "reports-local database" with the default text of
    // GetLocalizedDetectSource, so both fields use the same wording.
    Lookup<qmx::types::DetectionMethod>(kDetectionMethodTexts, "detectionMethod", v, t);
}
void GetLocalizedCertificateStatus(std::uint32_t v, QString& t)
{
    // Covers 0 to 21. The last row is a translated "Unknown error" for the number 21 itself and
    // does not act as a default: 22 still goes to the registry.
    Lookup<qmx::types::CertificateStatus>(kCertificateStatusTexts, "certificateStatus", v, t);
}
// No case in GetLocalizedAdditionalValue leads here, so callers use it directly. The number 2 and
// those above 3 give "reports-Application".
void GetLocalizedInitiator(std::uint32_t v, QString& t) { LookupOr(kInitiatorTexts, "reports-Application", v, t); }

// Handles the one field whose table is keyed by text. A known text is replaced by its translation;
// an unknown one is shown as received, since there is no number with which to ask the registry.
void GetLocalizedObjectProcessError(const uvo::types::basic_string_t<char16_t>& value, QString& text)
{
    // A view with an explicit length: it copies nothing, needs no terminating zero and stays valid
    // while the caller's value does. A zero inside the value counts as a character and prevents a
    // match.
    const std::u16string_view given(value.data(), value.size());
    for (const ProcessErrorRow& row : kObjectProcessErrorTexts) {
        // Compares whole texts, unit by unit and with regard to case: "timeout" matches the first
        // row, but "Timeout" or "timeout " with a trailing space does not.
        if (given == row.value) {
            text = TrOnce(row.id);
            return;
        }
    }
    // The size is passed so that the conversion does not look for a terminating zero. An empty
    // value matches no row either, so it ends here with an empty text and an error trace.
    const QString initial = QString::fromUtf16(value.data(), static_cast<int>(value.size()));
    // The temporary byte array from toUtf8 lives until the end of the statement, so the pointer
    // from constData stays valid while the trace is written.
    UVO_TRACE(GetTracer(), uvo::trace_level::error)
        << "Unknown ObjectProcessError = " << initial.toUtf8().constData() << ", return initial value";
    text = initial;
}

// Days count from 0 for Sunday to 6 for Saturday. The number serves directly as the row index,
// without a search, so the rows must stay in this order with no gaps; the static_assert above does
// not cover this table or the month table.
void GetLocalizedWeekDayName(unsigned int day, QString& text)
{
    // For 7 and above nothing is written, and the text keeps what the caller had in it. A negative
    // number converted to unsigned becomes very large and fails this test too.
    if (day < std::size(kWeekDayNameTexts))
        text = TrOnce(kWeekDayNameTexts[day].id);
}

// Months count from 0, as in the tm_mon field of the C library: 0 is January and 11 is December. A
// caller with months numbered from 1 must subtract 1 first.
void GetLocalizedMonthName(unsigned int month, QString& text)
{
    // The number 12 already fails here and leaves the text as it was, so callers should pass in a
    // string whose old content is acceptable.
    if (month < std::size(kMonthNameTexts))
        text = TrOnce(kMonthNameTexts[month].id);
}

// Gives the first day of the week under the current locale, counted like the days of
// GetLocalizedWeekDayName. The result follows the LC_TIME category, so it may change when the
// program switches its locale.
int GetFirstWeekDay()
{
    // This item is a GNU C library extension, so the function ties the file to that library.
    const char* first = nl_langinfo(_NL_TIME_FIRST_WEEKDAY);
    // The first byte is a small number, not a digit character, and counts from 1. A byte of 1
    // gives 0, Sunday; a byte of 2 gives 1, Monday. The cast to unsigned char keeps a high byte
    // from turning negative where char is signed. A null pointer gives Sunday.
    return first ? static_cast<int>(static_cast<unsigned char>(first[0])) - 1 : 0;
}

// Chooses the conversion by field name. Path-like fields and the process error are finished inside
// the switch; enumerated fields just select a function there, which is called below once the value
// has proved to be a usable number. Every path sets the text or passes it on to a function that
// does.
void GetLocalizedAdditionalValue(AdditionalName::Type name, const uvo::types::variant_t& value, QString& text)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kAdditionalValueSignature << " " << static_cast<std::uint32_t>(name);
    using Table = void (*)(std::uint32_t, QString&);
    // Null means that the field has no table. The test after the switch depends on it, so it must
    // start as null.
    Table table = nullptr;
    switch (name) {
    // These four fields share the escaped path. They go neither through GenericText nor through
    // its UTF-8 conversion.
    case AdditionalName::FileName:
    case AdditionalName::UpdateSource:
    case AdditionalName::ModuleName:
    case AdditionalName::Path:
        // EscapeForDisplay receives the text as AdditionalValueToText returns it, still in the
        // locale's multibyte encoding. Converting it to UTF-8 first would give the function a
        // different input from the one it gets now.
        text = EscapeForDisplay(AdditionalValueToText(FieldInternalName(name), value));
        return;
    case AdditionalName::ObjectProcessError:
        // Text of the String16 kind alone can be compared with the table. An 8-bit string or a
        // number skips it and is converted by GenericText, even if its characters would match a
        // row.
        if (const auto* error = value.get_if<kind::String16>()) {
            GetLocalizedObjectProcessError(*error, text);
            return;
        }
        GenericText(name, value, text);
        return;
    case AdditionalName::ObjectName: table = &GetLocalizedObjectName; break;
    // Two labels fall through to one table here, as the two WUN acceptance fields do further down.
    case AdditionalName::TaskState:
    case AdditionalName::PrevTaskState: table = &GetLocalizedTaskState; break;
    case AdditionalName::DetectCertainty: table = &GetLocalizedDetectCertainty; break;
    case AdditionalName::DetectType: table = &GetLocalizedDetectType; break;
    case AdditionalName::DetectSource: table = &GetLocalizedDetectSource; break;
    case AdditionalName::ObjectNotDisinfectedReason: table = &GetLocalizedObjectNotDisinfectedReason; break;
    case AdditionalName::ApplicationStopReason: table = &GetLocalizedApplicationStopReason; break;
    case AdditionalName::TaskNotStartedReason: table = &GetLocalizedTaskNotStartedReason; break;
    case AdditionalName::FileModificationType: table = &GetLocalizedFileModificationType; break;
    case AdditionalName::WunAcceptance:
    case AdditionalName::WunStatisticsAcceptance: table = &GetLocalizedAgreementAcceptance; break;
    case AdditionalName::WunState: table = &GetLocalizedWunState; break;
    case AdditionalName::DeviceClass: table = &GetLocalizedDeviceClass; break;
    case AdditionalName::DetectionMethod: table = &GetLocalizedDetectionMethod; break;
    case AdditionalName::CertificateStatus: table = &GetLocalizedCertificateStatus; break;
    // A field without a case of its own, such as TaskName, keeps the null pointer and goes to
    // GenericText. A newly added enumerated field does the same until it gets a case here, and the
    // default keeps the compiler from warning about it.
    default: break;
    }
    // Filled in by AsNonNegative32 and used after that call has succeeded. The initial 0 must not
    // be taken for a value, since 0 is a valid row in several tables.
    std::uint32_t number = 0;
    // An integer of any kind whose value fits the tables' 32 unsigned bits.
    if (table && event_fields::AsNonNegative32(value, number)) {
        // A TaskState field holding 1 calls GetLocalizedTaskState with 1 and gives the translation
        // of "reports-Started". A number that fits but has no row is dealt with inside the called
        // function and does not come back to GenericText.
        table(number, text);
        return;
    }
    // Reached when the field has no table, or when its value is negative, too large or not an
    // integer. A TaskState field holding the text "abc" therefore shows converted text, not a
    // wrongly chosen row.
    GenericText(name, value, text);
}

// Turns a variant into text, replacing it with a registered name where its kind allows. The field
// name tells the types library which field the value belongs to, so it should be the registry
// name, as FieldInternalName gives it. The result may be in the locale's encoding; GenericText
// converts it afterwards.
std::string AdditionalValueToText(const std::string& fieldName, const uvo::types::variant_t& value)
{
    // Matches the UInt32 kind alone. Integers of other kinds go to the plain conversion at the
    // end, although AsNonNegative32 accepts them for the number tables.
    if (const auto* number = value.get_if<kind::UInt32>())
        return qmx::types::ToString(fieldName, *number);
    // The pointers serve merely as a test of the kind. Both string kinds are first turned into
    // text in the same way and then offered to the registry, which is why GenericText may bypass
    // this step only for values that cannot be read as numbers.
    if (value.get_if<kind::String8>() || value.get_if<kind::String16>())
        return qmx::types::ValueTextToName(fieldName, ::VariantToString(value));
    // The leading colons name the global function, so a function of the same name added in the
    // enclosing namespaces would not be picked up instead.
    return ::VariantToString(value);
}

// Converts text from the locale's multibyte encoding to UTF-8. Use it once on a given text: a
// second pass would treat UTF-8 bytes as locale bytes and spoil non-ASCII characters wherever the
// two encodings differ.
std::string MultibyteToUtf8(const std::string& text)
{
    return uvo::text::MultibyteToUtf8Lenient(text);
}

} // namespace gui
} // namespace qmx
