/*
 * Checks the string template basic_string_t for char and char16_t, together with its allocator
 * handle and the size-query reader. Typed tests build strings through the fixture's Make, read
 * them back through Text, and compare them with Letters or with what std::basic_string gives for
 * the same edit. CountingAllocator objects keep the books: references and live blocks are checked
 * while strings exist and again after their scope has ended. Failure tests take a Snapshot, force
 * an allocation or length error, and require an equal Snapshot afterwards. Expected capacities are
 * mostly written as multiples of the inline capacity, 15 for char and 7 for char16_t, so one body
 * serves both.
 */
#include <uvo/types/string.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using uvo::types::basic_string_t;
using uvo::types::handed_back_block;
using uvo::types::string16_t;
using uvo::types::string8_t;
using uvo_test::CountingAllocator;

// Builds n elements counting up from first and starting over after 26, so 28 elements from 'a' end
// in "ab". A later start runs past 'z' ('s' gives '{' at index 8); that is fine because the
// expected text is built the same way. No element is zero, so c_str() of the result keeps its full
// length.
template <class C>
std::basic_string<C> Letters(std::size_t n, char first = 'a')
{
    std::basic_string<C> text;
    for (std::size_t i = 0; i < n; ++i)
        text.push_back(static_cast<C>(first + i % 26));
    return text;
}

// Copies by pointer and size, not up to the first zero, so embedded zeros or a terminator wrongly
// counted into the size show up in comparisons.
template <class S>
std::basic_string<typename S::value_type> Text(const S& s)
{
    return {s.data(), s.size()};
}

// What a caller can see of a string; a failed operation must leave all of it.
template <class S>
struct Snapshot {
    // The text is copied because the operation under test may overwrite the buffer; data and
    // allocator are kept as bare addresses.
    explicit Snapshot(const S& s)
        : text(Text(s)), data(s.data()), size(s.size()), capacity(s.capacity()), allocator(s.get_allocator().get())
    {
    }
    bool operator==(const Snapshot& o) const
    {
        // Equal text is not enough: the address and capacity must match too, which catches an
        // operation that moved the same text to a new block before it failed. The saved addresses
        // are compared, not read through.
        return text == o.text && data == o.data && size == o.size && capacity == o.capacity && allocator == o.allocator;
    }
    std::basic_string<typename S::value_type> text;
    const void* data;
    std::size_t size;
    std::size_t capacity;
    const void* allocator;
};

TEST(AllocatorHandleTest, CountsReferencesAndRoutesBlocks)
{
    CountingAllocator a;
    CountingAllocator b;
    {
        uvo::abi_v1_allocator ha(&a);
        uvo::abi_v1_allocator hb(&b);
        uvo::abi_v1_allocator copy(ha);
        EXPECT_EQ(a.refs(), 2u);
        // Assignment gives up the reference on a (2 to 1) and takes one on b (1 to 2).
        copy = hb;
        EXPECT_EQ(a.refs(), 1u);
        EXPECT_EQ(b.refs(), 2u);
        uvo::abi_v1_allocator moved(std::move(copy));
        EXPECT_EQ(b.refs(), 2u) << "a move counts nothing";
        EXPECT_EQ(copy.get(), nullptr);
        // The swap exchanges pointers without touching the totals: hb now accounts for the one
        // reference on a, ha and moved for the two on b.
        swap(ha, hb);
        EXPECT_EQ(a.refs(), 1u);
        EXPECT_EQ(b.refs(), 2u);
        EXPECT_EQ(ha.get(), &b);
        EXPECT_TRUE(moved == ha);
        EXPECT_TRUE(uvo::abi_v1_allocator() == uvo::abi_v1_allocator());

        // ha started out on a, so this block must come from b; the allocateCalls() check at the
        // end confirms that a was asked for nothing.
        void* block = ha.try_allocate_bytes(24, 8);
        EXPECT_TRUE(b.owns(block));
        ha.deallocate_bytes(block);
        EXPECT_EQ(b.liveBlocks(), 0u);
        // The argument is the number of allocations that may still succeed, so 0 makes the next
        // one fail. Further down, -1 lifts the limit again.
        b.FailAfter(0);
        EXPECT_EQ(ha.try_allocate_bytes(24, 8), nullptr) << "failure is a null block, never a throw";

        // A handle without an allocator works on the process heap, and its blocks have to go back
        // through such a handle.
        const uvo::abi_v1_allocator heap;
        void* heapBlock = heap.try_allocate_bytes(24, 1);
        ASSERT_NE(heapBlock, nullptr);
        heap.deallocate_bytes(heapBlock);
    }
    // The handles ended with the scope, moved-from and swapped ones included; a count other than 0
    // would mean a reference lost or released twice.
    EXPECT_EQ(a.refs(), 0u);
    EXPECT_EQ(b.refs(), 0u);
    EXPECT_EQ(a.allocateCalls(), 0u);
}

// Shared base of the typed tests. The allocators are fixture members, so they outlive the strings
// in a test body, whose destructors still return blocks and references to them.
template <class C>
class StringTest : public ::testing::Test {
protected:
    using S = basic_string_t<C>;
    static constexpr std::size_t kInline = S::inline_capacity;

    // A null allocator selects the process heap. The source text is a local that ends with the
    // call, so the returned string must own a copy of it.
    S Make(std::size_t n, uvo::IAllocator* allocator = nullptr, char first = 'a')
    {
        const auto text = Letters<C>(n, first);
        return S(text.data(), text.size(), uvo::abi_v1_allocator(allocator));
    }

    // Reads the element just behind the text. It exists even when size equals capacity, because
    // the storage holds one element more than the capacity.
    void ExpectTerminated(const S& s) { EXPECT_EQ(s.data()[s.size()], C()) << "size " << s.size(); }

    // Two separate ledgers let a test tell whether a block or reference went back to the allocator
    // it came from.
    CountingAllocator alloc;
    CountingAllocator other;
};

using CharTypes = ::testing::Types<char, char16_t>;
// Instantiates each typed test for both element types. The bodies derive from a template base, so
// fixture members need this-> or TestFixture::; a bare name would not be looked up there.
TYPED_TEST_SUITE(StringTest, CharTypes);

TYPED_TEST(StringTest, FreshStringIsEmptyInlineAndZeroed)
{
    typename TestFixture::S s;
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.capacity(), TestFixture::kInline);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s.get_allocator().get(), nullptr);
    // The bound is inclusive on purpose: a capacity of 15 means 16 inline slots, and the
    // terminator's slot must be zero as well.
    for (std::size_t i = 0; i <= TestFixture::kInline; ++i)
        EXPECT_EQ(s.data()[i], TypeParam()) << i;
}

// Empty views and null texts carry no pointer worth reading: every way in gives an
// empty, terminated string (the sanitizer build checks nothing reads through the null).
TYPED_TEST(StringTest, EmptyViewsAndNullTextsGiveEmptyStrings)
{
    using S = typename TestFixture::S;
    const std::basic_string_view<TypeParam> none;
    const TypeParam* const null = nullptr;
    // Five elements over the inline capacity force a heap block, so a copy of this string gives
    // the table a target that already owns one.
    S grown = this->Make(TestFixture::kInline + 5);
    const std::vector<std::pair<const char*, std::function<S()>>> ways = {
        {"view constructor", [&] { return S(none); }},
        {"pointer and length", [&] { return S(null, 0); }},
        {"null text", [&] { return S(null); }},
        {"assign null over text", [&] { S s = this->Make(3); s = null; return s; }},
        {"assign empty over a block", [&] { S s = grown; s = S(none); return s; }},
        {"append empty view", [&] { S s; s.append(none); return s; }},
        {"insert empty", [&] { S s; s.insert(0, null, 0); return s; }},
    };
    for (const auto& [name, make] : ways) {
        const S s = make();
        EXPECT_EQ(s.size(), 0u) << name;
        this->ExpectTerminated(s);
    }
}

// Pins the sizing rule for a new string: text up to the inline capacity needs no block, the first
// block holds at least twice the inline capacity, and longer text gets exactly its length. For
// char, 16 elements give 30, 31 give 31 and 40 give 40.
TYPED_TEST(StringTest, ConstructionKeepsShortTextInlineAndSizesTheFirstBlock)
{
    const std::size_t in = TestFixture::kInline;
    struct Case {
        std::size_t length;
        std::size_t capacity;
        bool isInline;
    };
    // 15 / 16 / 40 narrow, 7 / 8 / 20 UTF-16 elements.
    const Case cases[] = {{0, in, true}, {in, in, true}, {in + 1, 2 * in, false}, {2 * in + 1, 2 * in + 1, false},
                          {in * 8 / 3, std::max(2 * in, in * 8 / 3), false}};
    for (const Case& c : cases) {
        std::vector<std::size_t> freedBytes;
        // The callback refers to this pass's vector, so the string is confined to the inner scope
        // and its block is reported before the vector ends. Each pass installs a new callback.
        this->alloc.OnFree([&](const unsigned char*, std::size_t bytes) { freedBytes.push_back(bytes); });
        {
            auto s = this->Make(c.length, &this->alloc);
            EXPECT_EQ(Text(s), Letters<TypeParam>(c.length));
            EXPECT_EQ(s.capacity(), c.capacity) << c.length;
            EXPECT_EQ(s.is_inline(), c.isInline) << c.length;
            EXPECT_EQ(this->alloc.liveBlocks(), c.isInline ? 0u : 1u);
            this->ExpectTerminated(s);
        }
        // A block holds capacity + 1 elements.
        if (c.isInline) {
            EXPECT_TRUE(freedBytes.empty());
        } else {
            // Checks the real size of the block, terminator included: capacity 30 is 31 bytes for
            // char, capacity 14 is 30 bytes for char16_t. Comparing whole vectors also proves that
            // there was exactly one free.
            EXPECT_EQ(freedBytes, std::vector<std::size_t>{(c.capacity + 1) * sizeof(TypeParam)});
        }
        EXPECT_EQ(this->alloc.refs(), 0u);
    }
}

TYPED_TEST(StringTest, NulTerminatedConstructionStopsAtZero)
{
    // The same array is read in two ways: up to the first zero it has 2 elements, with an explicit
    // length of 4 it also takes in the zero and the 'c'.
    const TypeParam text[] = {'a', 'b', 0, 'c', 0};
    typename TestFixture::S s(text);
    EXPECT_EQ(s.size(), 2u);
    typename TestFixture::S fromNull(static_cast<const TypeParam*>(nullptr));
    EXPECT_EQ(fromNull.size(), 0u);
    typename TestFixture::S counted(text, 4);
    EXPECT_EQ(counted.size(), 4u) << "embedded zeros are counted";
    EXPECT_EQ(counted[2], TypeParam());
}

TYPED_TEST(StringTest, GrowsToDoubleCapacityOrToTheNeed)
{
    const std::size_t in = TestFixture::kInline;
    typename TestFixture::S s(uvo::abi_v1_allocator(&this->alloc));
    std::vector<std::size_t> capacities{s.capacity()};
    // Pushing one element at a time makes the need exceed the capacity by just one, so doubling
    // decides each step: 15, 30, 60, 120, 240 for char. The 240 elements fill the last block
    // exactly, so no further step follows.
    for (std::size_t i = 0; i < 16 * in; ++i) {
        s.push_back(static_cast<TypeParam>('a' + i % 26));
        if (s.capacity() != capacities.back())
            capacities.push_back(s.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{in, 2 * in, 4 * in, 8 * in, 16 * in}));
    EXPECT_EQ(Text(s), Letters<TypeParam>(16 * in));
    EXPECT_EQ(this->alloc.liveBlocks(), 1u) << "each old block is freed";

    // Size 30, capacity 30 (narrow): one more element gives 60.
    auto full = this->Make(2 * in, &this->alloc);
    ASSERT_EQ(full.capacity(), 2 * in);
    const TypeParam one = 'z';
    // One call of append_by_traits must follow the same doubling rule as push_back.
    full.append_by_traits(&one, 1);
    EXPECT_EQ(full.capacity(), 4 * in);

    // A need beyond twice the capacity is taken as it is.
    auto small = this->Make(3);
    const auto longText = Letters<TypeParam>(5 * in);
    small.append_by_traits(longText.data(), longText.size());
    // For char the need is 3 + 75 = 78, which is more than twice 15, so the capacity becomes 78
    // and not a multiple of 15.
    EXPECT_EQ(small.capacity(), 5 * in + 3);
    EXPECT_EQ(Text(small), Letters<TypeParam>(3) + longText);
    this->ExpectTerminated(small);
}

// The source pointer lies inside the buffer that growth replaces. The old block must therefore
// stay readable until its elements are copied, and the length must be taken before the size
// changes.
TYPED_TEST(StringTest, AppendsItsOwnTextAcrossGrowth)
{
    const std::size_t in = TestFixture::kInline;
    for (std::size_t length : {in - 2, in, 2 * in}) {
        auto s = this->Make(length, &this->alloc);
        const auto before = Text(s);
        s.append(s);
        EXPECT_EQ(Text(s), before + before) << length;
        EXPECT_GT(s.capacity(), length);
        this->ExpectTerminated(s);

        // A piece from the middle, again forcing growth.
        const auto now = Text(s);
        // One element more than the free room. For char and length 13 the doubled text has 26
        // elements in a capacity of 30, so extra is 5 and the append needs 31.
        const std::size_t extra = s.capacity() - s.size() + 1;
        const std::size_t from = 1;
        if (from + extra <= s.size()) {
            s.append_by_traits(s.data() + from, extra);
            EXPECT_EQ(Text(s), now + now.substr(from, extra));
        }
    }
    EXPECT_EQ(this->alloc.liveBlocks(), 0u);
    EXPECT_EQ(this->alloc.foreignFrees(), 0u);
}

// Every operation in the table must give the strong guarantee: after bad_alloc the string has the
// same text, address, size, capacity and allocator. That only works if the new block is obtained
// before anything in the string is changed.
TYPED_TEST(StringTest, FailedAllocationLeavesTheStringUnchanged)
{
    using S = typename TestFixture::S;
    const std::size_t in = TestFixture::kInline;
    const auto longText = Letters<TypeParam>(5 * in, 'k');
    const std::vector<std::pair<const char*, std::function<void(S&)>>> operations = {
        {"append_by_traits", [&](S& s) { s.append_by_traits(longText.data(), longText.size()); }},
        {"append self", [&](S& s) { s.append(s); }},
        {"append copies", [&](S& s) { s.append(5 * in, static_cast<TypeParam>('x')); }},
        {"push_back to the limit", [&](S& s) {
             while (true)
                 s.push_back('x');
         }},
        {"assign_by_traits", [&](S& s) { s.assign_by_traits(longText.data(), longText.size()); }},
        {"reserve_extra", [&](S& s) { s.reserve_extra(nullptr, 5 * in); }},
        {"resize", [&](S& s) { s.resize(5 * in, 'q'); }},
        {"resize_extra_at", [&](S& s) { s.resize_extra_at(nullptr, 5 * in, 1, 1); }},
        {"insert", [&](S& s) { s.insert(1, longText.data(), longText.size()); }},
        {"insert own text", [&](S& s) { s.insert(1, s.data(), s.size()); }},
        {"append_zero_padded", [&](S& s) { s.append_zero_padded(7, 5 * in); }},
        {"copy assignment, same allocator", [&](S& s) {
             S source(longText.data(), longText.size(), s.get_allocator());
             s = source;
         }},
    };
    for (const auto& [name, operation] : operations) {
        for (std::size_t length : {in, 2 * in}) {
            // Full inline buffer, then a full heap block: every operation must grow.
            this->alloc.FailAfter(-1);
            auto s = this->Make(length, &this->alloc);
            const std::size_t blocksBefore = this->alloc.liveBlocks();
            const Snapshot<S> before(s);
            // Each operation normally fails at its first allocation. The copy assignment first
            // builds a source string, which takes one block, so one allocation is let through and
            // the second, inside the assignment, fails.
            this->alloc.FailAfter(name == std::string("copy assignment, same allocator") ? 1 : 0);
            EXPECT_THROW(operation(s), std::bad_alloc) << name << " at " << length;
            EXPECT_TRUE(Snapshot<S>(s) == before) << name << " at " << length;
            this->ExpectTerminated(s);
            // A block obtained and then forgotten during unwinding would show here, as would an
            // old block freed too early.
            EXPECT_EQ(this->alloc.liveBlocks(), blocksBefore) << name;
        }
    }
    this->alloc.FailAfter(-1);
    EXPECT_EQ(this->alloc.liveBlocks(), 0u);
    EXPECT_EQ(this->alloc.refs(), 0u);
}

// No destructor runs for an object whose constructor threw, so the handle and anything already
// acquired must be released during unwinding.
TYPED_TEST(StringTest, FailedConstructionReleasesTheAllocator)
{
    using S = typename TestFixture::S;
    const auto longText = Letters<TypeParam>(3 * TestFixture::kInline);
    this->alloc.FailAfter(0);
    EXPECT_THROW(S(longText.data(), longText.size(), uvo::abi_v1_allocator(&this->alloc)), std::bad_alloc);
    EXPECT_EQ(this->alloc.refs(), 0u);

    // The one permitted allocation goes to source; the copy constructor then fails. The single
    // reference and the single block left belong to source.
    this->alloc.FailAfter(1);
    S source(longText.data(), longText.size(), uvo::abi_v1_allocator(&this->alloc));
    EXPECT_THROW(S{source}, std::bad_alloc);
    EXPECT_EQ(this->alloc.refs(), 1u);
    EXPECT_EQ(this->alloc.liveBlocks(), 1u);
}

// Requests beyond max_elements must end in length_error before any memory is asked for or any
// source element is read. The lengths passed with s.data() go far beyond the real text, so a check
// made after copying would come too late. Comparing what() shows which check fired, since
// different operations can share one.
TYPED_TEST(StringTest, LengthErrorsCarryTheOperationsText)
{
    using S = typename TestFixture::S;
    // Kept from the optimiser, which would otherwise warn about copies it cannot see are
    // never reached.
    volatile std::size_t opaqueMax = S::max_elements;
    const std::size_t max = opaqueMax;
    struct Case {
        const char* name;
        std::function<void(S&)> operation;
        const char* text;
    };
    const Case cases[] = {
        {"reserve_extra", [&](S& s) { s.reserve_extra(nullptr, max - s.size() + 1); }, "uvo::basic_string_t::reserve_extra()"},
        {"append_by_traits", [&](S& s) { s.append_by_traits(s.data(), max); }, "uvo::basic_string_t::reserve_extra()"},
        {"append copies", [&](S& s) { s.append(max, static_cast<TypeParam>('x')); }, "uvo::basic_string_t::reserve_extra()"},
        {"resize", [&](S& s) { s.resize(max + 1); }, "uvo::basic_string_t::reserve_extra()"},
        {"construction", [&](S& s) { S copy(s.data(), max + 1); }, "uvo::basic_string_t::reserve_extra()"},
        {"assign_by_traits", [&](S& s) { s.assign_by_traits(s.data(), max + 1); }, "uvo::basic_string_t::resize_extra_at"},
        {"resize_extra_at", [&](S& s) { s.resize_extra_at(nullptr, max, 1, 0); }, "uvo::basic_string_t::resize_extra_at"},
        {"insert own text", [&](S& s) { s.insert(1, s.data(), max + 1); }, "uvo::basic_string_t constructor"},
    };
    for (const Case& c : cases) {
        // Four elements are inline for both types and three times the inline capacity is a heap
        // block, so the check is seen in both states.
        for (std::size_t length : {std::size_t(4), 3 * TestFixture::kInline}) {
            auto s = this->Make(length, &this->alloc);
            const Snapshot<S> before(s);
            const std::size_t allocations = this->alloc.allocateCalls();
            try {
                c.operation(s);
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const std::length_error& e) {
                EXPECT_STREQ(e.what(), c.text) << c.name;
            }
            EXPECT_TRUE(Snapshot<S>(s) == before) << c.name;
            EXPECT_EQ(this->alloc.allocateCalls(), allocations) << c.name << ": nothing is asked for";
        }
    }
    // Exactly at the maximum the request is legal and fails as exhausted memory.
    auto s = this->Make(4, &this->alloc);
    // The size is 4, so the request adds up to exactly max. It passes the length check and gets as
    // far as the allocator, hence the different exception.
    EXPECT_THROW(s.reserve_extra(nullptr, max - s.size()), std::bad_alloc);
    EXPECT_EQ(Text(s), Letters<TypeParam>(4));
}

// A copy takes its own reference on the same allocator and its own block; only the allocator is
// shared, never the text storage.
TYPED_TEST(StringTest, CopiesShareTheAllocator)
{
    {
        auto a = this->Make(3 * TestFixture::kInline, &this->alloc);
        EXPECT_EQ(this->alloc.refs(), 1u);
        auto b = a;
        EXPECT_EQ(this->alloc.refs(), 2u);
        EXPECT_EQ(b.get_allocator(), a.get_allocator());
        EXPECT_EQ(Text(b), Text(a));
        EXPECT_NE(b.data(), a.data());
        EXPECT_EQ(this->alloc.liveBlocks(), 2u);
    }
    EXPECT_EQ(this->alloc.refs(), 0u);
    EXPECT_EQ(this->alloc.liveBlocks(), 0u);
}

// Copy assignment takes over the source's allocator, so the target's old block must be freed
// through the old handle before that handle is replaced. The lengths cover every pairing of inline
// and heap for target and source.
TYPED_TEST(StringTest, CopyAssignmentAcrossAllocatorsAdoptsTheSourceAllocator)
{
    using S = typename TestFixture::S;
    const std::size_t in = TestFixture::kInline;
    for (std::size_t targetLength : {std::size_t(2), 3 * in}) {
        for (std::size_t sourceLength : {std::size_t(1), 4 * in}) {
            {
                auto target = this->Make(targetLength, &this->alloc, 't');
                const auto source = this->Make(sourceLength, &this->other, 's');
                target = source;
                EXPECT_EQ(Text(target), Letters<TypeParam>(sourceLength, 's'));
                EXPECT_EQ(target.get_allocator().get(), &this->other);
                // Checked while target is still alive, so it is the assignment and not the
                // destructor that must have returned the block.
                EXPECT_EQ(this->alloc.liveBlocks(), 0u) << "old block went back through the old allocator";
                EXPECT_EQ(this->alloc.refs(), 0u) << "old allocator released";
                // One reference is held by source and one by target.
                EXPECT_EQ(this->other.refs(), 2u);
                EXPECT_EQ(target.is_inline(), sourceLength <= in);
                this->ExpectTerminated(target);
            }
            // And onto the process heap.
            {
                auto target = this->Make(targetLength, &this->alloc, 't');
                const S source = this->Make(sourceLength, nullptr, 's');
                target = source;
                EXPECT_EQ(target.get_allocator().get(), nullptr);
                EXPECT_EQ(this->alloc.liveBlocks(), 0u);
                EXPECT_EQ(this->alloc.refs(), 0u);
            }
            EXPECT_EQ(this->other.refs(), 0u);
            EXPECT_EQ(this->other.liveBlocks(), 0u);
        }
    }
    EXPECT_EQ(this->alloc.foreignFrees(), 0u);
    EXPECT_EQ(this->other.foreignFrees(), 0u);
}

TYPED_TEST(StringTest, CopyAssignmentWithTheSameAllocatorReusesTheBlock)
{
    const std::size_t in = TestFixture::kInline;
    auto target = this->Make(4 * in, &this->alloc);
    const auto* block = target.data();
    const auto shorter = this->Make(in + 3, &this->alloc, 'p');
    // The 18 elements (for char) fit into the existing capacity of 60, so neither the address nor
    // the capacity may change.
    target = shorter;
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.capacity(), 4 * in);
    EXPECT_EQ(Text(target), Text(shorter));

    // Longer than the block: grows by the rule and frees the old one.
    const auto longer = this->Make(9 * in, &this->alloc, 'q');
    target = longer;
    // For char, 135 elements exceed twice the capacity of 60, so the need itself becomes the
    // capacity. The three live blocks counted below belong to target, shorter and longer.
    EXPECT_EQ(target.capacity(), 9 * in);
    EXPECT_EQ(Text(target), Text(longer));
    EXPECT_EQ(this->alloc.liveBlocks(), 3u);

    auto& self = target;
    // Self-assignment through a reference; clearing or freeing the target before reading the
    // source would lose the text.
    target = self;
    EXPECT_EQ(Text(target), Text(longer));
}

// A move hands over a heap block by pointer, while inline text must be copied because it lives
// inside the object. Either way the source ends up empty, terminated and inline, and still holds a
// reference to its allocator.
TYPED_TEST(StringTest, MovesTakeTheBlockAndLeaveTheSourceEmptyInline)
{
    using S = typename TestFixture::S;
    const std::size_t in = TestFixture::kInline;
    for (std::size_t length : {std::size_t(3), 3 * in}) {
        auto source = this->Make(length, &this->alloc);
        const auto* block = source.data();
        const std::size_t allocations = this->alloc.allocateCalls();
        S moved(std::move(source));
        EXPECT_EQ(Text(moved), Letters<TypeParam>(length));
        EXPECT_EQ(this->alloc.allocateCalls(), allocations) << "moves copy no heap text";
        // Only a heap string has an address to hand over; inline text necessarily gets a new one.
        if (length > in) {
            EXPECT_EQ(moved.data(), block);
        }
        EXPECT_EQ(source.size(), 0u);
        EXPECT_TRUE(source.is_inline());
        EXPECT_EQ(source.capacity(), in);
        EXPECT_EQ(source.data()[0], TypeParam());
        EXPECT_EQ(source.get_allocator().get(), &this->alloc) << "the source keeps its allocator";
        EXPECT_EQ(this->alloc.refs(), 2u);

        // Move assignment frees the target's block through the target's old allocator.
        auto target = this->Make(4 * in, &this->other);
        // Target owns a block from other and receives a string that uses alloc. Its old block must
        // go back to other before the handle changes, after which other has neither blocks nor
        // references.
        target = std::move(moved);
        EXPECT_EQ(Text(target), Letters<TypeParam>(length));
        EXPECT_EQ(target.get_allocator().get(), &this->alloc);
        EXPECT_EQ(this->other.liveBlocks(), 0u);
        EXPECT_EQ(this->other.refs(), 0u);
        EXPECT_EQ(moved.size(), 0u);

        // Moved-from strings can be assigned and destroyed.
        source = target;
        // The temporary uses the process heap, so this also moves a string with a different
        // allocator into a moved-from one.
        moved = S(Letters<TypeParam>(2 * in + 5).c_str());
        EXPECT_EQ(Text(source), Letters<TypeParam>(length));
        EXPECT_EQ(moved.size(), 2 * in + 5);
        auto& alias = target;
        // Self-move must keep the text, so the usual step of emptying the source may not be
        // applied to the target itself.
        target = std::move(alias);
        EXPECT_EQ(Text(target), Letters<TypeParam>(length));
    }
    EXPECT_EQ(this->alloc.liveBlocks(), 0u);
    EXPECT_EQ(this->alloc.foreignFrees() + this->other.foreignFrees(), 0u);
}

// One side is inline and the other on the heap, so exchanging pointers is not enough: the inline
// text must change objects, and each string must then point to its own buffer or to the block it
// received.
TYPED_TEST(StringTest, SwapExchangesEveryField)
{
    const std::size_t in = TestFixture::kInline;
    auto a = this->Make(2, &this->alloc, 'a');
    auto b = this->Make(3 * in, &this->other, 'b');
    swap(a, b);
    EXPECT_EQ(Text(a), Letters<TypeParam>(3 * in, 'b'));
    EXPECT_EQ(Text(b), Letters<TypeParam>(2, 'a'));
    EXPECT_TRUE(b.is_inline());
    EXPECT_EQ(a.get_allocator().get(), &this->other);
    EXPECT_EQ(b.get_allocator().get(), &this->alloc);
    EXPECT_EQ(this->alloc.refs(), 1u);
    EXPECT_EQ(this->other.refs(), 1u);
}

// Passing a holder to reserve_extra delays the free of the replaced block, so pointers into the
// old text stay readable until the holder ends or takes another block.
TYPED_TEST(StringTest, HolderKeepsTheOldBlockUntilItLetsGo)
{
    const std::size_t in = TestFixture::kInline;
    auto s = this->Make(2 * in, &this->alloc);
    {
        handed_back_block<TypeParam> holder;
        const TypeParam* first = s.data();
        s.reserve_extra(&holder, 1);
        EXPECT_EQ(holder.block(), first);
        EXPECT_EQ(holder.elements(), 2 * in + 1);
        // The owner is the address of the string's own handle, so it is valid only while the
        // string lives. The inner scope ends the holder before the string.
        EXPECT_EQ(holder.owner(), &s.get_allocator());
        EXPECT_EQ(std::basic_string<TypeParam>(holder.block(), 2 * in), Letters<TypeParam>(2 * in)) << "still readable";
        EXPECT_EQ(this->alloc.liveBlocks(), 2u);
        this->ExpectTerminated(s);

        // A holder that holds a block frees it before taking the next.
        const TypeParam* second = s.data();
        // For char the capacity is 60 and the size 30, so asking for 61 more needs 91 and forces a
        // second growth. The holder gives up the first block and takes the second, which leaves
        // the live count at 2.
        s.reserve_extra(&holder, s.capacity() + 1);
        EXPECT_EQ(holder.block(), second);
        EXPECT_EQ(this->alloc.liveBlocks(), 2u);

        // Nothing to hand back from the inline buffer, nor when there is room.
        auto inlineString = this->Make(2, &this->alloc);
        handed_back_block<TypeParam> idle;
        // This call does grow, as 2 + 15 exceeds the inline capacity, but inline storage is part
        // of the object and cannot be handed over. The next call finds enough room and replaces
        // nothing.
        inlineString.reserve_extra(&idle, in);
        s.reserve_extra(&idle, 1);
        EXPECT_EQ(idle.block(), nullptr);
        EXPECT_EQ(this->alloc.liveBlocks(), 3u);
    }
    EXPECT_EQ(this->alloc.liveBlocks(), 1u);
    EXPECT_EQ(Text(s), Letters<TypeParam>(2 * in));
    EXPECT_EQ(this->alloc.foreignFrees(), 0u);
}

TYPED_TEST(StringTest, ResizeExtraAtOpensAGap)
{
    const std::size_t in = TestFixture::kInline;
    for (std::size_t length : {std::size_t(6), 2 * in}) {   // room enough, then growth
        auto s = this->Make(length, &this->alloc);
        const auto before = Text(s);
        handed_back_block<TypeParam> holder;
        // The arguments after the holder are the extra count, the position and the number of
        // elements kept there. With 3, 2 and 1 the gap covers indices 3 to 5; its contents are
        // left unchecked, since filling it is the caller's job.
        s.resize_extra_at(&holder, 3, 2, 1);
        ASSERT_EQ(s.size(), length + 3);
        // Elements before position + kept stay; what follows moved three places right.
        EXPECT_EQ(Text(s).substr(0, 3), before.substr(0, 3));
        EXPECT_EQ(Text(s).substr(6), before.substr(3));
        this->ExpectTerminated(s);
    }
    auto s = this->Make(4);
    // Position and kept elements must lie within the text: 5 is beyond size 4, and 3 + 2 = 5 is as
    // well. Both calls must throw before the string changes.
    EXPECT_THROW(s.resize_extra_at(nullptr, 1, 5, 0), std::out_of_range);
    EXPECT_THROW(s.resize_extra_at(nullptr, 1, 3, 2), std::out_of_range);
    EXPECT_EQ(Text(s), Letters<TypeParam>(4));
}

// Compares each insert with std::basic_string doing the same edit. Positions cover the front, the
// inside and the end, and the lengths cover inserts that fit as well as ones that force growth.
TYPED_TEST(StringTest, InsertsForeignAndOwnText)
{
    using Str = std::basic_string<TypeParam>;
    const std::size_t in = TestFixture::kInline;
    for (std::size_t length : {std::size_t(3), in - 1, 2 * in, 3 * in}) {
        for (std::size_t position : {std::size_t(0), std::size_t(1), length}) {
            const Str base = Letters<TypeParam>(length);
            // Foreign text.
            {
                auto s = this->Make(length, &this->alloc);
                const Str insert = Letters<TypeParam>(in / 2 + 1, 'A');
                s.insert(position, insert.data(), insert.size());
                Str expected = base;
                expected.insert(position, insert);
                EXPECT_EQ(Text(s), expected) << length << "@" << position;
                this->ExpectTerminated(s);
            }
            // The string's own text, whole and in part.
            for (std::size_t from : {std::size_t(0), length / 2}) {
                auto s = this->Make(length, &this->alloc);
                const std::size_t n = length - from;
                // When the position falls inside the source range, opening the gap shifts part of
                // the source. Inserting all of "abc" at 1 must give "aabcbc", so the elements have
                // to be taken as they were before the shift.
                s.insert(position, s.data() + from, n);
                Str expected = base;
                expected.insert(position, base.substr(from, n));
                EXPECT_EQ(Text(s), expected) << length << "@" << position << " from " << from;
                this->ExpectTerminated(s);
            }
        }
    }
    auto s = this->Make(3, &this->alloc);
    s.insert(1, s.data(), 0);
    EXPECT_EQ(Text(s), Letters<TypeParam>(3));
    // Position 3 equals the size and would append; 4 is past the end and throws.
    EXPECT_THROW(s.insert(4, s.data(), 1), std::out_of_range);
    EXPECT_EQ(this->alloc.liveBlocks(), 0u);
    EXPECT_EQ(this->alloc.foreignFrees(), 0u);
}

TYPED_TEST(StringTest, AssignmentKeepsTheBlockWhenTheTextShrinks)
{
    const std::size_t in = TestFixture::kInline;
    auto s = this->Make(3 * in, &this->alloc);
    const auto* block = s.data();
    const auto shorter = Letters<TypeParam>(2, 'x');
    s.assign_by_traits(shorter.data(), shorter.size());
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.capacity(), 3 * in);
    EXPECT_FALSE(s.is_inline()) << "never moves back inline";
    s.clear();
    EXPECT_EQ(s.capacity(), 3 * in);
    this->ExpectTerminated(s);
    // Overlapping assignment from its own text.
    auto t = this->Make(10);
    // Source indices 2 to 6 overlap target indices 0 to 4, so the copy must cope with overlap. The
    // result is "cdefg".
    t.assign_by_traits(t.data() + 2, 5);
    EXPECT_EQ(Text(t), Letters<TypeParam>(10).substr(2, 5));
}

TYPED_TEST(StringTest, ResizeFillsAndShrinks)
{
    auto s = this->Make(3, &this->alloc);
    s.resize(3 * TestFixture::kInline, static_cast<TypeParam>('#'));
    EXPECT_EQ(Text(s), Letters<TypeParam>(3) + std::basic_string<TypeParam>(3 * TestFixture::kInline - 3, '#'));
    s.resize(1);
    EXPECT_EQ(Text(s), Letters<TypeParam>(1));
    this->ExpectTerminated(s);
    s.resize(4);
    // Index 3 held '#' before the string was cut to 1. A zero here shows that growing writes the
    // default fill and does not expose what was left in the buffer.
    EXPECT_EQ(s[3], TypeParam());
}

// The width is a minimum that counts the minus sign, so -5 in 3 places is "-05" and 12345 in 2
// places is not cut. Zero still prints one digit at width 0. INT_MIN has no positive counterpart
// in 32 bits, so its digits cannot come from simply negating the value.
TYPED_TEST(StringTest, AppendsZeroFilledNumbers)
{
    struct Case {
        std::int32_t value;
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {{5, 4, "0005"}, {2024, 4, "2024"}, {12345, 2, "12345"}, {0, 0, "0"}, {0, 3, "000"},
                          {-5, 3, "-05"}, {-5, 0, "-5"}, {INT_MIN, 0, "-2147483648"}, {INT_MAX, 12, "002147483647"}};
    for (const Case& c : cases) {
        typename TestFixture::S s(Letters<TypeParam>(2).c_str());
        s.append_zero_padded(c.value, c.width);
        const std::string expected = std::string("ab") + c.text;
        EXPECT_EQ(Text(s), std::basic_string<TypeParam>(expected.begin(), expected.end())) << c.value << "/" << c.width;
        this->ExpectTerminated(s);
    }
}

TEST(String16Test, AppendOfCopiesRejectsCodesBeyondTheBmp)
{
    string16_t s(u"ab");
    // This overload takes a 32-bit code and returns how many copies were appended. A code above
    // 0xFFFF does not fit into one unit, so the result is 0 and the text stays as it was.
    EXPECT_EQ(s.append(3, 0x1F600u), 0u);
    EXPECT_EQ(s, u"ab");
    EXPECT_EQ(s.append(0, 0x41u), 0u);
    EXPECT_EQ(s.append(2, 0xFFFFu), 2u);
    EXPECT_EQ(s.append(9, 0x41u), 9u);
    // The literal is split because A is a hex digit: joined together, the letters would be read as
    // part of the escape.
    EXPECT_EQ(s, u"ab\xFFFF\xFFFF" u"AAAAAAAAA");
    // The final size is 2 + 2 + 9 = 13. The first 4 units fit inline; the last append exceeds 7
    // and takes the first block of 14.
    EXPECT_EQ(s.capacity(), 14u);
}

// Seven units fill the inline buffer exactly; assigned over a string that already has
// room, the text goes into that room. Flattened, one instance per amount: the optimiser
// then sees the reserved capacity and the literal together, the shape in which the
// compiler once warned of a false overread (an error for this file).
template <std::size_t Reserved>
__attribute__((flatten)) void AssignSevenUnitsOverReservedRoom(std::size_t expectedCapacity)
{
    string16_t s;
    s.reserve(Reserved);
    const char16_t* const data = s.data();
    s = u"1234567";
    EXPECT_EQ(Text(s), u"1234567") << Reserved;
    EXPECT_EQ(s.c_str()[7], u'\0') << Reserved;
    EXPECT_EQ(s.capacity(), expectedCapacity) << Reserved;
    EXPECT_EQ(s.data(), data) << Reserved;
    s = u"abc";
    EXPECT_EQ(Text(s), u"abc") << Reserved;
    EXPECT_EQ(s.data(), data) << Reserved;
}

TEST(String16Test, SevenUnitLiteralAssignedOverReservedRoomStaysInPlace)
{
    // Reserving 0 keeps the inline buffer of 7, 8 takes the first block of 14, and 20 is above 14
    // and so is used as it is.
    AssignSevenUnitsOverReservedRoom<0>(7);
    AssignSevenUnitsOverReservedRoom<8>(14);
    AssignSevenUnitsOverReservedRoom<20>(20);

    // One unit more than the inline buffer takes the first block, which stays when the
    // text shrinks back.
    CountingAllocator alloc;
    // Braces are needed here: with parentheses this would declare a function taking an allocator
    // handle by reference as a parameter named alloc.
    string16_t grown{uvo::abi_v1_allocator(&alloc)};
    grown = u"12345678";
    EXPECT_EQ(Text(grown), u"12345678");
    EXPECT_EQ(grown.c_str()[8], u'\0');
    EXPECT_EQ(grown.capacity(), 14u);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    grown = u"1234567";
    EXPECT_EQ(Text(grown), u"1234567");
    EXPECT_FALSE(grown.is_inline());
    EXPECT_EQ(alloc.allocateCalls(), 1u);
}

TEST(String16Test, ComparesUnitByUnitAsUnsignedNumbers)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        int result;
    };
    const Case cases[] = {
        {u"", u"", 0},
        {u"abc", u"abc", 0},
        {u"ab", u"abc", -1},
        {u"abc", u"ab", 1},
        {u"", u"a", -1},
        {u"\u00E9", u"e", 1},
        {u"e", u"\u00E9", -1},
        {u"\uE000", std::u16string(1, 0xD800), 1},
        {u"\uFF21", u"A", 1},   // above 0x7FFF still counts as large
        {u"Abc", u"abc", -1},   // no case folding
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0c", 3), -1},
    };
    for (const Case& c : cases) {
        const string16_t a(c.a.data(), c.a.size());
        const string16_t b(c.b.data(), c.b.size());
        EXPECT_EQ(uvo::spaceship::impl<string16_t>::compare(a, b), c.result);
        EXPECT_EQ(a.compare(b), c.result);
        EXPECT_EQ(a < b, c.result < 0);
        EXPECT_EQ(a == b, c.result == 0);
        EXPECT_EQ(a >= b, c.result >= 0);
        // A pointer carries no length, so a right-hand side with an embedded zero would be cut
        // there: "a\0c" would count as "a" and give 1 instead of -1.
        if (c.b.find(u'\0') == std::u16string::npos) {
            EXPECT_EQ(uvo::spaceship::impl<string16_t>::compare(a, c.b.c_str()), c.result);
        }
    }
    // A NUL-terminated right-hand side ends at its zero element.
    const string16_t embedded(u"a\0b", 3);
    EXPECT_EQ(embedded.compare(u"a"), 1);
    EXPECT_EQ(string16_t(u"a").compare(u"a"), 0);

    // The keys go in unsorted and each value is the key's expected rank, so walking the map checks
    // that operator< works as a strict order for ordered containers.
    std::map<string16_t, int> ordered{{string16_t(u"b"), 2}, {string16_t(u"ab"), 1}, {string16_t(u"a"), 0}};
    int expected = 0;
    for (const auto& [key, value] : ordered)
        EXPECT_EQ(value, expected++);
}

TEST(String8Test, ReadsTextThroughASizeQuery)
{
    constexpr result_t kBufferTooSmall = static_cast<result_t>(0x80000044u);
    const std::string stored = "node-name";
    int calls = 0;
    // Plays a two-step source. Without a buffer it reports 10, the 9 characters plus terminator,
    // and returns the short-buffer code; with enough room it copies the text and reports 9. The
    // reader must accept that first code as an answer and still end with exactly 9 characters.
    auto query = [&](char* buffer, std::uint32_t* size) -> result_t {
        ++calls;
        if (!buffer) {
            *size = static_cast<std::uint32_t>(stored.size() + 1);
            return kBufferTooSmall;
        }
        if (*size < stored.size() + 1)
            return kBufferTooSmall;
        std::memcpy(buffer, stored.c_str(), stored.size() + 1);
        *size = static_cast<std::uint32_t>(stored.size());
        return uvo::sOk;
    };
    string8_t text;
    EXPECT_EQ(uvo::types::ReadTextBySizeQuery(text, query), uvo::sOk);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Text(text), stored);

    // Failures other than a short buffer come back unchanged.
    string8_t untouched("keep");
    auto failing = [](char*, std::uint32_t*) -> result_t { return static_cast<result_t>(0x8000004Cu); };
    EXPECT_EQ(uvo::types::ReadTextBySizeQuery(untouched, failing), static_cast<result_t>(0x8000004Cu));
    EXPECT_EQ(untouched, "keep");
    int second = 0;
    // Here the size query itself succeeds and only the second call fails, so the reader must go on
    // after either kind of first answer and pass on the code of the second call.
    auto failsLater = [&](char*, std::uint32_t* size) -> result_t {
        *size = 4;
        return ++second == 1 ? uvo::sOk : static_cast<result_t>(0x80000045u);
    };
    EXPECT_EQ(uvo::types::ReadTextBySizeQuery(text, failsLater), static_cast<result_t>(0x80000045u));

    // A size of 0 from a broken source gives an empty text, not a huge one.
    auto zero = [](char*, std::uint32_t* size) -> result_t {
        *size = 0;
        return uvo::sOk;
    };
    EXPECT_EQ(uvo::types::ReadTextBySizeQuery(text, zero), uvo::sOk);
    EXPECT_TRUE(text.empty());
}

TEST(String8Test, ComparesBytesAsUnsigned)
{
    // As a signed char 0xFF is -1 and would sort below 'A' (65); as a byte it is 255 and sorts
    // above. Only the sign of the result is checked.
    EXPECT_GT(string8_t("\xFF").compare("A"), 0);
    EXPECT_GT(string8_t("\xFF"), string8_t("A"));
    EXPECT_LT(string8_t("ab"), "abc");
    EXPECT_EQ(string8_t("abc"), "abc");
}

TEST(String8Test, SearchAndSubTexts)
{
    CountingAllocator alloc;
    const string8_t s("settings.General.Locale", uvo::abi_v1_allocator(&alloc));
    EXPECT_EQ(s.find('.'), 8u);
    EXPECT_EQ(s.rfind('.'), 16u);
    // The arguments are text, start position and length. The dots are at 8 and 16, so "Locale"
    // starts at 17.
    EXPECT_EQ(s.find("Locale", 0, 6), 17u);
    EXPECT_EQ(s.find('#'), string8_t::npos);
    const string8_t tail = s.substr(17);
    EXPECT_EQ(tail, "Locale");
    // A part of a string uses the allocator of the string it was taken from, not the process heap.
    EXPECT_EQ(tail.get_allocator().get(), &alloc);
    EXPECT_THROW(s.substr(s.size() + 1), std::out_of_range);
    // A start equal to the size is still valid and gives an empty text; one position further
    // throws.
    EXPECT_EQ(s.substr(s.size()).size(), 0u);
}

} // namespace
