#pragma once
// The application information (version, bases, components, ...).

#include "stores/store.h"

#include <types/app_info.h>

namespace product_service {

class AppInfoStore : public Store<qmx::AppInfo> {
public:
    using Store::Store;

    void Set(const qmx::AppInfo& info);
    qmx::AppInfo Get() const;
};

} // namespace product_service
