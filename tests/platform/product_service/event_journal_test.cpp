// The stand-in service's event journal: the queries it evaluates, what it refuses, how it
// numbers what it stores, its generator and its scenario, over both transports.

#include <make_event.h>
#include <scenario.h>
#include <stand_in_service.h>
#include <stand_in_support.h>
#include <stores/journal_store.h>

#include <types/services/event_storer.h>

#include <uvo/rtl/objptr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::types::AdditionalName;
namespace kind = uvo::types::variant_kind;

// Checks which events a JournalStore selects, in what order and with which ids, then repeats the
// essentials through a running service on each transport. Most expectations are id lists over the
// eight events of SmallJournal(), so a change to that list has to be carried into the tables.
// Condition() and the short value helpers build filters, and IdsOf() reduces answers to ids. The
// concurrency test works on a generated journal instead and stops a query half way to see whether
// others can proceed. The constant below is the code expected for a query the store does not
// accept.
constexpr result_t kInvalidArgument = static_cast<result_t>(0x80000046u);
// Seconds in a day. The journal's dates are multiples of it, so a date condition can be read as a
// day number.
constexpr std::int64_t kDay = 86400;

// Gives the event a fixed id, so that expected lists can name it, and then replaces the date
// MakeEvent() set.
qmx::Event Stored(std::uint64_t id, std::uint32_t type, std::int64_t date)
{
    qmx::Event event = MakeEvent(type, EventId{id});
    event.date = date;
    return event;
}

// The id comes as a finished variant so that the caller chooses between 32 and 64 bits. It is
// added before the task type, and AnswersQueriesWithWholeEvents relies on finding it at index 0.
qmx::Event WithTask(qmx::Event event, uvo::types::variant_t taskId, const char16_t* taskType)
{
    AddField(event, AdditionalName::TaskId, std::move(taskId));
    AddField(event, AdditionalName::TaskType, uvo::types::variant_t(uvo::types::string16_t(taskType)));
    return event;
}

// Ids 1 to 8: audit events, a component's task (id 14, stored as 32 and as 64 bits) and
// scan tasks of two types, one day apart.
std::vector<qmx::Event> SmallJournal()
{
    return {
        Stored(1, 22, 10 * kDay),
        WithTask(Stored(2, 6, 11 * kDay), uvo::types::variant_t(std::uint32_t{14}), u"WTP"),
        WithTask(Stored(3, 1, 12 * kDay), uvo::types::variant_t(std::uint64_t{2}), u"ODS"),
        Stored(4, 23, 13 * kDay),
        WithTask(Stored(5, 6, 14 * kDay), uvo::types::variant_t(std::uint64_t{14}), u"WTP"),
        WithTask(Stored(6, 6, 15 * kDay), uvo::types::variant_t(std::uint64_t{3}), u"BootScan"),
        Stored(7, 22, 16 * kDay),
        WithTask(Stored(8, 1, 17 * kDay), uvo::types::variant_t(std::uint64_t{2}), u"ODS"),
    };
}

// The joiner ties this condition to the one before it, so the OR of a pair is given on the second.
qmx::QueryCondition Condition(const char* field, const char* op, uvo::types::variant_t value, const char16_t* joiner = u"AND")
{
    qmx::QueryCondition condition(field, op, value);
    condition.joiner = joiner;
    return condition;
}

// These helpers make the integer kind visible in the tables. The kind matters: the store takes an
// event id as I64, a task id as U64 and an event type as U32, and refuses the same number in
// another kind.
uvo::types::variant_t I64(std::int64_t v) { return uvo::types::variant_t(v); }
uvo::types::variant_t U64(std::uint64_t v) { return uvo::types::variant_t(v); }
uvo::types::variant_t U32(std::uint32_t v) { return uvo::types::variant_t(v); }
uvo::types::variant_t Text(const char16_t* v) { return uvo::types::variant_t(uvo::types::string16_t(v)); }

std::vector<std::uint64_t> IdsOf(const uvo::types::vector_t<qmx::Event>& events)
{
    std::vector<std::uint64_t> ids;
    for (const auto& event : events)
        ids.push_back(event.id);
    return ids;
}

// The ids are listed in the order the query must return them. An empty list means success without
// a match.
struct QueryCase {
    const char* name;
    std::vector<qmx::QueryCondition> conditions;
    const char16_t* order;
    std::uint32_t limit;
    std::uint32_t offset;
    std::vector<std::uint64_t> ids;
};

// The order text spells the field EventID while conditions spell it EventId. The accepted queries
// use each spelling in its own place.
const char16_t kDesc[] = u"EventID DESC";
const char16_t kAsc[] = u"EventID ASC";

const std::vector<QueryCase>& QueryCases()
{
    // Some rows traced: offset 2 in descending order skips 8 and 7, and limit 3 then takes 6, 5,
    // 4. The date range includes day 12 and excludes day 14, so ids 3 and 4 match and 5 does not.
    // "A group then AND" means (type 6 or 1) and task 2, which gives 8 and 3; were the AND to bind
    // first, ids 2, 5 and 6 would match as well. In the last row the OR has no condition before it
    // and changes nothing.
    static const std::vector<QueryCase> cases = {
        {"everything newest first", {}, kDesc, qmx::query::kNoLimit, 0, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"the oldest", {}, kAsc, 1, 0, {1}},
        {"a page below an id", {Condition("EventId", "<", I64(6))}, kDesc, 2, 0, {5, 4}},
        {"below the first id", {Condition("EventId", "<", I64(1))}, kDesc, qmx::query::kNoLimit, 0, {}},
        {"offset and limit", {}, kDesc, 3, 2, {6, 5, 4}},
        {"a date range", {Condition("Date", ">=", I64(12 * kDay)), Condition("Date", "<", I64(14 * kDay))}, kDesc,
         qmx::query::kNoLimit, 0, {4, 3}},
        {"a task id stored as 32 or 64 bits", {Condition("TaskId", "==", U64(14))}, kDesc, qmx::query::kNoLimit, 0, {5, 2}},
        {"task types joined by OR",
         {Condition("TaskType", "==", Text(u"ODS")), Condition("TaskType", "==", Text(u"BootScan"), u"OR")}, kDesc,
         qmx::query::kNoLimit, 0, {8, 6, 3}},
        {"an unknown task type", {Condition("TaskType", "==", Text(u"Nope"))}, kDesc, qmx::query::kNoLimit, 0, {}},
        {"event types joined by OR",
         {Condition("EventType", "==", U32(22)), Condition("EventType", "==", U32(23), u"OR")}, kDesc,
         qmx::query::kNoLimit, 0, {7, 4, 1}},
        // (EventId < 8) AND (Date >= 11d) AND (ODS OR BootScan): the group is bracketed.
        {"a second page of a scan source",
         {Condition("EventId", "<", I64(8)), Condition("Date", ">=", I64(11 * kDay)),
          Condition("Date", "<", I64(18 * kDay)), Condition("TaskType", "==", Text(u"ODS")),
          Condition("TaskType", "==", Text(u"BootScan"), u"OR")},
         kDesc, 100, 0, {6, 3}},
        {"a group then AND",
         {Condition("EventType", "==", U32(6)), Condition("EventType", "==", U32(1), u"OR"),
          Condition("TaskId", "==", U64(2))},
         kDesc, qmx::query::kNoLimit, 0, {8, 3}},
        {"a first condition joined by OR", {Condition("EventType", "==", U32(6), u"OR")}, kAsc, qmx::query::kNoLimit, 0,
         {2, 5, 6}},
    };
    return cases;
}

TEST(EventJournalQuery, ConditionsJoinersOrdersAndPages)
{
    product_service::JournalStore store(SmallJournal());
    for (const QueryCase& c : QueryCases()) {
        SCOPED_TRACE(c.name);
        qmx::QueryFilter filter;
        for (const auto& condition : c.conditions)
            filter.AddCondition(condition);
        filter.order = c.order;
        filter.limit = c.limit;
        filter.offset = c.offset;
        uvo::types::vector_t<qmx::Event> events;
        ASSERT_EQ(store.Query(filter, events), uvo::sOk);
        EXPECT_EQ(IdsOf(events), c.ids);
    }
}

TEST(EventJournalQuery, AnythingElseIsRefused)
{
    product_service::JournalStore store(SmallJournal());
    struct RefusedCase {
        const char* name;
        qmx::QueryCondition condition;
        const char16_t* order;
    };
    // Each row departs from an accepted query in one point. Dates allow >= and < but not ==, and
    // the last three rows pair a valid condition with an order the store must refuse, an empty one
    // included.
    const RefusedCase cases[] = {
        {"unknown field", Condition("Path", "==", Text(u"/")), kDesc},
        {"unknown operator", Condition("EventId", ">", I64(1)), kDesc},
        {"a date compared by ==", Condition("Date", "==", I64(1)), kDesc},
        {"an id of another kind", Condition("EventId", "<", U64(5)), kDesc},
        {"a task id of 32 bits", Condition("TaskId", "==", U32(14)), kDesc},
        {"an event type of 64 bits", Condition("EventType", "==", U64(6)), kDesc},
        {"a task type as a number", Condition("TaskType", "==", U32(1)), kDesc},
        {"unknown joiner", Condition("EventType", "==", U32(6), u"XOR"), kDesc},
        {"an order by another field", Condition("EventType", "==", U32(6)), u"Date DESC"},
        {"no order", Condition("EventType", "==", U32(6)), u""},
        {"an injected clause", Condition("EventType", "==", U32(6)), u"EventID DESC; DROP"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        qmx::QueryFilter filter;
        filter.AddCondition(c.condition);
        filter.order = c.order;
        uvo::types::vector_t<qmx::Event> events;
        // A marker put in beforehand: a refused query must leave the caller's list as it was,
        // neither cleared nor extended.
        events.push_back(MakeEvent(1));
        EXPECT_EQ(store.Query(filter, events), kInvalidArgument);
        EXPECT_EQ(events.size(), 1u);
    }
}

// A scan costs events times conditions: the cap lies far above the program's largest
// query (39 event types of the system audit with its id, date and task conditions).
TEST(EventJournalQuery, ConditionsAreCappedFarAboveTheProgramsLargestQuery)
{
    product_service::JournalStore store(SmallJournal());
    // The two middle counts lie on either side of the cap, so a limit that is off by one shows up.
    for (const std::size_t count : {std::size_t{45}, product_service::kMaxQueryConditions,
                                    product_service::kMaxQueryConditions + 1, std::size_t{10000}}) {
        qmx::QueryFilter filter;
        filter.order = kDesc;
        // Each condition is valid by itself, so the number of them is all that can lead to a
        // refusal.
        for (std::size_t i = 0; i < count; ++i)
            filter.AddCondition(Condition("EventType", "==", U32(static_cast<std::uint32_t>(i)), u"OR"));
        uvo::types::vector_t<qmx::Event> events;
        EXPECT_EQ(store.Query(filter, events), count <= product_service::kMaxQueryConditions ? uvo::sOk : kInvalidArgument)
            << count << " conditions";
    }
}

// A query reads the events stored when it began, without the journal's lock: one that
// takes its time holds up neither the writers nor another client's query.
TEST(ConcurrentEventJournal, AScanUnderWayHoldsUpNeitherWritersNorAnotherClient)
{
    product_service::ServiceState state;
    // 5000 events, a number the heavy query is checked against at the end.
    state.journal = product_service::GenerateJournal(5000, 1000, 1000 + 30 * kDay);
    StandInService service(StandInTransport::kSocket, std::move(state));

    // The heavy query stops at its first event until it is let go.
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // Set by the heavy query at its first event. The exchange returns the old value, so the thread
    // blocks once and runs through the other events without stopping.
    std::atomic<bool> scanning{false};
    // Not atomic: the heavy thread alone writes it, and the test reads it after join(), which
    // orders the two.
    std::size_t seenByTheHeavyOne = 0;
    std::thread heavy([&] {
        qmx::QueryFilter all;
        all.order = kDesc;
        // This form of Query hands over one event at a time, which gives the test a place to stop
        // it in the middle. Returning true asks for the next event.
        service.Core().journal().Query(all, [&](const qmx::Event&) {
            if (!scanning.exchange(true))
                released.wait();
            ++seenByTheHeavyOne;
            return true;
        });
    });
    // Whatever fails below, the heavy one is let go and joined.
    struct LetGo {
        // Needed because a failed assertion leaves the test early, and destroying a std::thread
        // that is still joinable ends the program. It is declared after the thread, so it is
        // destroyed first.
        std::promise<void>& letGo;
        std::thread& heavy;
        bool given = false;
        void Now()
        {
            // A second set_value() on the same promise would throw, and Now() is called both by
            // the test and by the destructor.
            if (!given)
                letGo.set_value();
            given = true;
        }
        ~LetGo()
        {
            // Letting go has to come before join(), which would otherwise wait for a thread that
            // is itself waiting.
            Now();
            if (heavy.joinable())
                heavy.join();
        }
    } release{letGo, heavy};
    // Without this wait the writer could finish before the scan has begun, and the test would
    // prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return scanning.load(); }));

    // A writer, then another client at half the program's call timeout: neither waits for
    // the scan (were they to, they would be let go after the wait below, and fail).
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    ASSERT_EQ(stand_in_test::Connect(service.Factory(), service.Address(), connection, 1500), uvo::sOk);
    auto storer = stand_in_test::Fetch<qmx::IEventStorer>(connection.get());
    ASSERT_TRUE(storer);
    std::uint64_t recorded = 0;
    // Starts as an error, so that a query which never ran cannot pass for a success.
    result_t answer = uvo::errors::eUnexpected;
    uvo::types::vector_t<qmx::Event> events;
    // Runs on a thread of its own so that the test can put a limit on the wait. The event is
    // recorded before the page is asked for, so the page has to contain it.
    auto meanwhile = std::async(std::launch::async, [&] {
        recorded = service.Core().RecordEvent(MakeEvent(22));
        qmx::QueryFilter page;
        page.order = kDesc;
        page.limit = 10;
        uvo::optional_t<uvo::types::string16_t> info;
        answer = storer->Query(page, events, info);
    });
    // An expectation rather than an assertion, so the test goes on to release the scan. Leaving
    // here would destroy the future first, and its destructor waits for the task, possibly one
    // held up by the scan.
    EXPECT_EQ(meanwhile.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    release.Now();
    meanwhile.get();
    EXPECT_EQ(answer, uvo::sOk);
    ASSERT_EQ(events.size(), 10u);
    // Descending order puts the event just recorded first.
    EXPECT_EQ(events[0].id, recorded);
    heavy.join();
    // The heavy one read its own snapshot, without what came after it began.
    EXPECT_EQ(seenByTheHeavyOne, 5000u);
}

TEST(EventJournalStore, IdsStayUniqueAndIncreasing)
{
    // An id that is not above the last one is replaced by the last plus one: 5 stays, the second 5
    // becomes 6, 3 becomes 7, and 9 stays.
    product_service::JournalStore store({Stored(5, 1, 0), Stored(5, 1, 0), Stored(3, 1, 0), Stored(9, 1, 0)});
    EXPECT_EQ(store.LastId(), 9u);
    // Append() follows the same rule. An event without an id gets 10, the requested 4 is too low
    // and becomes 11, and 20 is above the last id and is kept.
    EXPECT_EQ(store.Append(MakeEvent(1)), 10u);
    EXPECT_EQ(store.Append(MakeEvent(1, EventId{4})), 11u);
    EXPECT_EQ(store.Append(MakeEvent(1, EventId{20})), 20u);
    qmx::QueryFilter filter;
    filter.order = kAsc;
    uvo::types::vector_t<qmx::Event> events;
    ASSERT_EQ(store.Query(filter, events), uvo::sOk);
    EXPECT_EQ(IdsOf(events), (std::vector<std::uint64_t>{5, 6, 7, 9, 10, 11, 20}));
}

TEST(EventJournalGenerator, SpreadsOverSourcesAndTimeAndRepeats)
{
    // Generated twice from the same arguments, because the result must be repeatable.
    const auto first = product_service::GenerateJournal(5000, 1000, 1000 + 400 * kDay);
    const auto again = product_service::GenerateJournal(5000, 1000, 1000 + 400 * kDay);
    ASSERT_EQ(first.size(), 5000u);
    std::set<std::uint32_t> types;
    std::set<std::u16string> taskTypes;
    bool narrowTaskId = false, wideTaskId = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].id, i + 1);
        EXPECT_EQ(first[i].type, again[i].type);
        if (i > 0) {
            // Dates may repeat but never go back, so ordering by id is also ordering by time.
            EXPECT_GE(first[i].date, first[i - 1].date);
        }
        // The range is half open: the start may occur, the end may not.
        EXPECT_GE(first[i].date, 1000);
        EXPECT_LT(first[i].date, 1000 + 400 * kDay);
        types.insert(first[i].type);
        for (const auto& field : first[i].additionalFields) {
            if (field.name == AdditionalName::TaskType)
                taskTypes.insert(std::u16string(field.data.get_if<kind::String16>()->data()));
            if (field.name == AdditionalName::TaskId) {
                // Both widths of the task id have to occur in the generated journal, since queries
                // must find either of them by a 64-bit value.
                narrowTaskId = narrowTaskId || field.data.get_if<kind::UInt32>();
                wideTaskId = wideTaskId || field.data.get_if<kind::UInt64>();
            }
        }
    }
    EXPECT_TRUE(narrowTaskId && wideTaskId);
    for (const char16_t* type : {u"ODS", u"BootScan", u"MemoryScan", u"ContainerScan", u"Update", u"Rollback", u"ODFIM"})
        EXPECT_TRUE(taskTypes.count(type)) << std::string(type, type + std::char_traits<char16_t>::length(type));
    for (std::uint32_t type : {1u, 6u, 22u, 23u, 67u, 74u})
        EXPECT_TRUE(types.count(type)) << type;
}

TEST(EventJournalScenario, GeneratesThenListsEvents)
{
    product_service::ServiceState state;
    std::string error;
    // 50 generated events and one listed give 51. The listed one comes last, whatever the order of
    // the keys might suggest.
    ASSERT_TRUE(product_service::ParseScenario(
        R"({"journal": {"generate": {"count": 50, "days": 30}, "events": [{"type": 22, "severity": 4, "initiator": 2}]}})",
        state, error))
        << error;
    ASSERT_EQ(state.journal.size(), 51u);
    EXPECT_EQ(state.journal.back().type, 22u);
    // A count that is no number is refused, and so is a journal that is a list instead of an
    // object.
    EXPECT_FALSE(product_service::ParseScenario(R"({"journal": {"generate": {"count": "many", "days": 1}}})", state, error));
    EXPECT_FALSE(product_service::ParseScenario(R"({"journal": [1]})", state, error));
}

class EventJournalService : public ::testing::TestWithParam<StandInTransport> {
protected:
    // Static because it is called from a member initializer, before the fixture is complete.
    static product_service::ServiceState State()
    {
        product_service::ServiceState state;
        state.journal = SmallJournal();
        return state;
    }

    // A failure to get the interface is returned just like a failure of the query, so a caller
    // sees an error code whichever step went wrong.
    result_t Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events)
    {
        uvo::objptr_t<qmx::IEventStorer> storer;
        const result_t got = uvo::GetInterface(m_remote.get(), storer.Ref());
        if (UVO_FAILED(got))
            return got;
        uvo::optional_t<uvo::types::string16_t> info;
        return storer->Query(filter, events, info);
    }

    // Must stay declared before m_remote, whose initializer calls it.
    StandInService m_service{GetParam(), State()};
    uvo::objptr_t<uvo::IServiceLocator> m_remote = m_service.RemoteLocator();
};

TEST_P(EventJournalService, AnswersQueriesWithWholeEvents)
{
    qmx::QueryFilter filter;
    filter.AddCondition(Condition("TaskId", "==", U64(14)));
    filter.order = kDesc;
    uvo::types::vector_t<qmx::Event> events;
    ASSERT_EQ(Query(filter, events), uvo::sOk);
    ASSERT_EQ(IdsOf(events), (std::vector<std::uint64_t>{5, 2}));
    // events[1] is the event with id 2, because the answer is in descending order.
    EXPECT_EQ(events[1].date, 11 * kDay);
    ASSERT_EQ(events[1].additionalFields.size(), 2u);
    // The event was stored with a 32-bit task id and found by a 64-bit one. It must arrive with
    // the width it was stored with.
    EXPECT_NE(events[1].additionalFields[0].data.get_if<kind::UInt32>(), nullptr);

    // An order without a direction is refused, and the code must reach the client unchanged.
    filter.order = u"Date";
    EXPECT_EQ(Query(filter, events), kInvalidArgument);
}

TEST_P(EventJournalService, RecordedEventsAreStoredAboveTheJournal)
{
    // The journal ends at id 8, so the first new event gets 9.
    const std::uint64_t id = m_service.Core().RecordEvent(MakeEvent(22));
    EXPECT_EQ(id, 9u);
    // A pushed event takes the next number, 10, but is not stored: the newest event the query
    // finds is still 9.
    EXPECT_EQ(m_service.Core().PushEvent(MakeEvent(22)), 10u);
    qmx::QueryFilter filter;
    filter.order = kDesc;
    filter.limit = 1;
    uvo::types::vector_t<qmx::Event> events;
    ASSERT_EQ(Query(filter, events), uvo::sOk);
    EXPECT_EQ(IdsOf(events), (std::vector<std::uint64_t>{9}));
}

TEST_P(EventJournalService, AFailedOrStoppedServiceAnswersAnError)
{
    // Makes the next Query call fail with the given code, which must come through either transport
    // as it is and leave the list empty.
    m_service.Core().FailNextCall(qmx::IEventStorer::iid, "Query", static_cast<result_t>(0x8000004Bu));
    qmx::QueryFilter filter;
    filter.order = kDesc;
    uvo::types::vector_t<qmx::Event> events;
    EXPECT_EQ(Query(filter, events), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(events.empty());
    m_service.Core().Stop();
    // After the stop just the sign is checked, so the test does not depend on which error a
    // transport reports.
    EXPECT_LT(Query(filter, events), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, EventJournalService, kBothTransports, TransportName);

} // namespace
