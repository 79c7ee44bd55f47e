#include "scenario.h"

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "codec/product_codec.h"
#include "codec/value_codec.h"

#include <fstream>
#include <sstream>

namespace product_service {

namespace codec = uvo::remoting::codec;

namespace {

constexpr std::size_t kMaxScenarioSize = 16u * 1024u * 1024u;

std::uint32_t ReadRole(const Json::Value& value, const char* what)
{
    const std::uint32_t r = codec::ReadUInt32(value, what);
    if (r != role::kNone && r != role::kAdmin && r != role::kUser && r != role::kAuditor)
        throw codec::CodecError(std::string(what) + ": not a role (0, 1, 2 or 4)");
    return r;
}

void Apply(const Json::Value& root, ServiceState& state)
{
    codec::RequireObject(root, "scenario");
    if (const Json::Value* v = codec::OptionalMember(root, "role"))
        state.defaultRole = ReadRole(*v, "role");
    if (const Json::Value* roles = codec::OptionalMember(root, "roles")) {
        codec::RequireObject(*roles, "roles");
        for (auto it = roles->begin(); it != roles->end(); ++it) {
            const std::string key = it.name();
            std::size_t used = 0;
            unsigned long uid = 0;
            try {
                uid = std::stoul(key, &used, 10);
            } catch (...) {
                used = 0;
            }
            if (used == 0 || used != key.size() || uid > 0xFFFFFFFEul)
                throw codec::CodecError("roles: \"" + key + "\" is not a user id");
            state.roles[static_cast<uid_t>(uid)] = ReadRole(*it, "roles");
        }
    }
    if (const Json::Value* policy = codec::OptionalMember(root, "policy")) {
        codec::RequireObject(*policy, "policy");
        state.policyInForce = codec::ReadBool(*policy, "inForce", state.policyInForce);
        state.policyType = codec::ReadUInt32(*policy, "policyType", state.policyType);
        if (const Json::Value* texts = codec::OptionalMember(*policy, "texts")) {
            state.policyTexts.clear();
            for (const Json::Value& text : codec::RequireArray(*texts, "policy texts"))
                state.policyTexts.emplace_back(codec::ReadText(text, "policy text"));
        }
    }
    if (const Json::Value* rights = codec::OptionalMember(root, "taskManagementRights")) {
        codec::RequireObject(*rights, "taskManagementRights");
        state.allowUserManageLocalTasks = codec::ReadBool(*rights, "local", state.allowUserManageLocalTasks);
        state.allowUserManageGroupTasks = codec::ReadBool(*rights, "group", state.allowUserManageGroupTasks);
    }
    if (const Json::Value* tasks = codec::OptionalMember(root, "taskRights")) {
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
    if (const Json::Value* info = codec::OptionalMember(root, "appInfo"))
        codec::DecodeAppInfo(*info, state.appInfo);
    if (const Json::Value* events = codec::OptionalMember(root, "events")) {
        for (const Json::Value& event : codec::RequireArray(*events, "events")) {
            // The wire form, with the id and date left to the service when absent.
            Json::Value completed = codec::RequireObject(event, "event");
            if (!completed.isMember("id"))
                completed["id"] = 0;
            if (!completed.isMember("date"))
                completed["date"] = Json::Int64(std::time(nullptr));
            state.initialEvents.push_back(codec::DecodeEvent(completed));
        }
    }
}

} // namespace

bool ParseScenario(const std::string& text, ServiceState& state, std::string& error)
{
    try {
        codec::JsonParser parser;
        Json::Value root;
        if (!parser.Parse(text, root, error))
            return false;
        ServiceState parsed = state;
        Apply(root, parsed);
        state = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool LoadScenarioFile(const std::string& path, ServiceState& state, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    const std::string content = std::move(text).str();
    if (content.size() > kMaxScenarioSize) {
        error = path + " is too large";
        return false;
    }
    return ParseScenario(content, state, error);
}

} // namespace product_service
