#pragma once
// Interface ids of the product service's interfaces, as the remote service locator knows
// them. Each interface header declares its id from here.

#include <uvo/object.h>

namespace qmx {
namespace service_ids {

constexpr uvo::iid_t kProductInfoProvider = 0xAA26645Fu;
constexpr uvo::iid_t kEventSubscriber = 0x3A110E55u;
constexpr uvo::iid_t kPolicyProvider = 0x64E90A4Eu;
constexpr uvo::iid_t kPolicyManager = 0x6E7BAC6Cu;
constexpr uvo::iid_t kQmxTaskManager = 0x887632C7u;
constexpr uvo::iid_t kAppInfoProvider = 0x679B17DCu;
constexpr uvo::iid_t kQmxBackupManager = 0x52125C7Du;
constexpr uvo::iid_t kQmxBackupConfigurator = 0x9EBC09FEu;
constexpr uvo::iid_t kEventStorer = 0xE343F256u;
constexpr uvo::iid_t kAppSettingsHandler = 0x9D6CC750u;

} // namespace service_ids
} // namespace qmx
