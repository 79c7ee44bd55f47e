/*
 * Drives a gui events processor against fake root and remote locators and checks its results, its
 * traces and the objects it leaves behind. The fixture creates the processor. A test subscribes it
 * through the remote locator and pushes events into the fake subscriber, and the handler counts
 * them in a shared atomic that the test waits on before it checks anything. Two cases call OnEvent
 * directly, without the service. The creation failure has its own test outside the fixture,
 * because the fixture's setup requires a successful creation.
 */
#include <gui/common/events_processor.h>

#include <uvo/rtl/object_factory.h>

#include "fake_event_service.h"

#include <make_event.h>
#include <wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using zolm_test::EventId;
using zolm_test::MakeEvent;
using qmx::gui::EventsProcessor;

// Trace texts are matched by substring, and what follows this signature tells the cases apart: the
// exception's text directly after it, or a space and the event type.
const std::string kOnEvent = "virtual result_t qmx::gui::EventsProcessor::OnEvent(const qmx::Event&)";

std::u16string Text(const uvo::types::string16_t& s) { return std::u16string(s.data(), s.size()); }

class EventsProcessorTest : public gui_test::CreatedObjectTest<EventsProcessor> {
protected:
    // Waits until `n` events were handled.
    bool WaitForHandled(std::size_t n)
    {
        // The count is never reset within a test, so `n` is the total since the test began, not
        // the number of events pushed since the last wait.
        return zolm_test::WaitUntil([&] { return handled.load() >= n; }, std::chrono::seconds(20));
    }

    uvo::objptr_t<EventsProcessor>& processor = object;
    std::atomic<std::size_t> handled{0};
};

TEST_F(EventsProcessorTest, NameIsTheDefaultUntilSubscribeAndAlwaysAnswersNotImplemented)
{
    // The name is filled in even though the call answers an error, so both the result and the
    // output are checked.
    uvo::types::string16_t name;
    EXPECT_EQ(processor->GetReceiverName(name), uvo::errors::eNotImplemented);
    EXPECT_EQ(Text(name), u"GuiEventsProcessor");

    ASSERT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"TaskListModel"), qmx::MakeEventFilter({5}),
                                   [](const qmx::Event&) { return 0; }),
              uvo::sOk);
    // The service asks the subscription, which answers 0 with the processor's name.
    EXPECT_EQ(remote.subscriber.lastName, u"TaskListModel");
    EXPECT_EQ(remote.subscriber.nameAnswer, uvo::sOk);
    EXPECT_EQ(processor->GetReceiverName(name), uvo::errors::eNotImplemented);
    EXPECT_EQ(Text(name), u"TaskListModel");
    EXPECT_EQ(root.CountTraces("Subscribe(..., TaskListModel, ... )", 800), 1u);
}

TEST_F(EventsProcessorTest, QueryInterfaceAnswersItsOwnIdsOnly)
{
    // Id 0 is answered with the same pointer as the receiver's own id, while the remote receiver
    // interface is refused.
    struct Case {
        uvo::iid_t iid;
        result_t result;
    };
    for (const Case& c : {Case{0u, uvo::sOk}, Case{qmx::gui::IGuiEventReceiver::iid, uvo::sOk},
                          Case{qmx::IRemoteEventsReceiver::iid, uvo::errors::eNoInterface},
                          Case{0x6EF3329Bu, uvo::errors::eNoInterface}}) {
        SCOPED_TRACE(c.iid);
        void* object = nullptr;
        EXPECT_EQ(processor->QueryInterface(c.iid, &object), c.result);
        if (c.result == uvo::sOk) {
            // The successful query took a reference. Without the Release below the object would
            // outlive the test, and the module count in TearDown would not return to its baseline.
            EXPECT_EQ(object, static_cast<qmx::gui::IGuiEventReceiver*>(processor.get()));
            static_cast<qmx::gui::IGuiEventReceiver*>(object)->Release();
        } else {
            EXPECT_EQ(object, nullptr);
        }
    }
}

TEST_F(EventsProcessorTest, ThrowingHandlerIsTracedAndDeliveryGoesOnThread)
{
    std::mutex mutex;
    std::vector<std::uint64_t> seen;
    ASSERT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"M"), qmx::MakeEventFilter({5}),
                                   [&](const qmx::Event& event) -> int {
                                       {
                                           // The lock covers the vector alone and is released
                                           // before the count rises, so a count of 3 means that
                                           // all three ids are already stored.
                                           std::lock_guard<std::mutex> lock(mutex);
                                           seen.push_back(event.id);
                                       }
                                       ++handled;
                                       // Event 1 throws a standard exception, traced with its
                                       // text, and event 2 throws an int, traced as unspecified.
                                       // Event 3 returns normally and shows that delivery survived
                                       // both.
                                       if (event.id == 1)
                                           throw std::runtime_error("x");
                                       if (event.id == 2)
                                           throw 42;
                                       return 0;
                                   }),
              uvo::sOk);
    for (std::uint64_t id = 1; id <= 3; ++id)
        remote.subscriber.Push(MakeEvent(5, EventId{id}));
    ASSERT_TRUE(WaitForHandled(3));
    // The vector is read below without the mutex, and the handler refers to locals of this test,
    // so delivery is ended first.
    processor->Unsubscribe();

    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(root.CountTraces(kOnEvent + "x", 300), 1u);
    EXPECT_EQ(root.CountTraces(kOnEvent + ": unspecified error", 300), 1u);
    // Each event leaves this trace, including the two whose handler threw: 3 events, 3 traces.
    EXPECT_EQ(root.CountTraces(kOnEvent + " 5", 800), 3u);
}

TEST_F(EventsProcessorTest, HandlerResultIsReturnedAndAnEmptyHandlerAnswersOne)
{
    // With no subscription made there is no handler to call. The resulting exception is traced and
    // turned into sFalse instead of reaching the caller.
    EXPECT_EQ(processor->OnEvent(MakeEvent(5, EventId{1})), uvo::sFalse);
    EXPECT_EQ(root.CountTraces(kOnEvent + "bad_function_call", 300), 1u);

    ASSERT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"M"), qmx::MakeEventFilter({5}),
                                   [](const qmx::Event& event) { return static_cast<int>(event.id) * 10; }),
              uvo::sOk);
    // Called directly, so the handler's own number comes back: id 4 gives 4 * 10 = 40.
    EXPECT_EQ(processor->OnEvent(MakeEvent(5, EventId{4})), 40);
}

TEST_F(EventsProcessorTest, NewSubscriptionAfterUnsubscribeUsesTheNewNameAndHandler)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ASSERT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"PopupEventsModel"), qmx::MakeEventFilter({5}),
                                   [&](const qmx::Event&) { ++first; ++handled; return 0; }),
              uvo::sOk);
    // A second Subscribe while the first is active is refused and must leave the first handler in
    // place, which event 1 then proves by raising `first`.
    EXPECT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"Other"), qmx::MakeEventFilter({5}),
                                   [](const qmx::Event&) { return 0; }),
              uvo::errors::eUnexpected);
    remote.subscriber.Push(MakeEvent(5, EventId{1}));
    ASSERT_TRUE(WaitForHandled(1));
    EXPECT_EQ(processor->Unsubscribe(), uvo::sOk);

    ASSERT_EQ(processor->Subscribe(&remote, uvo::types::string16_t(u"SupportInfoModel"), qmx::MakeEventFilter({5}),
                                   [&](const qmx::Event&) { ++second; ++handled; return 0; }),
              uvo::sOk);
    EXPECT_EQ(remote.subscriber.lastName, u"SupportInfoModel");
    remote.subscriber.Push(MakeEvent(5, EventId{2}));
    // The total is cumulative: one event from the first subscription plus one from the second. The
    // separate counters then show that neither handler got the other's event.
    ASSERT_TRUE(WaitForHandled(2));
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 1);
}

TEST(EventsProcessorCreation, SubscriptionThatCannotBeCreatedFailsTheProcessor)
{
    // Taken before anything is created, so the comparison at the end also covers a processor that
    // was only partly built.
    const std::uint32_t baseline = uvo::GetModuleObjectCount();
    gui_test::RootLocator root;
    root.allocator.FailAfter(1);  // the processor's memory only
    EventsProcessor* created = nullptr;
    EXPECT_EQ(uvo::CreateInstance(&root, &created), uvo::errors::eOutOfMemory);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(root.CountTraces("gui/common/events_processor:", 300), 1u);
    EXPECT_EQ(root.CountTraces("(uvo::CreateInstance(GetServiceLocator(), m_eventSubscription.Ref())),"
                               "(UVO_SUCCEEDED(_result)) failed: result = 0x80000041 (Out of memory)"
                               "Cannot create EventSubscription instance",
                               300),
              1u);
    EXPECT_EQ(uvo::GetModuleObjectCount(), baseline);
    // The processor's own block was allocated before the failure, so zero live blocks means it was
    // given back.
    EXPECT_EQ(root.allocator.liveBlocks(), 0u);
}

} // namespace
