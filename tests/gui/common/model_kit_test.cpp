// The list-model kit on a small model of its own: role names from the role enumeration,
// guarded entry points, and events that reach the model's thread by queued calls while
// the model's life orders its subscription. The model runs under QAbstractItemModelTester.

#include <gui/common/entry_guard.h>
#include <gui/common/model_events.h>
#include <gui/common/role_names.h>

#include <uvo/rtl/object_factory.h>

#include "fake_event_service.h"

#include <make_event.h>
#include <qt_test_app.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using qmx::gui::GuardEntry;
using zolm_test::EventId;
using zolm_test::MakeEvent;
using zolm_test::WaitUntil;

// Initialised before main runs the tests, so the application object can be set up ahead of the
// first of them. Googletest owns the environment; the variable exists just for its initialiser.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("model_kit_test"));

constexpr std::uint32_t kShown = 5;
// Rows of this type cannot be read: data() fails on them.
constexpr std::uint32_t kUnreadable = 7;
// Events of this type fail while being applied.
constexpr std::uint32_t kFailsToApply = 9;

// Used both by data() and by the expected trace, so the two cannot drift apart. A failure is
// traced as this text followed directly by the exception's message, which is why the messages here
// begin with a colon.
constexpr char kDataSignature[] = "virtual QVariant RecentEventsModel::data(const QModelIndex&, int) const";

// Keeps the events it is told of, newest last.
class RecentEventsModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The key names are the role names QML sees: RoleNamesOf finds the enumeration by the string
    // "EventRoles", so renaming it means changing roleNames() too.
    enum EventRoles { eventId = Qt::UserRole + 1, eventType };
    Q_ENUM(EventRoles)

    RecentEventsModel(uvo::IServiceLocator* rootSl, uvo::IServiceLocator* remoteSl, uvo::ITracer* tracer)
        : m_tracer(tracer)
    {
        // Subscribes only when Create succeeded; otherwise subscribeResult keeps its initial 1.
        // The handler holds a bare this, so deliveries must have ended before the model is gone.
        GuardEntry(m_tracer, "RecentEventsModel", [&] {
            if (m_events.Create(rootSl, "RecentEventsModel"))
                subscribeResult = m_events.Subscribe(remoteSl, uvo::types::string16_t(u"RecentEventsModel"),
                                                     qmx::MakeEventFilter({kShown, kUnreadable, kFailsToApply}),
                                                     [this](const qmx::Event& event) { return OnEvent(event); });
        });
    }
    // Stops delivery in the destructor's body, while all members still exist, because a handler
    // running on another thread uses the counters and m_events.
    ~RecentEventsModel() override { m_events.Stop(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The model is a flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        return GuardEntry(m_tracer, kDataSignature, QVariant(), [&]() -> QVariant {
            // Rejects an invalid index, one with a parent and one past the last row, so the access
            // to m_rows below stays in range.
            if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
                return {};
            const qmx::Event& row = m_rows[static_cast<std::size_t>(index.row())];
            // Thrown before the role is looked at, so any role of such a row ends in the guard's
            // empty QVariant.
            if (row.type == kUnreadable)
                throw std::runtime_error(": unreadable row");
            switch (role) {
            case eventId:
                return QVariant::fromValue<qulonglong>(row.id);
            case eventType:
                return row.type;
            default:
                return {};
            }
        });
    }

    QHash<int, QByteArray> roleNames() const override { return qmx::gui::RoleNamesOf<RecentEventsModel>("EventRoles"); }

    // A slot as QML calls it.
    Q_INVOKABLE bool removeFirst()
    {
        return GuardEntry(m_tracer, "bool RecentEventsModel::removeFirst()", false, [&] {
            // Checked before beginRemoveRows: an exception between the begin and end calls would
            // leave attached views waiting for a removal that never finishes.
            if (m_rows.empty())
                throw std::out_of_range(": no rows");
            beginRemoveRows(QModelIndex(), 0, 0);
            m_rows.erase(m_rows.begin());
            endRemoveRows();
            return true;
        });
    }

    // Delivery thread.
    int OnEvent(const qmx::Event& event)
    {
        // Atomic because the delivery thread counts while the test's thread reads. The count goes
        // up before the event is posted, so it may run ahead of the rows.
        deliveries.fetch_add(1);
        if (deliveredTo)
            deliveredTo->fetch_add(1);
        // The event is captured by value, since the queued work runs on the model's thread after
        // this call's reference may have ended. m_rows is left to Append, which is why it needs no
        // lock.
        m_events.Post("void RecentEventsModel::Append()", [this, event] { Append(event); });
        return 0;
    }

    const qmx::gui::ModelEvents& Events() const { return m_events; }

    result_t subscribeResult = 1;
    std::atomic<int> deliveries{0};
    // Counted here as well when set: a count that outlives the model.
    std::atomic<int>* deliveredTo = nullptr;
    // Gets one entry for each event Append is given, including those that fail to apply, so its
    // size tells how much posted work has run.
    std::vector<QThread*> appliedOn;

private:
    void Append(const qmx::Event& event)
    {
        // Recorded before the possible failure, so a test can wait for a failing event too. The
        // throw comes before beginInsertRows, so a failed event leaves the rows and the views
        // untouched.
        appliedOn.push_back(QThread::currentThread());
        if (event.type == kFailsToApply)
            throw std::runtime_error(": cannot apply");
        // The new row's index equals the present count: with two rows stored, row 2 is announced
        // and then added.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_rows.push_back(event);
        endInsertRows();
    }

    uvo::ITracer* m_tracer;
    std::vector<qmx::Event> m_rows;
    // Declared last, so it is destroyed first, while m_rows and the counters still exist.
    qmx::gui::ModelEvents m_events{this};
};

class ModelKitTest : public ::testing::Test {
protected:
    // The fixture's locators already exist at this point, so TearDown compares against a count
    // that includes whatever they hold.
    void SetUp() override { baseline = uvo::GetModuleObjectCount(); }
    void TearDown() override
    {
        // The model must go before the checks, since it holds the events processor and the
        // subscription. Running the event loop once more lets pending deletions and queued calls
        // finish before objects are counted.
        model.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(uvo::GetModuleObjectCount(), baseline);
        EXPECT_EQ(root.allocator.liveBlocks(), 0u);
        EXPECT_EQ(remote.subscriber.Registrations(), 0u);
    }

    RecentEventsModel& Make()
    {
        // The tester watches the model, so it goes first. The old model is destroyed before the
        // new one is built, which keeps two subscriptions from overlapping.
        tester.reset();
        model.reset();
        model = std::make_unique<RecentEventsModel>(&root, &remote, &root.tracer);
        // In this mode a breach of the item model contract ends the test program instead of just
        // being logged.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *model;
    }

    // Pushes from a thread of the test's own, as the service's threads do.
    void PushFromAnotherThread(const std::vector<std::uint32_t>& types)
    {
        // The ids start at 1 on every call, so three pushes give 1, 2, 3. After the join
        // everything has been pushed, but the rows appear only once the queued calls have run, so
        // callers still have to wait.
        std::thread pusher([&] {
            std::uint64_t id = 1;
            for (std::uint32_t type : types)
                remote.subscriber.Push(MakeEvent(type, EventId{id++}));
        });
        pusher.join();
    }

    std::uint32_t baseline = 0;
    gui_test::RootLocator root;
    gui_test::RemoteLocator remote;
    std::unique_ptr<RecentEventsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ModelKitTest, RoleNamesAreTheKeysOfTheRoleEnumeration)
{
    RecentEventsModel& m = Make();
    const QHash<int, QByteArray> expected{{Qt::UserRole + 1, "eventId"}, {Qt::UserRole + 2, "eventType"}};
    EXPECT_EQ(m.roleNames(), expected);
    // A second model of the class, alive beside the first, must answer with the same names.
    RecentEventsModel other(&root, &remote, &root.tracer);
    EXPECT_EQ(other.roleNames(), expected);
}

TEST_F(ModelKitTest, EventsArriveOnTheModelsThreadInOrder)
{
    RecentEventsModel& m = Make();
    ASSERT_EQ(m.subscribeResult, uvo::sOk);
    EXPECT_EQ(remote.subscriber.lastName, u"RecentEventsModel");
    PushFromAnotherThread({kShown, kShown, kShown});
    ASSERT_TRUE(WaitUntil([&] { return m.rowCount() == 3; }));
    for (QThread* thread : m.appliedOn)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    // Row 0 must hold id 1, row 1 id 2 and row 2 id 3, which proves the order of arrival.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m.data(m.index(row), RecentEventsModel::eventId).toULongLong(), static_cast<qulonglong>(row + 1));
    EXPECT_EQ(m.data(m.index(0), RecentEventsModel::eventType).toUInt(), kShown);
}

TEST_F(ModelKitTest, FailingEntryPointsTraceAndAnswerTheirFallback)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> pushed;
        int rows;
        std::string trace;
    };
    // The second case pushes two events but expects one row: the failing one adds none, and the
    // one behind it must still be applied.
    const Case cases[] = {
        {"data() of an unreadable row", {kUnreadable}, 1, std::string(kDataSignature) + ": unreadable row"},
        {"posted work that fails; the next still runs", {kFailsToApply, kShown}, 1,
         "void RecentEventsModel::Append(): cannot apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.tracer.Clear();
        RecentEventsModel& m = Make();
        PushFromAnotherThread(c.pushed);
        // Waits for the applied count rather than for rows, because a failing event never becomes
        // a row.
        ASSERT_TRUE(WaitUntil([&] { return m.appliedOn.size() == c.pushed.size(); }));
        ASSERT_EQ(m.rowCount(), c.rows);
        const bool readable = c.pushed[0] != kUnreadable;
        EXPECT_EQ(m.data(m.index(0), RecentEventsModel::eventType).isValid(), readable);
        // The tester reads every row as well.
        EXPECT_GE(root.CountTraces(c.trace, uvo::trace_level::error), 1u);
    }

    root.tracer.Clear();
    RecentEventsModel& m = Make();
    // The new model has no rows, so the slot throws inside the guard, which traces the message and
    // returns the fallback false.
    EXPECT_FALSE(m.removeFirst());
    EXPECT_EQ(root.CountTraces("bool RecentEventsModel::removeFirst(): no rows", uvo::trace_level::error), 1u);
}

TEST_F(ModelKitTest, WithoutAProcessorTheModelLivesOnWithoutEvents)
{
    // Without an allocator the processor cannot be created. The model is built directly rather
    // than by Make, as no tester is needed.
    root.hasAllocator = false;
    RecentEventsModel m(&root, &remote, &root.tracer);
    EXPECT_EQ(root.CountTraces("RecentEventsModelCannot create EventsProcessor instance", uvo::trace_level::error), 1u);
    EXPECT_EQ(m.Events().Processor(), nullptr);
    EXPECT_EQ(m.subscribeResult, 1) << "no subscription is tried";
    EXPECT_EQ(remote.subscriber.subscribeCalls, 0);
    EXPECT_EQ(m.rowCount(), 0);
}

// The model goes while events keep coming: no handler runs after its destructor, and
// work already queued for it is dropped with it.
TEST_F(ModelKitTest, ThreadDeliveringWhileTheModelGoesIsStoppedFirst)
{
    // Repeated because each round catches the pusher at a different point of a delivery when the
    // model goes.
    for (int round = 0; round < 20; ++round) {
        RecentEventsModel& m = Make();
        ASSERT_EQ(m.subscribeResult, uvo::sOk);
        std::atomic<bool> stop{false};
        // Lives outside the model because the pusher still reads it after the model has been
        // destroyed; m.deliveries would be gone by then.
        std::atomic<int> delivered{0};
        m.deliveredTo = &delivered;
        // A few events ahead of the delivery at most: a pusher left to run free on a loaded
        // machine queues millions, and the model's end then waits for the batch in hand.
        constexpr int kAhead = 64;
        std::thread pusher([&] {
            std::uint64_t id = 1;
            while (!stop.load()) {
                // id - 1 is the number pushed so far. With 64 pushed and none delivered, 64 < 64
                // is false and the thread yields. Once the model is gone the delivered count
                // stands still, so the pusher soon idles until it is told to stop.
                if (static_cast<int>(id - 1) - delivered.load() < kAhead)
                    remote.subscriber.Push(MakeEvent(kShown, EventId{id++}));
                else
                    std::this_thread::yield();
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return m.deliveries.load() > 10; }));
        // The model is destroyed while the pusher is still running; stopping the pusher first
        // would remove the overlap this test is about.
        tester.reset();
        model.reset();
        EXPECT_EQ(remote.subscriber.Registrations(), 0u);
        stop.store(true);
        pusher.join();
        // Any call still queued for the destroyed model would run here and touch freed memory.
        QCoreApplication::processEvents();
    }
    // One unsubscription for each of the 20 rounds.
    EXPECT_EQ(remote.subscriber.unsubscribeCalls, 20);
}

} // namespace

#include "model_kit_test.moc"
