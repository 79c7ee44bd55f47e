/*
 * Exercises messages whose arguments can hold further messages, so that copying and destroying
 * them recurse. Nested builds such a tree on one counting allocator, Depth measures it, and the
 * tests compare the allocator's counters around each operation. Where a counter must return to
 * zero, an inner block ends the messages' lives first, because live messages still hold blocks and
 * references.
 */
#include <types/tr_message.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

using qmx::Msg;
using qmx::TrArgument;
using qmx::TrMessage;
using uvo::abi_v1_allocator;
using uvo::types::string8_t;
using uvo::types::vector_t;
using uvo_test::CountingAllocator;

std::string Text(const string8_t& s)
{
    return {s.data(), s.size()};
}

string8_t LongText(const char* text, CountingAllocator& allocator)
{
    return string8_t(text, abi_v1_allocator(&allocator));
}

// A message with a text argument and a nested message, `depth` levels deep, every vector
// and text from `allocator`.
TrMessage Nested(int depth, CountingAllocator& allocator)
{
    // The number records the level: Nested(3) is message 103, which holds 102, which holds 101.
    TrMessage message(Msg(100 + depth));
    message.args = vector_t<TrArgument>(abi_v1_allocator(&allocator));
    message.args.emplace_back(LongText("an argument text beyond the inline buffer", allocator));
    // Depth 1 ends the recursion with a single text argument. The levels above have two arguments,
    // with the nested message at index 1; tests that index into the tree rely on this.
    if (depth > 1) {
        TrArgument argument;
        argument.message = Nested(depth - 1, allocator);
        argument.text = LongText("and a text beside the nested message", allocator);
        message.args.push_back(std::move(argument));
    }
    return message;
}

// A message without nested messages counts as 1, otherwise the deepest child plus one. Nested(3)
// gives 1 + (1 + 1) = 3.
int Depth(const TrMessage& message)
{
    int depth = 1;
    for (const TrArgument& argument : message.args)
        if (argument.message)
            depth = std::max(depth, 1 + Depth(*argument.message));
    return depth;
}

TEST(TrMessage, ThreeLevelsAreDestroyedByOneCallOnTheOuterVector)
{
    CountingAllocator allocator;
    {
        qmx::ValidationMessages messages{abi_v1_allocator(&allocator)};
        messages.push_back(Nested(3, allocator));
        messages.push_back(Nested(1, allocator));
        EXPECT_EQ(Depth(messages[0]), 3);
        EXPECT_GT(allocator.liveBlocks(), 0u);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
}

TEST(TrMessage, EmptyVectorFreesNothingButDropsItsAllocator)
{
    CountingAllocator allocator;
    {
        TrMessage message(Msg(5));
        message.args = vector_t<TrArgument>(abi_v1_allocator(&allocator));
        // Only the member vector still holds a reference here; the temporary it was assigned from
        // is gone.
        EXPECT_EQ(allocator.refs(), 1u);
    }
    EXPECT_EQ(allocator.refs(), 0u);
    // The vector never had a block, so dropping the allocator reference must not come with a call
    // to free.
    EXPECT_EQ(allocator.freeCalls(), 0u);
}

TEST(TrMessage, ArgumentWithNeitherPartTouchesNoStorage)
{
    CountingAllocator allocator;
    TrMessage message;
    message.args = vector_t<TrArgument>(abi_v1_allocator(&allocator));
    message.args.emplace_back();
    // Read after the argument was added, so the vector's own block is not charged to the copy.
    const std::size_t before = allocator.allocateCalls();
    {
        TrMessage copy(message);
        EXPECT_FALSE(copy.args[0].text.has_value());
        EXPECT_FALSE(copy.args[0].message.has_value());
    }
    // One block for the copy's vector, nothing for the argument.
    EXPECT_EQ(allocator.allocateCalls(), before + 1);
}

TEST(TrMessage, CopyIsDeepAndSharesAllocators)
{
    CountingAllocator allocator;
    {
        TrMessage copy = [&] {
            // The source dies when the lambda returns. The checks on the copy after that would run
            // into freed storage if the two shared any.
            const TrMessage source = Nested(3, allocator);
            TrMessage result(source);
            EXPECT_EQ(result.args.get_allocator().get(), &allocator);
            // The copy is sized to the number of elements, whatever spare capacity the source may
            // have.
            EXPECT_EQ(result.args.capacity(), source.args.size());
            EXPECT_NE(result.args[0].text->data(), source.args[0].text->data());
            EXPECT_EQ(result.args[0].text->get_allocator().get(), &allocator);
            return result;
        }();
        EXPECT_EQ(copy.msg, Msg(103));
        EXPECT_EQ(Depth(copy), 3);
        EXPECT_EQ(Text(*copy.args[1].message->args[1].message->args[0].text),
                  "an argument text beyond the inline buffer");
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
}

TEST(TrMessage, FailedCopyPartWayLeavesNothingBehind)
{
    CountingAllocator allocator;
    const TrMessage source = Nested(3, allocator);
    // The source stays alive throughout, so each attempt is measured against this baseline and not
    // against zero.
    const std::size_t blocks = allocator.liveBlocks();
    const std::uint32_t refs = allocator.refs();
    // Nested(3) holds three vectors and five texts. With one block each, the eight budgets put the
    // failure at each of them in turn.
    for (long budget = 0; budget < 8; ++budget) {
        allocator.FailAfter(budget);
        try {
            TrMessage copy(source);
            allocator.FailAfter(-1);
            EXPECT_EQ(Depth(copy), 3);
        } catch (const std::bad_alloc&) {
        }
        // The limit is lifted here too, because an exception skips the reset inside the try. By
        // now a finished copy has also been destroyed, so both outcomes must match the baseline.
        allocator.FailAfter(-1);
        EXPECT_EQ(allocator.liveBlocks(), blocks) << "budget " << budget;
        EXPECT_EQ(allocator.refs(), refs) << "budget " << budget;
    }
}

TEST(TrMessage, MovingAnEngagedOptionalKeepsTheAllocatorCount)
{
    CountingAllocator allocator;
    uvo::optional_t<TrMessage> source(Nested(2, allocator));
    const std::uint32_t refs = allocator.refs();
    const std::size_t allocations = allocator.allocateCalls();

    uvo::optional_t<TrMessage> target(std::move(source));
    // Unlike std::optional, which stays engaged after being moved from, this one is expected to
    // become empty.
    EXPECT_FALSE(source.has_value());
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->msg, Msg(102));
    EXPECT_EQ(target->args.size(), 2u);
    // Unchanged references and allocations show that the move hands over the existing vector and
    // does not build a second one.
    EXPECT_EQ(allocator.refs(), refs);
    EXPECT_EQ(allocator.allocateCalls(), allocations);

    uvo::optional_t<TrMessage> empty;
    uvo::optional_t<TrMessage> fromEmpty(std::move(empty));
    EXPECT_FALSE(fromEmpty.has_value());

    // Assignment over an engaged message and back to nothing.
    target = TrMessage(Msg(1));
    EXPECT_EQ(target->msg, Msg(1));
    target = std::nullopt;
    EXPECT_FALSE(target.has_value());
    EXPECT_THROW(target.value(), std::bad_optional_access);
}

} // namespace
