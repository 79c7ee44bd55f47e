/*
 * Checks the growth, copying, moving, editing and error behaviour of vector_t. Most tests run
 * three times, for a plain integer, for an element that moves without throwing and for one that
 * has to be copied when storage grows. The element types keep static counts and an optional log of
 * destroyed values, while two counting allocators record blocks and handles; together they show
 * what was built, in which order it was undone and where the memory went. A common fixture checks
 * all these counts after each test and resets the static state. Further groups cover copies that
 * throw, vectors of strings and element types that contain vectors of themselves.
 */
#include <uvo/types/vector.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using uvo::abi_v1_allocator;
using uvo::types::string8_t;
using uvo::types::vector_t;
using uvo_test::CountingAllocator;

// Owns a heap block, so leaks and double destruction show up in the live count.
struct Tracked {
    static int live;
    // Null means no log. While it is set it must point to a vector that is still alive whenever an
    // element dies.
    static std::vector<int>* destroyed;

    std::unique_ptr<int> value;

    explicit Tracked(int v = 0) : value(new int(v)) { ++live; }
    Tracked(const Tracked& other) : value(new int(*other.value)) { ++live; }
    // Being noexcept lets a vector relocate by moving. The source is left with a null pointer but
    // still counts as live until its destructor runs.
    Tracked(Tracked&& other) noexcept : value(std::move(other.value)) { ++live; }
    Tracked& operator=(const Tracked& other)
    {
        // The new int is built from the other value before reset frees the old one, so
        // self-assignment works. The source must not be moved-from, since its pointer is
        // dereferenced.
        value.reset(new int(*other.value));
        return *this;
    }
    Tracked& operator=(Tracked&& other) noexcept
    {
        value = std::move(other.value);
        return *this;
    }
    ~Tracked()
    {
        // Moved-from elements have no value and are left out of the log, so relocation adds no
        // entries; the live count still drops for them.
        if (destroyed && value)
            destroyed->push_back(*value);
        --live;
    }
};
int Tracked::live = 0;
std::vector<int>* Tracked::destroyed = nullptr;

// Its copy throws once a budget runs out; its move may throw too (as far as the type
// says), so a vector has to copy it when relocating.
struct Fragile {
    static int live;
    static int copiesLeft;   // -1: no limit
    static std::vector<int>* destroyed;

    int value;

    explicit Fragile(int v = 0) : value(v) { ++live; }
    Fragile(const Fragile& other) : value(other.value)
    {
        // The refusal comes before the count is raised, because no destructor runs for an object
        // whose constructor threw. With a budget of 2 the third copy throws.
        if (copiesLeft == 0)
            throw std::runtime_error("copy refused");
        if (copiesLeft > 0)
            --copiesLeft;
        ++live;
    }
    // Does not throw and spends no budget, but noexcept(false) is what a vector sees, and that
    // makes it copy when it relocates.
    Fragile(Fragile&& other) noexcept(false) : value(other.value) { ++live; }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile()
    {
        if (destroyed)
            destroyed->push_back(value);
        --live;
    }
};
int Fragile::live = 0;
int Fragile::copiesLeft = -1;
std::vector<int>* Fragile::destroyed = nullptr;

// Lets one test body make an element from an int and read it back, whatever the element type is.
template <class T>
struct Element;

template <>
struct Element<std::uint32_t> {
    static std::uint32_t Make(int v) { return static_cast<std::uint32_t>(v); }
    static int Value(std::uint32_t e) { return static_cast<int>(e); }
    // Integers cannot be counted, so a constant 0 keeps the comparisons of live counts true for
    // this type.
    static int Live() { return 0; }
};
template <>
struct Element<Tracked> {
    static Tracked Make(int v) { return Tracked(v); }
    // A moved-from element reads as -1, a value the tests do not store, so it stands out in a
    // comparison of contents.
    static int Value(const Tracked& e) { return e.value ? *e.value : -1; }
    static int Live() { return Tracked::live; }
};
template <>
struct Element<Fragile> {
    static Fragile Make(int v) { return Fragile(v); }
    static int Value(const Fragile& e) { return e.value; }
    static int Live() { return Fragile::live; }
};

// Every test ends with no block, reference or element left behind, and no block freed
// through the wrong handle.
class LeakCheckedTest : public ::testing::Test {
protected:
    // The counters and log pointers are static and outlive the test. Resetting them keeps one that
    // ended early from leaving a spent budget, or a pointer to a dead local vector, to the next
    // test.
    void TearDown() override
    {
        for (CountingAllocator* a : {&alloc, &other}) {
            EXPECT_EQ(a->liveBlocks(), 0u);
            EXPECT_EQ(a->refs(), 0u);
            EXPECT_EQ(a->foreignFrees(), 0u);
        }
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_EQ(Fragile::live, 0);
        Tracked::destroyed = nullptr;
        Fragile::destroyed = nullptr;
        Fragile::copiesLeft = -1;
    }

    CountingAllocator alloc;
    CountingAllocator other;
};

template <class T>
class VectorTest : public LeakCheckedTest {
protected:
    using Vec = vector_t<T>;
    using E = Element<T>;

    // A vector of exactly these values with size == capacity.
    Vec Make(std::initializer_list<int> values, abi_v1_allocator a)
    {
        // The items are built here and then copied by the vector's constructor, which takes
        // exactly as much storage as there are items. Starting full is what makes the next append
        // or push_back grow.
        std::vector<T> items;
        for (int v : values)
            items.push_back(E::Make(v));
        return Vec(items.data(), items.size(), a);
    }

    static std::vector<int> Values(const Vec& v)
    {
        std::vector<int> out;
        for (const T& e : v)
            out.push_back(E::Value(e));
        return out;
    }
};

using ElementTypes = ::testing::Types<std::uint32_t, Tracked, Fragile>;
// Each TYPED_TEST below is compiled once per listed type. The base class then depends on the type,
// which is why members are reached through `this->` and `TestFixture::`.
TYPED_TEST_SUITE(VectorTest, ElementTypes);

TYPED_TEST(VectorTest, EmptyVectorHoldsNoStorage)
{
    {
        typename TestFixture::Vec v(&this->alloc);
        EXPECT_EQ(v.data(), nullptr);
        EXPECT_EQ(v.size(), 0u);
        EXPECT_EQ(v.capacity(), 0u);
        EXPECT_EQ(this->alloc.refs(), 1u);

        typename TestFixture::Vec copy(v);
        EXPECT_EQ(copy.data(), nullptr);
        EXPECT_EQ(copy.capacity(), 0u);
        EXPECT_EQ(copy.get_allocator(), v.get_allocator());
        EXPECT_EQ(this->alloc.refs(), 2u);

        // A null pointer is allowed when the count is 0, and it must not bring storage into being.
        v.append(static_cast<const TypeParam*>(nullptr), 0);
        EXPECT_EQ(v.data(), nullptr);
    }
    // Placed after the inner scope so that it covers destruction too: two vectors came and went
    // without a single allocation.
    EXPECT_EQ(this->alloc.allocateCalls(), 0u);
}

TYPED_TEST(VectorTest, GrowsToFourThenDoubles)
{
    typename TestFixture::Vec v(&this->alloc);
    std::vector<std::size_t> capacities;
    // Growth happens at the 1st, 5th and 9th push, to 4, 8 and 16. That makes three allocations,
    // and with each old block returned one is left alive.
    for (int i = 1; i <= 9; ++i) {
        v.push_back(TestFixture::E::Make(i));
        capacities.push_back(v.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(this->alloc.allocateCalls(), 3u);
    EXPECT_EQ(this->alloc.liveBlocks(), 1u);
    EXPECT_TRUE(this->alloc.owns(v.data()));
}

TYPED_TEST(VectorTest, RangeAppendGrowsToSizePlusLarger)
{
    // When the items do not fit, the new capacity is the size plus the larger of size and appended
    // count, but at least 4. So 3 + 10 gives 13, 3 + 2 gives 3 + 3 = 6, and 1 + 1 gives 2, raised
    // to 4. Appending nothing leaves 3.
    struct Case {
        std::size_t size;
        std::size_t appended;
        std::size_t capacity;
    };
    const Case cases[] = {
        {3, 10, 13}, {3, 2, 6}, {3, 3, 6}, {0, 2, 4}, {0, 5, 5}, {1, 1, 4}, {3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " + " << c.appended);
        typename TestFixture::Vec v(&this->alloc);
        std::vector<int> expected;
        std::vector<TypeParam> initial;
        for (std::size_t i = 0; i < c.size; ++i) {
            initial.push_back(TestFixture::E::Make(static_cast<int>(i)));
            expected.push_back(static_cast<int>(i));
        }
        // The constructor makes capacity equal to size, so the cases start without free room; a
        // size of 0 keeps the fresh vector.
        if (c.size)
            v = typename TestFixture::Vec(initial.data(), initial.size(), &this->alloc);
        ASSERT_EQ(v.capacity(), c.size);

        std::vector<TypeParam> more;
        for (std::size_t i = 0; i < c.appended; ++i) {
            // Numbers from 100 on cannot be confused with the initial ones, which start at 0.
            more.push_back(TestFixture::E::Make(100 + static_cast<int>(i)));
            expected.push_back(100 + static_cast<int>(i));
        }
        v.append(more.data(), more.size());
        EXPECT_EQ(v.capacity(), c.capacity);
        EXPECT_EQ(TestFixture::Values(v), expected);
    }
}

TYPED_TEST(VectorTest, RangeAppendUsesFreeRoomInPlace)
{
    typename TestFixture::Vec v(&this->alloc);
    // One push gives a capacity of 4 and so room for exactly the three items appended below; the
    // block must stay where it is.
    v.push_back(TestFixture::E::Make(1));
    const auto* block = v.data();
    // Uses the null handle, so this vector does not appear in the counts of `alloc`.
    auto more = this->Make({2, 3, 4}, abi_v1_allocator());
    v.append(more.begin(), more.end());
    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(this->alloc.allocateCalls(), 1u);
}

TYPED_TEST(VectorTest, AppendsFromAnyIteratorRange)
{
    auto v = this->Make({1, 2}, &this->alloc);
    std::list<TypeParam> more;
    more.push_back(TestFixture::E::Make(3));
    more.push_back(TestFixture::E::Make(4));
    // List iterators are not pointers, so this cannot be done as a copy of one contiguous block.
    v.append(more.begin(), more.end());
    // The range lies in the vector's own block while it grows from 4 to 8, so the old elements
    // must stay readable until they have been copied.
    v.append(v.rbegin(), v.rend());
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3, 4, 4, 3, 2, 1}));
    EXPECT_EQ(v.capacity(), 8u);
}

TYPED_TEST(VectorTest, AppendingOwnElementsSurvivesGrowth)
{
    auto v = this->Make({1, 2, 3}, &this->alloc);
    // Source and target are the same full vector, so the pointer passed in refers to the block
    // that this call replaces.
    v.append(v.data(), v.size());
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3, 1, 2, 3}));

    auto w = this->Make({7, 8, 9, 10}, &this->alloc);
    ASSERT_EQ(w.size(), w.capacity());
    // The argument refers into the block that growth gives up. The new element has to be built
    // before the old ones are moved away; otherwise a Tracked would arrive empty and read as -1.
    w.push_back(w[0]);
    // Now there is room for eight, so this push stays in place; back() is the 7 just added.
    w.push_back(w.back());
    EXPECT_EQ(TestFixture::Values(w), (std::vector<int>{7, 8, 9, 10, 7, 7}));
}

TYPED_TEST(VectorTest, ConstantListGetsExactStorage)
{
    const int types[] = {42, 47, 14, 66, 38, 115, 159, 160};
    std::vector<TypeParam> items;
    for (int t : types)
        items.push_back(TestFixture::E::Make(t));

    // A null handle is valid: the vector still gets storage, and get_allocator goes on reporting
    // null.
    typename TestFixture::Vec heap(items.data(), items.size(), abi_v1_allocator());
    EXPECT_EQ(heap.size(), 8u);
    EXPECT_EQ(heap.capacity(), 8u);
    EXPECT_EQ(heap.get_allocator().get(), nullptr);
    EXPECT_EQ(TestFixture::Values(heap), (std::vector<int>{42, 47, 14, 66, 38, 115, 159, 160}));

    typename TestFixture::Vec counted(items.data(), items.size(), &this->alloc);
    EXPECT_EQ(this->alloc.allocateCalls(), 1u);
    EXPECT_TRUE(this->alloc.owns(counted.data()));

    // A count of 0 takes no storage even though the pointer is not null, so the number of calls
    // stays at 1.
    typename TestFixture::Vec none(items.data(), 0, &this->alloc);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(this->alloc.allocateCalls(), 1u);
}

TYPED_TEST(VectorTest, CopySharesAllocatorAndTakesExactSize)
{
    typename TestFixture::Vec source(&this->alloc);
    // Five pushes leave a capacity of 8. The copy must take 5, so spare room is not handed on.
    for (int i = 1; i <= 5; ++i)
        source.push_back(TestFixture::E::Make(i));
    ASSERT_EQ(source.capacity(), 8u);

    typename TestFixture::Vec copy(source);
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(TestFixture::Values(copy), TestFixture::Values(source));
    EXPECT_EQ(copy.get_allocator(), source.get_allocator());
    EXPECT_EQ(this->alloc.refs(), 2u);
    EXPECT_TRUE(this->alloc.owns(copy.data()));
    EXPECT_NE(copy.data(), source.data());
}

TYPED_TEST(VectorTest, CopyAssignmentAdoptsSourceAllocator)
{
    auto source = this->Make({1, 2, 3}, &this->alloc);
    auto target = this->Make({9, 9, 9, 9, 9}, &this->other);
    std::vector<int> destroyed;
    Tracked::destroyed = &destroyed;

    // The target gives up its five elements and its block through `other`, then holds a second
    // handle on `alloc`. Its capacity becomes 3 although the old block had room for 5.
    target = source;
    EXPECT_EQ(TestFixture::Values(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(target.capacity(), 3u);
    EXPECT_EQ(target.get_allocator().get(), &this->alloc);
    EXPECT_TRUE(this->alloc.owns(target.data()));
    EXPECT_EQ(this->alloc.refs(), 2u);
    // The old storage went back through the old handle, which was let go.
    EXPECT_EQ(this->other.liveBlocks(), 0u);
    EXPECT_EQ(this->other.refs(), 0u);
    // The log is a local declared after both vectors and so dies before them; their destructors
    // must not find it any more.
    Tracked::destroyed = nullptr;

    target = target;
    EXPECT_EQ(TestFixture::Values(target), (std::vector<int>{1, 2, 3}));

    typename TestFixture::Vec empty(&this->other);
    // Even an empty source passes on its allocator. The target returns its block and handle to
    // `alloc`, which leaves only the handle of source there.
    target = empty;
    EXPECT_EQ(target.data(), nullptr);
    EXPECT_EQ(target.get_allocator().get(), &this->other);
    EXPECT_EQ(this->alloc.refs(), 1u);
}

TYPED_TEST(VectorTest, MoveLeavesSourceEmptyAndUsable)
{
    auto source = this->Make({1, 2, 3}, &this->alloc);
    const auto* block = source.data();
    const std::size_t allocations = this->alloc.allocateCalls();

    // The block changes hands without an allocation. The source keeps its handle, which is why it
    // can grow again from the same allocator below.
    typename TestFixture::Vec moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(this->alloc.allocateCalls(), allocations);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.capacity(), 0u);
    // Both keep a handle on the allocator.
    EXPECT_EQ(this->alloc.refs(), 2u);

    source.push_back(TestFixture::E::Make(4));
    EXPECT_TRUE(this->alloc.owns(source.data()));

    auto target = this->Make({8, 9}, &this->other);
    // The old block and handle of target go back to `other`, and the block that was first built
    // for source arrives here at its old address.
    target = std::move(moved);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(TestFixture::Values(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(this->other.liveBlocks(), 0u);
    EXPECT_EQ(this->other.refs(), 0u);
    EXPECT_TRUE(moved.empty());
}

// Each growing operation, made to fail for want of memory, leaves the vector as it was.
TYPED_TEST(VectorTest, FailedAllocationLeavesVectorUnchanged)
{
    using Vec = typename TestFixture::Vec;
    // Each operation gets a fresh vector, so one that damaged its vector cannot influence the
    // next.
    struct Op {
        const char* name;
        std::function<void(Vec&)> run;
    };
    const std::vector<TypeParam> more = {TestFixture::E::Make(7), TestFixture::E::Make(8)};
    // Lives on `other` because copy assignment draws on the source's allocator; for that operation
    // it is `other` that has to refuse.
    const Vec source = this->Make({1}, &this->other);
    const Op ops[] = {
        {"push_back", [](Vec& v) { v.push_back(TestFixture::E::Make(5)); }},
        {"append", [&](Vec& v) { v.append(more.data(), more.size()); }},
        {"reserve", [](Vec& v) { v.reserve(100); }},
        {"copy", [](Vec& v) { Vec copy(v); }},
        {"copy assignment", [&](Vec& v) { v = source; }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        this->alloc.FailAfter(-1);
        // Four elements in a capacity of 4, so push_back and append have no free room and must ask
        // for memory.
        Vec v = this->Make({1, 2, 3, 4}, &this->alloc);
        const auto* block = v.data();
        // Taken while `more` and `source` are alive too, so it is the count after the failure that
        // has to match, not a fixed number.
        const int live = TestFixture::E::Live();
        this->alloc.FailAfter(0);
        this->other.FailAfter(0);
        EXPECT_THROW(op.run(v), std::bad_alloc);
        // The limits are lifted before the checks, because reading the values back must not depend
        // on them.
        this->alloc.FailAfter(-1);
        this->other.FailAfter(-1);
        EXPECT_EQ(v.data(), block);
        EXPECT_EQ(v.capacity(), 4u);
        EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(TestFixture::E::Live(), live);
        EXPECT_EQ(this->alloc.liveBlocks(), 1u);
    }
}

TYPED_TEST(VectorTest, AtChecksTheIndex)
{
    auto v = this->Make({1, 2, 3}, abi_v1_allocator());
    const auto& cv = v;
    EXPECT_EQ(TestFixture::E::Value(cv.at(2)), 3);
    EXPECT_EQ(TestFixture::E::Value(v.at(2)), 3);

    // The const and the plain overload report different texts, so the case also says which of them
    // to call.
    struct Case {
        std::size_t index;
        bool constant;
        const char* text;
    };
    const Case cases[] = {
        {3, true, "uvo::vector_t::at() const"},
        {3, false, "uvo::vector_t::at()"},
        {static_cast<std::size_t>(-1), true, "uvo::vector_t::at() const"},
    };
    for (const Case& c : cases) {
        try {
            if (c.constant)
                (void)cv.at(c.index);
            else
                (void)v.at(c.index);
            ADD_FAILURE() << "no exception for index " << c.index;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    typename TestFixture::Vec empty;
    EXPECT_THROW((void)empty.at(0), std::out_of_range);
}

TYPED_TEST(VectorTest, TooManyElementsIsALengthError)
{
    using Vec = typename TestFixture::Vec;
    // Just one element too many. The limit is the largest 64-bit number divided by the element
    // size, so for a four-byte element it is 4611686018427387903.
    const std::size_t beyond = Vec::max_size() + 1;
    ASSERT_EQ(Vec::max_size(), UINT64_MAX / sizeof(TypeParam));
    try {
        // The pointer is null, so the count has to be refused before any element is read and
        // before memory is requested.
        Vec v(static_cast<const TypeParam*>(nullptr), beyond, &this->alloc);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "construct");
    }

    auto v = this->Make({1, 2, 3}, &this->alloc);
    // Not a constant, so that the compiler does not try the in-place copy with it.
    volatile std::size_t tooMany = Vec::max_size() - 2;
    try {
        v.append(v.data(), tooMany);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vector::append");
    }
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 2, 3}));
    // The one call belongs to Make; the refused append and the refused constructor asked for
    // nothing.
    EXPECT_EQ(this->alloc.allocateCalls(), 1u);
}

TYPED_TEST(VectorTest, EditingKeepsElementsConstructedExactlyInRange)
{
    auto v = this->Make({1, 2, 3, 4, 5}, &this->alloc);
    // Removes the 2, which leaves 1, 3, 4, 5; the next erase cuts everything from index 2 on and
    // leaves 1, 3.
    v.erase(v.begin() + 1);
    v.erase(v.begin() + 2, v.end());
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 3}));
    v.resize(4, TestFixture::E::Make(6));
    EXPECT_EQ(TestFixture::Values(v), (std::vector<int>{1, 3, 6, 6}));
    v.resize(1);
    v.pop_back();
    EXPECT_TRUE(v.empty());
    // No Make result is held here, so a live element would be one that erase, resize or pop_back
    // forgot to destroy.
    EXPECT_EQ(TestFixture::E::Live(), 0);
    v.push_back(TestFixture::E::Make(9));
    v.clear();
    // Nothing above needed more than five places, and clear keeps the storage, so the capacity is
    // still the one from Make.
    EXPECT_EQ(v.capacity(), 5u);
}

class VectorFailureTest : public LeakCheckedTest {
protected:
    vector_t<Fragile> MakeFragile(int count, abi_v1_allocator a)
    {
        vector_t<Fragile> v(a);
        // Reserving first lets emplace_back build each element in place. No relocation means no
        // copies, so this works even while copiesLeft is 0, and the vector comes out exactly full.
        v.reserve(static_cast<std::size_t>(count));
        for (int i = 1; i <= count; ++i)
            v.emplace_back(i);
        return v;
    }
    static std::vector<int> Values(const vector_t<Fragile>& v)
    {
        std::vector<int> out;
        for (const Fragile& f : v)
            out.push_back(f.value);
        return out;
    }
};

TEST_F(VectorFailureTest, CopyThatThrowsAtThirdElementRollsBack)
{
    auto source = MakeFragile(5, &alloc);
    std::vector<int> destroyed;
    Fragile::destroyed = &destroyed;
    // Elements 1 and 2 are copied and the third copy throws. The two finished ones are destroyed
    // newest first, which gives the log 2, 1; the five originals, one block and one handle remain.
    Fragile::copiesLeft = 2;
    EXPECT_THROW(vector_t<Fragile> copy(source), std::runtime_error);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(Fragile::live, 5);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 1u);

    // A constant list and a copy assignment roll back the same way.
    destroyed.clear();
    Fragile::copiesLeft = 2;
    EXPECT_THROW(vector_t<Fragile> list(source.data(), source.size(), &other), std::runtime_error);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(other.liveBlocks(), 0u);
    EXPECT_EQ(other.refs(), 0u);

    // The copy budget is used up at this point, but MakeFragile copies nothing and so is not
    // affected.
    auto target = MakeFragile(2, &other);
    destroyed.clear();
    Fragile::copiesLeft = 2;
    // The new elements must be complete before the target gives anything up: it keeps its values
    // and its handle on `other`, and the block begun on `alloc` is returned.
    EXPECT_THROW(target = source, std::runtime_error);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(target.get_allocator().get(), &other);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    // The source was declared before the log and outlives it, so its destructors must not write
    // there.
    Fragile::destroyed = nullptr;
}

TEST_F(VectorFailureTest, GrowthWhoseRelocationThrowsLeavesVectorUnchanged)
{
    auto v = MakeFragile(4, &alloc);
    const Fragile* block = v.data();
    // The vector is full and would need four copies to relocate, but only two are allowed. The
    // half-filled new block has to go, and the old one must stay as it was.
    Fragile::copiesLeft = 2;
    EXPECT_THROW(v.push_back(Fragile(9)), std::runtime_error);
    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Fragile::live, 4);
    EXPECT_EQ(alloc.liveBlocks(), 1u);

    const Fragile more[] = {Fragile(7), Fragile(8)};
    Fragile::copiesLeft = 3;   // both new copies succeed, the relocation fails
    EXPECT_THROW(v.append(more, 2), std::runtime_error);
    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4}));
    // The four elements of v and the two of `more`; each copy made before the throw has been
    // destroyed.
    EXPECT_EQ(Fragile::live, 6);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
}

TEST_F(VectorFailureTest, RangeAppendThatThrowsLeavesVectorUnchanged)
{
    const Fragile more[] = {Fragile(7), Fragile(8), Fragile(9)};
    // Room for 8 lets the append work in place, while room for 2 forces a new block; both must
    // undo their work alike.
    for (int room : {8, 2}) {
        SCOPED_TRACE(room);
        vector_t<Fragile> v(&alloc);
        v.reserve(static_cast<std::size_t>(room));
        v.emplace_back(1);
        v.emplace_back(2);
        const Fragile* block = v.data();
        std::vector<int> destroyed;
        Fragile::destroyed = &destroyed;
        Fragile::copiesLeft = 2;
        EXPECT_THROW(v.append(more, 3), std::runtime_error);
        Fragile::destroyed = nullptr;
        Fragile::copiesLeft = -1;
        // Copies of 7 and 8 are made, then 9 is refused. The same log in the growing case shows
        // that the appended items are built before the existing ones are copied; otherwise 1 and 2
        // would have used up the budget.
        EXPECT_EQ(destroyed, (std::vector<int>{8, 7}));
        EXPECT_EQ(v.data(), block);
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(Values(v), (std::vector<int>{1, 2}));
        EXPECT_EQ(alloc.liveBlocks(), 1u);
    }
}

TEST_F(VectorFailureTest, DestroysElementsFirstToLast)
{
    std::vector<int> destroyed;
    {
        vector_t<Tracked> v(&alloc);
        for (int i = 1; i <= 4; ++i)
            v.emplace_back(i);
        // Set only once the vector is filled, so the log holds nothing but the final destruction,
        // which runs from first to last. The rollback after a failed copy runs the other way
        // round.
        Tracked::destroyed = &destroyed;
    }
    Tracked::destroyed = nullptr;
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(alloc.freeCalls(), alloc.allocateCalls());
}

class StringVectorTest : public LeakCheckedTest {};

TEST_F(StringVectorTest, CopiedStringsTakeTheNullHandle)
{
    const std::string longText(20, 'x');
    // Three characters without a terminator, so the length must be passed along; reading up to the
    // first zero would give just "a".
    const char withNul[] = {'a', '\0', 'b'};
    vector_t<string8_t> source(&alloc);
    source.emplace_back(longText.c_str(), &alloc);
    source.emplace_back("short", &alloc);
    source.emplace_back(withNul, sizeof withNul, &alloc);

    // Used for copy construction and for copy assignment, which must treat the strings alike: the
    // vector shares the source's allocator, but each copied string gets the null handle.
    auto check = [&](const vector_t<string8_t>& copy) {
        EXPECT_EQ(copy.get_allocator().get(), &alloc);
        EXPECT_TRUE(alloc.owns(copy.data()));
        // A failed ASSERT leaves only this lambda, in time to avoid indexing a vector that is too
        // short.
        ASSERT_EQ(copy.size(), 3u);
        for (const string8_t& s : copy)
            EXPECT_EQ(s.get_allocator().get(), nullptr);
        EXPECT_EQ(copy[0].view(), longText);
        // The 20 characters do not fit inline, and the copy is expected to end up with a capacity
        // of 30.
        EXPECT_EQ(copy[0].capacity(), 30u);
        EXPECT_EQ(copy[1].view(), "short");
        EXPECT_TRUE(copy[1].is_inline());
        // Embedded zero bytes are text too.
        EXPECT_EQ(copy[2].view(), std::string_view(withNul, sizeof withNul));
    };

    const std::size_t blocksBefore = alloc.liveBlocks();
    vector_t<string8_t> copy(source);
    check(copy);
    // Only the vector's own storage came from the allocator.
    EXPECT_EQ(alloc.liveBlocks(), blocksBefore + 1);

    vector_t<string8_t> assigned(&other);
    assigned.emplace_back("old", &other);
    assigned = source;
    check(assigned);
    // Both the old storage and the old string held handles on `other`; the assignment has to
    // release them all.
    EXPECT_EQ(other.refs(), 0u);
}

TEST_F(StringVectorTest, RecordsAndAppendedStringsKeepTheirAllocators)
{
    // Once strings are members of a record, copying the vector leaves them their allocators; the
    // null handle in the test above applies to elements that are strings themselves.
    struct Entry {
        string8_t name;
        string8_t value;
    };
    vector_t<Entry> entries(&alloc);
    entries.push_back(Entry{string8_t("a-name-longer-than-fifteen", &other), string8_t("v", &other)});
    vector_t<Entry> copy(entries);
    EXPECT_EQ(copy[0].name.get_allocator().get(), &other);
    EXPECT_EQ(copy[0].name.view(), "a-name-longer-than-fifteen");

    vector_t<string8_t> strings;
    const string8_t more[] = {string8_t("appended", &other)};
    // Appending a range of strings keeps their allocators too, unlike copying a whole vector of
    // strings.
    strings.append(more, 1);
    EXPECT_EQ(strings[0].get_allocator().get(), &other);
}

TEST_F(StringVectorTest, GrowthHandsStringBlocksOver)
{
    // The vector itself uses the null handle, so its own growth does not show in `alloc` and only
    // the blocks of the strings are counted.
    vector_t<string8_t> v;
    std::vector<const char*> blocks;
    for (int i = 0; i < 4; ++i) {
        v.emplace_back(std::string(40, static_cast<char>('a' + i)).c_str(), &alloc);
        blocks.push_back(v.back().data());
    }
    const std::size_t allocations = alloc.allocateCalls();
    // The fifth element exceeds the capacity of 4. The four long strings must move with their
    // blocks, so no allocation is counted and the addresses stay; "fifth" itself fits inline.
    v.emplace_back("fifth", &alloc);
    EXPECT_EQ(alloc.allocateCalls(), allocations);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[static_cast<std::size_t>(i)].data(), blocks[static_cast<std::size_t>(i)]);
    EXPECT_EQ(v[3].view(), std::string(40, 'd'));
}


// Element types that are still incomplete where the vector is declared: a tree whose
// node holds its children, and a group declared before the item type it holds, where
// each item holds a group by value.
struct TreeNode {
    int value = 0;
    vector_t<TreeNode> children;
};

struct GroupItem;
struct Group {
    vector_t<GroupItem> items;
};
struct GroupItem {
    int id = 0;
    Group nested;
};

// Numbers the nodes as it meets them, parent before children, through the shared counter. Depth 3
// gives 1 + 5 + 25 = 31 nodes with the values 0 to 30.
TreeNode MakeTree(int depth, int& next, abi_v1_allocator a)
{
    TreeNode node;
    node.value = next++;
    // Leaves get the allocator too: their empty vectors hold a handle but no block.
    node.children = vector_t<TreeNode>(a);
    if (depth > 1)
        for (int i = 0; i < 5; ++i)   // past the first capacity, so the nodes are relocated
            node.children.push_back(MakeTree(depth - 1, next, a));
    return node;
}

// Visits nodes in the order in which MakeTree numbers them, so an intact tree flattens to an
// ascending sequence.
void Flatten(const TreeNode& node, std::vector<int>& out)
{
    out.push_back(node.value);
    for (const TreeNode& child : node.children)
        Flatten(child, out);
}

class RecursiveElementTest : public LeakCheckedTest {};

TEST_F(RecursiveElementTest, TreeOfNodesCopiesDeeplyAndFreesEverything)
{
    int next = 0;
    TreeNode source = MakeTree(3, next, &alloc);
    std::vector<int> expected;
    Flatten(source, expected);
    ASSERT_EQ(expected.size(), 31u);

    TreeNode copy(source);
    std::vector<int> copied;
    Flatten(copy, copied);
    EXPECT_EQ(copied, expected);
    // Different addresses two levels down show that the copy duplicated the inner vectors and does
    // not share their storage.
    EXPECT_NE(copy.children[4].children.data(), source.children[4].children.data());
    EXPECT_EQ(copy.children[4].children.get_allocator().get(), &alloc);

    // Changes the copy at the lowest level and cuts away a whole branch; the source must flatten
    // to the same list as before.
    copy.children[4].children[4].value = -1;
    copy.children[0].children.clear();
    std::vector<int> after;
    Flatten(source, after);
    EXPECT_EQ(after, expected);

    TreeNode moved(std::move(source));
    EXPECT_TRUE(source.children.empty());
    EXPECT_EQ(moved.children.size(), 5u);
}

TEST_F(RecursiveElementTest, ForwardDeclaredItemHoldingItsGroup)
{
    Group outer{vector_t<GroupItem>(&alloc)};
    // Six items exceed the first capacity of 4, so groups that hold vectors of their own are
    // relocated along the way.
    for (int id = 1; id <= 6; ++id) {
        GroupItem item;
        item.id = id;
        item.nested.items = vector_t<GroupItem>(&other);
        // Each nested group holds one item whose id is ten times that of its owner, so item 6
        // holds 60 and a mixed-up pair would be noticed.
        item.nested.items.emplace_back().id = 10 * id;
        outer.items.push_back(std::move(item));
    }
    const Group copy = outer;
    // Removes the items 1 to 3, so the item with id 4 and its nested 40 move to the front. The
    // copy was made earlier and must still have all six.
    outer.items.erase(outer.items.begin(), outer.items.begin() + 3);
    ASSERT_EQ(copy.items.size(), 6u);
    EXPECT_EQ(copy.items[5].id, 6);
    ASSERT_EQ(copy.items[5].nested.items.size(), 1u);
    EXPECT_EQ(copy.items[5].nested.items[0].id, 60);
    // The outer vector uses `alloc`, but a nested vector keeps its own allocator when the outer
    // one is copied.
    EXPECT_EQ(copy.items[5].nested.items.get_allocator().get(), &other);
    EXPECT_EQ(outer.items[0].id, 4);
    EXPECT_EQ(outer.items[0].nested.items[0].id, 40);
}

} // namespace
