// The stand-in's task manager over both transports: what it lists, how its simulated runs
// publish, custom scans, statistics and injected failures.

#include <stand_in_service.h>
#include <status_fixtures.h>
#include <wait.h>

#include "codec/task_codec.h"

#include <types/services/event_subscriber.h>
#include <types/services/task_manager.h>
#include <types/task_descriptors.h>

#include <uvo/rtl/object_base.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using uvo::types::string16_t;
using zolm_test::StandInService;
using zolm_test::StandInTransport;

// Drives a simulated task manager in a service seeded with four tasks and checks what a client
// sees. Calls go through interfaces taken from the service's remote locator, while run speed,
// custom scans and injected failures are set directly on service.Core(). Runs go on after the
// starting command returns and report through events, so tests that follow a run subscribe first,
// start it, poll the log for the closing event and then read lists, statistics or application
// information. The parameterised tests run once per transport; the TaskCodec tests need no service
// and check task records as JSON.
product_service::StandInTask Task(qmx::core::TaskId id, const char16_t* name, const char16_t* type,
                                  bool visible = true)
{
    product_service::StandInTask task = zolm_test::MakeTask(id, name, type);
    task.visible = visible;
    return task;
}

// The tasks are not in id order and 7 is hidden, so a list sorted by id, or one that shows hidden
// tasks, differs from the expected 2, 6, 1.
product_service::ServiceState Seed()
{
    product_service::ServiceState state;
    state.tasks.tasks = {Task(2, u"Scan_My_Computer", u"ODS"), Task(6, u"Update", u"Update"),
                         Task(7, u"Hidden_Scan", u"ODS", false), Task(1, u"File_Threat_Protection", u"OAS")};
    state.tasks.runStepMs = 5;
    return state;
}

// Keeps every event it is given, whole.
class EventLog final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    result_t OnMessageReceive(const qmx::Event& event) override
    {
        // Events arrive on a thread other than the test's. One lock covers both vectors, so they
        // stay equally long and m_threads[i] is the thread that delivered m_events[i].
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_threads.push_back(std::this_thread::get_id());
        return uvo::sOk;
    }
    result_t GetReceiverName(string16_t& name) const override
    {
        name = string16_t(u"log");
        return uvo::sOk;
    }
    std::vector<qmx::Event> Events()
    {
        // The copy is made under the lock, so a caller can walk it while new events are still
        // being added.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::vector<qmx::Event> m_events;
    std::vector<std::thread::id> m_threads;
};

// Reads an unsigned field of either width as 64 bits. A field that is absent or of another kind
// gives ~0, which matches no task id, state or progress used here, so comparisons with it simply
// fail.
std::uint64_t U64Field(const qmx::Event& event, std::uint32_t name)
{
    uvo::types::variant_t value;
    if (event.GetAdditionalData(static_cast<qmx::types::AdditionalName::Type>(name), value) != 0)
        return ~0ull;
    if (value.kind() == uvo::types::variant_kind::UInt64)
        return value.get<uvo::types::variant_kind::UInt64>();
    if (value.kind() == uvo::types::variant_kind::UInt32)
        return value.get<uvo::types::variant_kind::UInt32>();
    return ~0ull;
}

class StandInTaskManager : public ::testing::TestWithParam<StandInTransport> {
protected:
    // When an assertion here fails, gtest skips the test body but still calls TearDown.
    void SetUp() override
    {
        locator = service.RemoteLocator();
        ASSERT_TRUE(locator);
        manager = uvo::GetInterface<qmx::IQmxTaskManager>(locator.get()).object;
        ASSERT_TRUE(manager);
    }
    // Call this before the command under test, or the first events of its run could be missed. A
    // failed assertion leaves this helper but not the calling test.
    void Subscribe()
    {
        subscriber = uvo::GetInterface<qmx::IEventSubscriber>(locator.get()).object;
        ASSERT_TRUE(subscriber);
        qmx::EventFilter all;
        all.defaultEventTypes.clear();
        ASSERT_EQ(subscriber->Subscribe(log.get(), all), uvo::sOk);
    }
    void TearDown() override
    {
        // Null in tests that never called Subscribe. The receiver is withdrawn here, before the
        // fixture's members are destroyed.
        if (subscriber)
            subscriber->Unsubscribe(log.get());
    }
    // The (type, state or progress) pairs of one task's events.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> Story(qmx::core::TaskId id)
    {
        std::vector<std::pair<std::uint32_t, std::uint64_t>> story;
        for (const qmx::Event& e : log->Events()) {
            // An event without field 8 reads as ~0 and is dropped along with those of other tasks.
            if (U64Field(e, 8) != id)
                continue;
            // Progress is in field 34 for type 47 and in field 26 for type 42; for other types
            // field 9 is read. A type 47 event whose field 34 holds 20 becomes {47, 20}.
            const std::uint64_t detail = e.type == 47 ? U64Field(e, 34) : e.type == 42 ? U64Field(e, 26) : U64Field(e, 9);
            story.emplace_back(e.type, detail);
        }
        return story;
    }

    // Members are destroyed in reverse order, so the service, declared first, outlives the
    // locator, the interfaces and the log.
    StandInService service{GetParam(), Seed()};
    uvo::objptr_t<uvo::IServiceLocator> locator;
    uvo::objptr_t<qmx::IQmxTaskManager> manager;
    uvo::objptr_t<qmx::IEventSubscriber> subscriber;
    uvo::objptr_t<EventLog> log{new EventLog};
};

TEST_P(StandInTaskManager, ListsOnlyTheTasksTheUserSeesInTheServicesOrder)
{
    uvo::types::vector_t<qmx::core::TaskInfo> tasks;
    ASSERT_EQ(manager->GetTaskList(tasks), uvo::sOk);
    std::vector<qmx::core::TaskId> ids;
    for (const auto& task : tasks)
        ids.push_back(task.taskId);
    EXPECT_EQ(ids, (std::vector<qmx::core::TaskId>{2, 6, 1}));
    // Commands take a task's name or its id in decimal. The hidden task is refused as access
    // denied, not as unknown.
    EXPECT_EQ(manager->StartTask(string16_t(u"7")), uvo::errors::eAccessDenied);
}

TEST_P(StandInTaskManager, RunPublishesEachStateAfterTheCommandReturned)
{
    Subscribe();
    service.Core().tasks().SetRunStep(std::chrono::milliseconds(5));
    ASSERT_EQ(manager->StartTask(string16_t(u"Scan_My_Computer")), uvo::sOk);
    // The first run is still going, so a second start of the same task, now by id instead of name,
    // is refused. It must add no events either: the sequence expected below is that of one run.
    EXPECT_EQ(manager->StartTask(string16_t(u"2")), uvo::errors::eAlreadyDone);
    // The story is polled until its last entry is state 6. Early polls may find it empty, hence
    // the check before back().
    ASSERT_TRUE(zolm_test::WaitUntil([&] {
        const auto story = Story(2);
        return !story.empty() && story.back() == std::make_pair(1u, std::uint64_t{6});
    }));
    // States 0 and 1, five progress steps of 20, then states 5 and 6. Comparing the whole sequence
    // also catches a doubled, missing or reordered event.
    const std::vector<std::pair<std::uint32_t, std::uint64_t>> expected = {
        {1, 0}, {1, 1}, {47, 20}, {47, 40}, {47, 60}, {47, 80}, {47, 100}, {1, 5}, {1, 6}};
    EXPECT_EQ(Story(2), expected);
    // An event carrying the test's own thread id would mean that the receiver was called from
    // inside one of the test's calls.
    for (const auto& thread : log->Threads())
        EXPECT_NE(thread, std::this_thread::get_id());

    uvo::any_struct_t statistic;
    ASSERT_EQ(manager->GetStatistic(string16_t(u"Scan_My_Computer"), statistic), uvo::sOk);
    EXPECT_EQ(uvo::anydescrptr_cast<qmx::OxsStatistic>(statistic)->counters.scannedObjects, 1500u);
    qmx::ScanStatistic all;
    // No other scan ran in this service, so the total over all scans equals the 1500 of this one.
    ASSERT_EQ(manager->GetOdsStatistics(all), uvo::sOk);
    EXPECT_EQ(all.scannedObjects, 1500u);
}

TEST_P(StandInTaskManager, UpdateRunPublishesUpdateProgress)
{
    Subscribe();
    ASSERT_EQ(manager->StartTask(string16_t(u"6")), uvo::sOk);
    ASSERT_TRUE(zolm_test::WaitUntil([&] {
        const auto story = Story(6);
        return !story.empty() && story.back() == std::make_pair(1u, std::uint64_t{6});
    }));
    const auto story = Story(6);
    // Progress 100 is not the last entry, because the closing states follow it, so it is looked
    // for anywhere in the story.
    EXPECT_NE(std::find(story.begin(), story.end(), std::make_pair(42u, std::uint64_t{100})), story.end());
    EXPECT_TRUE(service.Core().appInfo().Get().rollbackAvailable);
}

// The main page reads the last full scan from the application information right after the
// scan's "stopped": only a full scan that ran to its end dates it, in seconds since 1970.
TEST_P(StandInTaskManager, OnlyACompletedFullScanDatesTheLastFullScan)
{
    struct Case {
        const char* what;
        bool custom;          // a custom scan rather than "Scan_My_Computer"
        bool stoppedByUser;   // a stop command ends the run before its end
        bool dated;
    };
    const Case cases[] = {
        {"full scan run to its end", false, false, true},
        {"full scan stopped by the user", false, true, false},
        {"custom scan run to its end", true, false, false},
    };
    Subscribe();
    constexpr std::uint64_t kLongAgo = 1500000000;
    for (const Case& c : cases) {
        // Reset for each case: the first case replaces the value with the current time, and the
        // later ones must find it untouched.
        service.Core().appInfo().Update([](qmx::AppInfo& info) { info.lastMyCompScanTime = kLongAgo; });
        // The slow step leaves time for the stop command to arrive while the scan is still
        // running.
        service.Core().tasks().SetRunStep(std::chrono::milliseconds(c.stoppedByUser ? 400 : 5));
        // The log is shared by all cases and task 2 runs in two of them. Without this starting
        // index the second case would take the first case's state 6 for its own.
        const std::size_t seen = log->Events().size();
        const auto before = static_cast<std::uint64_t>(std::time(nullptr));
        qmx::core::TaskId id = 2;
        if (c.custom)
            id = service.Core().tasks().StartCustomScan({u"/home/user"}, true, 1000);
        else
            ASSERT_EQ(manager->StartTask(string16_t(u"Scan_My_Computer")), uvo::sOk) << c.what;
        // The task's state changes since this case began.
        const auto reached = [&](std::uint64_t state) {
            // A fresh copy is taken at each poll. The log only grows, so the index stays valid.
            const auto events = log->Events();
            for (std::size_t i = seen; i < events.size(); ++i)
                if (events[i].type == 1 && U64Field(events[i], 8) == id && U64Field(events[i], 9) == state)
                    return true;
            return false;
        };
        if (c.stoppedByUser) {
            // The stop is sent once state 1 has been seen, so that it meets a run that has really
            // begun.
            ASSERT_TRUE(zolm_test::WaitUntil([&] { return reached(1); })) << c.what;
            ASSERT_EQ(manager->StopTask(string16_t(u"Scan_My_Computer")), uvo::sOk) << c.what;
        }
        ASSERT_TRUE(zolm_test::WaitUntil([&] { return reached(6); })) << c.what;
        const auto after = static_cast<std::uint64_t>(std::time(nullptr));
        // Read with no further wait after the state 6 event, so the date has to be stored before
        // that event goes out.
        const std::uint64_t dated = service.Core().appInfo().Get().lastMyCompScanTime;
        if (c.dated) {
            // The clock counts whole seconds, so a quick run may start and end on the same value;
            // both bounds are therefore inclusive.
            EXPECT_GE(dated, before) << c.what;
            EXPECT_LE(dated, after) << c.what;
        } else {
            EXPECT_EQ(dated, kLongAgo) << c.what;
        }
    }
}

TEST_P(StandInTaskManager, CustomScanIsCreatedRunAndRemovedWhileItsStatisticsStay)
{
    Subscribe();
    const auto id = service.Core().tasks().StartCustomScan({u"/home/user/Documents"}, true, 1234);
    // State 6 would be too early a signal here: the type 5 event comes last, and the list below
    // must no longer hold the task.
    ASSERT_TRUE(zolm_test::WaitUntil([&] {
        const auto story = Story(id);
        return !story.empty() && story.back().first == 5;
    }));
    const auto story = Story(id);
    EXPECT_EQ(story.front().first, 4u);
    uvo::types::vector_t<qmx::core::TaskInfo> tasks;
    ASSERT_EQ(manager->GetTaskList(tasks), uvo::sOk);
    for (const auto& task : tasks)
        EXPECT_NE(task.taskId, id);
    uvo::types::vector_t<uvo::any_struct_t> statistics;
    ASSERT_EQ(manager->GetStatistics(statistics), uvo::sOk);
    // Nothing else ran, so the one entry belongs to the custom scan and has outlived its task.
    ASSERT_EQ(statistics.size(), 1u);
    // This pointer and the settings pointer below refer to what the vector holds, so the vector
    // must stay unchanged while they are used.
    const auto* statistic = uvo::anydescrptr_cast<qmx::OxsStatistic>(statistics[0]);
    EXPECT_TRUE(statistic->isTemporary);
    EXPECT_EQ(statistic->taskId, id);
    const auto* settings = uvo::anydescrptr_cast<qmx::OdsScanSettings>(statistic->settings);
    ASSERT_EQ(settings->scanScope.size(), 1u);
    EXPECT_EQ(settings->scanScope[0].path, string16_t(u"/home/user/Documents"));
    EXPECT_EQ(manager->DeleteStatistic(*statistic), uvo::sOk);
    // The first call removed the entry, so the same record now finds nothing to delete.
    EXPECT_EQ(manager->DeleteStatistic(*statistic), uvo::errors::eNotFound);
}

TEST_P(StandInTaskManager, StartedCustomScanCarriesItsStarter)
{
    // With a step of 30 seconds the scan is still listed when the test looks; a short run could
    // already have been removed.
    service.Core().tasks().SetRunStep(std::chrono::seconds(30));
    const auto id = service.Core().tasks().StartCustomScan({u"/tmp"}, false, 4321);
    uvo::types::vector_t<qmx::core::TaskInfo> tasks;
    ASSERT_EQ(manager->GetTaskList(tasks), uvo::sOk);
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const auto& t) { return t.taskId == id; });
    ASSERT_NE(it, tasks.end());
    EXPECT_TRUE(it->isTemporary);
    ASSERT_TRUE(it->starter);
    EXPECT_EQ(it->starter->userId, 4321u);
}

TEST_P(StandInTaskManager, ScheduleFailureAndInjectedFailuresAnswerTheirCodes)
{
    auto task = Task(2, u"Scan_My_Computer", u"ODS");
    task.scheduleFails = true;
    // Takes the place of the seeded task 2, so the lookup by name below meets the failing
    // schedule.
    service.Core().tasks().PutTask(task);
    qmx::core::TaskSchedule schedule;
    // Failures are negative codes. Which one comes back is left open; what matters is that the
    // other task's schedule still answers.
    EXPECT_LT(manager->GetSchedule(string16_t(u"Scan_My_Computer"), schedule), 0);
    EXPECT_EQ(manager->GetSchedule(string16_t(u"Update"), schedule), uvo::sOk);

    // The failure is tied to one interface and method and is used up by one call, so the second
    // GetTaskList succeeds.
    service.Core().FailNextCall(qmx::IQmxTaskManager::iid, "GetTaskList", uvo::errors::eUnexpected);
    uvo::types::vector_t<qmx::core::TaskInfo> tasks;
    EXPECT_EQ(manager->GetTaskList(tasks), uvo::errors::eUnexpected);
    EXPECT_EQ(manager->GetTaskList(tasks), uvo::sOk);
}

TEST_P(StandInTaskManager, StrayStatisticEntriesTravelAsTheyAre)
{
    // One entry holds no object and the other holds scan settings instead of a statistic. A client
    // must receive both, in this order, even though neither is a usable statistic.
    service.Core().tasks().Update([](product_service::TasksState& s) {
        s.strayStatisticEntries.emplace_back();
        s.strayStatisticEntries.push_back(qmx::MakeDescribed(qmx::OdsScanSettings{}));
    });
    uvo::types::vector_t<uvo::any_struct_t> statistics;
    ASSERT_EQ(manager->GetStatistics(statistics), uvo::sOk);
    ASSERT_EQ(statistics.size(), 2u);
    EXPECT_EQ(statistics[0].object, nullptr);
    EXPECT_EQ(statistics[1].serid(), qmx::OdsScanSettings::kSerId);
}

TEST(StandInTaskStore, PlannedCustomScanRunsByItselfAndLeavesItsStatistics)
{
    product_service::ServiceState state;
    state.tasks.runStepMs = 2;
    product_service::PlannedCustomScan scan;
    scan.paths = {u"/srv/share"};
    scan.starterUid = 1000;
    scan.afterMs = 20;
    state.tasks.plannedCustomScans.push_back(scan);
    StandInService service(StandInTransport::kInProcess, std::move(state));
    // The visible list is empty before the scan starts as well as after it is removed, so the
    // statistics entry is what shows that it ran.
    ASSERT_TRUE(zolm_test::WaitUntil([&] {
        const auto entries = service.Core().tasks().StatisticEntries();
        return entries.size() == 1 && service.Core().tasks().VisibleTasks().empty();
    }));
    const auto entries = service.Core().tasks().StatisticEntries();
    EXPECT_TRUE(uvo::anydescrptr_cast<qmx::OxsStatistic>(entries[0])->isTemporary);
}

INSTANTIATE_TEST_SUITE_P(Transports, StandInTaskManager, zolm_test::kBothTransports, zolm_test::TransportName);

TEST(TaskCodec, TaskRecordRoundTripsWithEveryOptionalMember)
{
    namespace codec = uvo::remoting::codec;
    qmx::core::TaskInfo info;
    // 1099511627775 needs 40 bits, so an id cut to 32 bits would show.
    info.taskId = 0xFFFFFFFFFFull;
    info.taskName = string16_t(u"Scan");
    info.taskType = string16_t(u"ODS");
    info.state = 3;
    info.isTemporary = true;
    info.startTime = -5;
    info.carried9 = false;
    info.starter = qmx::core::TaskStarter{1000, string16_t(u"user")};
    info.carried18 = qmx::core::TaskCarriedRecord{1, string16_t(u"x"), 2, 3};
    info.carried19 = std::int64_t{-7};
    info.groupTaskName = string16_t(u"Group");
    info.cannotBeDeleted = true;
    info.carried24 = string16_t(u"y");
    qmx::OdsScanSettings settings;
    settings.scanScope.push_back({string16_t(u"/a"), false});
    settings.nameByScope = true;
    info.settings = qmx::MakeDescribed(settings);

    const qmx::core::TaskInfo back = codec::DecodeTaskInfo(codec::EncodeTaskInfo(info));
    // Both records are compared as text, so a member lost or altered in decoding shows up as a
    // difference.
    EXPECT_EQ(codec::WriteJson(codec::EncodeTaskInfo(back)), codec::WriteJson(codec::EncodeTaskInfo(info)));
    // The one optional member left unset above must come back unset, not as a default value.
    EXPECT_FALSE(back.carried20);
    const auto* decoded = uvo::anydescrptr_cast<qmx::OdsScanSettings>(back.settings);
    EXPECT_TRUE(decoded->nameByScope);
    EXPECT_EQ(decoded->scanScope[0].path, string16_t(u"/a"));
}

TEST(TaskCodec, MalformedRecordsAreRefused)
{
    namespace codec = uvo::remoting::codec;
    codec::JsonParser parser;
    for (const char* text : {R"({"taskId": -1})", R"({"state": "x"})", R"({"settings": {"serid": 1, "value": {}}})",
                             R"({"starter": 5})", R"({"cannotBeDeleted": 2})"}) {
        SCOPED_TRACE(text);
        Json::Value value;
        std::string error;
        // Each text is valid JSON, so the refusal has to come from the decoder: a negative id, a
        // text as state, settings under serid 1, a number as starter, and 2 where a boolean
        // belongs.
        ASSERT_TRUE(parser.Parse(text, value, error));
        EXPECT_THROW(codec::DecodeTaskInfo(value), codec::CodecError);
    }
    Json::Value counters(Json::arrayValue);
    counters.append(1);
    EXPECT_THROW(codec::DecodeScanStatistic(counters), codec::CodecError);
}

} // namespace
