// The event journal model against the stand-in service, reached the way the program
// reaches it, under QAbstractItemModelTester: the queries it sends, paging, requests and
// stale batches, search, live events, the details cache and its guarded entry points.

#include <gui/reports_manager/events_list_model.h>
#include <gui/vrek_gui.h>

#include <types/services/event_storer.h>

#include <app_session.h>
#include <failing_new.h>
#include <make_event.h>
#include <qt_test_app.h>
#include <stand_in_service.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::EventsListModel;
using qmx::gui::QEventList;
using qmx::types::AdditionalName;
using uvo::types::string16_t;
using uvo::types::variant_t;
namespace kind = uvo::types::variant_kind;

// Registration happens as a side effect of static initialization, and GoogleTest owns the
// environment from then on.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("events_list_model_test"));

constexpr std::uint32_t kApplicationStarted = 22;   // in the system audit
constexpr std::uint32_t kSettingsChanged = 23;      // in the system audit
constexpr std::uint32_t kThreatDetected = 6;        // not in it

// A moment of today that is safely in the past.
std::int64_t Recently()
{
    return static_cast<std::int64_t>(std::time(nullptr)) - 1;
}

qmx::Event Stored(std::uint64_t id, std::uint32_t type)
{
    qmx::Event event = MakeEvent(type, EventId{id});
    event.date = Recently();
    return event;
}

// The task type is what the scan source filters by. The task id 2 keeps these events out of the
// source for task 14.
qmx::Event ScanEvent(std::uint64_t id, const char16_t* taskType)
{
    qmx::Event event = Stored(id, 1);
    AddField(event, AdditionalName::TaskId, variant_t(std::uint64_t{2}));
    AddField(event, AdditionalName::TaskType, variant_t(string16_t(taskType)));
    return event;
}

// Ids run from 1 to count, so the newest event has the highest id. The model lists newest first: a
// journal of 3 shows as 3, 2, 1.
std::vector<qmx::Event> AuditJournal(std::size_t count, std::uint32_t type = kApplicationStarted)
{
    std::vector<qmx::Event> events;
    for (std::size_t i = 1; i <= count; ++i)
        events.push_back(Stored(i, type));
    return events;
}

// Renders a condition as "field comparison value joiner", for example "TaskId == 14 AND", so that
// whole queries compare as lists of strings. The integer kinds look alike in this form, and a
// value of another kind leaves its place empty.
std::string Describe(const qmx::QueryCondition& c)
{
    std::string value;
    if (const auto* v = c.value.get_if<kind::Int64>())
        value = std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::UInt64>())
        value = std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::UInt32>())
        value = std::to_string(*v);
    else if (const auto* v = c.value.get_if<kind::String16>())
        value = uvo::text::ToUtf8<std::string>(*v);
    return uvo::text::ToUtf8<std::string>(c.fieldName) + " " + uvo::text::ToUtf8<std::string>(c.comparison) + " " +
           value + " " + uvo::text::ToUtf8<std::string>(c.joiner);
}

// Reads the ids from the top row down, so a comparison checks the order as well as the set of
// rows.
std::vector<std::uint64_t> RowIds(const EventsListModel& model)
{
    std::vector<std::uint64_t> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.EventAt(row).id);
    return ids;
}

// Gives each test its own service and application session. A test stores its journal first, then
// works with a model inside WithModel, where queries and live events can be delivered.
class EventsListModelTest : public ::testing::Test {
protected:
    explicit EventsListModelTest(std::vector<qmx::Event> journal = {}) : m_service(StandInTransport::kInProcess, State(std::move(journal))) {}

    static product_service::ServiceState State(std::vector<qmx::Event> journal)
    {
        product_service::ServiceState state;
        state.journal = std::move(journal);
        return state;
    }

    // Adds to whatever the journal already holds and does not replace it. The events are moved out
    // of the by-value parameter, so the caller's own copy is untouched unless it was moved in.
    void SetJournal(std::vector<qmx::Event> journal)
    {
        for (auto& event : journal)
            m_service.Core().journal().Append(std::move(event));
    }

    // `body` with a fresh model (under the tester) inside the application's event loop.
    void WithModel(const std::function<void(EventsListModel&)>& body, bool tester = true)
    {
        // An ASSERT that fails in this lambda or in the body leaves only that function, so the
        // code after it in the caller still runs.
        m_app.InEventLoop([&] {
            ASSERT_TRUE(Connected());
            // A failed check must not leave the loader waiting in a held call.
            const auto release = qScopeGuard([this] { m_service.Core().ReleaseHeldCalls(); });
            auto model = std::make_unique<EventsListModel>();
            std::unique_ptr<QAbstractItemModelTester> check;
            if (tester)
                check = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
            body(*model);
            // The tester watches the model through a plain pointer, so it goes first. Both are
            // gone before the event loop ends.
            check.reset();
            model.reset();
        });
    }

    // The page is made once the connection stands.
    static bool Connected()
    {
        // An exception here means the locator is not available yet. It counts as "not connected",
        // so that the wait polls again instead of ending the test.
        return WaitUntil([] {
            try {
                return static_cast<bool>(qmx::gui::VrekGuiApp::GetInstance()->GetRemoteServiceLocator());
            } catch (...) {
                return false;
            }
        });
    }

    // Waits for the load under way and returns false if the time runs out, which is why callers
    // assert on it. It covers one load only: further pages need needMoreData and another wait.
    static bool Settled(EventsListModel& model) { return WaitUntil([&] { return !model.isDataLoading(); }); }

    // Members are built in this order and destroyed in reverse, so the service exists before the
    // session that uses it and outlives it.
    StandInService m_service;
    AppSession m_app{m_service};
};

TEST_F(EventsListModelTest, ANewModelHasNoSourceAndSendsNothing)
{
    // With events in the journal, an empty model shows that nothing was asked for, not that there
    // was nothing to find.
    SetJournal(AuditJournal(3));
    WithModel([&](EventsListModel& model) {
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(model.isDataLoading());
        EXPECT_TRUE(model.hasMoreData());
        EXPECT_TRUE(model.title().isEmpty());
        EXPECT_TRUE(model.period().startsWith("reports-day, from") || !model.period().isEmpty());
        EXPECT_FALSE(model.canBePeriodIncreased());
        // Live events with no source match nothing: none is kept.
        EXPECT_FALSE(model.QueuesLiveEvents());
        m_service.Core().PushEvent(Stored(0, kApplicationStarted));
        m_service.Core().PushEvent(Stored(0, kApplicationStarted));
        // A condition that never holds turns the wait into a fixed pause, long enough for a
        // wrongly accepted event to show up.
        WaitUntil([] { return false; }, std::chrono::milliseconds(150));
        EXPECT_EQ(model.PendingEventCount(), 0u);
        EXPECT_EQ(model.rowCount(), 0);
        ASSERT_NE(model.columns(), nullptr);
        EXPECT_EQ(model.columns()->stringList(),
                  (QStringList{QString(), "reports-Date", "reports-Type", "reports-Initiator", "reports-Details",
                               "reports-Description"}));
    });
}

TEST_F(EventsListModelTest, SourcesOutsideTheTableChangeNothing)
{
    WithModel([&](EventsListModel& model) {
        model.setEventSource(12);
        ASSERT_TRUE(Settled(model));
        // The request number grows with each reload, so an unchanged number shows that the call
        // started none.
        const std::uint64_t request = model.RequestId();
        const QString title = model.title();
        // The largest value also covers a conversion to a narrower or signed type, where it would
        // turn into -1 and could pass a check of the upper bound only.
        for (qulonglong id : {qulonglong{14}, qulonglong{99}, std::numeric_limits<qulonglong>::max()}) {
            model.setEventSource(id);
            EXPECT_EQ(model.RequestId(), request) << id;
            EXPECT_EQ(model.title(), title) << id;
        }
        model.setEventSource(12);
        EXPECT_EQ(model.RequestId(), request + 1) << "the same source reloads";
    });
}

// 150 scan events of this week: the second page's query, and the system audit's.
class EventsListModelQueries : public EventsListModelTest {
protected:
    EventsListModelQueries()
    {
        std::vector<qmx::Event> journal;
        // Odd ids are ODS and even ones BootScan, both of which the scan source accepts. The 150
        // events make one full page, ids 150 to 51, and a second one of 50.
        for (std::uint64_t id = 1; id <= 150; ++id)
            journal.push_back(ScanEvent(id, id % 2 ? u"ODS" : u"BootScan"));
        SetJournal(std::move(journal));
    }
};

TEST_F(EventsListModelQueries, TheQueriesInTheStoresEncoding)
{
    // One query to check: select brings the model into the state, and expected gives the
    // conditions in order. It is a function so that it is worked out after the selection has
    // loaded.
    struct QueryCase {
        const char* name;
        std::function<void(EventsListModel&)> select;
        std::function<std::vector<std::string>(EventsListModel&)> expected;
    };
    // The alternatives form one group: the first is joined to what precedes it by AND and the
    // others follow with OR, as in "EventType == 0 AND", "EventType == 1 OR". The order counts
    // too, because the lists are compared element by element.
    std::vector<std::string> audit;
    for (std::size_t i = 0; i < 39; ++i)
        audit.push_back("EventType == " +
                        std::to_string(std::vector<std::uint32_t>{0,  1,  2,  3,  4,  5,  21, 22,  23,  24,  25,  29,  30,
                                                                  33, 34, 43, 49, 50, 51, 52, 59,  60,  64,  65,  79,  80,
                                                                  81, 82, 83, 84, 85, 108, 109, 116, 124, 125, 126, 127, 89}[i]) +
                        (i == 0 ? " AND" : " OR"));
    // The order of the cases matters, since one model runs through them. The last two set no
    // period and keep the entire period chosen by the second, so they expect no date conditions.
    // They also match no stored event, so there is no last id to page from and no EventId
    // condition.
    const QueryCase cases[] = {
        {"scan tasks, a week, the second page",
         [](EventsListModel& m) {
             m.setEventSource(11);
             m.changePeriod(0, EventsListModel::Week);
         },
         [](EventsListModel&) {
             return std::vector<std::string>{
                 "EventId < 51 AND",
                 "Date >= " + std::to_string(0) + " AND",   // replaced below by the bounds
                 "Date < 0 AND",
                 "TaskType == ODS AND",
                 "TaskType == BootScan OR",
                 "TaskType == MemoryScan OR",
                 "TaskType == ContainerScan OR",
             };
         }},
        {"the system audit over the entire period",
         [](EventsListModel& m) {
             m.setEventSource(0);
             m.changePeriod(0, EventsListModel::All);
         },
         [&](EventsListModel&) {
             // The first page has loaded ids 150 to 51, so the next one asks for ids below 51.
             std::vector<std::string> expected{"EventId < 51 AND"};
             expected.insert(expected.end(), audit.begin(), audit.end());
             return expected;
         }},
        {"a component's task", [](EventsListModel& m) { m.setEventSource(4); },
         [](EventsListModel&) { return std::vector<std::string>{"TaskId == 14 AND"}; }},
        {"the updates, with the rollbacks' events", [](EventsListModel& m) { m.setEventSource(12); },
         [](EventsListModel&) {
             return std::vector<std::string>{"TaskType == Update AND", "TaskType == Rollback OR"};
         }},
    };
    WithModel([&](EventsListModel& model) {
        for (const QueryCase& c : cases) {
            SCOPED_TRACE(c.name);
            c.select(model);
            ASSERT_TRUE(Settled(model));
            // The first page is already in, so the object filled here describes the query for the
            // page after it.
            qmx::gui::ReportsActions actions;
            ASSERT_TRUE(model.CreateQueryObject(actions));
            std::vector<std::string> got;
            for (const auto& condition : actions.conditions)
                got.push_back(Describe(condition));
            std::vector<std::string> expected = c.expected(model);
            // The date bounds are the period's, in seconds: checked by kind and place only.
            for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
                if (expected[i].rfind("Date ", 0) == 0)
                    got[i] = got[i].substr(0, got[i].find(' ', 5) + 1) + "0 AND";
            EXPECT_EQ(got, expected);
            EXPECT_EQ(actions.limit, 100u);
            // The offset stays 0 because pages continue by id. Counting rows instead would shift
            // as soon as new events arrived at the top.
            EXPECT_EQ(actions.offset, 0u);
            EXPECT_EQ(actions.order, string16_t(u"EventID DESC"));
        }
    });
}

TEST_F(EventsListModelQueries, AWeekBoundsTheDatesInSecondsAndPagesByKey)
{
    WithModel([&](EventsListModel& model) {
        model.setEventSource(11);
        model.changePeriod(0, EventsListModel::Week);
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.rowCount(), 100);
        qmx::gui::ReportsActions actions;
        ASSERT_TRUE(model.CreateQueryObject(actions));
        // The seven are the id bound, two dates and four task types. The size is asserted before
        // the fixed positions 1 and 2 are read as the dates.
        ASSERT_EQ(actions.conditions.size(), 7u);
        const std::int64_t from = *actions.conditions[1].value.get_if<kind::Int64>();
        const std::int64_t to = *actions.conditions[2].value.get_if<kind::Int64>();
        EXPECT_LE(from, Recently());
        // The upper bound is strictly greater because the query compares with "Date <", which
        // excludes the bound itself.
        EXPECT_GT(to, Recently());
        // A week is 604800 seconds, but one in which the clocks change is an hour shorter or
        // longer, so 601200 to 608400 is accepted.
        EXPECT_GE(to - from, 7 * 86400 - 3600);
        EXPECT_LE(to - from, 7 * 86400 + 3600);
        model.needMoreData();
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.rowCount(), 150);
        const auto ids = RowIds(model);
        // The set drops duplicates, so a size of 150 shows that no event came with both pages.
        EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), 150u);
        EXPECT_EQ(ids.front(), 150u);
        EXPECT_EQ(ids.back(), 1u);
    });
}

// The row counts are running totals, not page sizes. The first belongs to the load that setting
// the source starts, each later one to a call of needMoreData.
struct PagingCase {
    const char* name;
    std::size_t stored;
    std::vector<int> rowsAfterEachPage;
    bool moreAtEnd;
};

TEST_F(EventsListModelTest, PagesOfHundredNinetyNineAndNone)
{
    // A page with fewer than 100 events ends the paging: 199 stops after the second page, which
    // brings 99. With exactly 100 the first page is full and cannot tell that it was the last, so
    // one more query has to come back empty.
    const PagingCase cases[] = {
        {"a full page then a short one", 199, {100, 199}, false},
        {"exactly a page, then an empty one", 100, {100, 100}, false},
        {"nothing", 0, {0}, false},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a journal of its own size, so it runs against its own service and
        // session.
        StandInService service(StandInTransport::kInProcess, State(AuditJournal(c.stored)));
        AppSession app(service);
        app.InEventLoop([&] {
            ASSERT_TRUE(Connected());
            EventsListModel model;
            // Declared after the model, so it is destroyed before the model it watches.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.setEventSource(0);
            ASSERT_TRUE(Settled(model));
            for (std::size_t page = 0; page < c.rowsAfterEachPage.size(); ++page) {
                if (page > 0) {
                    EXPECT_TRUE(model.hasMoreData());
                    model.needMoreData();
                    ASSERT_TRUE(Settled(model));
                }
                EXPECT_EQ(model.rowCount(), c.rowsAfterEachPage[page]) << "page " << page;
            }
            EXPECT_EQ(model.hasMoreData(), c.moreAtEnd);
            const std::uint64_t request = model.RequestId();
            model.needMoreData();
            EXPECT_FALSE(model.isDataLoading()) << "nothing is asked for after the last page";
            EXPECT_EQ(model.RequestId(), request);
        });
    }
}

TEST_F(EventsListModelTest, AStaleBatchChangesNothingOfTheCurrentRequest)
{
    SetJournal(AuditJournal(120));
    WithModel([&](EventsListModel& model) {
        // The hold has to be in place before the source is set, because that call sends the query.
        // While the query is held, the model stays in its loading state and the checks below
        // cannot race with the answer.
        m_service.Core().HoldNextCall(qmx::IEventStorer::iid, "Query");
        model.setEventSource(0);
        ASSERT_TRUE(m_service.Core().WaitForHeldCall(20000));
        ASSERT_TRUE(model.isDataLoading());
        ASSERT_TRUE(model.IsQueryOutstanding());

        // A batch of the request before: dropped, and the current one is still loading.
        auto old = QSharedPointer<uvo::types::vector_t<qmx::Event>>::create();
        old->push_back(Stored(999, kApplicationStarted));
        // The number before the current one marks the batch as the answer to a replaced request.
        // Its event 999 would show up as a row if it were accepted.
        model.batchLoaded(QVariant::fromValue(QEventList{old, model.RequestId() - 1}));
        // A variant that holds no event list at all must be ignored in the same way.
        model.batchLoaded(QVariant(42));
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(model.isDataLoading());
        EXPECT_TRUE(model.IsQueryOutstanding());
        // The page's timer asks for more: the query under way is the only one.
        model.needMoreData();
        model.needMoreData();

        m_service.Core().ReleaseHeldCalls();
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.rowCount(), 100);
        model.needMoreData();
        // The second page adds the remaining 20 of the 120 events.
        ASSERT_TRUE(Settled(model));
        const auto ids = RowIds(model);
        EXPECT_EQ(ids.size(), 120u);
        EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), 120u) << "no row twice";
    });
}

TEST_F(EventsListModelTest, ASourceChangeDuringASearchListsEveryRowOnce)
{
    SetJournal(AuditJournal(250));
    WithModel([&](EventsListModel& model) {
        model.setSearchString("application");
        // None of these calls waits for the one before, so several requests overlap and only the
        // answers to the latest may add rows.
        model.setEventSource(0);
        model.setEventSource(0);
        model.needMoreData();
        model.setEventSource(0);
        // The 250 events need three pages, so ten rounds are more than enough; calls after the
        // last page ask for nothing.
        for (int i = 0; i < 10; ++i) {
            model.needMoreData();
            ASSERT_TRUE(Settled(model));
        }
        const auto ids = RowIds(model);
        EXPECT_EQ(ids.size(), 250u);
        EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), ids.size());
    });
}

TEST_F(EventsListModelTest, SearchFoldsCaseAndPagesPastPagesWithoutAMatch)
{
    // The five oldest are settings changes; a full page of starts lies above them.
    std::vector<qmx::Event> journal = AuditJournal(5, kSettingsChanged);
    // Ids 6 to 105 are exactly 100 events, so the first page consists of starts alone and the five
    // settings changes come with the second.
    for (std::uint64_t id = 6; id <= 105; ++id)
        journal.push_back(Stored(id, kApplicationStarted));
    SetJournal(std::move(journal));
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));
        const std::uint64_t request = model.RequestId();
        model.setSearchString("GENERAL Settings");
        // The search text is kept in lower case. That is also why the same words in other case,
        // further down, count as no change.
        EXPECT_EQ(model.searchString(), QString("general settings"));
        EXPECT_EQ(model.RequestId(), request + 1);
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(model.hasMoreData()) << "a page without a match keeps paging";
        model.needMoreData();
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(RowIds(model), (std::vector<std::uint64_t>{5, 4, 3, 2, 1}));
        model.setSearchString("General SETTINGS");
        EXPECT_EQ(model.RequestId(), request + 1) << "the same text in other case does not reload";
        // Across the blank between the type and the initiator; never the date.
        model.setSearchString("changed reports-app");
        ASSERT_TRUE(Settled(model));
        model.needMoreData();
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.rowCount(), 5);
        // Matching an event needs its texts, so the search has already put its details into the
        // cache. The argument is an event id, not a row.
        EXPECT_TRUE(model.IsCached(5));
    });
}

TEST_F(EventsListModelTest, AnEventWhoseTextsFailIsLeftOutOfASearch)
{
    std::vector<qmx::Event> journal = AuditJournal(3);
    // 0xD800 is the first half of a surrogate pair with no second half, so the text is not valid
    // UTF-16 and its conversion can fail.
    const char16_t broken[] = {u'x', 0xD800, 0};
    qmx::Event bad = Stored(4, kThreatDetected);
    // The type is set to one the system audit lists, so the event is returned by the query and
    // reaches the search, where its broken field matters.
    bad.type = kApplicationStarted;
    AddField(bad, AdditionalName::DetectName, variant_t(string16_t(broken)));
    journal.push_back(bad);
    SetJournal(std::move(journal));
    WithModel([&](EventsListModel& model) {
        model.setSearchString("started");
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));
        // Only event 4 is missing: one failure must neither drop the rest of the page nor leave
        // the model loading.
        EXPECT_EQ(RowIds(model), (std::vector<std::uint64_t>{3, 2, 1}));
        EXPECT_FALSE(model.isDataLoading());
    });
}

TEST_F(EventsListModelTest, LiveEventsJoinTheTopWhenTheyBelong)
{
    SetJournal(AuditJournal(10));
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));
        auto& core = m_service.Core();
        // Newer and of the source: at the top.
        core.PushEvent(Stored(0, kSettingsChanged));   // id 11
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 11; }));
        EXPECT_EQ(model.EventAt(0).id, 11u);
        // Not of the source.
        core.PushEvent(Stored(0, kThreatDetected));    // id 12
        // At or below what the query returned, though row 0 is a live event: listed already.
        core.PushEvent(Stored(7, kApplicationStarted));
        core.PushEvent(Stored(0, kApplicationStarted));   // id 13
        // The two events to be left out were pushed before id 13, so 13 at the top suggests they
        // have been dealt with. The pause that follows gives a late extra row time to appear
        // before the ids are compared.
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 12; }));
        WaitUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(RowIds(model), (std::vector<std::uint64_t>{13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

        // Yesterday has ended: nothing joins it.
        model.changePeriod(-1, EventsListModel::Day);
        ASSERT_TRUE(Settled(model));
        // The count is read after the reload instead of being assumed, so the check is only that
        // the push adds nothing.
        const int rows = model.rowCount();
        core.PushEvent(Stored(0, kApplicationStarted));
        WaitUntil([] { return false; }, std::chrono::milliseconds(150));
        EXPECT_EQ(model.rowCount(), rows);
    });
}

TEST_F(EventsListModelTest, LiveEventsOfATaskSourceNeedTheTaskId)
{
    WithModel([&](EventsListModel& model) {
        model.setEventSource(4);   // task 14
        ASSERT_TRUE(Settled(model));
        // Without a TaskId field the event cannot be assigned to task 14 and must be left out.
        qmx::Event noTaskId = Stored(0, kThreatDetected);
        m_service.Core().PushEvent(noTaskId);
        qmx::Event narrow = Stored(0, kThreatDetected);
        // The id is stored as 32 bits here, while the scan events carry 64 bits. The match has to
        // go by the number, not by the variant kind.
        AddField(narrow, AdditionalName::TaskId, variant_t(std::uint32_t{14}));
        m_service.Core().PushEvent(narrow);
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 1; }));
        WaitUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(model.rowCount(), 1);
    });
}

TEST_F(EventsListModelTest, QueuedLiveEventsAreMergedAfterTheFirstBatch)
{
    SetJournal(AuditJournal(5));
    WithModel([&](EventsListModel& model) {
        auto& core = m_service.Core();
        // Holding the query keeps the model waiting for its first batch, which is when live events
        // are queued instead of being listed.
        core.HoldNextCall(qmx::IEventStorer::iid, "Query");
        model.setEventSource(0);
        ASSERT_TRUE(core.WaitForHeldCall(20000));
        // Stored before the query ran (the query returns it), then newer ones.
        core.RecordEvent(Stored(0, kApplicationStarted));   // id 6
        core.PushEvent(Stored(0, kThreatDetected));         // id 7, not of the source
        core.PushEvent(Stored(0, kSettingsChanged));        // id 8
        // All three are queued, including id 7 that does not belong to the source, so the source
        // is applied only at the merge. Id 6 reaches the model twice, from the query and from the
        // queue, and must be listed once.
        ASSERT_TRUE(WaitUntil([&] { return model.PendingEventCount() == 3; }));
        core.ReleaseHeldCalls();
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(RowIds(model), (std::vector<std::uint64_t>{8, 6, 5, 4, 3, 2, 1}));
        // Once the batch is merged the queue is closed and empty, and later live events go
        // straight to the rows.
        EXPECT_FALSE(model.QueuesLiveEvents());
        EXPECT_EQ(model.PendingEventCount(), 0u);
    });
}

TEST_F(EventsListModelTest, AMergeOfMoreThanAPageIsReachedWhole)
{
    SetJournal(AuditJournal(3));
    WithModel([&](EventsListModel& model) {
        auto& core = m_service.Core();
        core.HoldNextCall(qmx::IEventStorer::iid, "Query");
        model.setEventSource(0);
        ASSERT_TRUE(core.WaitForHeldCall(20000));
        for (int i = 0; i < 150; ++i)
            core.PushEvent(Stored(0, kApplicationStarted));   // ids 4 to 153
        // The answer is released only when the 150 events are waiting; otherwise some would arrive
        // after the merge and the test would no longer cover a merge larger than a page.
        ASSERT_TRUE(WaitUntil([&] { return model.PendingEventCount() == 150; }));
        core.ReleaseHeldCalls();
        ASSERT_TRUE(Settled(model));
        ASSERT_EQ(model.rowCount(), 153);
        // A live event in front of the merged batch: every merged event is still a row.
        core.PushEvent(Stored(0, kApplicationStarted));   // id 154
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 154; }));
        const auto ids = RowIds(model);
        // Ids fall by one per row, from 154 in row 0 to 1 in row 153, so a gap, a repeat or a swap
        // in the row lookup fails at the exact row.
        for (std::size_t row = 0; row < ids.size(); ++row)
            ASSERT_EQ(ids[row], 154u - row) << row;
    });
}

TEST_F(EventsListModelTest, LiveEventsFillTheFrontBatchToAHundred)
{
    // The journal is one event short of 100. Three live events therefore carry the front batch
    // past its limit, and the rows must stay in sequence across the border.
    SetJournal(AuditJournal(99));
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));
        for (int i = 0; i < 3; ++i)
            m_service.Core().PushEvent(Stored(0, kApplicationStarted));
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 102; }));
        const auto ids = RowIds(model);
        for (std::size_t row = 0; row < ids.size(); ++row)
            ASSERT_EQ(ids[row], 102u - row) << row;
    });
}

// Rows that cannot be stored for lack of memory are never announced: with each allocation
// of an insertion failing in turn, the views are told of exactly the rows there are.
TEST_F(EventsListModelTest, RowsThatCannotBeStoredAreNeverAnnounced)
{
    SetJournal(AuditJournal(100));   // a full first page: a live event starts a front batch
    // One way of adding rows. The insertion receives its id from outside so that a repeated
    // attempt does not reuse the events of an earlier one.
    struct Case {
        const char* what;
        QString search;
        std::function<void(EventsListModel&, std::uint64_t id)> insert;
    };
    // Hands the model seven events, numbered from id downwards, as an answer to its current
    // request, so the batch is not dropped as stale.
    const auto page = [](EventsListModel& model, std::uint64_t id) {
        auto batch = QSharedPointer<uvo::types::vector_t<qmx::Event>>::create();
        for (int i = 0; i < 7; ++i)
            batch->push_back(Stored(id - i, kApplicationStarted));
        model.batchLoaded(QVariant::fromValue(QEventList{batch, model.RequestId()}));
    };
    const Case cases[] = {
        {"a live event before a full page",
         {},
         [](EventsListModel& model, std::uint64_t id) { model.processReceivedEvent(Stored(id, kSettingsChanged)); }},
        {"a page at the bottom", {}, page},
        {"a page that a search filtered", "application", page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Allocations on the failing thread inside the tester's slots would fail in Qt's own
        // code: the tester looks at the model once the failures are over.
        WithModel(
            [&](EventsListModel& model) {
                model.setEventSource(0);
                model.setSearchString(c.search);
                ASSERT_TRUE(Settled(model));
                // The later row counts are all measured from these 100, and in the third case the
                // search text matches each of the stored events.
                ASSERT_EQ(model.rowCount(), 100);
                // Announcements, completed insertions and inserted rows are counted apart. An
                // announcement without its completion, or a completion that gives a wrong range,
                // then shows as a difference.
                int announced = 0;
                int insertions = 0;
                int inserted = 0;
                QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [&] { ++announced; });
                QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                                 [&](const QModelIndex&, int first, int last) {
                                     ++insertions;
                                     inserted += last - first + 1;
                                 });
                std::uint64_t id = 5000;
                // An event whose texts could not be made is left out of a search, the others
                // still come: what matters is that each announcement has its rows.
                const long failures = FailEachAllocationOf([&] { c.insert(model, id); },
                                                           [&] {
                                                               EXPECT_EQ(announced, insertions);
                                                               EXPECT_EQ(model.rowCount(), 100 + inserted);
                                                               // Moves on by more than the seven ids a page uses:
                                                               // the first attempt takes 5000 to 4994, the next
                                                               // 4990 to 4984.
                                                               id -= 10;
                                                           });
                EXPECT_GT(failures, 0) << "the insertion allocates";
                EXPECT_EQ(announced, insertions);
                // Without this, an insertion that never added a row would satisfy the other
                // checks.
                EXPECT_GT(inserted, 0);
                EXPECT_EQ(model.rowCount(), 100 + inserted);
                QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            },
            false);
    }
}

TEST_F(EventsListModelTest, BatchesOfAnySizeMapToRows)
{
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));   // the journal is empty
        std::uint64_t id = 1000;
        // The batches get ids 1000 to 994, 993 to 894 and 893 to 839, which makes 162 rows. Row 7
        // is the first of the second batch and row 107 the first of the third, so the lookups
        // below test both borders.
        for (int size : {7, 100, 55}) {
            auto batch = QSharedPointer<uvo::types::vector_t<qmx::Event>>::create();
            for (int i = 0; i < size; ++i)
                batch->push_back(Stored(id--, kApplicationStarted));
            model.batchLoaded(QVariant::fromValue(QEventList{batch, model.RequestId()}));
        }
        EXPECT_EQ(model.rowCount(), 162);
        EXPECT_EQ(model.EventAt(7).id, 993u);
        EXPECT_EQ(model.EventAt(107).id, 893u);
        // Rows count from 0, so 162 is the first one past the end. EventAt throws there, while
        // data answers an unknown role with an invalid variant.
        EXPECT_THROW(model.EventAt(162), std::out_of_range);
        EXPECT_FALSE(model.data(model.index(0), EventsListModel::event + 1).isValid());
        const QVariant row = model.data(model.index(7), EventsListModel::event);
        ASSERT_TRUE(row.canConvert<qmx::gui::DetailedEventInfo>());
        EXPECT_EQ(row.value<qmx::gui::DetailedEventInfo>().eventId, 993u);

        qmx::gui::EventModel::EventDescriptionType out;
        // A failed lookup does more than return false: it leaves an event with recognizable
        // placeholder values in the output.
        EXPECT_FALSE(model.GetEventByIdx(500, out));
        EXPECT_EQ(out.first.type, 0xFFFFFFFFu);
        EXPECT_EQ(out.first.severity, 4u);
        EXPECT_TRUE(model.GetEventByIdx(0, out));
        EXPECT_EQ(out.first.id, 1000u);
        // The index is a row of the list, so 1 selects the second event, id 999.
        model.eventModel()->setCurrentEventIdx(1);
        EXPECT_TRUE(model.eventModel()->hasInfo());
        EXPECT_EQ(model.eventModel()->data(model.eventModel()->index(0), qmx::gui::EventModel::eventId).toLongLong(), 999);
    });
}

TEST_F(EventsListModelTest, TheCacheKeepsTheMostRecentlyUsed)
{
    // Eight events more than the 8192 the cache holds, so that it can be filled to the limit with
    // rows left over.
    SetJournal(AuditJournal(8200));
    WithModel(
        [&](EventsListModel& model) {
            model.setEventSource(0);
            ASSERT_TRUE(Settled(model));
            // The 8200 events fill 82 pages exactly, so the last query of this loop comes back
            // empty.
            while (model.hasMoreData()) {
                model.needMoreData();
                ASSERT_TRUE(Settled(model));
            }
            ASSERT_EQ(model.rowCount(), 8200);
            qmx::gui::EventModel::EventDescriptionType out;
            for (int row = 0; row < 8192; ++row)
                ASSERT_TRUE(model.GetEventByIdx(row, out));
            EXPECT_EQ(model.CacheSize(), 8192u);
            ASSERT_TRUE(model.GetEventByIdx(0, out));   // refreshed: now the most recent
            // Row 0 has just been used again, which leaves row 1 as the one unused for longest.
            // Adding row 8192 therefore pushes out row 1 and the size stays at the limit.
            ASSERT_TRUE(model.GetEventByIdx(8192, out));
            EXPECT_EQ(model.CacheSize(), 8192u);
            // The cache is asked by event id, so each row is first turned into the id of its
            // event.
            EXPECT_TRUE(model.IsCached(model.EventAt(0).id));
            EXPECT_FALSE(model.IsCached(model.EventAt(1).id));
            EXPECT_TRUE(model.IsCached(model.EventAt(8192).id));
            // Reloads keep the cache.
            model.setEventSource(0);
            EXPECT_EQ(model.CacheSize(), 8192u);
        },
        false);
}

TEST_F(EventsListModelTest, ATimeErrorInAPeriodChangeStillReloads)
{
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        ASSERT_TRUE(Settled(model));
        const std::uint64_t request = model.RequestId();
        // With the anchor at the largest 64-bit value the next day cannot be worked out. The
        // period change must still start a reload, which the request number shows.
        model.SetPeriodAnchorForTest(std::numeric_limits<std::int64_t>::max());
        model.changePeriod(1, EventsListModel::Day);
        EXPECT_EQ(model.RequestId(), request + 1);
        ASSERT_TRUE(Settled(model));
        EXPECT_EQ(model.getPeriodName(EventsListModel::Month), QString("reports-Month"));
        // The invalid period shares the name of the entire period.
        EXPECT_EQ(model.getPeriodName(EventsListModel::InvalidPeriod), QString("reports-Entire period"));
    });
}

TEST_F(EventsListModelTest, WithoutAConnectionTheModelStillStands)
{
    SetJournal(AuditJournal(5));
    // Outside the application's run there is no product connection.
    EventsListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEventSource(0);
    // The load has to end even though nothing can answer it. It then reports no more data, so a
    // view does not keep asking.
    ASSERT_TRUE(Settled(model));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_FALSE(model.data(model.index(0), EventsListModel::event).isValid());
}

// The loader thread serving pages while live events arrive on the delivery thread.
TEST_F(EventsListModelTest, ThreadsPageWhileLiveEventsArrive)
{
    SetJournal(AuditJournal(1000));
    WithModel([&](EventsListModel& model) {
        model.setEventSource(0);
        // Pushes from a second thread, so live events arrive while pages are being requested and
        // loaded here.
        std::thread pusher([&] {
            for (int i = 0; i < 50; ++i)
                m_service.Core().PushEvent(Stored(0, kApplicationStarted));
        });
        // The 1000 stored events take ten full pages and an empty one, so twelve rounds cover them
        // with one to spare.
        for (int page = 0; page < 12; ++page) {
            ASSERT_TRUE(Settled(model));
            model.needMoreData();
        }
        pusher.join();
        // An event pushed early may come both with a page and as a live event. The total must
        // still be 1000 plus 50, and the set below shows that each id is listed once.
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 1050; }));
        const auto ids = RowIds(model);
        EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), 1050u);
    });
}

} // namespace
