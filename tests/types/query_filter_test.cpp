/*
 * Covers the conditions and filters that describe a query, and the backup item records with their
 * list type. Conditions are built from narrow or UTF-16 texts and a variant value, then added to a
 * filter, which chooses the word joining each one to those before it. That choice depends on the
 * order of adding, so the joiner tests build their filters step by step. Tests of moving, copying
 * and destruction use a counting allocator declared outside the scope of the objects, so its
 * counters can be read once they are gone.
 */
#include <types/backup_item.h>
#include <types/query_filter.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qmx::BackupItemInfo;
using qmx::QueryCondition;
using qmx::QueryFilter;
using uvo::abi_v1_allocator;
using uvo::types::string16_t;
using uvo::types::string8_t;
using uvo::types::variant_t;
using uvo_test::CountingAllocator;
namespace kind = uvo::types::variant_kind;
namespace query = qmx::query;

std::u16string Text(const string16_t& s)
{
    return {s.data(), s.size()};
}

TEST(QueryFilter, DefaultsAskForEverythingWithoutLimit)
{
    const QueryFilter filter;
    EXPECT_TRUE(filter.conditions.empty());
    // The largest 32-bit value stands for no limit.
    EXPECT_EQ(filter.limit, 0xFFFFFFFFu);
    EXPECT_EQ(filter.offset, 0u);
    EXPECT_EQ(filter.reserved, 0u);
    EXPECT_TRUE(filter.order.empty());

    const QueryCondition condition;
    EXPECT_TRUE(condition.fieldName.empty());
    EXPECT_TRUE(condition.comparison.empty());
    EXPECT_TRUE(condition.value.empty());
    EXPECT_EQ(condition.groupFlag, 0u);
    EXPECT_EQ(Text(condition.joiner), u"AND");
}

TEST(QueryCondition, BuiltFromNarrowTextsWithACopiedValue)
{
    const variant_t id(std::uint64_t{42});
    const QueryCondition fromLiterals("ObjectId", "==", id);
    EXPECT_EQ(Text(fromLiterals.fieldName), u"ObjectId");
    EXPECT_EQ(Text(fromLiterals.comparison), u"==");
    EXPECT_EQ(fromLiterals.value.get<kind::UInt64>(), 42u);
    EXPECT_EQ(fromLiterals.groupFlag, 0u);
    EXPECT_EQ(Text(fromLiterals.joiner), u"AND");

    const QueryCondition fromStrings(std::string("ChildrenList"), std::string("contains"), id);
    EXPECT_EQ(Text(fromStrings.fieldName), u"ChildrenList");
    EXPECT_EQ(Text(fromStrings.comparison), u"contains");
}

TEST(QueryCondition, InvalidNarrowTextIsRefused)
{
    // A null second argument only asks for the current locale. The returned text may be
    // overwritten by the next setlocale call, so it is copied before the locale is changed.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    // The byte 0xff cannot occur in UTF-8, so the conversion fails whatever surrounds it.
    EXPECT_THROW(QueryCondition("Event\xff", "==", variant_t()), std::bad_cast);
    // The locale belongs to the whole process and would otherwise leak into later tests;
    // EXPECT_THROW does not leave the function on failure, so this line is still reached.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(QueryCondition, MoveTakesTheBuffersAndLeavesTheSourceEmpty)
{
    CountingAllocator allocator;
    {
        QueryCondition source;
        source.fieldName = string16_t(u"a field name longer than inline", abi_v1_allocator(&allocator));
        source.comparison = u"==";
        source.value = variant_t(string16_t(u"a task type value long enough", abi_v1_allocator(&allocator)));
        source.groupFlag = 1;
        source.joiner = u"OR";
        // The address and the allocation count are noted before the move. Afterwards an unchanged
        // count and the same address prove that the buffer was handed over rather than copied.
        const char16_t* block = source.fieldName.data();
        const std::size_t blocks = allocator.allocateCalls();

        QueryCondition target(std::move(source));
        EXPECT_EQ(allocator.allocateCalls(), blocks);
        EXPECT_EQ(target.fieldName.data(), block);
        EXPECT_EQ(Text(target.comparison), u"==");
        EXPECT_EQ(Text(target.value.get<kind::String16>()), u"a task type value long enough");
        EXPECT_EQ(target.groupFlag, 1u);
        EXPECT_EQ(Text(target.joiner), u"OR");

        EXPECT_TRUE(source.fieldName.empty());
        EXPECT_TRUE(source.comparison.empty());
        EXPECT_TRUE(source.joiner.empty());
        EXPECT_TRUE(source.value.empty());
        // The emptied source keeps its allocator, so texts assigned to it later still draw from
        // there.
        EXPECT_EQ(source.fieldName.get_allocator().get(), &allocator);

        // Moving back shows that a moved-from condition can be assigned to again.
        source = std::move(target);
        EXPECT_TRUE(target.value.empty());
        EXPECT_EQ(Text(source.fieldName), u"a field name longer than inline");
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    // Besides the blocks, no string or variant may still hold a reference to the allocator.
    EXPECT_EQ(allocator.refs(), 0u);
}

TEST(QueryFilter, RepeatedFieldsAreJoinedByOrAndRunsByAnd)
{
    struct Step {
        const char16_t* field;
        bool grouped;
        const char16_t* joiner;
    };
    // A grouped condition gets OR only when the condition just before it has the same field. The
    // last kTaskType gets AND although two others came earlier, because kEventType stands in
    // between. The two kDate conditions are added ungrouped and keep AND despite the repeated
    // field.
    const Step steps[] = {
        {query::kEventId, false, u"AND"},  {query::kDate, false, u"AND"},     {query::kDate, false, u"AND"},
        {query::kTaskType, true, u"AND"},  {query::kTaskType, true, u"OR"},   {query::kEventType, true, u"AND"},
        {query::kEventType, true, u"OR"},  {query::kEventType, true, u"OR"},  {query::kTaskType, true, u"AND"},
    };
    QueryFilter filter;
    for (const Step& step : steps) {
        QueryCondition condition;
        condition.fieldName = step.field;
        if (step.grouped)
            filter.AddGroupedCondition(std::move(condition));
        else
            filter.AddCondition(std::move(condition));
    }
    // Checked with ASSERT since the loop indexes conditions by the number of steps.
    ASSERT_EQ(filter.conditions.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(filter.conditions[i].fieldName), steps[i].field);
        EXPECT_EQ(Text(filter.conditions[i].joiner), steps[i].joiner);
        EXPECT_EQ(filter.conditions[i].groupFlag, steps[i].grouped ? 1u : 0u);
    }
}

TEST(QueryFilter, JoinerComparesFieldNamesExactly)
{
    QueryFilter filter;
    // With no earlier condition there is nothing to compare with, and the answer is AND.
    EXPECT_EQ(std::u16string(filter.JoinerFor(string16_t(query::kTaskId))), u"AND");
    QueryCondition condition;
    condition.fieldName = query::kTaskId;
    filter.AddCondition(std::move(condition));
    // The earlier condition was added ungrouped, yet JoinerFor still answers OR: it looks at the
    // field name, not at how the condition was added.
    EXPECT_EQ(std::u16string(filter.JoinerFor(string16_t(u"TaskId"))), u"OR");
    EXPECT_EQ(std::u16string(filter.JoinerFor(string16_t(u"taskid"))), u"AND");
    // A longer name that merely begins with the earlier one is a different field.
    EXPECT_EQ(std::u16string(filter.JoinerFor(string16_t(u"TaskIds"))), u"AND");
    EXPECT_EQ(std::u16string(query::kEventIdDescending), u"EventID DESC");
}

TEST(BackupItemInfo, CopyKeepsEveryMemberAndTheTextsUnchanged)
{
    BackupItemInfo source;
    source.id = 7;
    source.path = u"/home/user/\U0001F600/file.bin";
    source.dangerLevel = 1;
    source.carried32 = 0xDEADBEEF;
    // The escapes are the UTF-8 bytes of two non-ASCII characters, two bytes and three bytes long.
    // The copy must hold the same bytes, without any conversion.
    source.detectionName = "Trojan.Linux.\xc3\xa9\xe2\x82\xac";
    source.carried8 = 0xAB;
    source.dateAdded = 133000000000000000;
    // Too large for 32 bits, so a member or copy narrowed to that width would give 0.
    source.size = 1ull << 40;

    BackupItemInfo copy;
    copy = source;
    EXPECT_EQ(copy.id, 7u);
    EXPECT_EQ(Text(copy.path), u"/home/user/\U0001F600/file.bin");
    // Counted in UTF-16 units: 11 for "/home/user/", 2 for the emoji and 9 for "/file.bin" make
    // 22.
    EXPECT_EQ(copy.path.size(), 22u);   // the emoji is a surrogate pair
    EXPECT_EQ(copy.dangerLevel, 1u);
    EXPECT_EQ(copy.carried32, 0xDEADBEEFu);
    EXPECT_EQ(std::string(copy.detectionName.data(), copy.detectionName.size()), "Trojan.Linux.\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(copy.carried8, 0xAB);
    EXPECT_EQ(copy.dateAdded, 133000000000000000);
    EXPECT_EQ(copy.size, 1ull << 40);
}

TEST(BackupItems, DestructionFreesEveryItemThroughItsAllocators)
{
    CountingAllocator allocator;
    {
        // The list and the texts inside its items share one allocator, so the counters cover the
        // array's storage as well as the strings.
        qmx::BackupItems items{abi_v1_allocator(&allocator)};
        for (int i = 0; i < 5; ++i) {
            BackupItemInfo item;
            item.path = string16_t(u"/var/opt/a/path/long/enough", abi_v1_allocator(&allocator));
            item.detectionName = string8_t("a detection name that is long", abi_v1_allocator(&allocator));
            // Adds a copy while the item keeps its own strings until the end of the pass, so both
            // sets of blocks have to be freed.
            items.push_back(item);
        }
        // The second list must own its blocks: shared ones would be freed twice when both lists
        // are destroyed.
        qmx::BackupItems copy(items);
        EXPECT_EQ(copy.size(), 5u);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
    EXPECT_EQ(allocator.foreignFrees(), 0u);
}

} // namespace
