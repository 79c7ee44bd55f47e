#pragma once
// A root locator (counting allocator, recording tracer) and a remote locator whose event
// subscriber keeps its receivers and lets a test push events to them from any thread, and
// the fixture of a framework object made over them.

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/allocator.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include "counting_allocator.h"
#include "recording_tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace gui_test {

class RootLocator final : public uvo::IServiceLocator {
public:
    explicit RootLocator(std::uint32_t traceThreshold = uvo::trace_level::verbose) : tracer(traceThreshold) {}

    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::IAllocator::iid && hasAllocator) {
            allocator.AddRef();
            *object = static_cast<uvo::IAllocator*>(&allocator);
            return uvo::sOk;
        }
        if (iid == uvo::ITracer::iid) {
            tracer.AddRef();
            *object = static_cast<uvo::ITracer*>(&tracer);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }

    // Messages holding `part`, at `level` when one is given.
    std::size_t CountTraces(const std::string& part, std::uint32_t level = 0) const
    {
        std::size_t n = 0;
        for (const auto& m : tracer.Messages())
            if ((level == 0 || m.level == level) && m.text.find(part) != std::string::npos)
                ++n;
        return n;
    }

    // Without it nothing can be created through this locator.
    bool hasAllocator = true;
    uvo_test::CountingAllocator allocator;
    uvo_test::RecordingTracer tracer;
    std::atomic<std::uint32_t> refs{0};
};

class FakeEventSubscriber final : public qmx::IEventSubscriber {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }

    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter,
                       uvo::optional_t<qmx::SubscriptionDetails>*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++subscribeCalls;
        if (subscribeAnswer < 0)
            return subscribeAnswer;
        receivers.push_back(receiver);
        lastFilter = filter;
        uvo::types::string16_t name;
        nameAnswer = receiver->GetReceiverName(name);
        lastName.assign(name.data(), name.data() + name.size());
        return uvo::sOk;
    }
    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++unsubscribeCalls;
        receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
        return unsubscribeAnswer;
    }

    // Delivers to every registered receiver, as the service's thread does. Under the lock,
    // so that once Unsubscribe has returned the receiver is not called again (it may be
    // gone by then).
    void Push(const qmx::Event& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto* receiver : receivers)
            receiver->OnMessageReceive(event);
    }
    std::size_t Registrations()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return receivers.size();
    }

    std::mutex mutex;
    std::vector<qmx::IRemoteEventsReceiver*> receivers;
    qmx::EventFilter lastFilter;
    std::u16string lastName;
    result_t nameAnswer = 0;
    result_t subscribeAnswer = uvo::sOk;
    result_t unsubscribeAnswer = uvo::sOk;
    int subscribeCalls = 0;
    int unsubscribeCalls = 0;
    std::atomic<std::uint32_t> refs{0};
};

class RemoteLocator final : public uvo::IServiceLocator {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == qmx::IEventSubscriber::iid && hasSubscriber) {
            subscriber.AddRef();
            *object = static_cast<qmx::IEventSubscriber*>(&subscriber);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }

    bool hasSubscriber = true;
    FakeEventSubscriber subscriber;
    std::atomic<std::uint32_t> refs{0};
};

// A framework object of class T (an events processor, an event subscription) made over the
// fake root locator for each test, and the checks every test of it ends with: once it is
// released, no object, block or subscriber reference it took is left.
template <class T>
class CreatedObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_baseline = uvo::GetModuleObjectCount();
        T* created = nullptr;
        ASSERT_EQ(uvo::CreateInstance(&root, &created), uvo::sOk);
        object.Attach(created);
    }
    void TearDown() override
    {
        if (object)
            object->Unsubscribe();
        object.reset();
        EXPECT_EQ(uvo::GetModuleObjectCount(), m_baseline);
        EXPECT_EQ(root.allocator.liveBlocks(), 0u);
        EXPECT_EQ(remote.subscriber.refs.load(), 0u);
    }

    RootLocator root;
    RemoteLocator remote;
    uvo::objptr_t<T> object;

private:
    std::uint32_t m_baseline = 0;
};

} // namespace gui_test
