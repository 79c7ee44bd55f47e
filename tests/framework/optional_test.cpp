/*
 * Exercises optional_t: its memory layout, what moves and assignments leave behind, a copy that
 * throws, and access to an empty value. Two tallies make ownership visible: Counted keeps its live
 * objects in a static, and the fixture's allocator reports the blocks and references held by
 * strings and vectors. Locals of a test body die before TearDown runs, so TearDown can require the
 * tallies to be back at zero.
 */
#include <uvo/optional.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using uvo::optional_t;
using uvo::types::string16_t;
using uvo::types::string8_t;
using uvo::types::vector_t;
using uvo_test::CountingAllocator;

struct Counted {
    static int live;
    static bool failNextCopy;
    int value;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value)
    {
        // Disarms itself before throwing, so arming the flag fails exactly one copy construction.
        // The defaulted copy assignment ignores the flag.
        if (failNextCopy) {
            failNextCopy = false;
            throw std::runtime_error("copy refused");
        }
        // Counted only after the possible throw: no destructor runs for an object whose
        // constructor threw, so an earlier increment would never be undone.
        ++live;
    }
    Counted(Counted&& other) noexcept : value(other.value) { ++live; }
    // Assignment changes the value of an object that already exists, so live stays as it is.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
    bool operator==(const Counted& other) const { return value == other.value; }
};
int Counted::live = 0;
bool Counted::failNextCopy = false;

template <class T>
unsigned char EngagedByte(const optional_t<T>& o)
{
    // Holds only while the payload sits at offset 0 with the flag directly behind it; for a
    // four-byte payload this reads byte 4.
    return reinterpret_cast<const unsigned char*>(&o)[sizeof(T)];
}

class OptionalTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(alloc.liveBlocks(), 0u);
        EXPECT_EQ(alloc.refs(), 0u);
        // The static outlives the test, so a flag left armed would make a copy in a later test
        // throw.
        Counted::failNextCopy = false;
    }
    CountingAllocator alloc;
};

// Records read the flag as the byte right after the payload.
TEST_F(OptionalTest, FlagIsTheByteAfterThePayload)
{
    struct InitiatorInfo {
        std::uint32_t number;
        string16_t name;
    };
    // 4 payload bytes, 1 flag byte and 3 bytes of padding make 8.
    static_assert(sizeof(optional_t<std::uint32_t>) == 8, "payload, flag, padding");
    static_assert(sizeof(optional_t<string8_t>) == 56, "payload, flag, padding");
    static_assert(alignof(optional_t<InitiatorInfo>) == alignof(InitiatorInfo), "payload alignment");

    optional_t<std::uint32_t> number;
    EXPECT_EQ(EngagedByte(number), 0);
    number = 7u;
    EXPECT_EQ(EngagedByte(number), 1);

    optional_t<InitiatorInfo> info(InitiatorInfo{5, string16_t(u"user")});
    EXPECT_EQ(EngagedByte(info), 1);
    info.reset();
    EXPECT_EQ(EngagedByte(info), 0);
}

TEST_F(OptionalTest, MoveDisengagesTheSourceAndHandsTheBlockOver)
{
    const std::string text(40, 'm');
    optional_t<string8_t> source(string8_t(text.c_str(), &alloc));
    // Characters kept inside the object would change address on a move, so an equal pointer later
    // proves the block itself changed hands.
    const char* block = source->data();
    const auto refs = alloc.refs();
    const auto allocations = alloc.allocateCalls();

    optional_t<string8_t> target(std::move(source));
    // Unlike std::optional, which stays engaged with a moved-from value, the source must be empty
    // here.
    EXPECT_FALSE(source.has_value());
    EXPECT_EQ(EngagedByte(source), 0);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->data(), block);
    EXPECT_EQ(target->view(), text);
    EXPECT_EQ(alloc.refs(), refs);
    EXPECT_EQ(alloc.allocateCalls(), allocations);

    optional_t<string8_t> assigned;
    assigned = std::move(target);
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(assigned->data(), block);

    optional_t<string8_t> none;
    optional_t<string8_t> fromNone(std::move(none));
    EXPECT_FALSE(fromNone.has_value());
    EXPECT_FALSE(none.has_value());
}

TEST_F(OptionalTest, MovingAVectorKeepsTheAllocatorCount)
{
    vector_t<std::uint32_t> list(&alloc);
    list.push_back(1);
    optional_t<vector_t<std::uint32_t>> source(std::move(list));
    const auto* block = source->data();
    // Taken after the list went into source, so only the move between the optionals is measured.
    const auto refs = alloc.refs();

    optional_t<vector_t<std::uint32_t>> target(std::move(source));
    EXPECT_FALSE(source.has_value());
    EXPECT_EQ(target->data(), block);
    EXPECT_EQ(alloc.refs(), refs);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
}

// Every pairing of engaged and disengaged for both assignments.
TEST_F(OptionalTest, AssignmentsKeepExactlyOneLivePayload)
{
    struct Case {
        bool targetEngaged;
        bool sourceEngaged;
    };
    // With both engaged, a copy leaves two live payloads of value 2, while a move empties the
    // source and leaves one.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.targetEngaged << c.sourceEngaged);
        for (bool move : {false, true}) {
            // Declared inside the loop so that both die after each run and the next one starts
            // with live at zero.
            optional_t<Counted> target;
            optional_t<Counted> source;
            if (c.targetEngaged)
                target.emplace(1);
            if (c.sourceEngaged)
                source.emplace(2);
            if (move)
                target = std::move(source);
            else
                target = source;
            EXPECT_EQ(target.has_value(), c.sourceEngaged);
            if (c.sourceEngaged) {
                EXPECT_EQ(target->value, 2);
            }
            EXPECT_EQ(source.has_value(), c.sourceEngaged && !move);
            EXPECT_EQ(Counted::live, int(target.has_value()) + int(source.has_value()));
        }
    }
}

TEST_F(OptionalTest, ThrowingCopyLeavesTargetDisengaged)
{
    const optional_t<Counted> source(std::in_place, 3);
    optional_t<Counted> target;
    Counted::failNextCopy = true;
    // The empty target has to construct its payload, which is what reaches the armed copy
    // constructor.
    EXPECT_THROW(target = source, std::runtime_error);
    EXPECT_FALSE(target.has_value());
    // The first throw cleared the flag, so it is armed again for the copy constructor of the
    // optional.
    Counted::failNextCopy = true;
    EXPECT_THROW(optional_t<Counted> copy(source), std::runtime_error);
    EXPECT_EQ(Counted::live, 1);
}

TEST_F(OptionalTest, ValueOfEmptyOptionalIsAnError)
{
    optional_t<int> empty;
    EXPECT_THROW((void)empty.value(), std::bad_optional_access);
    EXPECT_EQ(empty.value_or(4), 4);
    const optional_t<int> five(5);
    EXPECT_EQ(five.value(), 5);
    EXPECT_EQ(five.value_or(4), 5);
    EXPECT_TRUE(five == optional_t<int>(5));
    EXPECT_FALSE(five == empty);
    EXPECT_TRUE(empty == optional_t<int>(std::nullopt));
}

TEST_F(OptionalTest, SwapExchangesPayloads)
{
    optional_t<Counted> a(std::in_place, 1);
    optional_t<Counted> b;
    swap(a, b);
    EXPECT_FALSE(a.has_value());
    EXPECT_EQ(b->value, 1);
    a.emplace(2);
    // The first swap moved a payload into an empty side; here both are engaged, with a holding 2
    // and b holding 1.
    swap(a, b);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(Counted::live, 2);
}

} // namespace
