// The backup actions against the stand-in service (both transports) for what the storage
// answers, and against a scripted backup service for the exact results, exceptions and
// calls made.

#include <gui/backup_manager/backup_actions.h>

#include <types/services/backup_manager.h>

#include <loader_objects.h>
#include <recording_tracer.h>
#include <stand_in_service.h>

#include <uvo/rtl/objptr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::BackupActions;

// The lookup by id answers with this code when it cannot settle on exactly one record. It and the
// next code have the top bit set, so as result_t they are negative, which is how the tests tell
// failure from success.
constexpr result_t kUnspecified = static_cast<result_t>(0x8000004Bu);
constexpr result_t kAccessDenied = static_cast<result_t>(0x80000045u);
constexpr std::uint64_t kMegabyte = 1048576u;

// Looks for a part of a text in everything the tracer has recorded so far. Traces of earlier calls
// in the same test count too, so a match shows that the text appeared at some time, not that the
// last call wrote it.
bool AnyTraceHas(const uvo_test::RecordingTracer& tracer, const std::string& part)
{
    const auto texts = tracer.Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// The application's own locator as the actions see it: the test's tracer.
struct TracingLocator : Locator {
    // Keeps the address of the tracer, which therefore has to outlive the locator; the fixtures
    // declare the tracer first.
    explicit TracingLocator(uvo_test::RecordingTracer& recording) { tracer = &recording; }
};

// An object with children plays the container: the lookup tests find it through the ids it lists
// there.
product_service::BackupObject Object(std::uint64_t id, std::uint64_t size = 0, std::vector<std::uint64_t> children = {})
{
    product_service::BackupObject object;
    object.info.id = id;
    object.info.size = size;
    object.info.path = uvo::types::string16_t(u"/home/user/file");
    object.children = std::move(children);
    return object;
}

// --- against the stand-in service ---------------------------------------------------------

class BackupActionsService : public ::testing::TestWithParam<StandInTransport> {
protected:
    // Sends a default-constructed settings record with the limit changed, so the other fields go
    // to the service with their default values.
    void SetLimit(std::uint32_t megabytes)
    {
        qmx::settings::BackupSettings settings;
        settings.sizeLimit = megabytes;
        m_service.Core().backup().SetSettings(settings);
    }

    // Lends the pointer without a reference of its own; m_remote keeps the locator alive for the
    // whole test.
    uvo::IServiceLocator* Remote() { return m_remote.get(); }

    // The order of these members matters. The remote locator is asked from the service, the local
    // one takes the address of the tracer, and the actions take the address of the local one. Each
    // must exist before the next, and destruction runs the other way round.
    StandInService m_service{GetParam()};
    uvo::objptr_t<uvo::IServiceLocator> m_remote = m_service.RemoteLocator();
    uvo_test::RecordingTracer m_tracer;
    TracingLocator m_local{m_tracer};
    BackupActions m_actions{&m_local};
};

struct FillCase {
    const char* name;
    std::uint32_t limitMegabytes;
    std::vector<std::uint64_t> sizes;
    std::uint32_t percent;
    bool almostFull;
};

// The percentage is cut to a whole number and not capped: 80.99 gives 80, and 150 of 100 MB gives
// 150. The warning follows the whole number, so 80 is still quiet and 81 is the first that counts
// as almost full. The last case has a limit of 4294967296 bytes, one more than 32 bits can hold;
// the bytes need 64-bit arithmetic to give 2147483648 * 100 / 4294967296 = 50.
TEST_P(BackupActionsService, FillPercentageIsStoredBytesAgainstTheLimit)
{
    const FillCase cases[] = {
        {"no limit", 0, {100 * kMegabyte}, 0, false},
        {"empty storage", 100, {}, 0, false},
        {"80 of 100 MB", 100, {40 * kMegabyte, 40 * kMegabyte}, 80, false},
        {"80.99 of 100 MB", 100, {80 * kMegabyte + 99 * kMegabyte / 100}, 80, false},
        {"81 of 100 MB", 100, {81 * kMegabyte}, 81, true},
        {"150 of 100 MB", 100, {100 * kMegabyte, 50 * kMegabyte}, 150, true},
        {"2 GiB of 4096 MB", 4096, {2147483648u}, 50, false},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The service lives through all cases of the test, so what the previous case stored has to
        // go first.
        m_service.Core().backup().Update([](product_service::BackupState& state) { state.objects.clear(); });
        std::uint64_t id = 1;
        for (const std::uint64_t size : c.sizes)
            m_service.Core().backup().Save(Object(id++, size));
        SetLimit(c.limitMegabytes);

        // A value that no case expects, so a call that leaves the output unwritten is noticed,
        // also where 0 is the answer.
        std::uint32_t percent = 12345;
        EXPECT_EQ(m_actions.GetBackupFillPercentage(Remote(), percent), uvo::sOk);
        EXPECT_EQ(percent, c.percent);
        EXPECT_EQ(m_actions.IsBackupAlmostFull(Remote()), c.almostFull);
    }
}

// The injected failure works as a probe. If the percentage were computed by listing the storage
// even without a limit, that listing would use up the failure and the call would not succeed. The
// explicit query at the end proves that it was still armed.
TEST_P(BackupActionsService, WithoutLimitTheStorageIsNotListed)
{
    SetLimit(0);
    m_service.Core().FailNextCall("Query", kAccessDenied);
    std::uint32_t percent = 7;
    EXPECT_EQ(m_actions.GetBackupFillPercentage(Remote(), percent), uvo::sOk);
    EXPECT_EQ(percent, 0u);
    // The injected failure is still waiting for the first listing.
    qmx::BackupItems items;
    EXPECT_EQ(m_actions.Query(Remote(), items), kAccessDenied);
}

// The storage holds 100 MB against a limit of 10, which is 1000 percent. A false from
// IsBackupAlmostFull can therefore come from nothing but the failed read, and the last line shows
// that the same storage does count as almost full once the reads work.
TEST_P(BackupActionsService, FailedReadsAreNotAlmostFull)
{
    m_service.Core().backup().Save(Object(1, 100 * kMegabyte));
    SetLimit(10);
    for (const char* operation : {"GetSettings", "Query"}) {
        SCOPED_TRACE(operation);
        m_service.Core().FailNextCall(operation, kAccessDenied);
        std::uint32_t percent = 7;
        EXPECT_EQ(m_actions.GetBackupFillPercentage(Remote(), percent), kAccessDenied);
        EXPECT_EQ(percent, 0u);
        // An injected failure is spent on one call, and the percentage above has used it, so it is
        // armed again.
        m_service.Core().FailNextCall(operation, kAccessDenied);
        EXPECT_FALSE(m_actions.IsBackupAlmostFull(Remote()));
    }
    EXPECT_TRUE(m_actions.IsBackupAlmostFull(Remote()));
}

struct LookupCase {
    const char* name;
    std::vector<product_service::BackupObject> objects;
    result_t result;
    std::uint64_t foundId;   // 0: the record stays as it was
};

// An exact match on the id goes before a container that lists it: with object 42 and container 9
// both present, the answer is 42. Only when no object has the id do the containers count, and then
// there must be exactly one. Two candidates at either step are as much a failure as none.
TEST_P(BackupActionsService, LookupByIdTakesTheObjectOrItsOneContainer)
{
    const std::uint64_t id = 42;
    const LookupCase cases[] = {
        {"the object itself", {Object(7), Object(id), Object(9, 0, {id})}, uvo::sOk, id},
        {"its container", {Object(7), Object(9, 0, {3, id})}, uvo::sOk, 9},
        {"two objects of the id, a container ignored", {Object(id), Object(id), Object(9, 0, {id})}, kUnspecified, 0},
        {"two containers", {Object(8, 0, {id}), Object(9, 0, {id})}, kUnspecified, 0},
        {"nothing", {Object(7), Object(9, 0, {3})}, kUnspecified, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is replaced at once, which also puts in two objects with the same id.
        m_service.Core().backup().Update([&](product_service::BackupState& state) { state.objects = c.objects; });
        qmx::BackupItemInfo item;
        // No object in the table has the id 1, so finding it again after the call proves that a
        // failed lookup left the record alone.
        item.id = 1;
        EXPECT_EQ(m_actions.Query(Remote(), id, item), c.result);
        EXPECT_EQ(item.id, c.foundId == 0 ? 1u : c.foundId);
    }
    EXPECT_TRUE(AnyTraceHas(m_tracer, "backupItems.size() == 1"));
}

// Container 9 does list 42, and the failure is injected for a single call. A lookup that went on
// to the containers after the failed first query would succeed with 9; the result and the
// untouched id 0 show that it stops.
TEST_P(BackupActionsService, LookupStopsAtAFailedQuery)
{
    m_service.Core().backup().Save(Object(9, 0, {42}));
    m_service.Core().FailNextCall("Query", kAccessDenied);
    qmx::BackupItemInfo item;
    EXPECT_EQ(m_actions.Query(Remote(), 42, item), kAccessDenied);
    EXPECT_EQ(item.id, 0u);
    EXPECT_TRUE(AnyTraceHas(m_tracer, "Query(remoteSl, exactFilter, backupItems)"));
}

TEST_P(BackupActionsService, RestoreAndRemoveReachTheStorage)
{
    for (std::uint64_t id : {1, 2, 3, 4})
        m_service.Core().backup().Save(Object(id));
    // The code is one the service returns for this object alone, to see that it reaches the caller
    // unchanged and that the object stays stored.
    m_service.Core().backup().SetRestoreResult(2, static_cast<result_t>(0x80010105u));

    EXPECT_EQ(m_actions.Restore(Remote(), 1), uvo::sOk);
    EXPECT_EQ(m_actions.Restore(Remote(), 2), static_cast<result_t>(0x80010105u));
    // Object 1 left by its restore and 3 by this call, while 2 stays because its restore failed,
    // so 2 and 4 remain. The unknown id 99 does not turn the removal into a failure.
    EXPECT_EQ(m_actions.Remove(Remote(), {3, 99}), uvo::sOk);
    EXPECT_EQ(m_service.Core().backup().Ids(), (std::vector<std::uint64_t>{2, 4}));

    qmx::settings::BackupSettings settings;
    // Overwritten first, so that the 90 checked below has to come from the service.
    settings.storagePeriod = 0;
    EXPECT_EQ(m_actions.GetSettings(Remote(), settings), uvo::sOk);
    EXPECT_EQ(settings.storagePeriod, 90u);
    EXPECT_EQ(m_actions.RemoveAll(Remote()), uvo::sOk);
    EXPECT_TRUE(m_service.Core().backup().Ids().empty());
}

// The remote locator was obtained before the stop and is still held, so the calls are made on a
// valid pointer whose service has gone. The tests ask just for a negative result, not for a
// particular code.
TEST_P(BackupActionsService, AGoneServiceFailsEveryOperation)
{
    m_service.Stop();
    qmx::BackupItems items;
    qmx::BackupItemInfo item;
    qmx::settings::BackupSettings settings;
    std::uint32_t percent = 0;
    EXPECT_LT(m_actions.RemoveAll(Remote()), 0);
    EXPECT_LT(m_actions.Restore(Remote(), 1), 0);
    EXPECT_LT(m_actions.GetSettings(Remote(), settings), 0);
    EXPECT_LT(m_actions.Query(Remote(), items), 0);
    EXPECT_LT(m_actions.Query(Remote(), 1, item), 0);
    EXPECT_LT(m_actions.GetBackupFillPercentage(Remote(), percent), 0);
    EXPECT_FALSE(m_actions.IsBackupAlmostFull(Remote()));
    // One id is needed here: an empty list succeeds without any call and would not notice that the
    // service is gone.
    EXPECT_LT(m_actions.Remove(Remote(), {1}), 0);
    EXPECT_TRUE(AnyTraceHas(m_tracer, "Cannot get qmx.IQmxtBackupManager"));
    EXPECT_TRUE(AnyTraceHas(m_tracer, "Cannot get IQmxBackupConfigurator interface"));
}

// No state: one object serves several threads at once.
TEST_P(BackupActionsService, ConcurrentCallsOnOneObject)
{
    // Twenty objects of 5 MB fill the limit of 100 MB exactly, so each thread must see an almost
    // full storage. Each object lists its own id plus 100, so looking up 101 finds no object of
    // that id and must go on to container 1, which makes every lookup take both steps.
    for (std::uint64_t id = 1; id <= 20; ++id)
        m_service.Core().backup().Save(Object(id, 5 * kMegabyte, {id + 100}));
    SetLimit(100);
    std::vector<std::thread> threads;
    // The threads count their mismatches here, and the test checks the sum after they have been
    // joined.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                qmx::BackupItemInfo item;
                // The threads start at different objects: for round 0 the ids are 1, 6, 11 and 16.
                // Each then walks on and wraps after 20, so different lookups overlap in time.
                const std::uint64_t id = 1 + static_cast<std::uint64_t>((t * 25 + round) % 20);
                if (m_actions.Query(Remote(), id + 100, item) != uvo::sOk || item.id != id)
                    ++wrong;
                if (!m_actions.IsBackupAlmostFull(Remote()))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, BackupActionsService, kBothTransports, TransportName);

// --- against a scripted service -----------------------------------------------------------

// Answers each operation with `result`, or throws when `raise` is set; counts the calls.
class ScriptedBackup final : public qmx::IQmxBackupManager, public qmx::IQmxBackupConfigurator {
public:
    // The counts are constants and no release reports zero, so the callers' references do not
    // govern the lifetime; the fixture owns the object.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }

    // The filter is ignored, so the query for the exact id and the one for containers get the same
    // answer. The items are filled in even when `result` is a failure.
    result_t Query(const qmx::QueryFilter&, qmx::BackupItems& items) override
    {
        Enter();
        items = answer;
        return result;
    }
    result_t Remove(const qmx::QueryFilter&) override { return Enter(), result; }
    result_t Remove(const uvo::types::vector_t<std::uint64_t>& ids) override
    {
        Enter();
        removed.assign(ids.begin(), ids.end());
        return result;
    }
    result_t Restore(qmx::BackupId, uvo::types::string16_t& text) override
    {
        Enter();
        text = u"service text";
        return result;
    }
    result_t Reserved3() override { return uvo::errors::eNotImplemented; }
    result_t GetSettings(qmx::settings::BackupSettings& settings) override
    {
        Enter();
        // The limit must not be zero, or GetBackupFillPercentage would finish without listing the
        // storage and its second call would go unexercised.
        settings.sizeLimit = 1;
        return result;
    }

    result_t result = uvo::sOk;
    bool raise = false;
    int calls = 0;
    qmx::BackupItems answer;
    std::vector<std::uint64_t> removed;

private:
    // Counts before it throws, so calls that end in an exception are included.
    void Enter()
    {
        ++calls;
        if (raise)
            throw std::bad_alloc();
    }
};

class ScriptedLocator final : public uvo::IServiceLocator {
public:
    explicit ScriptedLocator(ScriptedBackup& backup) : m_backup(backup) {}
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // The casts matter because the service object has two interface bases at different addresses:
    // the caller reads the void pointer as the interface it asked for, so it must point to that
    // base. Lookups are counted even for an unknown interface.
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        ++lookups;
        if (iid == qmx::IQmxBackupManager::iid)
            *object = static_cast<qmx::IQmxBackupManager*>(&m_backup);
        else if (iid == qmx::IQmxBackupConfigurator::iid)
            *object = static_cast<qmx::IQmxBackupConfigurator*>(&m_backup);
        else
            return uvo::errors::eNoInterface;
        return uvo::sOk;
    }
    int lookups = 0;

private:
    ScriptedBackup& m_backup;
};

class BackupActionsScripted : public ::testing::Test {
protected:
    ScriptedBackup m_backup;
    ScriptedLocator m_remote{m_backup};
    uvo_test::RecordingTracer m_tracer;
    TracingLocator m_local{m_tracer};
    BackupActions m_actions{&m_local};
};

// One row per operation, run by the same loops below. The lambdas capture nothing, which lets them
// convert to the plain function pointer.
struct Operation {
    const char* name;
    result_t (*run)(BackupActions&, uvo::IServiceLocator*);
    bool passesSuccessThrough;   // a non-zero success comes back as it is, not as 0
    const char* exceptionTrace;
};

const Operation kOperations[] = {
    {"RemoveAll", [](BackupActions& a, uvo::IServiceLocator* sl) { return a.RemoveAll(sl); }, false,
     "RemoveAll failed to remove all backup items"},
    {"Restore", [](BackupActions& a, uvo::IServiceLocator* sl) { return a.Restore(sl, 5); }, true,
     "Restore failed to restore backup items"},
    {"GetSettings",
     [](BackupActions& a, uvo::IServiceLocator* sl) {
         qmx::settings::BackupSettings settings;
         return a.GetSettings(sl, settings);
     },
     false, "GetSettings"},
    {"Query",
     [](BackupActions& a, uvo::IServiceLocator* sl) {
         qmx::BackupItems items;
         return a.Query(sl, qmx::QueryFilter(), items);
     },
     false, "Query cannot get backup items list"},
    {"GetBackupFillPercentage",
     [](BackupActions& a, uvo::IServiceLocator* sl) {
         std::uint32_t percent = 0;
         return a.GetBackupFillPercentage(sl, percent);
     },
     // The settings read catches first.
     false, "GetSettings"},
    {"Remove", [](BackupActions& a, uvo::IServiceLocator* sl) { return a.Remove(sl, {1, 2, 3}); }, true,
     "Remove failed to remove 3 items from backup"},
};

// The value 3 is a success other than 0. Restore and Remove hand it on as it is, while the others
// turn it into 0. A failure comes back unchanged from each operation.
TEST_F(BackupActionsScripted, ServiceResultsComeBackAsTheOperationPromises)
{
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        m_backup.result = kAccessDenied;
        EXPECT_EQ(op.run(m_actions, &m_remote), kAccessDenied);
        m_backup.result = 3;
        EXPECT_EQ(op.run(m_actions, &m_remote), op.passesSuccessThrough ? 3 : uvo::sOk);
    }
}

// The std::bad_alloc thrown by the service must not leave the actions: it becomes eOutOfMemory,
// with a trace naming the operation. The yes-or-no question has no room for an error and answers
// false.
TEST_F(BackupActionsScripted, AnExceptionIsAFailureNotASuccess)
{
    m_backup.raise = true;
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(m_actions, &m_remote), uvo::errors::eOutOfMemory);
        EXPECT_TRUE(AnyTraceHas(m_tracer, op.exceptionTrace));
    }
    EXPECT_FALSE(m_actions.IsBackupAlmostFull(&m_remote));
}

// An empty list is answered with success before the locator is even asked for the service, which
// is why both counters stay at 0. The second half checks that ids reach the service unchanged up
// to the largest 64-bit value.
TEST_F(BackupActionsScripted, RemovingNothingMakesNoCall)
{
    EXPECT_EQ(m_actions.Remove(&m_remote, {}), uvo::sOk);
    EXPECT_EQ(m_remote.lookups, 0);
    EXPECT_EQ(m_backup.calls, 0);
    EXPECT_TRUE(AnyTraceHas(
        m_tracer,
        "result_t qmx::gui::BackupActions::Remove(uvo::IServiceLocator*, const std::vector<long unsigned int>&)0"));

    EXPECT_EQ(m_actions.Remove(&m_remote, {7, 0xFFFFFFFFFFFFFFFFu}), uvo::sOk);
    EXPECT_EQ(m_backup.removed, (std::vector<std::uint64_t>{7, 0xFFFFFFFFFFFFFFFFu}));
}

// Two exact matches already settle the failure, so one query is enough. With an empty answer the
// lookup also asks for containers, which adds two calls and makes three in all.
TEST_F(BackupActionsScripted, TwoExactMatchesAskNoFurther)
{
    m_backup.answer.resize(2);
    qmx::BackupItemInfo item;
    EXPECT_EQ(m_actions.Query(&m_remote, 1, item), kUnspecified);
    EXPECT_EQ(m_backup.calls, 1);
    m_backup.answer.clear();
    EXPECT_EQ(m_actions.Query(&m_remote, 1, item), kUnspecified);
    EXPECT_EQ(m_backup.calls, 3);
}

// The failure must be recorded at warning level with exactly this text, so the records are
// compared by level and text, not by a substring.
TEST_F(BackupActionsScripted, AFailedRemovalIsAWarning)
{
    m_backup.result = kAccessDenied;
    EXPECT_EQ(m_actions.Remove(&m_remote, {1}), kAccessDenied);
    const auto messages = m_tracer.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const uvo_test::TraceRecord& r) {
        return r.level == uvo::trace_level::warning && r.text == "Cannot remove items from backup";
    }));
}

} // namespace
