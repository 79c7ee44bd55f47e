#pragma once
// Fixed texts that the views compare with what the service reports: the names of the
// predefined tasks, the task type names, a few further framework strings and the names of
// the user groups that carry the product's roles.
//
// They are inline variables: one object per process, yet initialised before anything that
// a unit including this header defines after it, so even a namespace-scope table built
// from them at start-up sees them complete. Strings use the null allocator handle (the
// process heap). Comparisons are exact: "scan_my_computer" is not "Scan_My_Computer".

#include <string>

#include <uvo/types/string.h>

namespace qmx::types {

namespace task_names {
inline const uvo::types::string16_t kTressaLock{u"Tressa_Lock"};
inline const uvo::types::string16_t kAVS{u"AVS"};
inline const uvo::types::string16_t kBackup{u"Backup"};
inline const uvo::types::string16_t kCriticalAreasScan{u"Critical_Areas_Scan"};
inline const uvo::types::string16_t kDeviceControl{u"Device_Control"};
inline const uvo::types::string16_t kFirewallManagement{u"Firewall_Management"};
inline const uvo::types::string16_t kNetworkThreatProtection{u"Network_Threat_Protection"};
inline const uvo::types::string16_t kSystemIntegrityMonitoring{u"System_Integrity_Monitoring"};
inline const uvo::types::string16_t kFileThreatProtection{u"File_Threat_Protection"};
inline const uvo::types::string16_t kScanMyComputer{u"Scan_My_Computer"};
inline const uvo::types::string16_t kRemovableDrivesScan{u"Removable_Drives_Scan"};
inline const uvo::types::string16_t kRollback{u"Rollback"};
inline const uvo::types::string16_t kScanFile{u"Scan_File"};
inline const uvo::types::string16_t kUpdate{u"Update"};
inline const uvo::types::string16_t kWebThreatProtection{u"Web_Threat_Protection"};
inline const uvo::types::string16_t kBehaviorDetection{u"Behavior_Detection"};
inline const uvo::types::string16_t kContainerScan{u"Container_Scan"};
inline const uvo::types::string16_t kCustomContainerScan{u"Custom_Container_Scan"};
inline const uvo::types::string16_t kApplicationControl{u"Application_Control"};
inline const uvo::types::string16_t kInventoryScan{u"Inventory_Scan"};
inline const uvo::types::string16_t kMdrAutostartScan{u"Mdr_Autostart_Scan"};
inline const uvo::types::string16_t kVELUEDR{u"VELUEDR"};
inline const uvo::types::string16_t kVeluConnector{u"VeluConnector"};
} // namespace task_names

namespace task_types {
inline const uvo::types::string16_t kTressalock{u"Tressalock"};
inline const uvo::types::string16_t kAppControl{u"AppControl"};
inline const uvo::types::string16_t kBackup{u"Backup"};
inline const uvo::types::string16_t kBootScan{u"BootScan"};
inline const uvo::types::string16_t kDeviceControl{u"DeviceControl"};
inline const uvo::types::string16_t kFirewall{u"Firewall"};
inline const uvo::types::string16_t kNTP{u"NTP"};
inline const uvo::types::string16_t kInventoryScan{u"InventoryScan"};
inline const uvo::types::string16_t kMemoryScan{u"MemoryScan"};
inline const uvo::types::string16_t kOAFIM{u"OAFIM"};
inline const uvo::types::string16_t kOAS{u"OAS"};
inline const uvo::types::string16_t kODFIM{u"ODFIM"};
inline const uvo::types::string16_t kODS{u"ODS"};
inline const uvo::types::string16_t kRDS{u"RDS"};
inline const uvo::types::string16_t kRollback{u"Rollback"};
inline const uvo::types::string16_t kUpdate{u"Update"};
inline const uvo::types::string16_t kWTP{u"WTP"};
inline const uvo::types::string16_t kContainerScan{u"ContainerScan"};
inline const uvo::types::string16_t kBehaviorDetection{u"BehaviorDetection"};
inline const uvo::types::string16_t kVELUEDR{u"VELUEDR"};
inline const uvo::types::string16_t kXdrVeluConnector{u"xdr_velu_connector"};
} // namespace task_types

inline const uvo::types::string8_t kWUNRequests{"WUNRequests"};
inline const uvo::types::string8_t kWUNStatistics{"WUNStatistics"};
inline const uvo::types::string8_t kP2P{"P2P"};
inline const uvo::types::string8_t kProductInstanceId{"3f6c2a9e-81d4-4b57-9e0a-c2d715f84b36"};

// Shared with the service's settings texts; nothing in this program reads them.
namespace network_kinds {
inline const uvo::types::string16_t kAny{u"Any"};
inline const uvo::types::string16_t kTrusted{u"Trusted"};
inline const uvo::types::string16_t kLocal{u"Local"};
inline const uvo::types::string16_t kPublic{u"Public"};
} // namespace network_kinds

// Operating-system groups whose members hold the product's roles, in the order in which
// their members are collected.
namespace role_groups {
inline const std::string kAdmins{"zolmadmin"};
inline const std::string kUsers{"zolmuser"};
inline const std::string kAuditors{"zolmaudit"};
inline const std::string kDenied{"nozolm"};
} // namespace role_groups

} // namespace qmx::types
