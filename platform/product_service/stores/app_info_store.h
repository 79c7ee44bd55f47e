#pragma once
// The application information (version, bases, components, ...).

#include "stores/store.h"

#include <types/app_info.h>

#include <json/json.h>

namespace product_service {

class AppInfoStore : public Store<qmx::AppInfo> {
public:
    using Store::Store;

    void Set(const qmx::AppInfo& info);
    qmx::AppInfo Get() const;
};

// The scenario's "appInfo", as on the wire.
void SeedFromScenario(const Json::Value& scenario, qmx::AppInfo& state);

} // namespace product_service
