// The journal's query object: the conditions it writes, in the event store's encoding, and
// its query against the stand-in service, reached the way the program reaches it.

#include <gui/reports_manager/reports_actions.h>

#include <types/services/event_storer.h>

#include <app_session.h>
#include <make_event.h>
#include <qt_test_app.h>
#include <stand_in_service.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::ReportsActions;
namespace kind = uvo::types::variant_kind;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("reports_actions_test"));

// One condition as text: field, operator, value with its kind, joiner, group flag.
std::string Describe(const qmx::QueryCondition& c)
{
    std::string value;
    // The stored kind becomes part of the text, so a value with the right digits but the wrong
    // type fails the comparison: i64:1 is not u32:1. A kind not listed here is printed by its
    // number, which keeps the mismatch readable.
    if (const auto* v = c.value.get_if<kind::Int64>())
        value = "i64:" + std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::UInt64>())
        value = "u64:" + std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::UInt32>())
        value = "u32:" + std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::String16>())
        value = "text:" + uvo::text::ToUtf8<std::string>(*v);
    else
        value = "kind " + std::to_string(c.value.kind());
    // The joiner is printed last but links the condition to the one before it: "EventType == u32:2
    // OR grouped" is an alternative to the preceding condition.
    return uvo::text::ToUtf8<std::string>(c.fieldName) + " " + uvo::text::ToUtf8<std::string>(c.comparison) + " " +
           value + " " + uvo::text::ToUtf8<std::string>(c.joiner) + (c.groupFlag ? " grouped" : "");
}

// Keeps the order of the conditions, which matters because each joiner refers to its predecessor.
std::vector<std::string> Describe(const ReportsActions& actions)
{
    std::vector<std::string> out;
    for (const auto& c : actions.conditions)
        out.push_back(Describe(c));
    return out;
}

TEST(ReportsActions, StartsUnlimitedNewestFirst)
{
    ReportsActions actions;
    EXPECT_TRUE(actions.conditions.empty());
    // The largest 32-bit value stands for no limit.
    EXPECT_EQ(actions.limit, 0xFFFFFFFFu);
    EXPECT_EQ(actions.offset, 0u);
    EXPECT_EQ(actions.reserved, 0u);
    EXPECT_EQ(actions.order, uvo::types::string16_t(u"EventID DESC"));
}

// A sequence of filter calls and the conditions it must leave behind, in the format of Describe.
struct EncodingCase {
    const char* name;
    // Runs on a new object for each row, so the first condition it adds has no predecessor.
    std::function<void(ReportsActions&)> fill;
    std::vector<std::string> conditions;
};

// Type and task filters are grouped: one that follows a condition on the same field joins with OR,
// and otherwise with AND, the first one included. Date and id bounds are not grouped and join with
// AND. A date bound of 0 or below is left out, so (0, 1700000000) writes only the upper bound and
// (0, -5) writes nothing.
TEST(ReportsActions, ConditionsInTheStoresEncoding)
{
    const EncodingCase cases[] = {
        {"a run of event types reads as alternatives",
         [](ReportsActions& a) {
             a.AddEventTypeFilter(1);
             a.AddEventTypeFilter(2);
         },
         {"EventType == u32:1 AND grouped", "EventType == u32:2 OR grouped"}},
        {"a new field starts with AND",
         [](ReportsActions& a) {
             a.AddEventTypeFilter(1);
             a.AddTaskIDFilter(5);
             a.AddTaskTypeFilter(uvo::types::string16_t(u"ODS"));
             a.AddTaskTypeFilter(uvo::types::string16_t(u"BootScan"));
         },
         {"EventType == u32:1 AND grouped", "TaskId == u64:5 AND grouped", "TaskType == text:ODS AND grouped",
          "TaskType == text:BootScan OR grouped"}},
        {"only the upper date bound",
         [](ReportsActions& a) { a.AddDateRangeFilter(0, 1700000000); },
         {"Date < i64:1700000000 AND"}},
        {"no date bound", [](ReportsActions& a) { a.AddDateRangeFilter(0, -5); }, {}},
        {"both date bounds", [](ReportsActions& a) { a.AddDateRangeFilter(10, 20); },
         {"Date >= i64:10 AND", "Date < i64:20 AND"}},
        {"an id bound after anything is AND",
         [](ReportsActions& a) {
             // The comparison sign is handed over as text and ends up in the condition as it is;
             // the id is stored signed, unlike the unsigned event type before it.
             a.AddEventTypeFilter(3);
             a.AddEventIDFilter(500, uvo::types::string16_t(u"<"));
         },
         {"EventType == u32:3 AND grouped", "EventId < i64:500 AND"}},
        {"a field name compares case by case",
         [](ReportsActions& a) {
             a.AddTaskTypeFilter(uvo::types::string16_t(u"Update"));
             a.AddTaskTypeFilter(uvo::types::string16_t(u"Rollback"));
             a.AddEventTypeFilter(22);
         },
         {"TaskType == text:Update AND grouped", "TaskType == text:Rollback OR grouped", "EventType == u32:22 AND grouped"}},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsActions actions;
        c.fill(actions);
        EXPECT_EQ(Describe(actions), c.conditions);
    }
}

// Reset drops the filters and puts the order back to newest first, but the page size set by
// SetLimitOffset survives, so the object can be filled again for the next query without setting it
// anew.
TEST(ReportsActions, ResetKeepsTheLimitAndOffset)
{
    ReportsActions actions;
    actions.SetLimitOffset(100, 0);
    actions.SetOrder(uvo::types::string16_t(u"EventID ASC"));
    actions.AddEventTypeFilter(1);
    actions.Reset();
    EXPECT_TRUE(actions.conditions.empty());
    EXPECT_EQ(actions.limit, 100u);
    EXPECT_EQ(actions.offset, 0u);
    EXPECT_EQ(actions.order, uvo::types::string16_t(u"EventID DESC"));
}

// The service is declared before the session that refers to it, so it is built first and destroyed
// last.
class ReportsActionsService : public ::testing::Test {
protected:
    // Static because it runs while m_service is being initialised, before the fixture is complete.
    static product_service::ServiceState State()
    {
        product_service::ServiceState state;
        // Odd ids get type 22 and even ids 23, so events 1, 3 and 5 match a filter on 22.
        for (std::uint64_t id = 1; id <= 5; ++id)
            state.journal.push_back(MakeEvent(id % 2 ? 22 : 23, EventId{id}));
        return state;
    }

    StandInService m_service{StandInTransport::kInProcess, State()};
    AppSession m_app{m_service};
};

TEST_F(ReportsActionsService, QueriesTheEventStore)
{
    m_app.InEventLoop([&] {
        ReportsActions actions;
        actions.AddEventTypeFilter(22);
        // Three events match. In descending order they are 5, 3 and 1, and a limit of 2 cuts off
        // the oldest.
        actions.SetLimitOffset(2, 0);
        uvo::types::vector_t<qmx::Event> events;
        actions.Query(events);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].id, 5u);
        EXPECT_EQ(events[1].id, 3u);
    });
}

TEST_F(ReportsActionsService, AFailureIsTracedAndLeavesTheEventsAlone)
{
    // Looks for a part of the text, so the check does not depend on what else a trace line
    // contains.
    const auto traced = [&](const std::string& part) {
        for (const auto& text : m_app.Tracer().Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    };
    m_app.InEventLoop([&] {
        uvo::types::vector_t<qmx::Event> events;
        // A marker that is not in the journal: if it is still there after the call, the failed
        // query neither cleared the vector nor wrote to it.
        events.push_back(MakeEvent(1, EventId{77}));
        // Has to be set up before the query, since it makes the next matching call fail.
        m_service.Core().FailNextCall(qmx::IEventStorer::iid, "Query", static_cast<result_t>(0x8000004Bu));
        ReportsActions actions;
        actions.Query(events);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, 77u);

        // No failure is arranged this time; the order by Date is what gets the query turned down.
        // The journal holds five events, so a query that went through would not leave exactly one
        // in the vector.
        ReportsActions refused;
        refused.SetOrder(uvo::types::string16_t(u"Date"));
        refused.Query(events);
        EXPECT_EQ(events.size(), 1u);
    });
    EXPECT_TRUE(traced(" cannot read events from product"));
}

// Deliberately outside the fixture: without a session there is no service to ask, and Query has to
// return normally instead of throwing.
TEST(ReportsActionsNoConnection, QueryReturnsWithTheVectorUnchanged)
{
    ReportsActions actions;
    uvo::types::vector_t<qmx::Event> events;
    actions.Query(events);
    EXPECT_TRUE(events.empty());
}

} // namespace
