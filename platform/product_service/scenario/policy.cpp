/*
 * Overlays the policy area with three independent scenario members: the policy itself, the general
 * task management rights and the rights per task name. In the first two, an absent flag or type
 * keeps the value already in the state. Changes are made as members are read, so a later exception
 * does not undo them.
 */
#include "scenario/seeds.h"

#include "codec/json_io.h"
#include "codec/value_codec.h"

namespace product_service {

namespace codec = uvo::remoting::codec;

void SeedFromScenario(const Json::Value& scenario, PolicyState& state)
{
    if (const Json::Value* policy = codec::OptionalMember(scenario, "policy")) {
        codec::RequireObject(*policy, "policy");
        state.inForce = codec::ReadBool(*policy, "inForce", state.inForce);
        state.type = codec::ReadUInt32(*policy, "policyType", state.type);
        if (const Json::Value* texts = codec::OptionalMember(*policy, "texts")) {
            // A given list replaces the old texts, so an empty array removes them all.
            state.texts.clear();
            for (const Json::Value& text : codec::RequireArray(*texts, "policy texts"))
                state.texts.emplace_back(codec::ReadText(text, "policy text"));
        }
    }
    if (const Json::Value* rights = codec::OptionalMember(scenario, "taskManagementRights")) {
        codec::RequireObject(*rights, "taskManagementRights");
        state.allowUserManageLocalTasks = codec::ReadBool(*rights, "local", state.allowUserManageLocalTasks);
        state.allowUserManageGroupTasks = codec::ReadBool(*rights, "group", state.allowUserManageGroupTasks);
    }
    if (const Json::Value* tasks = codec::OptionalMember(scenario, "taskRights")) {
        codec::RequireObject(*tasks, "taskRights");
        for (auto it = tasks->begin(); it != tasks->end(); ++it) {
            uvo::types::string16_t name;
            if (!codec::Utf8ToUtf16(it.name(), name))
                throw codec::CodecError("taskRights: a task name is not valid UTF-8");
            codec::RequireObject(*it, "taskRights");
            TaskRights task;
            // A right left out is granted: {"start": false} gives canStart = false and canStop =
            // true. An entry already stored for the name is replaced as a whole, not merged.
            task.canStart = codec::ReadBool(*it, "start", true);
            task.canStop = codec::ReadBool(*it, "stop", true);
            state.taskRights[std::u16string(name.data(), name.size())] = task;
        }
    }
}

} // namespace product_service
