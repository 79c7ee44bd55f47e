/*
 * Checks that a descriptor record lets code without knowledge of Item build, copy, move and
 * destroy one through untyped pointers. The tests call the record's helper directly, then reach it
 * through any_struct_t holders and through a descriptor program. One counting allocator serves the
 * item blocks and another the strings inside them, so a leak or an injected failure can be told
 * apart by layer. Both must be back to no blocks and no references when a test ends.
 */
#include <uvo/serialization/descriptor.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/types/variant.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>

namespace record_test {

// The shape of the event's field items, with no constructor of its own.
struct Item {
    std::uint32_t name;
    uvo::types::variant_t data;
};

// Found by argument-dependent lookup from the helper's Move.
void SerObjResetMovedFrom(Item& item) noexcept { item.data.clear(); }

namespace Item_ser_description {
// Left undefined, so only types with a specialisation have a record.
template <class T>
struct ClassInfo;

template <>
struct ClassInfo<Item> {
    // Offsets and sizes are written by hand: `data` starts at 8 and takes 56 bytes, which makes 64
    // in all. The entry with the closing marker ends the table.
    static constexpr uvo::SerObjFieldEntry m_fields[3] = {
        {18, "name", 0, 0, 4, 0, nullptr, 0},
        {40, "data", 0, 8, 56, 0, nullptr, 0},
        {0, nullptr, uvo::SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0},
    };
    static inline uvo::SerObjDescriptorImpl<Item> g_objHelper{};
    static inline const uvo::SerObjDescriptorRecord g_objDescriptor{0x0EFA8E30u, "Item", sizeof(Item), m_fields,
                                                                    &g_objHelper};
};
} // namespace Item_ser_description

} // namespace record_test

namespace {

using namespace uvo;
using namespace uvo::types;
namespace vk = uvo::types::variant_kind;
using record_test::Item;
using Info = record_test::Item_ser_description::ClassInfo<Item>;

// The length matters: a string kept inline would allocate nothing, and `values` could not see the
// copies.
const char16_t kLong[] = u"a value longer than the inline buffer";

class DescriptorRecordTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone, so the source items have already released their
    // strings.
    void TearDown() override
    {
        EXPECT_EQ(alloc.liveBlocks(), 0u);
        EXPECT_EQ(alloc.refs(), 0u);
        EXPECT_EQ(values.liveBlocks(), 0u);
        EXPECT_EQ(values.refs(), 0u);
    }

    SerObjDescriptorHelper& helper() const { return *Info::g_objDescriptor.helper; }

    uvo_test::CountingAllocator alloc;    // item blocks
    uvo_test::CountingAllocator values;   // the strings inside the items
};

// Ties the handwritten field table to the real layout; a changed member stops the build here.
static_assert(sizeof(Item) == 64 && offsetof(Item, data) == 8, "field item layout");

TEST_F(DescriptorRecordTest, PlacementNewWithoutSourceIsNameZeroAndEmptyData)
{
    alignas(Item) unsigned char storage[sizeof(Item)];
    // Filling the storage with 0xFF first shows that the zero name is written by PlacementNew and
    // was not there by chance.
    std::memset(storage, 0xFF, sizeof storage);
    helper().PlacementNew(storage, nullptr);
    Item& item = *reinterpret_cast<Item*>(storage);
    EXPECT_EQ(item.name, 0u);
    EXPECT_EQ(item.data.kind(), vk::Empty);
    // Raw storage runs no destructor by itself, so each item built in it needs this call.
    helper().Destroy(storage);
}

TEST_F(DescriptorRecordTest, PlacementNewCopiesNameAndValue)
{
    const Item source{7, variant_t(string16_t(kLong, &values))};
    alignas(Item) unsigned char storage[sizeof(Item)];
    helper().PlacementNew(storage, &source);
    Item& item = *reinterpret_cast<Item*>(storage);
    EXPECT_EQ(item.name, 7u);
    EXPECT_EQ(item.data.get<vk::String16>(), kLong);
    helper().Destroy(storage);
}

TEST_F(DescriptorRecordTest, NewThenDestroyAndFreeDisposesOfTheItem)
{
    const Item source{3, variant_t(string16_t(kLong, &values))};
    void* block = helper().New(&source, &alloc);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(alloc.owns(block));
    EXPECT_EQ(static_cast<Item*>(block)->data.get<vk::String16>(), kLong);
    // Destroy ends the item's life but keeps its memory; the block goes back to its allocator
    // separately, and only afterwards.
    helper().Destroy(block);
    alloc.Free(block);
}

TEST_F(DescriptorRecordTest, NewWithoutMemoryIsNullAndBuildsNothing)
{
    const Item source{3, variant_t(string16_t(kLong, &values))};
    alloc.FailAfter(0);
    // Counted after the source is built, so an unchanged number means that New gave up before it
    // began to copy the string.
    const std::size_t before = values.allocateCalls();
    EXPECT_EQ(helper().New(&source, &alloc), nullptr);
    EXPECT_EQ(values.allocateCalls(), before);
    EXPECT_EQ(helper().New(&source, nullptr), nullptr);
}

TEST_F(DescriptorRecordTest, NewGivesTheBlockBackWhenTheCopyThrows)
{
    const Item source{3, variant_t(string16_t(kLong, &values))};
    // Now the block is obtained and the string copy inside it fails. One allocation with no live
    // block afterwards shows that New returned the memory before passing the exception on.
    values.FailAfter(0);
    EXPECT_THROW(helper().New(&source, &alloc), std::bad_alloc);
    values.FailAfter(-1);
    EXPECT_EQ(alloc.allocateCalls(), 1u);
    EXPECT_EQ(alloc.liveBlocks(), 0u);
}

TEST_F(DescriptorRecordTest, CopyAssignsAndLeavesTheSource)
{
    const Item source{5, variant_t(string16_t(kLong, &values))};
    // The target starts with a value of another kind, so the assignment has to replace the kind as
    // well as the content.
    Item target{9, variant_t(std::int32_t(1))};
    helper().Copy(&source, &target);
    EXPECT_EQ(target.name, 5u);
    EXPECT_EQ(target.data.get<vk::String16>(), kLong);
    EXPECT_EQ(source.data.get<vk::String16>(), kLong);
}

TEST_F(DescriptorRecordTest, MoveEmptiesTheSourceValueAndKeepsItsName)
{
    Item source{5, variant_t(string16_t(kLong, &values))};
    Item target{9, variant_t(std::uint64_t(1))};
    EXPECT_TRUE(helper().Move(&source, &target));
    EXPECT_EQ(target.name, 5u);
    EXPECT_EQ(source.name, 5u);
    EXPECT_EQ(target.data.get<vk::String16>(), kLong);
    EXPECT_EQ(source.data.kind(), vk::Empty);

    // Moving an item onto itself must skip the reset of the source, or the value would be lost.
    EXPECT_TRUE(helper().Move(&target, &target));
    EXPECT_EQ(target.data.get<vk::String16>(), kLong);
}

TEST_F(DescriptorRecordTest, HoldersCloneItemsThroughTheRecord)
{
    const Item source{11, variant_t(string16_t(kLong, &values))};
    anydescrptr_t<void> borrowed;
    // `borrowed` only points at the local item; CopyFrom makes a copy of its own in `alloc`.
    borrowed.object = const_cast<Item*>(&source);
    borrowed.descriptor = &Info::g_objDescriptor;
    {
        any_struct_t held;
        held.CopyFrom(borrowed, &alloc);
        EXPECT_EQ(held.serid(), 0x0EFA8E30u);
        any_struct_t copy(held);
        EXPECT_EQ(static_cast<Item*>(copy.object)->name, 11u);
        // Two blocks: the copied holder cloned the item into the same allocator and does not share
        // it. Both are freed as the scope closes.
        EXPECT_EQ(alloc.liveBlocks(), 2u);
    }
}

TEST_F(DescriptorRecordTest, DescriptorHelperOpcodeWalksThroughTheRecord)
{
    const Item source{1, variant_t(string16_t(kLong, &values))};
    const std::uint8_t code[] = {0x0B};
    const CompactDescriptor d{&Info::g_objDescriptor, sizeof(Item), 0, code, 1};
    alignas(Item) unsigned char storage[sizeof(Item)];
    // The destination comes first here, unlike in the helper's Copy, and it is raw memory: the
    // item is built, not assigned.
    uvo::detail::CopyByDescriptor(d, storage, &source);
    EXPECT_EQ(reinterpret_cast<Item*>(storage)->data.get<vk::String16>(), kLong);
    uvo::detail::DestroyByDescriptor(d, storage);
}

} // namespace
