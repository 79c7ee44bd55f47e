/*
 * Fills the application information from the scenario's "appInfo" member, or leaves it untouched
 * when that member is absent.
 */
#include "scenario/seeds.h"

#include "codec/json_io.h"
#include "codec/product_codec.h"

namespace product_service {

namespace codec = uvo::remoting::codec;

void SeedFromScenario(const Json::Value& scenario, qmx::AppInfo& state)
{
    if (const Json::Value* info = codec::OptionalMember(scenario, "appInfo"))
        codec::DecodeAppInfo(*info, state);
}

} // namespace product_service
