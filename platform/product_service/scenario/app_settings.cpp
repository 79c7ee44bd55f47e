/*
 * Seeds the application settings from the scenario's "appSettings" member: the settings
 * themselves, the roles refused a read, and a queue of answers. Without the member nothing
 * changes, and a part left out of it keeps the value already in the state.
 */
#include "scenario/seeds.h"

#include "codec/json_io.h"
#include "codec/settings_codec.h"
#include "codec/value_codec.h"

namespace product_service {

namespace codec = uvo::remoting::codec;

void SeedFromScenario(const Json::Value& scenario, AppSettingsState& state)
{
    const Json::Value* settings = codec::OptionalMember(scenario, "appSettings");
    if (!settings)
        return;
    codec::RequireObject(*settings, "appSettings");
    state.settings.TraceLevel = codec::ReadUInt32(*settings, "traceLevel", state.settings.TraceLevel);
    state.settings.WunUsage = codec::ReadUInt32(*settings, "wunUsage", state.settings.WunUsage);
    if (const Json::Value* folder = codec::OptionalMember(*settings, "traceFolder"))
        state.settings.TraceFolder = codec::DecodeString16(*folder, "traceFolder");
    if (const Json::Value* roles = codec::OptionalMember(*settings, "readRefusedRoles")) {
        // A given list replaces the earlier roles, whereas answers below are appended. With [4] in
        // the state, [1, 2] gives [1, 2] and an empty array leaves none.
        state.readRefusedRoles.clear();
        for (const Json::Value& role : codec::RequireArray(*roles, "readRefusedRoles"))
            state.readRefusedRoles.push_back(codec::ReadUInt32(role, "role"));
    }
    if (const Json::Value* answers = codec::OptionalMember(*settings, "answers")) {
        for (const Json::Value& answer : codec::RequireArray(*answers, "answers")) {
            codec::RequireObject(answer, "answer");
            SettingsAnswer queued;
            // Read as unsigned and then cast, so that codes with the top bit set can be written as
            // plain numbers: 0x80000045 is 2147483717, beyond a signed 32-bit integer.
            queued.code = static_cast<result_t>(codec::ReadUInt32(codec::Member(answer, "code"), "code"));
            if (const Json::Value* messages = codec::OptionalMember(answer, "messages"))
                queued.messages = codec::DecodeMessages(*messages);
            state.answers.push_back(std::move(queued));
        }
    }
}

} // namespace product_service
