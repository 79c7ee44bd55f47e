/*
 * Turns scenario JSON into the service's starting state. LoadScenarioFile reads a file and passes
 * its text to ParseScenario, which parses it and has Apply hand the root to each area's seeding
 * function. Errors thrown on the way become a false result with their message. Seeding works on a
 * copy, so a rejected scenario leaves the caller's state unchanged.
 */
#include "scenario.h"

#include "codec/json_io.h"
#include "scenario/seeds.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace product_service {

namespace codec = uvo::remoting::codec;

namespace {

// In bytes, 16 * 1024 * 1024 = 16777216; a file of exactly this size is still accepted.
constexpr std::size_t kMaxScenarioSize = 16u * 1024u * 1024u;

// The events pushed once the service is up, and the batches pushed when asked.
void SeedInitialEvents(const Json::Value& root, std::vector<qmx::Event>& events,
                       std::vector<std::vector<qmx::Event>>& cued)
{
    if (const Json::Value* list = codec::OptionalMember(root, "events"))
        ReadScenarioEvents(*list, "events", events);
    if (const Json::Value* batches = codec::OptionalMember(root, "cuedEvents")) {
        for (const Json::Value& batch : codec::RequireArray(*batches, "cuedEvents")) {
            // The batch is added first and then filled in place: [[a, b], [c]] adds two batches,
            // kept apart so that each can be pushed on its own.
            cued.emplace_back();
            ReadScenarioEvents(batch, "cued batch", cued.back());
        }
    }
}

// "slowCalls": {"Restore": 2000}: the milliseconds each call of an operation waits, at most a
// minute (a client's calls give up long before).
void SeedSlowCalls(const Json::Value& root, std::map<std::string, std::uint32_t>& slowCalls)
{
    const Json::Value* calls = codec::OptionalMember(root, "slowCalls");
    if (!calls)
        return;
    // The shape is checked first because getMemberNames may only be called on an object or null.
    for (const std::string& operation : codec::RequireObject(*calls, "slowCalls").getMemberNames()) {
        const std::uint32_t ms = codec::ReadUInt32((*calls)[operation], "slow call milliseconds");
        if (operation.empty())
            throw codec::CodecError("slowCalls: an operation without a name");
        // 60000 is accepted and 60001 refused. The throw rejects the whole scenario, not just this
        // entry.
        if (ms > 60000)
            throw codec::CodecError("slowCalls: " + operation + " waits longer than a minute");
        slowCalls[operation] = ms;
    }
}

// Each area reads its own members (alphabetical).
void Apply(const Json::Value& root, ServiceState& state)
{
    codec::RequireObject(root, "scenario");
    SeedFromScenario(root, state.appInfo);
    SeedFromScenario(root, state.appSettings);
    SeedFromScenario(root, state.backup);
    SeedInitialEvents(root, state.initialEvents, state.cuedEvents);
    SeedFromScenario(root, state.journal);
    SeedFromScenario(root, state.policy);
    SeedFromScenario(root, state.roles);
    SeedSlowCalls(root, state.slowCalls);
    SeedFromScenario(root, state.tasks);
}

} // namespace

bool ParseScenario(const std::string& text, ServiceState& state, std::string& error)
{
    try {
        codec::JsonParser parser;
        Json::Value root;
        // On this path the parser is the one given error to fill; the catch below covers what is
        // thrown.
        if (!parser.Parse(text, root, error))
            return false;
        // Starts from the caller's state, not from defaults, so areas the scenario leaves out keep
        // their values. It is moved back only after every area has been read.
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
