// The notification popups model under QAbstractItemModelTester: the tick that shows the
// queued entries, the current entry and its properties, erasing and cleaning (also from
// the handlers of the model's own signals, as the window does), and the subscription.

#include <gui/popups/popup_events_model.h>

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTimer>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::EventDescription;
using qmx::gui::EventFieldInfo;
using qmx::gui::EventFieldsInfo;
using qmx::gui::PopupEventsModel;
using uvo::types::string16_t;
using uvo::types::variant_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("popup_events_model_test"));

// An entry whose rows are `rows` texts; its event type and task type choose title, kind, tab.
EventDescription Entry(std::uint32_t type, std::vector<const char*> rows, const char16_t* taskType = nullptr)
{
    qmx::Event event = MakeEvent(type);
    if (taskType)
        AddField(event, 12, variant_t(string16_t(taskType)));
    EventFieldsInfo fields;
    for (const char* text : rows) {
        EventFieldInfo row;
        row.fieldId = 0;
        row.label = QStringLiteral("label");
        row.value = QString::fromUtf8(text);
        row.format = PopupEventsModel::InfoFormatBold;
        fields.push_back(row);
    }
    return EventDescription(event, fields);
}

class PopupModelTest : public ::testing::Test {
protected:
    // The test gives the ticks itself: the model's own one-second timer, firing while the
    // test waits for events on a loaded machine, would move waiting entries in behind its back.
    static void StopOwnTimer(PopupEventsModel& model)
    {
        for (auto* timer : model.findChildren<QTimer*>())
            timer->stop();
    }
    void WithModel(const std::function<void(PopupEventsModel&)>& body)
    {
        m_app.InEventLoop([&] {
            auto model = std::make_unique<PopupEventsModel>();
            StopOwnTimer(*model);
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            body(*model);
            model.reset();
        });
    }
    static void Tick(PopupEventsModel& model)
    {
        QMetaObject::invokeMethod(&model, "UpdatePopupEventsInfo", Qt::DirectConnection);
    }
    static std::vector<QString> Rows(const PopupEventsModel& model)
    {
        std::vector<QString> rows;
        for (int i = 0; i < model.rowCount(); ++i)
            rows.push_back(model.data(model.index(i), PopupEventsModel::fieldValue).toString());
        return rows;
    }
    // Three entries shown, the first current.
    static void ShowThree(PopupEventsModel& model)
    {
        model.AddNewEvent(Entry(8, {"a1"}));
        model.AddNewEvent(Entry(24, {"b1", "b2"}, u"OAS"));
        model.AddNewEvent(Entry(1, {"c1"}, u"ODS"));
        Tick(model);
    }

    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(PopupModelTest, ThreeEntriesOfOneTickAreShownTogetherTheFirstCurrent)
{
    WithModel([&](PopupEventsModel& model) {
        QSignalSpy total(&model, &PopupEventsModel::totalNumberOfEventsChanged);
        QSignalSpy current(&model, &PopupEventsModel::currentEventIdxChanged);
        QSignalSpy kind(&model, &PopupEventsModel::popupEventTypeChanged);
        std::vector<std::string> order;
        // The window reads the kind when the count arrives: it must be set by then.
        QObject::connect(&model, &PopupEventsModel::totalNumberOfEventsChanged, [&] {
            order.push_back("total");
            EXPECT_EQ(model.popupEventType(), PopupEventsModel::CommonEvent);
            EXPECT_EQ(model.currentEventIdx(), 0);
        });
        QObject::connect(&model, &PopupEventsModel::currentEventIdxChanged, [&] { order.push_back("current"); });

        Tick(model);   // nothing queued: nothing happens
        EXPECT_EQ(total.count(), 0);
        ShowThree(model);
        ASSERT_EQ(total.count(), 1);
        EXPECT_EQ(total.at(0).at(0).toInt(), 3);
        EXPECT_EQ(order, (std::vector<std::string>{"current", "total"}));
        EXPECT_EQ(model.currentEventIdx(), 0);
        EXPECT_EQ(Rows(model), (std::vector<QString>{"a1"}));
        EXPECT_EQ(model.link(), QStringLiteral("popup-Open reports"));
        EXPECT_EQ(model.tabId(), 0u);

        // Entries arriving while others are shown are appended; the current one stays.
        model.AddNewEvent(Entry(6, {"d1"}));
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), 4);
        EXPECT_EQ(model.currentEventIdx(), 0);
        EXPECT_EQ(current.count(), 1);
        EXPECT_EQ(Rows(model), (std::vector<QString>{"a1"}));
        EXPECT_EQ(kind.count(), 0);
    });
}

TEST_F(PopupModelTest, TheCurrentEntrySetsTitleLinkTabAndKind)
{
    WithModel([&](PopupEventsModel& model) {
        ShowThree(model);
        QSignalSpy current(&model, &PopupEventsModel::currentEventIdxChanged);
        QSignalSpy link(&model, &PopupEventsModel::linkChanged);
        model.setProperty("currentEventIdx", 1);
        EXPECT_EQ(model.popupEventName(), QStringLiteral("popup-Failed to start task"));
        EXPECT_EQ(model.link(), QStringLiteral("popup-Open task reports"));
        EXPECT_EQ(model.tabId(), 10u);
        EXPECT_EQ(model.popupEventType(), PopupEventsModel::CommonEvent);
        EXPECT_EQ(Rows(model), (std::vector<QString>{"b1", "b2"}));
        model.SetCurrentEventInfo(2);
        EXPECT_EQ(model.popupEventName(), QStringLiteral("popup-Custom scan completed"));
        EXPECT_EQ(model.link(), QStringLiteral("popup-Open reports"));
        EXPECT_EQ(model.tabId(), 11u);
        EXPECT_EQ(model.popupEventType(), PopupEventsModel::ScanResultEvent);
        EXPECT_EQ(link.count(), 2);
        // The same index again is announced again.
        model.SetCurrentEventInfo(2);
        EXPECT_EQ(current.count(), 3);
        EXPECT_EQ(link.count(), 2);
    });
}

TEST_F(PopupModelTest, AnIndexOutsideTheListLeavesNoRowsAndAnswersNothing)
{
    WithModel([&](PopupEventsModel& model) {
        ShowThree(model);
        QSignalSpy current(&model, &PopupEventsModel::currentEventIdxChanged);
        for (int idx : {-1, 3, 100}) {
            model.SetCurrentEventInfo(idx);
            EXPECT_EQ(model.currentEventIdx(), idx);
            EXPECT_EQ(model.rowCount(), 0);
            EXPECT_FALSE(model.data(model.index(0), PopupEventsModel::fieldValue).isValid());
        }
        EXPECT_EQ(current.count(), 0);
        // The properties keep the last good entry's values.
        EXPECT_EQ(model.popupEventName().isEmpty(), false);
        model.SetCurrentEventInfo(0);
        EXPECT_FALSE(model.data(model.index(0), 261).isValid());
        EXPECT_FALSE(model.data(model.index(5), PopupEventsModel::fieldValue).isValid());
        EXPECT_EQ(model.data(model.index(0), PopupEventsModel::fieldFormat).toInt(), PopupEventsModel::InfoFormatBold);
    });
}

TEST_F(PopupModelTest, ErasingMovesToTheNextEntryInOneReset)
{
    struct Case {
        const char* name;
        int erase;
        int current;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {"First", 0, 0, {"b1", "b2"}},
        {"Middle", 1, 1, {"c1"}},
        {"Last", 2, 1, {"b1", "b2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithModel([&](PopupEventsModel& model) {
            ShowThree(model);
            model.SetCurrentEventInfo(c.erase);
            QSignalSpy resets(&model, &PopupEventsModel::modelReset);
            QSignalSpy total(&model, &PopupEventsModel::totalNumberOfEventsChanged);
            std::vector<QString> rowsAtCount;
            QObject::connect(&model, &PopupEventsModel::totalNumberOfEventsChanged,
                             [&] { rowsAtCount = Rows(model); });
            model.EraseCurrentPopup();
            EXPECT_EQ(resets.count(), 1);
            ASSERT_EQ(total.count(), 1);
            EXPECT_EQ(total.at(0).at(0).toInt(), 2);
            EXPECT_EQ(model.currentEventIdx(), c.current);
            EXPECT_EQ(Rows(model), c.rows);
            // Whoever hears the count already sees the next entry.
            EXPECT_EQ(rowsAtCount, c.rows);
        });
    }
}

TEST_F(PopupModelTest, ErasingTheOnlyEntryEmptiesTheModelAndTheWindowsCleanIsHarmless)
{
    WithModel([&](PopupEventsModel& model) {
        model.AddNewEvent(Entry(8, {"a1"}));
        Tick(model);
        QSignalSpy total(&model, &PopupEventsModel::totalNumberOfEventsChanged);
        QSignalSpy resets(&model, &PopupEventsModel::modelReset);
        // As the window does: a count of 0 closes it, and closing cleans the model.
        QObject::connect(&model, &PopupEventsModel::totalNumberOfEventsChanged, [&](int count) {
            if (count == 0)
                model.CleanPopupModel();
        });
        model.EraseCurrentPopup();
        ASSERT_EQ(total.count(), 1);
        EXPECT_EQ(total.at(0).at(0).toInt(), 0);
        EXPECT_EQ(model.currentEventIdx(), -1);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(resets.count(), 2);
        // Nothing left to erase: a warning, no change.
        model.EraseCurrentPopup();
        EXPECT_EQ(total.count(), 1);
        EXPECT_EQ(resets.count(), 2);
    });
}

TEST_F(PopupModelTest, CleaningInsideItsOwnCountSignalResetsOnceAndKeepsTheQueue)
{
    WithModel([&](PopupEventsModel& model) {
        ShowThree(model);
        QSignalSpy total(&model, &PopupEventsModel::totalNumberOfEventsChanged);
        QSignalSpy resets(&model, &PopupEventsModel::modelReset);
        int reentered = 0;
        QObject::connect(&model, &PopupEventsModel::totalNumberOfEventsChanged, [&](int count) {
            if (count == 0) {
                ++reentered;
                model.CleanPopupModel();
            }
        });
        model.AddNewEvent(Entry(6, {"q1"}));
        model.AddNewEvent(Entry(9, {"q2"}));
        model.CleanPopupModel();
        EXPECT_EQ(reentered, 1);
        ASSERT_EQ(total.count(), 1);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.currentEventIdx(), -1);
        EXPECT_EQ(model.PendingEventCount(), 2);
        // Cleaning an empty model announces nothing.
        model.CleanPopupModel();
        EXPECT_EQ(total.count(), 1);

        // The queued entries come on the next tick, the first of them current.
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), 2);
        EXPECT_EQ(model.currentEventIdx(), 0);
        EXPECT_EQ(Rows(model), (std::vector<QString>{"q1"}));
    });
}

TEST_F(PopupModelTest, EventsOfTheServiceBecomeEntriesAndResubscribingKeepsThemComing)
{
    WithModel([&](PopupEventsModel& model) {
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        qmx::Event event = MakeEvent(8);
        AddField(event, 0, variant_t(string16_t(u"/tmp/x")));
        m_core->PushEvent(event);
        ASSERT_TRUE(WaitUntil([&] { return model.PendingEventCount() == 1; }));
        model.ResubscribeToProduct();
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        m_core->PushEvent(event);
        ASSERT_TRUE(WaitUntil([&] { return model.PendingEventCount() == 2; }));
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), 2);
        EXPECT_EQ(Rows(model), (std::vector<QString>{"/tmp/x"}));
    });
}

// A flood of detections from the service: at most a windowful is shown and a windowful
// waits, the newest; what waits comes in as the window makes room, in arrival order.
TEST_F(PopupModelTest, AFloodKeepsTheShownAndTheWaitingEntriesBoundedTheNewestWaiting)
{
    constexpr int kMax = PopupEventsModel::kMaxEntries;
    constexpr int kFlood = 20000;
    const auto push = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            qmx::Event event = MakeEvent(8);
            const std::u16string path = QStringLiteral("/flood/%1").arg(i).toStdU16String();
            AddField(event, 0, variant_t(string16_t(path.c_str())));
            m_core->PushEvent(event);
        }
    };
    const auto handled = [](PopupEventsModel& model, std::uint64_t count) {
        return WaitUntil([&] { return model.PendingEventCount() + model.DroppedEventCount() >= count; },
                         std::chrono::minutes(5));
    };
    const auto path = [](int i) { return QStringLiteral("/flood/%1").arg(i); };
    WithModel([&](PopupEventsModel& model) {
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        push(0, kFlood);
        ASSERT_TRUE(handled(model, kFlood));
        EXPECT_EQ(model.PendingEventCount(), kMax);
        EXPECT_EQ(model.DroppedEventCount(), static_cast<std::uint64_t>(kFlood - kMax));
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), kMax);
        EXPECT_EQ(model.PendingEventCount(), 0);
        EXPECT_EQ(Rows(model), (std::vector<QString>{path(kFlood - kMax)}));
        model.setProperty("currentEventIdx", kMax - 1);
        EXPECT_EQ(Rows(model), (std::vector<QString>{path(kFlood - 1)}));

        // The window is full: more events wait, the newest of them, and the tick shows none.
        QSignalSpy total(&model, &PopupEventsModel::totalNumberOfEventsChanged);
        push(kFlood, kMax + 50);
        ASSERT_TRUE(handled(model, kFlood + 50));
        EXPECT_EQ(model.PendingEventCount(), kMax);
        Tick(model);
        EXPECT_EQ(total.count(), 0);
        EXPECT_EQ(model.totalNumberOfEvents(), kMax);
        EXPECT_EQ(model.currentEventIdx(), kMax - 1);

        // A followed link makes room for one; a closed window for the rest.
        model.EraseCurrentPopup();
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), kMax);
        EXPECT_EQ(model.PendingEventCount(), kMax - 1);
        model.setProperty("currentEventIdx", kMax - 1);
        EXPECT_EQ(Rows(model), (std::vector<QString>{path(kFlood + 50)}));
        model.CleanPopupModel();
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), kMax - 1);
        EXPECT_EQ(model.PendingEventCount(), 0);
        EXPECT_EQ(Rows(model), (std::vector<QString>{path(kFlood + 51)}));
    });
}

TEST_F(PopupModelTest, AModelWhoseProcessorFailedAtConstructionCreatesItWhenResubscribing)
{
    // Before the application runs there is no root locator: the processor cannot be made.
    auto model = std::make_unique<PopupEventsModel>();
    StopOwnTimer(*model);
    m_app.InEventLoop([&] {
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(m_core->SubscriberCount(), 0u);
        model->ResubscribeToProduct();
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        m_core->PushEvent(MakeEvent(116));
        EXPECT_TRUE(WaitUntil([&] { return model->PendingEventCount() == 1; }));
        // The service goes: resubscribing fails quietly and leaves the model unsubscribed.
        m_service.Stop();
        model->ResubscribeToProduct();
        EXPECT_EQ(m_core->SubscriberCount(), 0u);
        model.reset();
    });
}

} // namespace
