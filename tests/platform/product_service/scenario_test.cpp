// Reading the stand-in service's scenario files.

#include "scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <uvo/text/cast.h>

namespace {

using product_service::ParseScenario;
using product_service::ServiceState;

// Checks how scenario text in JSON becomes a ServiceState, the starting state a service core can
// be created from. ParseScenario takes the text and LoadScenarioFile a path; both return false and
// fill the error string on failure. The tests cover a text that uses many keys, texts that must be
// refused without touching the state, the demo file, a generated journal and a missing file.
TEST(Scenario, FullScenarioSetsEveryPart)
{
    ServiceState state;
    std::string error;
    ASSERT_TRUE(ParseScenario(R"({
        "role": 2,
        "roles": {"0": 1, "1000": 4},
        "policy": {"inForce": true, "policyType": 1, "texts": ["a"]},
        "taskManagementRights": {"local": false, "group": true},
        "taskRights": {"Scan_My_Computer": {"start": false}},
        "appInfo": {"patchState": 2, "components": [{"availability": 1, "enabled": true}]},
        "events": [{"type": 26, "fields": [[21, [10, 7]]]}],
        "cuedEvents": [[{"type": 6}, {"type": 89}], [], [{"type": 74}]],
        "slowCalls": {"Restore": 2000, "Query": 0}
    })", state, error)) << error;
    // An entry with a wait of 0 is kept, not dropped.
    EXPECT_EQ(state.slowCalls, (std::map<std::string, std::uint32_t>{{"Query", 0}, {"Restore", 2000}}));
    EXPECT_EQ(state.roles.defaultRole, 2u);
    EXPECT_EQ(state.roles.byUser.at(0), 1u);
    // JSON keys are strings, so "1000" is converted to the numeric user id 1000.
    EXPECT_EQ(state.roles.byUser.at(1000), 4u);
    EXPECT_TRUE(state.policy.inForce);
    EXPECT_EQ(state.policy.type, 1u);
    EXPECT_EQ(state.policy.texts, std::vector<std::string>{"a"});
    // The taskManagementRights key stands beside policy in the text, but its values land in the
    // policy state.
    EXPECT_FALSE(state.policy.allowUserManageLocalTasks);
    EXPECT_TRUE(state.policy.allowUserManageGroupTasks);
    EXPECT_FALSE(state.policy.taskRights.at(u"Scan_My_Computer").canStart);
    // The text names only start for this task; a right left out stays granted.
    EXPECT_TRUE(state.policy.taskRights.at(u"Scan_My_Computer").canStop);
    EXPECT_EQ(state.appInfo.patchState, 2u);
    EXPECT_TRUE(state.appInfo.components[0].enabled);
    ASSERT_EQ(state.initialEvents.size(), 1u);
    EXPECT_EQ(state.initialEvents[0].type, 26u);
    // The text gives no id, and parsing leaves it at 0.
    EXPECT_EQ(state.initialEvents[0].id, 0u);
    ASSERT_EQ(state.initialEvents[0].additionalFields.size(), 1u);
    EXPECT_EQ(state.initialEvents[0].additionalFields[0].name, 21u);
    ASSERT_EQ(state.cuedEvents.size(), 3u);
    ASSERT_EQ(state.cuedEvents[0].size(), 2u);
    EXPECT_EQ(state.cuedEvents[0][1].type, 89u);
    // An empty group keeps its place, so the event of type 74 is still found at index 2.
    EXPECT_TRUE(state.cuedEvents[1].empty());
    ASSERT_EQ(state.cuedEvents[2].size(), 1u);
}

TEST(Scenario, RefusedScenariosLeaveTheStateAlone)
{
    // Each text breaks one rule. Some are wrong only in context: a repeated key is refused
    // although both values are valid roles, and cuedEvents must be a list of lists, so a flat list
    // of events fails.
    const char* refused[] = {
        "not json",
        "[]",
        R"({"role": 3})",
        R"({"role": "admin"})",
        R"({"roles": {"alice": 1}})",
        R"({"roles": {"12x": 1}})",
        R"({"policy": {"inForce": 1}})",
        R"({"appInfo": {"patchState": -1}})",
        R"({"appInfo": {"components": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}})",
        R"({"events": [{"fields": []}]})",
        R"({"events": [{"type": 1, "fields": [[21, [13, 0]]]}]})",
        R"({"role": 1, "role": 2})",
        R"({"cuedEvents": [{"type": 6}]})",
        R"({"cuedEvents": {"type": 6}})",
        R"({"cuedEvents": [[{"type": "six"}]]})",
        R"({"slowCalls": ["Restore"]})",
        R"({"slowCalls": {"Restore": -1}})",
        R"({"slowCalls": {"Restore": 60001}})",
        R"({"slowCalls": {"": 10}})",
    };
    for (const char* text : refused) {
        ServiceState state;
        // A marker that none of the texts contains as a role. If the text with two roles were
        // applied in part, 1 or 2 would stand here afterwards.
        state.roles.defaultRole = 4;
        std::string error;
        EXPECT_FALSE(ParseScenario(text, state, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(state.roles.defaultRole, 4u) << text;
    }
}

TEST(Scenario, DemoScenarioLoads)
{
    ServiceState state;
    std::string error;
    ASSERT_TRUE(product_service::LoadScenarioFile(ZOLM_DEMO_SCENARIO, state, error)) << error;
    EXPECT_EQ(state.roles.defaultRole, 1u);
    EXPECT_FALSE(state.initialEvents.empty());
    // The task pages need the predefined tasks and a finished custom scan's statistics.
    std::vector<qmx::core::TaskId> ids;
    for (const auto& task : state.tasks.tasks)
        ids.push_back(task.info.taskId);
    // Only the presence of these ids matters; their order and further tasks are left open.
    for (qmx::core::TaskId id : {1u, 2u, 3u, 6u, 19u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // One and the same entry must be temporary and carry settings; two entries with one property
    // each do not count.
    const bool customScanStatistics =
        std::any_of(state.tasks.statistics.begin(), state.tasks.statistics.end(),
                    [](const qmx::OxsStatistic& s) { return s.isTemporary && s.settings.object != nullptr; });
    EXPECT_TRUE(customScanStatistics);
}

// A day's share of the generated journal lies between the last midnight and now: the reports
// page shows events of the current day also just after midnight.
TEST(Scenario, GeneratedJournalEndsInTheCurrentDay)
{
    ServiceState state;
    std::string error;
    // The generator works from the current time, so the clock is read on both sides of the parse.
    // The newest event may be as late as the second reading.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(ParseScenario(R"({"journal": {"generate": {"count": 6000, "days": 430}}})", state, error)) << error;
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(state.journal.size(), 6000u);
    std::tm local{};
    ::localtime_r(&before, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether summer time applies at midnight, which can differ from now on
    // the day the clocks change.
    local.tm_isdst = -1;
    const std::int64_t midnight = std::mktime(&local);
    std::size_t today = 0;
    for (std::size_t i = 0; i < state.journal.size(); ++i) {
        const std::int64_t date = state.journal[i].date;
        // Ids start at 1 and have no gaps: index 0 holds id 1.
        EXPECT_EQ(state.journal[i].id, i + 1);
        if (i > 0) {
            // Equal dates are allowed; only a step back in time fails.
            EXPECT_GE(date, state.journal[i - 1].date) << i;
        }
        EXPECT_GE(date, static_cast<std::int64_t>(before) - 430 * 86400) << i;
        EXPECT_LE(date, static_cast<std::int64_t>(after)) << i;
        if (date >= midnight)
            ++today;
    }
    // Integer division: 6000 events over 430 days make 13 a day, so at least 13 must be dated
    // since midnight.
    EXPECT_GE(today, 6000u / 430);
}

TEST(Scenario, MissingFileIsReported)
{
    ServiceState state;
    std::string error;
    EXPECT_FALSE(product_service::LoadScenarioFile("/nonexistent/scenario.json", state, error));
    // The message has to name the path that could not be loaded.
    EXPECT_NE(error.find("/nonexistent/scenario.json"), std::string::npos);
}

} // namespace
