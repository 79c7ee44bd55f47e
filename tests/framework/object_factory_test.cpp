/*
 * Drives the two object factories through creation, failure and destruction, and checks that
 * memory and references are given back. A test locator supplies a counting allocator and a
 * recording tracer, while a Script tells the widget where to fail and records the order of its
 * steps. The successful path is constructor, FinalConstruct, use, last Release, FinalRelease,
 * destructor, then freeing the memory. Most locator tests end in ExpectNothingLeft, which compares
 * the counters with their starting state and so must run after the last object has been released.
 * Scripts and locators have to outlive the objects that refer to them.
 */
#include <uvo/object.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <uvo/rtl/objclient.h>
#include <uvo/trace.h>

#include "counting_allocator.h"
#include "recording_tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct IWidget : uvo::IObject {
    UVO_DECLARE_IID(0x3C1D9E47u);
    virtual int Value() = 0;

protected:
    // Protected and non-virtual, so code holding an IWidget cannot delete it and has to end its
    // use with Release.
    ~IWidget() = default;
};

// A root locator that hands out its allocator and tracer, or fails a lookup when told to.
class TestLocator final : public uvo::IServiceLocator {
public:
    // Only counts: the locator is an ordinary member or local variable, so reaching zero destroys
    // nothing and the tests can read the balance afterwards.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::IAllocator::iid) {
            // A refusal returns before AddRef and before the out pointer is written, so the caller
            // has nothing to release.
            if (allocatorAnswer != uvo::sOk)
                return allocatorAnswer;
            // The reference is taken on the caller's behalf and travels with the out pointer; the
            // caller must release it.
            allocator.AddRef();
            *object = static_cast<uvo::IAllocator*>(&allocator);
            return uvo::sOk;
        }
        // With hasTracer off the request falls through to eNoInterface, the same answer an unknown
        // id gets.
        if (iid == uvo::ITracer::iid && hasTracer) {
            tracer.AddRef();
            *object = static_cast<uvo::ITracer*>(&tracer);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }

    uvo_test::CountingAllocator allocator;
    uvo_test::RecordingTracer tracer;
    result_t allocatorAnswer = uvo::sOk;
    bool hasTracer = true;
    // Atomic, unlike the flags above, which are set before the factory is called.
    std::atomic<std::uint32_t> refs{0};
};

// What the widget was told to do and what happened to it, in order.
struct Script {
    bool throwInConstructor = false;
    result_t finalConstructResult = uvo::sOk;
    bool throwInFinalConstruct = false;
    bool reenterInFinalRelease = false;
    // Kept outside the widget so that "FinalRelease" and "destroyed" can still be read once the
    // widget is gone.
    std::vector<std::string> events;
    uvo::IServiceLocator* constructedWith = nullptr;
    int extra = 0;
};

class Widget : public IWidget, public uvo::ObjectRootEx<uvo::NoServiceStrategy>, public uvo::NonCopyable {
public:
    // The locator comes first and the remaining arguments are those given to CreateInstance after
    // the out pointer, in the same order.
    Widget(uvo::IServiceLocator* locator, Script& script, int extra = 0) : m_script(script), m_name("widget")
    {
        m_script.constructedWith = locator;
        m_script.extra = extra;
        // Thrown before "constructed" is recorded. As the constructor never finishes, the
        // destructor does not run either, so the event list stays empty.
        if (m_script.throwInConstructor)
            throw std::invalid_argument("refused");
        m_script.events.push_back("constructed");
    }
    ~Widget() { m_script.events.push_back("destroyed"); }

    result_t FinalConstruct()
    {
        // Recorded before either kind of failure, so the event shows that the step was entered,
        // not that it succeeded.
        m_script.events.push_back("FinalConstruct");
        if (m_script.throwInFinalConstruct)
            throw std::bad_alloc();
        return m_script.finalConstructResult;
    }
    result_t FinalRelease()
    {
        m_script.events.push_back("FinalRelease");
        if (m_script.reenterInFinalRelease) {
            // Takes and drops a reference while the object is already being torn down. The inner
            // Release must not start a second teardown.
            AddRef();
            Release();
        }
        return uvo::sOk;
    }

    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<IWidget>(this, iid, object);
    }
    int Value() override { return 11; }

private:
    // A reference, so the Script must live until the widget's destructor has pushed its last
    // event.
    Script& m_script;
    std::string m_name;
};

// Without any final steps of its own.
class Bare : public IWidget {
public:
    explicit Bare(uvo::IServiceLocator*) {}
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<IWidget>(this, iid, object);
    }
    int Value() override { return 1; }
};

class LocatorObjectFactoryTest : public ::testing::Test {
protected:
    // Checks live blocks, references on the allocator, locator and tracer, and the module's object
    // count. It can be called repeatedly, as the loop over failing cases does.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(locator.allocator.liveBlocks(), 0u);
        EXPECT_EQ(locator.allocator.refs(), 0u);
        EXPECT_EQ(locator.refs.load(), 0u);
        EXPECT_EQ(locator.tracer.Refs(), 0u);
        EXPECT_EQ(uvo::GetModuleObjectCount(), countBefore);
    }

    TestLocator locator;
    Script script;
    // The module count is shared by the whole process, so tests compare against the value at
    // fixture construction instead of zero.
    const std::uint32_t countBefore = uvo::GetModuleObjectCount();
};

TEST_F(LocatorObjectFactoryTest, CreatesInTheLocatorsMemoryWithOneReference)
{
    uvo::objptr_t<Widget> widget;
    // The 5 is forwarded to the widget's third constructor parameter and shows up below as
    // script.extra.
    ASSERT_EQ(uvo::CreateInstance(&locator, widget.Ref(), script, 5), uvo::sOk);
    ASSERT_TRUE(widget);
    EXPECT_EQ(script.constructedWith, &locator);
    EXPECT_EQ(script.extra, 5);
    EXPECT_EQ(script.events, (std::vector<std::string>{"constructed", "FinalConstruct"}));
    EXPECT_EQ(locator.allocator.liveBlocks(), 1u);
    EXPECT_EQ(locator.allocator.refs(), 1u);  // the object's own, until its memory is back
    EXPECT_EQ(uvo::GetModuleObjectCount(), countBefore + 1);

    // The creator's reference is the only one.
    EXPECT_EQ(widget->AddRef(), 2u);
    EXPECT_EQ(widget->Release(), 1u);

    widget.reset();
    // FinalRelease comes before the destructor, so it still runs on a complete object.
    EXPECT_EQ(script.events,
              (std::vector<std::string>{"constructed", "FinalConstruct", "FinalRelease", "destroyed"}));
    EXPECT_EQ(locator.allocator.freeCalls(), 1u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, HandsOutAnInterfaceAndAnswersQueryInterface)
{
    IWidget* widget = nullptr;
    ASSERT_EQ(uvo::CreateInstance<Widget>(&locator, &widget, script), uvo::sOk);
    EXPECT_EQ(widget->Value(), 11);

    void* out = nullptr;
    // Id 0 is answered with the same pointer and takes a reference. The count goes from 1 to 2,
    // which is why the next Release returns 1.
    ASSERT_EQ(widget->QueryInterface(0, &out), uvo::sOk);
    EXPECT_EQ(out, static_cast<void*>(widget));
    EXPECT_EQ(widget->Release(), 1u);
    // Any address other than the widget's would serve. It is only compared, to show that a failed
    // query leaves the out pointer alone.
    void* untouched = &out;
    out = untouched;
    EXPECT_EQ(widget->QueryInterface(0x12345678u, &out), uvo::errors::eNoInterface);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(widget->Release(), 0u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, ObjectWithoutFinalStepsIsCreatedAndFreed)
{
    IWidget* bare = nullptr;
    // Bare has neither FinalConstruct nor FinalRelease and no root base class, so the factory has
    // to accept a class without them.
    ASSERT_EQ(uvo::CreateInstance<Bare>(&locator, &bare), uvo::sOk);
    EXPECT_EQ(bare->Value(), 1);
    EXPECT_EQ(bare->Release(), 0u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, ThrowingConstructorGivesAFailureAndGivesEverythingBack)
{
    script.throwInConstructor = true;
    // A non-null marker that is never dereferenced. Starting from null would not show whether the
    // factory overwrites the pointer with null on failure.
    Widget* const sentinel = reinterpret_cast<Widget*>(&script);
    Widget* widget = sentinel;
    const result_t result = uvo::CreateInstance(&locator, &widget, script);
    EXPECT_EQ(result, uvo::errors::eInvalidArgument);  // what std::invalid_argument maps to
    EXPECT_EQ(widget, sentinel);
    const auto messages = locator.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, uvo::trace_level::error);
    // rfind with start position 0 can only match at the beginning, so a result of 0 means the text
    // starts with this prefix.
    EXPECT_EQ(messages[0].text.rfind("Exception during object construction: ", 0), 0u) << messages[0].text;
    EXPECT_NE(messages[0].text.find("refused"), std::string::npos) << messages[0].text;
    EXPECT_TRUE(script.events.empty());
    // One allocation and one free: the memory was obtained before the constructor threw and was
    // then returned.
    EXPECT_EQ(locator.allocator.allocateCalls(), 1u);
    EXPECT_EQ(locator.allocator.freeCalls(), 1u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, FailingFinalConstructReleasesTheObject)
{
    struct Case {
        const char* what;
        bool throws;
        result_t result;
    };
    // In the second row sOk is never returned, because the throw comes first; std::bad_alloc is
    // what turns into eOutOfMemory.
    const Case cases[] = {
        {"returns a failure", false, uvo::errors::eNotFound},
        {"throws", true, uvo::sOk},
    };
    for (const Case& c : cases) {
        Script local;
        local.throwInFinalConstruct = c.throws;
        local.finalConstructResult = c.result;
        Widget* widget = nullptr;
        const result_t result = uvo::CreateInstance(&locator, &widget, local);
        EXPECT_EQ(result, c.throws ? uvo::errors::eOutOfMemory : uvo::errors::eNotFound) << c.what;
        EXPECT_EQ(widget, nullptr) << c.what;
        // The constructor had finished, so the full teardown follows. A class's FinalRelease must
        // therefore cope with a FinalConstruct that failed part-way.
        EXPECT_EQ(local.events,
                  (std::vector<std::string>{"constructed", "FinalConstruct", "FinalRelease", "destroyed"}))
            << c.what;
        ExpectNothingLeft();
    }
}

// A non-negative result of FinalConstruct (such as 1, "False") is still a success.
TEST_F(LocatorObjectFactoryTest, SuccessCodesOfFinalConstructKeepTheObject)
{
    script.finalConstructResult = uvo::sFalse;
    uvo::objptr_t<Widget> widget;
    // The caller gets sOk, not the sFalse that FinalConstruct returned.
    EXPECT_EQ(uvo::CreateInstance(&locator, widget.Ref(), script), uvo::sOk);
    EXPECT_TRUE(widget);
    widget.reset();
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, MissingOrRefusingAllocatorCreatesNothing)
{
    // First the lookup itself is refused, and its code reaches the caller unchanged.
    locator.allocatorAnswer = uvo::errors::eNotFound;
    Widget* widget = nullptr;
    EXPECT_EQ(uvo::CreateInstance(&locator, &widget, script), uvo::errors::eNotFound);
    EXPECT_EQ(widget, nullptr);

    locator.allocatorAnswer = uvo::sOk;
    // Now the lookup works but the allocation fails. The reference taken on the allocator must
    // still be given back, which the final check covers.
    locator.allocator.FailAfter(0);
    EXPECT_EQ(uvo::CreateInstance(&locator, &widget, script), uvo::errors::eOutOfMemory);
    EXPECT_EQ(widget, nullptr);
    EXPECT_TRUE(script.events.empty());
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, BadArgumentsAreRefused)
{
    Widget* widget = nullptr;
    // The cast gives the null a type, since a bare nullptr would not say which locator type is
    // meant.
    EXPECT_EQ(uvo::CreateInstance(static_cast<uvo::IServiceLocator*>(nullptr), &widget, script),
              uvo::errors::eInvalidArgument);
    EXPECT_EQ(uvo::CreateInstance(&locator, static_cast<Widget**>(nullptr), script), uvo::errors::eInvalidArgument);
    // Both calls are refused before any memory is requested.
    EXPECT_EQ(locator.allocator.allocateCalls(), 0u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, ReferencesTakenInsideFinalReleaseDoNotDestroyTwice)
{
    script.reenterInFinalRelease = true;
    Widget* widget = nullptr;
    ASSERT_EQ(uvo::CreateInstance(&locator, &widget, script), uvo::sOk);
    EXPECT_EQ(widget->Release(), 0u);
    EXPECT_EQ(script.events,
              (std::vector<std::string>{"constructed", "FinalConstruct", "FinalRelease", "destroyed"}));
    // A second teardown would show here as another free, and above as repeated events.
    EXPECT_EQ(locator.allocator.freeCalls(), 1u);
    EXPECT_EQ(locator.allocator.foreignFrees(), 0u);
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, ConcurrentReferencesAndLastReleaseOnAnotherThread)
{
    Widget* widget = nullptr;
    ASSERT_EQ(uvo::CreateInstance(&locator, &widget, script), uvo::sOk);
    constexpr int kThreads = 6;
    // Each thread's reference is taken before any thread starts, making 1 + 6 = 7. Taken inside
    // the threads, it could come after the creator's Release had already destroyed the widget.
    for (int i = 0; i < kThreads; ++i)
        widget->AddRef();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([widget] {
            for (int round = 0; round < 10000; ++round) {
                widget->AddRef();
                widget->Release();
            }
            // Drops the reference taken for this thread. Whichever of the seven final releases
            // comes last runs the teardown, on whatever thread that is.
            widget->Release();
        });
    widget->Release();  // the creator's reference
    for (std::thread& thread : threads)
        thread.join();
    // The event list has no lock; reading it is sound only because the threads have been joined.
    EXPECT_EQ(script.events,
              (std::vector<std::string>{"constructed", "FinalConstruct", "FinalRelease", "destroyed"}));
    ExpectNothingLeft();
}

// The usual object: keeps the allocator, tracer and locator of its creator.
class Service : public IWidget, public uvo::LocatorObjectRoot, public uvo::NonCopyable {
public:
    explicit Service(uvo::IServiceLocator* locator) : uvo::LocatorObjectRoot(locator) {}
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<IWidget>(this, iid, object);
    }
    int Value() override { return 3; }
};

TEST_F(LocatorObjectFactoryTest, ProvidersKeepTheCreatorsInterfacesUntilTheEnd)
{
    uvo::objptr_t<Service> service;
    ASSERT_EQ(uvo::CreateInstance(&locator, service.Ref()), uvo::sOk);
    // The getters lend their pointers without adding a reference, as the counts below show, so
    // callers must not release them.
    EXPECT_EQ(service->GetAllocator(), &locator.allocator);
    EXPECT_EQ(service->GetTracer(), &locator.tracer);
    EXPECT_EQ(service->GetServiceLocator(), &locator);
    EXPECT_EQ(locator.allocator.refs(), 2u);  // the provider's and the memory's
    EXPECT_EQ(locator.tracer.Refs(), 1u);
    EXPECT_EQ(locator.refs.load(), 1u);
    service.reset();
    ExpectNothingLeft();
}

TEST_F(LocatorObjectFactoryTest, MissingTracerFailsCreationWithTheLookupsCode)
{
    locator.hasTracer = false;
    uvo::objptr_t<Service> service;
    // The constructor fails inside its base class, after the memory was allocated. The code from
    // the lookup survives the exception and reaches the caller.
    EXPECT_EQ(uvo::CreateInstance(&locator, service.Ref()), uvo::errors::eNoInterface);
    EXPECT_FALSE(service);
    // The block is returned even though no Service was ever completed.
    EXPECT_EQ(locator.allocator.freeCalls(), 1u);
    ExpectNothingLeft();
}

TEST(ObjectClient, RequiredLookupThrowsWithTheIdAndCode)
{
    TestLocator locator;
    locator.hasTracer = false;
    try {
        uvo::TracerProvider provider(&locator);
        // Reached only if the constructor did not throw; it records a failure and leaves the test.
        FAIL() << "no exception";
    } catch (const uvo::GetInterfaceException& e) {
        EXPECT_EQ(e.GetInterfaceId(), uvo::ITracer::iid);
        EXPECT_EQ(e.GetResult(), uvo::errors::eNoInterface);
    }
    // A null locator is reported by the same exception type as a refused lookup.
    EXPECT_THROW(uvo::AllocatorProvider(nullptr), uvo::GetInterfaceException);
}

// --- SimpleObjectFactory -------------------------------------------------------------

class HeapWidget : public IWidget {
public:
    // Takes no locator, since this factory passes on only the caller's arguments. It records no
    // "constructed" event, so its lists are one entry shorter than Widget's.
    HeapWidget(Script& script, int value) : m_script(script), m_value(value)
    {
        if (script.throwInConstructor)
            throw std::runtime_error("refused");
    }
    ~HeapWidget() { m_script.events.push_back("destroyed"); }
    result_t FinalConstruct()
    {
        m_script.events.push_back("FinalConstruct");
        return m_script.finalConstructResult;
    }
    result_t FinalRelease()
    {
        m_script.events.push_back("FinalRelease");
        return uvo::sOk;
    }
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<IWidget>(this, iid, object);
    }
    int Value() override { return m_value; }

private:
    Script& m_script;
    int m_value;
};

TEST(SimpleObjectFactory, CreatesOnTheHeapAndRunsTheFinalSteps)
{
    const std::uint32_t before = uvo::GetModuleObjectCount();
    Script script;
    uvo::objptr_t<IWidget> widget;
    // The class is named explicitly because the out pointer is an IWidget and does not reveal what
    // to create.
    ASSERT_EQ(uvo::SimpleObjectFactory::CreateInstance<HeapWidget>(widget.Ref(), script, 9), uvo::sOk);
    EXPECT_EQ(widget->Value(), 9);
    EXPECT_EQ(uvo::GetModuleObjectCount(), before + 1);
    widget.reset();
    EXPECT_EQ(script.events, (std::vector<std::string>{"FinalConstruct", "FinalRelease", "destroyed"}));
    EXPECT_EQ(uvo::GetModuleObjectCount(), before);
}

TEST(SimpleObjectFactory, FailuresCreateNothing)
{
    const std::uint32_t before = uvo::GetModuleObjectCount();
    Script throwing;
    throwing.throwInConstructor = true;
    IWidget* widget = nullptr;
    // Only failure is required here; the exact code for std::runtime_error is left open.
    EXPECT_TRUE(UVO_FAILED(uvo::SimpleObjectFactory::CreateInstance<HeapWidget>(&widget, throwing, 1)));
    EXPECT_EQ(widget, nullptr);

    Script refusing;
    refusing.finalConstructResult = uvo::errors::eAccessDenied;
    EXPECT_EQ(uvo::SimpleObjectFactory::CreateInstance<HeapWidget>(&widget, refusing, 1),
              uvo::errors::eAccessDenied);
    EXPECT_EQ(widget, nullptr);
    // As with the locator factory, a refused FinalConstruct still leads to FinalRelease and the
    // destructor.
    EXPECT_EQ(refusing.events, (std::vector<std::string>{"FinalConstruct", "FinalRelease", "destroyed"}));

    EXPECT_EQ(uvo::SimpleObjectFactory::CreateInstance<HeapWidget>(static_cast<IWidget**>(nullptr), refusing, 1),
              uvo::errors::eInvalidArgument);
    // Covers all three attempts, including the one with a null out pointer.
    EXPECT_EQ(uvo::GetModuleObjectCount(), before);
}

} // namespace
