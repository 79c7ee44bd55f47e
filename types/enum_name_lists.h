// Name lists of the product enumerations, one X-macro per enumeration: X(value, text).
// The text is the enumerator's own spelling, so the enumeration and its name array
// come from the same list and cannot drift apart. Values never decrease along a list.
#pragma once

// Every enumeration with a name array: E(name, typed ToString, typed FromString).
// `bool` has its own list below; it is a pseudo-enumeration without a structure.
#define QMX_ENUMERATIONS(E) \
    E(EventName, 1, 1) \
    E(AdditionalName, 1, 1) \
    E(DangerLevel, 1, 1) \
    E(DetectCertainty, 1, 1) \
    E(DetectSource, 1, 1) \
    E(DetectType, 1, 1) \
    E(DetectionMethod, 1, 0) \
    E(TaskState, 1, 1) \
    E(ObjectType, 1, 0) \
    E(ObjectName, 1, 1) \
    E(ThreatAction, 1, 0) \
    E(HeuristicLevel, 1, 0) \
    E(InterceptorType, 0, 0) \
    E(ScanByAccessType, 1, 0) \
    E(MailerType, 0, 0) \
    E(LocalGlobalScope, 0, 0) \
    E(RotatePeriod, 0, 0) \
    E(RotateMethod, 0, 0) \
    E(TraceLevel, 1, 1) \
    E(AddressingMode, 0, 0) \
    E(ObjectNotDisinfectedReason, 1, 0) \
    E(FilesystemType, 1, 1) \
    E(NetworkFilesystemType, 1, 0) \
    E(TaskNotStartedReason, 1, 1) \
    E(ApplicationStopReason, 1, 1) \
    E(FimErrorReason, 1, 1) \
    E(SourceType, 1, 0) \
    E(FileModificationType, 1, 1) \
    E(IpVersion, 1, 0) \
    E(FirewallAction, 1, 0) \
    E(Direction, 1, 0) \
    E(Protocol, 1, 0) \
    E(FileObjectType, 1, 1) \
    E(ApplicationUpdateMode, 1, 0) \
    E(Importance, 1, 0) \
    E(PatchState, 0, 0) \
    E(UpgradeState, 1, 0) \
    E(ProductUpdateStatus, 1, 0) \
    E(WunUsage, 1, 1) \
    E(WunState, 1, 1) \
    E(WunAcceptance, 1, 0) \
    E(Initiator, 1, 1) \
    E(DeviceAccess, 1, 0) \
    E(DriveAccess, 1, 0) \
    E(RulesAction, 1, 0) \
    E(NetworkAdapterAccess, 1, 0) \
    E(BusAccess, 1, 0) \
    E(Access, 1, 0) \
    E(YesNoByBases, 0, 0) \
    E(ActionOnDetect, 1, 0) \
    E(EncryptedConnectionsScanErrorAction, 1, 1) \
    E(MonitorNetworkPorts, 1, 1) \
    E(DeviceClass, 1, 1) \
    E(DeviceBus, 1, 0) \
    E(DriveScanMode, 1, 0) \
    E(ScanObjectsType, 0, 0) \
    E(RoleKind, 1, 0) \
    E(ScanPriority, 1, 0) \
    E(NetworkAttackAction, 1, 0) \
    E(InterceptorProtectionMode, 1, 1) \
    E(ContainerScanAction, 1, 1) \
    E(ImageAction, 1, 1) \
    E(UntrustedCertificateAction, 0, 0) \
    E(CertificateStatus, 1, 1) \
    E(InternetProtocol, 1, 1) \
    E(CertificateVerificationPolicy, 0, 0) \
    E(FileType, 1, 0) \
    E(AppControlMode, 1, 1) \
    E(AppControlRulesAction, 1, 1) \
    E(AppControlRuleStatus, 1, 1) \
    E(RuleAccess, 1, 0) \
    E(MdrStatus, 1, 1) \
    E(MdrStatusChangeReason, 1, 1) \
    E(TaskMode, 1, 0)

// Each row passes a number and a bare spelling to the X that the user of the list supplies, so the
// same rows can give enumerators or strings. Keep line comments out of the rows: the backslash
// joins lines before comments are removed, so one would swallow the rows after it.
#define QMX_NAMES_bool(X) \
    X(0, No) \
    X(1, Yes)

// The numbers have holes: 53 to 58, 61 to 63, 87 and 128 have no row. An array filled in list
// order therefore can't be indexed by value: BackupSizeLimitReached is 59 at position 53, and
// DriveUnblocked is 160 at position 149, counting from 0. A row such as _unused7 still gives its
// number a name, while a hole has none, so turning a number into text must allow for no match.
#define QMX_NAMES_EventName(X) \
    X(0, IntegrityCheckFailed) \
    X(1, TaskStateChanged) \
    X(2, TaskSettingsChanged) \
    X(3, TaskScheduleChanged) \
    X(4, TaskCreated) \
    X(5, TaskDeleted) \
    X(6, ThreatDetected) \
    X(7, _unused7) \
    X(8, ObjectDeleted) \
    X(9, ObjectDisinfected) \
    X(10, ObjectNotDisinfected) \
    X(11, ObjectNotProcessed) \
    X(12, ObjectProcessed) \
    X(13, ObjectProcessingError) \
    X(14, ObjectProcessingStarted) \
    X(15, ObjectRemovedFromBackup) \
    X(16, ObjectRestoredFromBackup) \
    X(17, ObjectSavedToBackup) \
    X(18, ObjectSaveToBackupFailed) \
    X(19, OtherObjectDetected) \
    X(20, PackedObjectDetected) \
    X(21, ApplicationStopped) \
    X(22, ApplicationStarted) \
    X(23, ApplicationSettingsChanged) \
    X(24, TaskNotStarted) \
    X(25, BasesAttached) \
    X(26, BasesIntegrityCheckOK) \
    X(27, BasesIntegrityCheckFailed) \
    X(28, BasesApplied) \
    X(29, NothingToUpdate) \
    X(30, UpdateError) \
    X(31, BasesRollbackCompleted) \
    X(32, BasesRollbackError) \
    X(33, BasesAreTotallyOutOfDate) \
    X(34, BasesAreOutOfDate) \
    X(35, RetranslationError) \
    X(36, UpdateSourceSelected) \
    X(37, FileUpdateStarted) \
    X(38, FileUpdateFinished) \
    X(39, FileDownloadStarted) \
    X(40, ModuleDownloaded) \
    X(41, ModuleNotDownloaded) \
    X(42, UpdateProgressChanged) \
    X(43, PolicyNotApplied) \
    X(44, _unused44) \
    X(45, _unused45) \
    X(46, _unused46) \
    X(47, ODSProgressChanged) \
    X(48, OnDemandTaskInterrupted) \
    X(49, SettingLocaleFailed) \
    X(50, DenylistCorrupted) \
    X(51, BasesCorrupted) \
    X(52, IllegalUpdate) \
    X(59, BackupSizeLimitReached) \
    X(60, BackupObjectRemovedSoon) \
    X(64, WunServiceProtocolNotSupported) \
    X(65, WunServiceUnavailable) \
    X(66, BromtalUpdateDone) \
    X(67, SystemIntegrityIssue) \
    X(68, SystemIntegrityOk) \
    X(69, BaselineBuilt) \
    X(70, SystemIntegrityMonitorAlarmOverflow) \
    X(71, ObjectIntegrityCannotBeChecked) \
    X(72, IntegrityMonitorError) \
    X(73, EncryptionDetected) \
    X(74, HostBlocked) \
    X(75, HostNotBlocked) \
    X(76, HostUnblocked) \
    X(77, NetworkActivityAllowed) \
    X(78, NetworkActivityBlocked) \
    X(79, OSRebootRequired) \
    X(80, ProgramRestartRequired) \
    X(81, PatchDownloaded) \
    X(82, PatchInstalled) \
    X(83, PatchInstallError) \
    X(84, PatchRollbackCompleted) \
    X(85, PatchRollbackError) \
    X(86, ProductModuleInstalled) \
    X(88, PatchInstallStarted) \
    X(89, WunStateChanged) \
    X(90, DeviceConnected) \
    X(91, DeviceDisconnected) \
    X(92, DenylistGracePeriod) \
    X(93, NetworkSettingsChanged) \
    X(94, DeviceBlocked) \
    X(95, DeviceUnblocked) \
    X(96, PhishingDetected) \
    X(97, AccessAllowed) \
    X(98, AccessBlocked) \
    X(99, ObjectSkipped) \
    X(100, DangerousLinkOpened) \
    X(101, PreviouslyOpenedLinkDetected) \
    X(102, NetworkAttackDetected) \
    X(103, DeviceStateChanged) \
    X(104, ContainerStopped) \
    X(105, ContainerSkipped) \
    X(106, ImageSkipped) \
    X(107, ImageDeleted) \
    X(108, RoleGranted) \
    X(109, RoleRevoked) \
    X(110, UntrustedCertificateDetected) \
    X(111, UntrustedCertificateAllowed) \
    X(112, DomainAutoExcluded) \
    X(113, UntrustedCertificateBlocked) \
    X(114, WebTrafficProcessingStuckDetected) \
    X(115, UpdateMessage) \
    X(116, WunServiceChanged) \
    X(117, ContainerSettingsChanged) \
    X(118, ProcessTerminated) \
    X(119, ProcessNotTerminated) \
    X(120, ApplicationStartupAllowed) \
    X(121, ApplicationStartupAllowedInTestMode) \
    X(122, ApplicationStartupBlocked) \
    X(123, ApplicationStartupBlockedInTestMode) \
    X(124, MDRBlobLoaded) \
    X(125, MDRBlobRemoved) \
    X(126, MdrStatusChanged) \
    X(127, MdrTenantChanged) \
    X(129, _unused129) \
    X(130, FileInterceptorError) \
    X(131, KernelModuleBuildFailed) \
    X(132, _unused132) \
    X(133, PasswordProtectedArchiveDetected) \
    X(134, RemoteConnectionRejected) \
    X(135, IncorrectScanScopePath) \
    X(136, PLOR4NetServerCertificateChanged) \
    X(137, PLOR4NetClientCertificateChanged) \
    X(138, PLOR4NetworksServerCertificateAdded) \
    X(139, PLOR4NetworksServerCertificateRemoved) \
    X(140, PLOR4NetworksClientCertificateAdded) \
    X(141, PLOR4NetworksClientCertificateRemoved) \
    X(142, DeviceBlockedInTestMode) \
    X(143, DeviceUnblockedInTestMode) \
    X(144, CertificateAdded) \
    X(145, CertificateRemoved) \
    X(146, CertificateExpired) \
    X(147, PLOR4NetworksIntegrationSettingsChanged) \
    X(148, PLOR4NetworksIntegrationWithInvalidServerAddress) \
    X(149, PLOR4NetworksIntegrationWithoutServerCertificate) \
    X(150, PLOR4NetworksIntegrationWithoutClientCertificate) \
    X(151, VeluConnectionEstablished) \
    X(152, VeluConnectionFailed) \
    X(153, VeluServerCertificateError) \
    X(154, VeluAgentCertificateError) \
    X(155, VELUEDRServerCertificateAdded) \
    X(156, VELUEDRServerCertificateRemoved) \
    X(157, VELUEDRClientCertificateAdded) \
    X(158, VELUEDRClientCertificateRemoved) \
    X(159, VeluServerReinit) \
    X(160, DriveUnblocked)

// Holes at 40, 42, 43 and 45 shift the later rows: Information is 41 at position 40, and from
// _unused46 on the position is the value minus 4, so ServerAddress is 148 at position 144.
// Spellings such as TaskState, DeviceClass and MdrStatus are also names of enumerations; as
// unscoped enumerators in the same namespace they would hide those types, so they need a scope of
// their own.
#define QMX_NAMES_AdditionalName(X) \
    X(0, FileName) \
    X(1, ObjectName) \
    X(2, ObjectType) \
    X(3, Size) \
    X(4, ProcessResult) \
    X(5, TaskName) \
    X(6, TQTaskName) \
    X(7, RuntimeTaskId) \
    X(8, TaskId) \
    X(9, TaskState) \
    X(10, PrevTaskState) \
    X(11, DetectName) \
    X(12, TaskType) \
    X(13, ObjectProcessError) \
    X(14, SkipReason) \
    X(15, ExecutionResult) \
    X(16, FileOwner) \
    X(17, FileOwnerId) \
    X(18, DetectCertainty) \
    X(19, DetectType) \
    X(20, DetectSource) \
    X(21, ObjectId) \
    X(22, Reason) \
    X(23, UpdateSource) \
    X(24, FileUpdateAction) \
    X(25, FileSize) \
    X(26, UpdateProgress) \
    X(27, UpdateTime) \
    X(28, UpdateTimestamp) \
    X(29, UpdateStatus) \
    X(30, ModuleName) \
    X(31, PackedObjectType) \
    X(32, PackerName) \
    X(33, TaskScanSettings) \
    X(34, ODSProgress) \
    X(35, AVBasesDate) \
    X(36, AVRecordsCount) \
    X(37, AccessUser) \
    X(38, AccessUserId) \
    X(39, ObjectNotDisinfectedReason) \
    X(41, Information) \
    X(44, _unused44) \
    X(46, _unused46) \
    X(47, _unused47) \
    X(48, ApplicationStopReason) \
    X(49, _unused49) \
    X(50, Settings) \
    X(51, BromtalUpdateResult) \
    X(52, TaskNotStartedReason) \
    X(53, AVBasesReleaseDate) \
    X(54, FileModificationType) \
    X(55, FileObjectType) \
    X(56, LastAccessTime) \
    X(57, LastModificationTime) \
    X(58, LastStatusChangeTime) \
    X(59, LinkCount) \
    X(60, ObjectAttributes) \
    X(61, ObjectSize) \
    X(62, OriginalFileName) \
    X(63, OriginalPath) \
    X(64, OwnerGroupId) \
    X(65, OwnerUserId) \
    X(66, Path) \
    X(67, UpdatedRecords) \
    X(68, FimErrorReason) \
    X(69, FimRuleId) \
    X(70, HostName) \
    X(71, CryptorName) \
    X(72, _unused72) \
    X(73, _unused73) \
    X(74, ExtraRule) \
    X(75, MissingRule) \
    X(76, NetworkActivity) \
    X(77, PacketRuleIndex) \
    X(78, PatchVersion) \
    X(79, WunStatementId) \
    X(80, WunAcceptance) \
    X(81, WunStatisticsId) \
    X(82, WunStatisticsAcceptance) \
    X(83, WunState) \
    X(84, _unused84) \
    X(85, ItemId) \
    X(86, DeviceClass) \
    X(87, _unused87) \
    X(88, DeviceName) \
    X(89, _unused89) \
    X(90, DeviceId) \
    X(91, URL) \
    X(92, PhishingUrl) \
    X(93, DetectionMethod) \
    X(94, NetworkAttackAction) \
    X(95, DevicePath) \
    X(96, SystemDrive) \
    X(97, ContainerId) \
    X(98, ContainerName) \
    X(99, ContainerType) \
    X(100, ContainerVolume) \
    X(101, Role) \
    X(102, TargetUserName) \
    X(103, Subject) \
    X(104, Issuer) \
    X(105, Domain) \
    X(106, ExpirationDate) \
    X(107, CertificateStatus) \
    X(108, MessageCode) \
    X(109, MessageParam1) \
    X(110, MessageParam2) \
    X(111, MessageDefaultLocalization) \
    X(112, DownloadedSizeTotal) \
    X(113, DownloadSpeed) \
    X(114, Md5Hash) \
    X(115, LocalPort) \
    X(116, LocalIpAddress) \
    X(117, InternetProtocol) \
    X(118, ProcessId) \
    X(119, ImageId) \
    X(120, ImageName) \
    X(121, ImageType) \
    X(122, FileHash) \
    X(123, UniqueFileId) \
    X(124, UniqueProcessId) \
    X(125, Sha256Hash) \
    X(126, MdrStatus) \
    X(127, MdrStatusChangeReason) \
    X(128, MdrTenantId) \
    X(129, AccessProcessId) \
    X(130, AccessUniqueProcessId) \
    X(131, LogPath) \
    X(132, RestartCommand) \
    X(133, Process) \
    X(134, SerialNumber) \
    X(135, IssuingDate) \
    X(136, EncryptedConnectionsScan) \
    X(137, EncryptedConnectionsScanErrorAction) \
    X(138, ManageExclusions) \
    X(139, UntrustedCertificateAction) \
    X(140, CertificateVerificationPolicy) \
    X(141, MonitorNetworkPorts) \
    X(142, Category) \
    X(143, ZQCategory) \
    X(144, FileVersion) \
    X(145, Thumbprint) \
    X(146, ModuleId) \
    X(147, ParentProcessName) \
    X(148, ServerAddress)

// The smaller number is the graver level, from Critical at 0 to Informational at 4, so "High or
// worse" is value <= 1. Error at 5 follows the mildest level, and a test such as value >= 3 takes
// it in along with Low.
#define QMX_NAMES_DangerLevel(X) \
    X(0, Critical) \
    X(1, High) \
    X(2, Medium) \
    X(3, Low) \
    X(4, Informational) \
    X(5, Error)

// The numbers don't rank certainty: Sure is 1, below Warning and Suspicion, and Unknown is 0.
// Compare for equality, not order.
#define QMX_NAMES_DetectCertainty(X) \
    X(0, Unknown) \
    X(1, Sure) \
    X(2, Warning) \
    X(3, Suspicion)

#define QMX_NAMES_DetectSource(X) \
    X(0, Local) \
    X(1, WUN)

#define QMX_NAMES_DetectType(X) \
    X(0, Other) \
    X(1, Virware) \
    X(2, Trojware) \
    X(3, Malware) \
    X(4, Adware) \
    X(5, Pornware) \
    X(6, SuspiciousPackedFiles) \
    X(7, LegacyDetect) \
    X(8, Phishing) \
    X(9, SuspiciousUrl)

#define QMX_NAMES_DetectionMethod(X) \
    X(0, Database) \
    X(1, Heuristic) \
    X(2, Cloud)

// A change in progress has its own number before the state it leads to: Starting 0 and Started 1,
// Pausing 2 and Suspended 3, Stopping 5 and Stopped 6. Unknown is 7, not 0, so a zeroed variable
// reads as Starting.
#define QMX_NAMES_TaskState(X) \
    X(0, Starting) \
    X(1, Started) \
    X(2, Pausing) \
    X(3, Suspended) \
    X(4, Resuming) \
    X(5, Stopping) \
    X(6, Stopped) \
    X(7, Unknown)

#define QMX_NAMES_ObjectType(X) \
    X(0, Quarantine) \
    X(1, Backup) \
    X(2, UserAdded) \
    X(3, Untreated) \
    X(4, Unknown)

#define QMX_NAMES_ObjectName(X) \
    X(0, File) \
    X(1, LogicalDrive) \
    X(2, PhysicalDisk) \
    X(3, SystemMemory) \
    X(4, MemoryProcess) \
    X(5, MemoryModule) \
    X(6, MailMsgRef) \
    X(7, MailMsgMime) \
    X(8, MailMsgBody) \
    X(9, MailMsgAttach) \
    X(10, StartUp) \
    X(11, Folder) \
    X(12, Script) \
    X(13, URL)

// Disinfect and Cure share the value 0, so seven rows give six values. Both names lead to 0, but
// in the other direction a search from the top meets Disinfect first, so swapping the two rows
// would change the text found for 0. From Remove on, the position is the value plus 1. A switch
// with one case per row would not compile, because case 0 would appear twice.
#define QMX_NAMES_ThreatAction(X) \
    X(0, Disinfect) \
    X(0, Cure) \
    X(1, Remove) \
    X(2, Recommended) \
    X(3, Skip) \
    X(4, Block) \
    X(5, Allow)

// Recommended at 3 is a choice of its own, not a level above Deep, so comparisons of depth have to
// leave it out.
#define QMX_NAMES_HeuristicLevel(X) \
    X(0, Light) \
    X(1, Medium) \
    X(2, Deep) \
    X(3, Recommended)

#define QMX_NAMES_InterceptorType(X) \
    X(0, kernel) \
    X(1, fanotify) \
    X(2, pluginfs)

#define QMX_NAMES_ScanByAccessType(X) \
    X(0, SmartCheck) \
    X(1, Open) \
    X(2, OpenAndModify)

#define QMX_NAMES_MailerType(X) \
    X(0, Internal) \
    X(1, Sendmail)

// Both is a value of its own, not a bit mask: Local and Global joined by OR give 0 | 1 = 1, which
// is Global. A check whether the local scope is covered has to accept 0 and 2.
#define QMX_NAMES_LocalGlobalScope(X) \
    X(0, Local) \
    X(1, Global) \
    X(2, Both)

// Never is 3 and 0 is Daily, so clearing the value selects daily rotation instead of turning it
// off.
#define QMX_NAMES_RotatePeriod(X) \
    X(0, Daily) \
    X(1, Weekly) \
    X(2, Monthly) \
    X(3, Never)

#define QMX_NAMES_RotateMethod(X) \
    X(0, Erase) \
    X(1, Move)

// Detail does not grow with the number: MediumDetailed is 3, above Detailed at 2. A threshold such
// as level >= Detailed would also accept MediumDetailed.
#define QMX_NAMES_TraceLevel(X) \
    X(0, None) \
    X(1, NotDetailed) \
    X(2, Detailed) \
    X(3, MediumDetailed)

#define QMX_NAMES_AddressingMode(X) \
    X(0, Multicast) \
    X(1, Viis) \
    X(2, List)

#define QMX_NAMES_ObjectNotDisinfectedReason(X) \
    X(0, None) \
    X(1, NonCurable) \
    X(2, Locked) \
    X(3, ReportOnly) \
    X(4, NoPermissions) \
    X(5, Cancelled) \
    X(6, WriteProtect) \
    X(7, TaskStopped) \
    X(8, Postponed) \
    X(9, NonOverwritable) \
    X(10, CopyFailed) \
    X(11, WriteError) \
    X(12, OutOfSpace) \
    X(13, ReadError) \
    X(14, DeviceNotReady) \
    X(15, ObjectNotFound) \
    X(16, WriteNotSupported) \
    X(17, CannotBackup) \
    X(18, SystemCriticalObject) \
    X(19, AlreadyProcessed)

#define QMX_NAMES_FilesystemType(X) \
    X(0, Local) \
    X(1, Mounted) \
    X(2, Shared) \
    X(3, AllRemoteMounted) \
    X(4, AllShared) \
    X(5, BootSectors) \
    X(6, Memory) \
    X(7, Invalid)

#define QMX_NAMES_NetworkFilesystemType(X) \
    X(0, Any) \
    X(1, NFS) \
    X(2, SMB) \
    X(3, Custom)

// No row stands for success. Zero is InternalSettingsError, so a zeroed variable already names a
// failure, and whether the task started has to be known from elsewhere.
#define QMX_NAMES_TaskNotStartedReason(X) \
    X(0, InternalSettingsError) \
    X(1, InterceptionDriverError) \
    X(2, NetworkServicesNotAvailable) \
    X(3, SmbNotAvailable) \
    X(4, NfsNotAvailable) \
    X(5, InternalError)

#define QMX_NAMES_ApplicationStopReason(X) \
    X(0, NormalExit) \
    X(1, Crash) \
    X(2, IntegrityCheckFailed) \
    X(3, CannotImportPreviousVersionSettings)

#define QMX_NAMES_FimErrorReason(X) \
    X(0, Unknown) \
    X(1, PathDoesntExist) \
    X(2, Cancelled)

#define QMX_NAMES_SourceType(X) \
    X(0, ZQServers) \
    X(1, TQServer) \
    X(2, Custom)

// Between Ignore and Unknown the rows are in alphabetical order, so neighbouring numbers don't
// mean related events. The values are not bits either: 1 | 2 = 3 is ObjectAttributesChanged, not
// the first two changes together.
#define QMX_NAMES_FileModificationType(X) \
    X(0, Ignore) \
    X(1, ObjectAccessControlAttributesChanged) \
    X(2, ObjectAccessed) \
    X(3, ObjectAttributesChanged) \
    X(4, ObjectClosedAfterWrite) \
    X(5, ObjectClosedWithoutWrite) \
    X(6, ObjectContentChanged) \
    X(7, ObjectCreated) \
    X(8, ObjectDeleted) \
    X(9, ObjectMoved) \
    X(10, ObjectMovedFrom) \
    X(11, ObjectMovedTo) \
    X(12, ObjectOpened) \
    X(13, ObjectRenamed) \
    X(14, Unknown)

// These are positions, not protocol versions: a version field of 4 or 6 from a packet header has
// to be mapped to 0 or 1.
#define QMX_NAMES_IpVersion(X) \
    X(0, IPv4) \
    X(1, IPv6)

#define QMX_NAMES_FirewallAction(X) \
    X(0, Allow) \
    X(1, Block)

// The packet forms repeat the first three rows in the same order, so each is its plain form plus
// 3: Incoming 1 gives IncomingPacket 4. The values are not bits: Incoming | Outgoing is 3, which
// is IncomingOutgoingPacket, not IncomingOutgoing at 0.
#define QMX_NAMES_Direction(X) \
    X(0, IncomingOutgoing) \
    X(1, Incoming) \
    X(2, Outgoing) \
    X(3, IncomingOutgoingPacket) \
    X(4, IncomingPacket) \
    X(5, OutgoingPacket)

// The numbers are the list's own, not those of the IP header: TCP is 3 and UDP 4, where the header
// has 6 and 17. InternetProtocol numbers them differently again, with UDP at 5, so translate by
// name even though TCP is 3 in both lists.
#define QMX_NAMES_Protocol(X) \
    X(0, Any) \
    X(1, ICMP) \
    X(2, IGMP) \
    X(3, TCP) \
    X(4, UDP) \
    X(5, ICMPv6) \
    X(6, GRE)

#define QMX_NAMES_FileObjectType(X) \
    X(0, File) \
    X(1, Directory) \
    X(2, CharacterDevice) \
    X(3, BlockDevice) \
    X(4, NamedPipe) \
    X(5, SymbolicLink) \
    X(6, Socket)

#define QMX_NAMES_ApplicationUpdateMode(X) \
    X(0, Disabled) \
    X(1, DownloadOnly) \
    X(2, DownloadAndInstall)

#define QMX_NAMES_Importance(X) \
    X(0, Normal) \
    X(1, Critical)

#define QMX_NAMES_PatchState(X) \
    X(0, Applicable) \
    X(1, Installed) \
    X(2, InstallFailed)

// The numbers are not a sequence of steps. UpgradeFailed and StartFailed are 5 and 6, the rollback
// states 7 and 8, and UpgradeWithRenaming is last at 9, so value >= UpgradeFailed would count that
// state among the failures.
#define QMX_NAMES_UpgradeState(X) \
    X(0, NotInstalled) \
    X(1, Installed) \
    X(2, PackageReconfigured) \
    X(3, Upgrade) \
    X(4, Start) \
    X(5, UpgradeFailed) \
    X(6, StartFailed) \
    X(7, RollingBack) \
    X(8, RolledBack) \
    X(9, UpgradeWithRenaming)

#define QMX_NAMES_ProductUpdateStatus(X) \
    X(0, Unknown) \
    X(1, NoUpdatesAvailable) \
    X(2, UpdateDownloaded) \
    X(3, UpdateInstalled) \
    X(4, UpdateFailed) \
    X(5, ModuleUpdateInstalled) \
    X(6, PatchFilesCorrupted)

// Extended is 1 and Basic 2, so a larger number does not mean wider usage. The numbers match
// WunState row by row, but the text for 0 differs: No here, Off there.
#define QMX_NAMES_WunUsage(X) \
    X(0, No) \
    X(1, Extended) \
    X(2, Basic)

#define QMX_NAMES_WunState(X) \
    X(0, Off) \
    X(1, Extended) \
    X(2, Basic)

// Accepted is 0, so a plain truth test reads backwards: a nonzero value means Denied.
#define QMX_NAMES_WunAcceptance(X) \
    X(0, Accepted) \
    X(1, Denied)

#define QMX_NAMES_Initiator(X) \
    X(0, Tarvacon) \
    X(1, User) \
    X(2, Product) \
    X(3, Scheduler)

#define QMX_NAMES_DeviceAccess(X) \
    X(0, Allow) \
    X(1, Block) \
    X(2, DependsOnBus)

// The first three rows repeat DeviceAccess and ByRule is extra, so a cast from DeviceAccess keeps
// its meaning, while a cast back leaves 3 without a name.
#define QMX_NAMES_DriveAccess(X) \
    X(0, Allow) \
    X(1, Block) \
    X(2, DependsOnBus) \
    X(3, ByRule)

#define QMX_NAMES_RulesAction(X) \
    X(0, TestRules) \
    X(1, ApplyRules)

// Value 1, which is Block in DeviceAccess, has no row here. DependsOnBus keeps the number 2 but
// stands at position 1, so look names up by value, not by position.
#define QMX_NAMES_NetworkAdapterAccess(X) \
    X(0, Allow) \
    X(2, DependsOnBus)

#define QMX_NAMES_BusAccess(X) \
    X(0, Allow) \
    X(1, Block)

// Block is 0 and Allow 1, the reverse of DeviceAccess, DriveAccess, BusAccess and FirewallAction.
// A cast between them would swap blocked and allowed, so convert by name.
#define QMX_NAMES_Access(X) \
    X(0, Block) \
    X(1, Allow)

// DependsOnBases at 2 turns into true when converted to bool and would then read as Yes, so test
// for it first.
#define QMX_NAMES_YesNoByBases(X) \
    X(0, No) \
    X(1, Yes) \
    X(2, DependsOnBases)

// Notify is 0 and Block 1, the opposite of InterceptorProtectionMode and TaskMode, so these words
// can't be exchanged as numbers.
#define QMX_NAMES_ActionOnDetect(X) \
    X(0, Notify) \
    X(1, Block)

#define QMX_NAMES_EncryptedConnectionsScanErrorAction(X) \
    X(0, AddToAutoExclusions) \
    X(1, Disconnect)

#define QMX_NAMES_MonitorNetworkPorts(X) \
    X(0, Selected) \
    X(1, All)

// Values 8 and 12 have no row, so 20 rows reach up to 21: MultifuncDevice is 9 at position 8,
// WiFiAdapter 13 at position 11, SoundAdapter 21 at position 19. A table indexed by value needs 22
// entries.
#define QMX_NAMES_DeviceClass(X) \
    X(0, UnknownDevice) \
    X(1, HardDrive) \
    X(2, RemovableDrive) \
    X(3, Printer) \
    X(4, FloppyDrive) \
    X(5, OpticalDrive) \
    X(6, Modem) \
    X(7, TapeDrive) \
    X(9, MultifuncDevice) \
    X(10, SmartCardReader) \
    X(11, PortableDevice) \
    X(13, WiFiAdapter) \
    X(14, NetworkAdapter) \
    X(15, BluetoothDevice) \
    X(16, ImagingDevice) \
    X(17, SerialPort) \
    X(18, ParallelPort) \
    X(19, InputDevice) \
    X(20, VideoAdapter) \
    X(21, SoundAdapter)

#define QMX_NAMES_DeviceBus(X) \
    X(0, UnknownBus) \
    X(1, USB) \
    X(2, Firewire)

#define QMX_NAMES_DriveScanMode(X) \
    X(0, NoScan) \
    X(1, QuickScan) \
    X(2, DetailedScan)

#define QMX_NAMES_ScanObjectsType(X) \
    X(0, AllInfectable) \
    X(1, AllObjects) \
    X(2, AllExtension)

// Numbering starts at 1, as in ScanPriority, so 0 has no name and a zeroed variable matches no
// row. The position of a row is its value minus 1.
#define QMX_NAMES_RoleKind(X) \
    X(1, Admin) \
    X(2, User) \
    X(3, Auditor)

#define QMX_NAMES_ScanPriority(X) \
    X(1, Idle) \
    X(2, Normal) \
    X(3, High)

// Only IpBlocked at 1 says that the address was blocked; 2 and 3 are outcomes without a block, so
// test for equality with 1, not for nonzero.
#define QMX_NAMES_NetworkAttackAction(X) \
    X(0, IpNotBlocked) \
    X(1, IpBlocked) \
    X(2, IpCannotBeBlocked) \
    X(3, IpBlockIsNotRequired)

#define QMX_NAMES_InterceptorProtectionMode(X) \
    X(0, Block) \
    X(1, Notify)

#define QMX_NAMES_ContainerScanAction(X) \
    X(0, Skip) \
    X(1, StopContainer) \
    X(2, StopContainerIfFailed)

#define QMX_NAMES_ImageAction(X) \
    X(0, Skip) \
    X(1, Delete)

#define QMX_NAMES_UntrustedCertificateAction(X) \
    X(0, Allow) \
    X(1, Block)

// No row stands for a valid certificate. Zero is TrustIsRevoked, so a zeroed variable reads as a
// revoked certificate, and a good result has to be signalled apart from this value.
#define QMX_NAMES_CertificateStatus(X) \
    X(0, TrustIsRevoked) \
    X(1, UnknownRevocationStatus) \
    X(2, RevocationStatusIsOfflineOrStale) \
    X(3, IncompleteChain) \
    X(4, InvalidToIssueOthers) \
    X(5, UntrustedRoot) \
    X(6, SelfSigned) \
    X(7, InvalidSignature) \
    X(8, ImproperlyTimeNested) \
    X(9, HasNotPermittedNameConstraint) \
    X(10, NoIssuanceChainPolicy) \
    X(11, HasExcludedNameConstraint) \
    X(12, InvalidNameConstraints) \
    X(13, HasNotSupportedNameConstraint) \
    X(14, HasNotDefinedNameConstraint) \
    X(15, InvalidExtension) \
    X(16, InvalidPolicyConstraints) \
    X(17, InvalidUsage) \
    X(18, InvalidExpirationDate) \
    X(19, InvalidName) \
    X(20, WeakAlgorithm) \
    X(21, UnknownError)

// As in Protocol, the numbers are not those of the IP header. The two lists can't be cast into
// each other: ICMPv6 is 5 in Protocol, and 5 is UDP here.
#define QMX_NAMES_InternetProtocol(X) \
    X(0, ICMP) \
    X(1, IGMP) \
    X(2, GGP) \
    X(3, TCP) \
    X(4, IGP) \
    X(5, UDP) \
    X(6, GRE) \
    X(7, ESP) \
    X(8, AH) \
    X(9, SwIPe) \
    X(10, ICMPv6)

#define QMX_NAMES_CertificateVerificationPolicy(X) \
    X(0, LocalCheck) \
    X(1, FullCheck)

#define QMX_NAMES_FileType(X) \
    X(0, Unknown) \
    X(1, Executable) \
    X(2, Script)

#define QMX_NAMES_AppControlMode(X) \
    X(0, AllowList) \
    X(1, DenyList)

#define QMX_NAMES_AppControlRulesAction(X) \
    X(0, TestRules) \
    X(1, ApplyRules)

// On is 0, so a truth test is reversed, and Test at 2 is nonzero just like Off at 1. Compare with
// the wanted status by name.
#define QMX_NAMES_AppControlRuleStatus(X) \
    X(0, On) \
    X(1, Off) \
    X(2, Test)

#define QMX_NAMES_RuleAccess(X) \
    X(0, Block) \
    X(1, Allow)

#define QMX_NAMES_MdrStatus(X) \
    X(0, Inactive) \
    X(1, Active) \
    X(2, NotCertified)

// Value 2 has no row: InvalidCertificate is 3 at position 2, so indexing a three-entry array with
// it would go past the end.
#define QMX_NAMES_MdrStatusChangeReason(X) \
    X(0, AccordingToSettings) \
    X(1, Enforced) \
    X(3, InvalidCertificate)

// The numbers match InterceptorProtectionMode, with Block at 0, so a zeroed mode reads as Block
// and not as Notify.
#define QMX_NAMES_TaskMode(X) \
    X(0, Block) \
    X(1, Notify)
