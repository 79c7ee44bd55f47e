// The default lists that the default settings copy.

#include <types/default_lists.h>

#include <gtest/gtest.h>


namespace {

TEST(DefaultLists, Contents)
{
    const auto& schedules = qmx::types::DefaultSchedules();
    // Stops the test here, since the lines below index the first entry.
    ASSERT_EQ(schedules.size(), 1u);
    EXPECT_TRUE(schedules[0].name == uvo::types::string16_t(u"Default"));
    EXPECT_TRUE(schedules[0].description == uvo::types::string16_t(u"All"));
    ASSERT_EQ(schedules[0].dayHours.size(), 7u);
    // All seven entries have their low 24 bits set and the top 8 clear.
    for (const std::uint32_t hours : schedules[0].dayHours)
        EXPECT_EQ(hours, 0x00FFFFFFu);

    const auto& rules = qmx::types::DefaultPrincipalRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_TRUE(rules[0].principal == uvo::types::string16_t(u"\\Everyone"));
    // One backslash and eight letters.
    EXPECT_EQ(rules[0].principal.size(), 9u);
    ASSERT_EQ(rules[0].rules.size(), 1u);
    ASSERT_TRUE(rules[0].rules[0].schedule.has_value());
    // The rule names its schedule by text, so this must match the schedule's name above.
    EXPECT_TRUE(*rules[0].rules[0].schedule == uvo::types::string16_t(u"Default"));
    EXPECT_EQ(rules[0].rules[0].access, 1u);
}

} // namespace
