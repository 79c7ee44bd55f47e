#include "stores/app_info_store.h"

#include "codec/json_io.h"
#include "codec/product_codec.h"

namespace product_service {

namespace codec = uvo::remoting::codec;

void AppInfoStore::Set(const qmx::AppInfo& info)
{
    Update([&](qmx::AppInfo& state) { state = info; });
}

qmx::AppInfo AppInfoStore::Get() const
{
    return Read([](const qmx::AppInfo& state) { return state; });
}

void SeedFromScenario(const Json::Value& scenario, qmx::AppInfo& state)
{
    if (const Json::Value* info = codec::OptionalMember(scenario, "appInfo"))
        codec::DecodeAppInfo(*info, state);
}

} // namespace product_service
