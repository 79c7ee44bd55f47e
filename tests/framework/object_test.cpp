/*
 * Tests the reference-counted object base, the smart pointer for its interfaces and the helpers
 * that fetch an interface from a service locator. Objects made with plain new start at a count of
 * zero, so each test takes the first reference itself, and the last Release deletes the object.
 * Small test classes report destruction through a Lifetime or count references without deleting,
 * which lets the tests check balances exactly. AddRef and Release return the new count, and the
 * tests use a temporary pair of them to read it.
 */
#include <uvo/object.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct IFoo : uvo::IObject {
    UVO_DECLARE_IID(0x1F00F00Du);
    virtual int Value() = 0;

protected:
    // Keeps callers from deleting through the interface; Release is the way to end an object's
    // life.
    ~IFoo() = default;
};

struct IBar : uvo::IObject {
    UVO_DECLARE_IID(0x2BA4BA4Du);
    virtual int Bar() = 0;

protected:
    ~IBar() = default;
};

// Tells the test when and how often it was destroyed.
struct Lifetime {
    int destroyed = 0;
};

// Bumps a counter held outside the object, which the test can still read after the object has
// deleted itself. The Lifetime must outlive it.
class FooObject : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IFoo>, public uvo::NonCopyable {
public:
    explicit FooObject(Lifetime& lifetime) : m_lifetime(lifetime) {}
    ~FooObject() override { ++m_lifetime.destroyed; }
    int Value() override { return 7; }

private:
    Lifetime& m_lifetime;
};

// With two interfaces it contains two IObject bases, so a conversion to IObject has to go through
// IFoo or IBar first.
class FooBar : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IFoo, IBar> {
public:
    int Value() override { return 1; }
    int Bar() override { return 2; }
};

// Reference taking overridden: QueryInterface must go through it.
class CountingAddRef : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IFoo> {
public:
    std::uint32_t AddRef() override
    {
        ++addRefCalls;
        // Forwards to the base so the real count stays right while the calls are tallied.
        return SimpleObjectBase::AddRef();
    }
    int Value() override { return 0; }

    int addRefCalls = 0;
};

class ThrowsAfterBase : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IFoo> {
public:
    // By now the base and m_name are complete, so both are destroyed during unwinding, but this
    // class's own destructor does not run.
    ThrowsAfterBase() : m_name("constructed") { throw std::runtime_error("part-way"); }
    int Value() override { return 0; }

private:
    std::string m_name;
};

// A non-null marker for out pointers, only compared and never dereferenced.
void* const kUntouched = reinterpret_cast<void*>(std::uintptr_t{0x5A5A5A5A});

TEST(SimpleObjectBase, FirstAddRefGivesOneAndLastReleaseDestroys)
{
    Lifetime lifetime;
    FooObject* foo = new FooObject(lifetime);
    // The object begins at zero. Calling Release before any AddRef would take the count below its
    // start.
    EXPECT_EQ(foo->AddRef(), 1u);
    EXPECT_EQ(foo->AddRef(), 2u);
    EXPECT_EQ(foo->Release(), 1u);
    EXPECT_EQ(lifetime.destroyed, 0);
    EXPECT_EQ(foo->Release(), 0u);
    EXPECT_EQ(lifetime.destroyed, 1);
}

TEST(SimpleObjectBase, QueryInterfaceAnswersIdZeroAndOwnIdOnly)
{
    Lifetime lifetime;
    FooObject* foo = new FooObject(lifetime);
    foo->AddRef();

    struct Case {
        uvo::iid_t iid;
        bool answered;
    };
    // Id 0 and the listed interface are answered. IBar is a real interface, but FooObject does not
    // list it.
    const Case cases[] = {
        {0u, true},
        {IFoo::iid, true},
        {IBar::iid, false},
        {1u, false},
        {uvo::IServiceLocator::iid, false},
        {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        void* out = kUntouched;
        const result_t result = foo->QueryInterface(c.iid, &out);
        if (c.answered) {
            EXPECT_EQ(result, uvo::sOk) << std::hex << c.iid;
            // Compared after the cast to IFoo, since a void pointer must hold the address of that
            // interface's part of the object.
            EXPECT_EQ(out, static_cast<void*>(static_cast<IFoo*>(foo))) << std::hex << c.iid;
            // One from the test, one from the query and one from this call make 3; the two
            // releases bring it back to 1 for the next case.
            EXPECT_EQ(foo->AddRef(), 3u) << "one reference taken for " << std::hex << c.iid;
            foo->Release();
            foo->Release();
        } else {
            EXPECT_EQ(result, uvo::errors::eNoInterface) << std::hex << c.iid;
            EXPECT_EQ(out, kUntouched) << std::hex << c.iid;
            // Only the test's reference and this call's, so 2: a refused query must not leak a
            // reference.
            EXPECT_EQ(foo->AddRef(), 2u) << "no reference taken for " << std::hex << c.iid;
            foo->Release();
        }
    }
    EXPECT_EQ(foo->Release(), 0u);
    EXPECT_EQ(lifetime.destroyed, 1);
}

TEST(SimpleObjectBase, QueryInterfaceWithoutOutPointerIsRefused)
{
    Lifetime lifetime;
    FooObject* foo = new FooObject(lifetime);
    foo->AddRef();
    EXPECT_EQ(foo->QueryInterface(IFoo::iid, nullptr), uvo::errors::eInvalidArgument);
    EXPECT_EQ(foo->Release(), 0u);
}

TEST(SimpleObjectBase, EachListedInterfaceIsReachable)
{
    auto* object = new FooBar;
    object->AddRef();

    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(IBar::iid, &out), uvo::sOk);
    // Casting from void* is right only because the query stored an IBar pointer; using another
    // interface type here would address the wrong part of the object.
    EXPECT_EQ(static_cast<IBar*>(out)->Bar(), 2);
    static_cast<IBar*>(out)->Release();

    ASSERT_EQ(object->QueryInterface(IFoo::iid, &out), uvo::sOk);
    EXPECT_EQ(static_cast<IFoo*>(out)->Value(), 1);
    static_cast<IFoo*>(out)->Release();

    ASSERT_EQ(object->QueryInterface(0, &out), uvo::sOk);
    // Id 0 gives the first listed interface's IObject. The cast names IFoo because a direct one
    // would be ambiguous.
    EXPECT_EQ(out, static_cast<void*>(static_cast<uvo::IObject*>(static_cast<IFoo*>(object))));
    static_cast<uvo::IObject*>(out)->Release();

    // Releasing through the second interface destroys the whole object.
    IBar* bar = object;
    EXPECT_EQ(bar->Release(), 0u);
}

TEST(SimpleObjectBase, QueryInterfaceHonoursAddRefOverride)
{
    auto* object = new CountingAddRef;
    object->AddRef();
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(0, &out), uvo::sOk);
    // One call from the test and one from inside QueryInterface. Had the query raised the count
    // directly, this would be 1.
    EXPECT_EQ(object->addRefCalls, 2);
    object->Release();
    EXPECT_EQ(object->Release(), 0u);
}

TEST(SimpleObjectBase, ModuleCounterFollowsLiveObjects)
{
    const std::uint32_t before = uvo::GetModuleObjectCount();
    Lifetime lifetime;
    FooObject* first = new FooObject(lifetime);
    auto* second = new FooBar;
    // Objects are counted from construction, before anyone has taken a reference.
    EXPECT_EQ(uvo::GetModuleObjectCount(), before + 2);
    first->AddRef();
    // The count goes 0, 1, 0, and that last step deletes the object and lowers the module count.
    first->Release();
    EXPECT_EQ(uvo::GetModuleObjectCount(), before + 1);
    second->AddRef();
    static_cast<IFoo*>(second)->Release();
    EXPECT_EQ(uvo::GetModuleObjectCount(), before);
}

TEST(SimpleObjectBase, ModuleCounterUnwoundWhenConstructorThrows)
{
    const std::uint32_t before = uvo::GetModuleObjectCount();
    // The new expression frees the memory itself when the constructor throws; the base's
    // destructor is what takes the module count back.
    EXPECT_THROW(new ThrowsAfterBase, std::runtime_error);
    EXPECT_EQ(uvo::GetModuleObjectCount(), before);
}

TEST(SimpleObjectBase, ConcurrentAddRefReleaseLeavesCountWhereItStarted)
{
    Lifetime lifetime;
    FooObject* foo = new FooObject(lifetime);
    // Held throughout, so the count cannot reach zero while the threads run.
    foo->AddRef();

    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([foo] {
            for (int i = 0; i < kRounds; ++i) {
                foo->AddRef();
                void* out = nullptr;
                // Each round takes two references and drops two. A single lost update among the
                // 160000 rounds would shift the final count.
                if (foo->QueryInterface(IFoo::iid, &out) == uvo::sOk)
                    static_cast<IFoo*>(out)->Release();
                foo->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(lifetime.destroyed, 0);
    // The test's one reference plus this call.
    EXPECT_EQ(foo->AddRef(), 2u);
    foo->Release();
    EXPECT_EQ(foo->Release(), 0u);
    EXPECT_EQ(lifetime.destroyed, 1);
}

// Whichever thread drops the last reference destroys the object, exactly once.
TEST(SimpleObjectBase, ConcurrentLastReleaseDestroysOnce)
{
    // Repeated because a single round may not make the releases overlap.
    for (int round = 0; round < 50; ++round) {
        Lifetime lifetime;
        FooObject* foo = new FooObject(lifetime);
        constexpr int kThreads = 4;
        // One reference for each thread and none for the test, so the object dies inside one of
        // the threads and must not be touched after the loop.
        for (int t = 0; t < kThreads; ++t)
            foo->AddRef();
        std::atomic<int> zeros{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([foo, &zeros] {
                // Uses only the returned value, since the object may already be gone when Release
                // comes back.
                if (foo->Release() == 0)
                    ++zeros;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(zeros.load(), 1);
        EXPECT_EQ(lifetime.destroyed, 1);
    }
}

// --- objptr_t -----------------------------------------------------------------------

class Probe final : public IFoo {
public:
    // Counts without deleting, so a Probe can live on the stack and be inspected at zero. The
    // plain integer limits it to one thread.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    int Value() override { return 3; }

    std::uint32_t refs = 0;
};

TEST(ObjPtr, CopyAddsReferenceAndLettingGoDropsIt)
{
    Probe probe;
    {
        uvo::objptr_t<IFoo> first(&probe);
        EXPECT_EQ(probe.refs, 1u);
        uvo::objptr_t<IFoo> copy(first);
        EXPECT_EQ(probe.refs, 2u);
        uvo::objptr_t<IFoo> moved(std::move(copy));
        // A move passes the reference on and empties the source, so the count stays at 2.
        EXPECT_EQ(probe.refs, 2u);
        EXPECT_FALSE(copy);
        uvo::objptr_t<IFoo> assigned;
        assigned = first;
        EXPECT_EQ(probe.refs, 3u);
        // Self-assignment must leave both the pointer and the count as they were.
        assigned = assigned;
        EXPECT_EQ(probe.refs, 3u);
        assigned.reset();
        EXPECT_EQ(probe.refs, 2u);
        // After the reset, first and moved hold the two remaining references, which the end of the
        // scope drops.
        EXPECT_EQ(moved->Value(), 3);
    }
    EXPECT_EQ(probe.refs, 0u);
}

TEST(ObjPtr, RefReleasesHeldObjectAndTakesOverTheOutReference)
{
    Probe held;
    Probe delivered;
    uvo::objptr_t<IFoo> ptr(&held);
    // Ref() lets go of the held object at once, before anything is written to the slot. Do not
    // call it merely to look at the pointer.
    IFoo** slot = ptr.Ref();
    EXPECT_EQ(held.refs, 0u);
    EXPECT_EQ(*slot, nullptr);
    delivered.AddRef();      // the reference an out parameter carries
    *slot = &delivered;
    // Writing to the slot adds no reference; the holder takes over the one that came with the
    // pointer and drops it on reset.
    EXPECT_EQ(ptr.get(), &delivered);
    ptr.reset();
    EXPECT_EQ(delivered.refs, 0u);
}

TEST(ObjPtr, AttachDetachAndCopyToMoveReferencesWithoutCounting)
{
    Probe probe;
    probe.AddRef();
    uvo::objptr_t<IFoo> ptr;
    // Attach adopts the reference taken above, so the count stays at 1.
    ptr.Attach(&probe);
    EXPECT_EQ(probe.refs, 1u);

    IFoo* out = nullptr;
    // CopyTo adds a reference for the receiver, which the receiver then has to release.
    EXPECT_EQ(ptr.CopyTo(&out), uvo::sOk);
    EXPECT_EQ(out, &probe);
    EXPECT_EQ(probe.refs, 2u);
    out->Release();
    EXPECT_EQ(ptr.CopyTo(nullptr), uvo::errors::eInvalidArgument);

    // Detach hands the holder's reference to the caller without dropping it; forgetting the later
    // Release would leak it.
    IFoo* detached = ptr.Detach();
    EXPECT_FALSE(ptr);
    EXPECT_EQ(probe.refs, 1u);
    detached->Release();

    // Converting from a derived holder.
    uvo::objptr_t<Probe> derived(&probe);
    uvo::objptr_t<IFoo> base(derived);
    EXPECT_EQ(probe.refs, 2u);
    // Moving to a holder of a base interface transfers the reference, so only derived and moved
    // hold one each.
    uvo::objptr_t<uvo::IObject> moved(std::move(base));
    EXPECT_EQ(probe.refs, 2u);
    EXPECT_TRUE(moved != nullptr);
}

// --- service locator helpers --------------------------------------------------------

// Answers IFoo with `probe` unless told to fail; can also misbehave with success and null.
class FakeLocator final : public uvo::IServiceLocator {
public:
    // A constant, since the locator lives on the stack and these tests count references on the
    // probe instead.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t reserved, void** object) override
    {
        lastIid = iid;
        lastReserved = reserved;
        // A set failure wins over the other switches. Otherwise success without an object comes
        // first, and only then is the id looked at.
        if (answer != uvo::sOk)
            return answer;
        if (successWithoutObject)
            return uvo::sOk;
        if (iid != IFoo::iid)
            return uvo::errors::eNoInterface;
        probe.AddRef();
        *object = static_cast<IFoo*>(&probe);
        return uvo::sOk;
    }

    Probe probe;
    result_t answer = uvo::sOk;
    bool successWithoutObject = false;
    uvo::iid_t lastIid = 0;
    // Starts away from zero so that a later zero proves the helper passed it.
    std::uint32_t lastReserved = 99;
};

TEST(GetInterfaceHelper, FetchesByTheInterfaceIdWithReservedZero)
{
    FakeLocator locator;
    uvo::objptr_t<IFoo> foo;
    EXPECT_EQ(uvo::GetInterface(&locator, foo.Ref()), uvo::sOk);
    EXPECT_EQ(locator.lastIid, IFoo::iid);
    EXPECT_EQ(locator.lastReserved, 0u);
    EXPECT_EQ(foo->Value(), 3);
    EXPECT_EQ(locator.probe.refs, 1u);
    foo.reset();
    EXPECT_EQ(locator.probe.refs, 0u);

    // This form returns the code and a holder together. The holder keeps the one reference and is
    // destroyed before the locator, which was declared earlier.
    auto lookup = uvo::GetInterface<IFoo>(&locator);
    EXPECT_TRUE(lookup);
    EXPECT_EQ(lookup.result, uvo::sOk);
    EXPECT_EQ(lookup.object.get(), &locator.probe);
    EXPECT_EQ(locator.probe.refs, 1u);
}

TEST(GetInterfaceHelper, FailuresLeaveTheOutPointerAlone)
{
    struct Case {
        const char* what;
        bool nullLocator;
        result_t answer;
        bool successWithoutObject;
        result_t expected;
    };
    // In the second row the answer is never consulted, as there is no locator to ask. In the third
    // a success that delivers nothing must be turned into eNoInterface.
    const Case cases[] = {
        {"locator refuses", false, uvo::errors::eNotFound, false, uvo::errors::eNotFound},
        {"no locator", true, uvo::sOk, false, uvo::errors::eInvalidArgument},
        {"success without object", false, uvo::sOk, true, uvo::errors::eNoInterface},
    };
    for (const Case& c : cases) {
        FakeLocator locator;
        locator.answer = c.answer;
        locator.successWithoutObject = c.successWithoutObject;
        uvo::IServiceLocator* target = c.nullLocator ? nullptr : &locator;

        IFoo* sentinel = reinterpret_cast<IFoo*>(kUntouched);
        // The out pointer starts non-null, so the helper cannot detect a missing object by looking
        // at the caller's variable.
        IFoo* out = sentinel;
        EXPECT_EQ(uvo::GetInterface(target, &out), c.expected) << c.what;
        EXPECT_EQ(out, sentinel) << c.what;

        auto lookup = uvo::GetInterface<IFoo>(target);
        EXPECT_FALSE(lookup) << c.what;
        EXPECT_EQ(lookup.result, c.expected) << c.what;
        EXPECT_FALSE(lookup.object) << c.what;
    }
    FakeLocator locator;
    // The interface is named explicitly because nullptr gives nothing to deduce it from.
    EXPECT_EQ(uvo::GetInterface<IFoo>(&locator, nullptr), uvo::errors::eInvalidArgument);
}

} // namespace
