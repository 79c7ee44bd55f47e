/*
 * Replaces or copies out the application information as a whole through the store's accessors.
 */
#include "stores/app_info_store.h"

namespace product_service {

void AppInfoStore::Set(const qmx::AppInfo& info)
{
    Update([&](qmx::AppInfo& state) { state = info; });
}

qmx::AppInfo AppInfoStore::Get() const
{
    return Read([](const qmx::AppInfo& state) { return state; });
}

} // namespace product_service
