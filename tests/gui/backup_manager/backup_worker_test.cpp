// The storage rows and the storage model's worker: the display lines of a row, and every
// request of the worker against the stand-in service (both transports), with the
// connection taken away where a test says so.

#include <gui/backup_manager/backup_actions_worker.h>
#include <gui/backup_manager/one_item_info.h>

#include <types/services/backup_manager.h>

#include <loader_objects.h>
#include <recording_tracer.h>
#include <stand_in_service.h>

#include <uvo/rtl/exceptions.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::BackupActionsWorker;
using qmx::gui::OneItemInfo;

// Both codes have the top bit set, so as result_t they are negative, which is how the tests below
// tell a failure from success.
constexpr result_t kAlreadyExists = static_cast<result_t>(0x80010105u);
constexpr result_t kAccessDenied = static_cast<result_t>(0x80000045u);
// 2026-01-02 03:04:05 UTC in ticks since 1601.
constexpr std::int64_t kAdded = 116444736000000000 + std::int64_t{1767323045} * 10000000;

// The English texts, UTC and a UTF-8 locale for the whole program: rows translate their
// labels once per process.
class RowsEnvironment : public ::testing::Environment {
public:
    // This runs before the first test. The application object has to exist before the translator
    // is installed, and the translator has to be in place before the first row is built, because a
    // row built earlier would fix untranslated labels for the whole process.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::setlocale(LC_ALL, "C.UTF-8");
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        ASSERT_TRUE(m_translator.load(QStringLiteral(ZOLM_EN_QM)));
        QCoreApplication::installTranslator(&m_translator);
    }
    void TearDown() override
    {
        // The translator is taken out while the application still exists, since removal works on
        // the application instance.
        QCoreApplication::removeTranslator(&m_translator);
        m_app.reset();
    }

private:
    // QCoreApplication keeps a reference to the argument count and uses the argument array for as
    // long as it lives, so these are members declared ahead of m_app and not locals of SetUp.
    int m_argc = 1;
    char m_name[32] = "backup_worker_test";
    // As for main, the entry after the last argument is null.
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    QTranslator m_translator;
};

// Registration happens during static initialization, so the environment is known before the tests
// are run. GoogleTest takes ownership of the object, and nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RowsEnvironment);

// Only the id and the path vary. The expected lines and names in the tests below repeat the fixed
// values, so a change here has to be made there too.
qmx::BackupItemInfo Item(std::uint64_t id, const char16_t* path = u"/home/user/a.out")
{
    qmx::BackupItemInfo item;
    item.id = id;
    item.path = uvo::types::string16_t(path);
    item.detectionName = uvo::types::string8_t("Trojan.Test");
    item.dateAdded = kAdded;
    item.size = 1024;
    return item;
}

struct RowCase {
    const char* name;
    qmx::BackupItemInfo item;
    std::uint32_t storagePeriod;
    QStringList lines;
};

// The lines come in a fixed order: path, date added, removal date, size. A period of 0 leaves out
// just the removal line, while a date that cannot be computed drops its own line and every line
// after it.
TEST(BackupRow, LinesShowPathDatesAndSize)
{
    // Takes the item by value and returns the changed copy, so that a case can alter one field
    // inside the table.
    auto with = [](qmx::BackupItemInfo item, auto change) {
        change(item);
        return item;
    };
    // For 90 days from January 2, 2026: 29 days reach January 31, 28 more February 28, 31 more
    // March 31, and the last 2 April 2. The period 0xFFFFFFFF is 4294967295 days of 864000000000
    // ticks, about 3.7e21, more than a signed 64-bit count can hold. In the literals a hex escape
    // swallows every hex digit that follows, so the dash after \x7F and the x after \xD800 also
    // end the escape.
    const RowCase cases[] = {
        {"no storage period", Item(1), 0,
         {"Path: /home/user/a.out", "Date added: 01/02/2026 03:04 AM", "File size: 1024"}},
        {"90 days", Item(1), 90,
         {"Path: /home/user/a.out", "Date added: 01/02/2026 03:04 AM", "Will be removed on: 04/02/2026",
          "File size: 1024"}},
        {"control bytes escaped, others kept",
         with(Item(1, u"/tmp/a\nb\tc\a\b\v\f\r\x1B\x7F-\u0444\u0430\u0439\u043B"), [](auto&) {}), 0,
         {QString::fromUtf8("Path: /tmp/a\\nb\\tc\\a\\b\\v\\f\\r\x1B\x7F-\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"),
          "Date added: 01/02/2026 03:04 AM", "File size: 1024"}},
        {"a lone surrogate becomes ?", Item(1, u"/tmp/\xD800x"), 0,
         {"Path: /tmp/?x", "Date added: 01/02/2026 03:04 AM", "File size: 1024"}},
        {"size 0", with(Item(1), [](auto& i) { i.size = 0; }), 0,
         {"Path: /home/user/a.out", "Date added: 01/02/2026 03:04 AM", "File size: 0"}},
        {"a date before 1601 ends the lines", with(Item(1), [](auto& i) { i.dateAdded = -5; }), 90,
         {"Path: /home/user/a.out"}},
        {"a period beyond the clock ends the lines", Item(1), 0xFFFFFFFFu,
         {"Path: /home/user/a.out", "Date added: 01/02/2026 03:04 AM"}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OneItemInfo row(c.item, c.storagePeriod);
        EXPECT_EQ(row.additionalInfo, c.lines);
        EXPECT_EQ(row.objectId, c.item.id);
        EXPECT_EQ(row.path, c.item.path);
        // A new row starts unmarked and without an error, whatever lines it managed to build.
        EXPECT_FALSE(row.toRemove);
        EXPECT_TRUE(row.errorInfo.isEmpty());
    }
}

TEST(BackupRow, NameAndDangerLevelAreTheServiceBytes)
{
    // The level 200 does not fit a signed byte and wraps to 200 - 256 = -56. The byte 0xFF cannot
    // occur in valid UTF-8, so the name has to come out just as QString::fromUtf8 decodes it.
    qmx::BackupItemInfo item = Item(7);
    item.dangerLevel = 200;
    item.detectionName = uvo::types::string8_t("Bad\xFFName");
    const OneItemInfo row(item, 0);
    EXPECT_EQ(row.dangerLevel, static_cast<qint8>(-56));
    EXPECT_EQ(row.detectName, QString::fromUtf8("Bad\xFFName"));
}

// --- the worker ---------------------------------------------------------------------------

struct TracingLocator : Locator {
    // The locator is given the address of the caller's tracer, so the tracer has to outlive it.
    explicit TracingLocator(uvo_test::RecordingTracer& recording) { tracer = &recording; }
};

product_service::BackupObject Object(std::uint64_t id)
{
    product_service::BackupObject object;
    object.info = Item(id);
    return object;
}

class BackupWorker : public ::testing::TestWithParam<StandInTransport> {
protected:
    // Reaches the service's state directly, past the worker and its connection, so a test can
    // still inspect the store after the connection is taken away.
    product_service::BackupStore& Store() { return m_service.Core().backup(); }

    // Ids start at 1 on each call, so a second call saves the low ids again and does not continue
    // after the highest one.
    void Fill(std::uint64_t count)
    {
        for (std::uint64_t id = 1; id <= count; ++id)
            Store().Save(Object(id));
    }

    static QVariant Ids(const std::vector<ulong>& ids)
    {
        return QVariant::fromValue(qmx::gui::BackupIdList(ids.begin(), ids.end()));
    }

    static qmx::gui::RestoreErrors ErrorsOf(const QSignalSpy& spy)
    {
        // Reads the first emission only, so the caller must have checked that there is one. Later
        // emissions are read through spy.at(n) in the tests themselves.
        return spy.at(0).at(0).value<qmx::gui::RestoreErrors>();
    }

    static qmx::gui::QBackupInfo RowsOf(const QSignalSpy& spy) { return spy.at(0).at(0).value<qmx::gui::QBackupInfo>(); }

    // Members are destroyed in reverse order, so the worker goes first, while the locator, the
    // tracer, the counter and the service it was given are still there.
    StandInService m_service{GetParam()};
    uvo_test::RecordingTracer m_tracer;
    TracingLocator m_local{m_tracer};
    // The calls after `m_connectedCalls` find no connection.
    std::atomic<int> m_connectedCalls{1 << 30};
    // The connection function runs again for each connection the worker asks for. fetch_sub
    // returns the value before the subtraction: starting from 2, the calls see 2, 1 and 0, and the
    // third one throws. The default is too large to run out in a test.
    BackupActionsWorker m_worker{&m_local, [this] {
                                     if (m_connectedCalls.fetch_sub(1) <= 0)
                                         throw uvo::RuntimeError("test", 1,
                                                                 uvo::types::string16_t(u"No connection to product"));
                                     return m_service.RemoteLocator();
                                 }};
};

// The 250 ids go out as 100, 100 and 50. A failure in the first batch leaves 250 objects, in the
// second 150, in the third 50.
TEST_P(BackupWorker, RemovalGoesInBatchesAndAFailedBatchStopsTheRest)
{
    struct Case {
        const char* name;
        int failingBatch;   // -1: none
        std::size_t left;
    };
    for (const Case& c : {Case{"all three", -1, 0}, Case{"the first fails", 0, 250}, Case{"the second fails", 1, 150},
                          Case{"the third fails", 2, 50}}) {
        SCOPED_TRACE(c.name);
        Store().Update([](product_service::BackupState& state) { state.objects.clear(); });
        Fill(250);
        // Queued answers are used up in order, so an sOk for each earlier batch moves the failure
        // to the right call. For batch 2 the queue is sOk, sOk, kAccessDenied, and the last batch
        // uses up the final entry, which leaves none for the next case.
        for (int batch = 0; batch < c.failingBatch; ++batch)
            m_service.Core().FailNextCall("RemoveByIds", uvo::sOk);
        if (c.failingBatch >= 0)
            m_service.Core().FailNextCall("RemoveByIds", kAccessDenied);
        std::vector<ulong> ids;
        for (ulong id = 1; id <= 250; ++id)
            ids.push_back(id);

        // The spy is created anew for each case so that its count starts at zero. The worker is
        // called directly and emits before it returns, so no event loop is needed.
        QSignalSpy finished(&m_worker, &BackupActionsWorker::BackupRemoveFinished);
        m_worker.RemoveFromBackup(Ids(ids));
        EXPECT_EQ(finished.count(), 1);
        const std::vector<std::uint64_t> left = Store().Ids();
        ASSERT_EQ(left.size(), c.left);
        // What stays is a tail: the batches before the failing one went, in order.
        if (!left.empty()) {
            // With 150 left the first remaining id is 251 - 150 = 101, the start of the second
            // batch.
            EXPECT_EQ(left.front(), 251 - c.left);
        }
    }
}

TEST_P(BackupWorker, RestoreReportsOnlyTheFailures)
{
    Fill(3);
    Store().SetRestoreResult(2, kAlreadyExists);
    QSignalSpy finished(&m_worker, &BackupActionsWorker::BackupRestoreFinished);
    m_worker.RestoreFromBackup(Ids({1, 2, 3}));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(ErrorsOf(finished), (qmx::gui::RestoreErrors{{2, kAlreadyExists}}));
    // Restored objects leave the store, and the one that failed stays.
    EXPECT_EQ(Store().Ids(), (std::vector<std::uint64_t>{2}));

    Fill(1);
    m_worker.RestoreFromBackup(Ids({1}));
    ASSERT_EQ(finished.count(), 2);
    // When nothing failed the signal carries an invalid QVariant, not an empty map, so a receiver
    // has to check for that before it reads errors.
    EXPECT_FALSE(finished.at(1).at(0).isValid());
}

TEST_P(BackupWorker, AnInterruptedRestoreMarksWhatItDidNotRestore)
{
    Fill(4);
    Store().SetRestoreResult(1, kAlreadyExists);
    // The first two restores reach the service; the third finds the connection gone.
    m_connectedCalls = 2;
    QSignalSpy finished(&m_worker, &BackupActionsWorker::BackupRestoreFinished);
    m_worker.RestoreFromBackup(Ids({1, 2, 3, 4}));
    ASSERT_EQ(finished.count(), 1);
    // Id 1 keeps the service's own answer, 2 was restored and is not listed, 3 met the missing
    // connection, and 4 was never tried but gets the same code as 3.
    const qmx::gui::RestoreErrors errors = ErrorsOf(finished);
    EXPECT_EQ(errors.keys(), (QList<qulonglong>{1, 3, 4}));
    EXPECT_EQ(errors.value(1), kAlreadyExists);
    EXPECT_LT(errors.value(3), 0);
    EXPECT_EQ(errors.value(4), errors.value(3));
    EXPECT_EQ(Store().Ids(), (std::vector<std::uint64_t>{1, 3, 4}));
}

// Loading and adding stay silent without a connection, while removal and restore still report
// their end, and restore lists every requested id as failed.
TEST_P(BackupWorker, WithoutConnectionOnlyTheFinishedSignalsCome)
{
    Fill(2);
    m_connectedCalls = 0;
    QSignalSpy loaded(&m_worker, &BackupActionsWorker::BackupDataLoaded);
    QSignalSpy added(&m_worker, &BackupActionsWorker::BackupDataAdded);
    QSignalSpy removed(&m_worker, &BackupActionsWorker::BackupRemoveFinished);
    QSignalSpy restored(&m_worker, &BackupActionsWorker::BackupRestoreFinished);
    m_worker.FillBackupInfo();
    m_worker.AddToBackup(Ids({1}));
    m_worker.RemoveFromBackup(Ids({1}));
    m_worker.RestoreFromBackup(Ids({1, 2}));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(restored.count(), 1);
    EXPECT_EQ(ErrorsOf(restored).keys(), (QList<qulonglong>{1, 2}));
    EXPECT_EQ(Store().Ids().size(), 2u);
}

TEST_P(BackupWorker, EmptyRequests)
{
    QSignalSpy added(&m_worker, &BackupActionsWorker::BackupDataAdded);
    QSignalSpy removed(&m_worker, &BackupActionsWorker::BackupRemoveFinished);
    QSignalSpy restored(&m_worker, &BackupActionsWorker::BackupRestoreFinished);
    // Nothing may reach the service.
    m_service.Core().FailNextCall("RemoveByIds", kAccessDenied);
    m_service.Core().FailNextCall("Restore", kAccessDenied);
    // Three forms of an empty request: a list without ids, an invalid variant, and a variant of
    // another type. All have to be answered alike, with one signal each and no call to the
    // service.
    for (const QVariant& nothing : {Ids({}), QVariant(), QVariant(QStringLiteral("not ids"))}) {
        m_worker.AddToBackup(nothing);
        m_worker.RemoveFromBackup(nothing);
        m_worker.RestoreFromBackup(nothing);
    }
    ASSERT_EQ(added.count(), 3);
    for (const auto& emission : added)
        EXPECT_TRUE(emission.at(0).value<qmx::gui::QBackupInfo>()->isEmpty());
    EXPECT_EQ(removed.count(), 3);
    ASSERT_EQ(restored.count(), 3);
    for (const auto& emission : restored)
        EXPECT_FALSE(emission.at(0).isValid());
    // The object is saved so that the Restore below has something real to work on. Its
    // kAccessDenied then shows that the failure queued above is still waiting, so none of the
    // worker's restores used it up.
    Fill(1);
    uvo::types::string16_t text;
    auto manager = uvo::GetInterface<qmx::IQmxBackupManager>(m_service.RemoteLocator().get()).object;
    EXPECT_EQ(manager->Restore(1, text), kAccessDenied);
}

TEST_P(BackupWorker, TheListComesWithTheStoragePeriod)
{
    Fill(3);
    QSignalSpy loaded(&m_worker, &BackupActionsWorker::BackupDataLoaded);
    m_worker.FillBackupInfo();
    ASSERT_EQ(loaded.count(), 1);
    const auto rows = RowsOf(loaded);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(2).objectId, 3u);
    // Four lines mean that the storage period arrived, because the removal date is among them.
    // When the settings cannot be read the list still comes, with three lines per row.
    EXPECT_EQ(rows->at(0).additionalInfo.size(), 4);

    m_service.Core().FailNextCall("GetSettings", kAccessDenied);
    m_worker.FillBackupInfo();
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.at(1).at(0).value<qmx::gui::QBackupInfo>()->at(0).additionalInfo.size(), 3);

    // A failed listing is an empty storage.
    m_service.Core().FailNextCall("Query", kAccessDenied);
    m_worker.FillBackupInfo();
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_TRUE(loaded.at(2).at(0).value<qmx::gui::QBackupInfo>()->isEmpty());
}

TEST_P(BackupWorker, SavedObjectsGetRowsAlsoWithoutDetails)
{
    Store().Save(Object(5));
    product_service::BackupObject container = Object(8);
    // Id 6 exists only as a child of 8 and is not saved on its own.
    container.children = {6};
    Store().Save(container);
    QSignalSpy added(&m_worker, &BackupActionsWorker::BackupDataAdded);
    m_worker.AddToBackup(Ids({5, 6, 77}));
    ASSERT_EQ(added.count(), 1);
    const auto rows = RowsOf(added);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0).objectId, 5u);
    EXPECT_EQ(rows->at(0).detectName, QStringLiteral("Trojan.Test"));
    // A packed object shows as its container.
    EXPECT_EQ(rows->at(1).objectId, 8u);
    // The service knows nothing of id 77, yet it still gets a row, with its id and an empty name,
    // so the result has one row for each requested id.
    EXPECT_EQ(rows->at(2).objectId, 77u);
    EXPECT_TRUE(rows->at(2).detectName.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transports, BackupWorker, kBothTransports, TransportName);

} // namespace
