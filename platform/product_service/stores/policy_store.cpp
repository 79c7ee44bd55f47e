#include "stores/policy_store.h"

#include "codec/json_io.h"
#include "codec/value_codec.h"

namespace product_service {

namespace codec = uvo::remoting::codec;

void PolicyStore::SetPolicy(bool inForce, std::uint32_t type)
{
    Update([&](PolicyState& state) {
        state.inForce = inForce;
        state.type = type;
    });
}

void PolicyStore::SetTaskManagementRights(bool local, bool group)
{
    Update([&](PolicyState& state) {
        state.allowUserManageLocalTasks = local;
        state.allowUserManageGroupTasks = group;
    });
}

bool PolicyStore::GetPolicy(qmx::QmxPolicy& policy) const
{
    qmx::detail::TextList texts;
    std::uint32_t type = 0;
    const bool inForce = Read([&](const PolicyState& state) {
        if (!state.inForce)
            return false;
        type = state.type;
        for (const auto& text : state.texts)
            texts.push_back(uvo::types::string8_t(std::string_view(text)));
        return true;
    });
    if (inForce) {
        policy.policyType = type;
        policy.extraStrings = std::move(texts);
    }
    return inForce;
}

TaskRights PolicyStore::RightsOf(const uvo::types::string16_t& taskName) const
{
    const std::u16string name(taskName.data(), taskName.size());
    return Read([&](const PolicyState& state) {
        auto it = state.taskRights.find(name);
        return it != state.taskRights.end() ? it->second : TaskRights{};
    });
}

void PolicyStore::GetTaskManagementRights(bool& local, bool& group) const
{
    Read([&](const PolicyState& state) {
        local = state.allowUserManageLocalTasks;
        group = state.allowUserManageGroupTasks;
        return 0;
    });
}

void SeedFromScenario(const Json::Value& scenario, PolicyState& state)
{
    if (const Json::Value* policy = codec::OptionalMember(scenario, "policy")) {
        codec::RequireObject(*policy, "policy");
        state.inForce = codec::ReadBool(*policy, "inForce", state.inForce);
        state.type = codec::ReadUInt32(*policy, "policyType", state.type);
        if (const Json::Value* texts = codec::OptionalMember(*policy, "texts")) {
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
            task.canStart = codec::ReadBool(*it, "start", true);
            task.canStop = codec::ReadBool(*it, "stop", true);
            state.taskRights[std::u16string(name.data(), name.size())] = task;
        }
    }
}

} // namespace product_service
