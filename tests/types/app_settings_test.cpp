/*
 * Checks the settings record's defaults, its copies and moves, and how its sensitive text treats
 * memory. For the last, strings are built on a counting allocator that shows each block to a
 * callback as it is freed, and the totals are read after an inner scope has destroyed the
 * settings.
 */
#include <types/app_settings.h>

#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using qmx::settings::AppSettings;
using uvo::abi_v1_allocator;
using uvo::types::string16_t;
using uvo_test::CountingAllocator;

std::string Text(const uvo::types::string8_t& s)
{
    return {s.data(), s.size()};
}
std::u16string Text(const string16_t& s)
{
    return {s.data(), s.size()};
}

TEST(AppSettings, DefaultsAreTheProductDefaults)
{
    const AppSettings settings;
    EXPECT_EQ(AppSettings::kSerId, 0x6009A125u);
    EXPECT_EQ(uvo::serid_of<AppSettings>(), 0x6009A125u);
    EXPECT_EQ(Text(settings.SambaConfigFile), "/etc/samba/smb.conf");
    EXPECT_EQ(Text(settings.NfsExportsFile), "/etc/exports");
    EXPECT_EQ(Text(settings.TraceFolder), u"/var/log/morvantis/zolm/");
    EXPECT_EQ(settings.TraceLevel, 0u);
    EXPECT_EQ(settings.TraceMaxFileCount, 5u);
    EXPECT_EQ(settings.TraceMaxFileSize, 500u);
    EXPECT_EQ(settings.Field7, 16384u);
    EXPECT_FALSE(settings.Field8);
    EXPECT_EQ(settings.WunUsage, 0u);
    EXPECT_TRUE(settings.SensitiveText.empty());
    EXPECT_EQ(Text(settings.EventsDatabaseFile), "/var/opt/morvantis/zolm/private/storage/events.db");
    EXPECT_EQ(settings.MaxEventsNumber, 500000u);
    EXPECT_TRUE(settings.Field17.empty());
    EXPECT_TRUE(settings.Field19);
    EXPECT_TRUE(settings.Field20.empty());
    // The default folder text carries no allocator of its own.
    EXPECT_EQ(settings.TraceFolder.get_allocator().get(), nullptr);
}

TEST(AppSettings, CopyTakesEveryField)
{
    AppSettings source;
    source.TraceLevel = 2;
    source.WunUsage = 1;
    source.TraceFolder = u"/home/user/.zolm/trace/";
    source.SensitiveText = u"a secret of the service";
    source.Field17.emplace_back("item");

    const AppSettings copy(source);
    EXPECT_EQ(copy.TraceLevel, 2u);
    EXPECT_EQ(copy.WunUsage, 1u);
    EXPECT_EQ(Text(copy.TraceFolder), u"/home/user/.zolm/trace/");
    EXPECT_EQ(Text(copy.SensitiveText), u"a secret of the service");
    ASSERT_EQ(copy.Field17.size(), 1u);

    AppSettings assigned;
    assigned = copy;
    EXPECT_EQ(Text(assigned.SensitiveText), u"a secret of the service");
    AppSettings moved(std::move(assigned));
    EXPECT_EQ(Text(moved.SensitiveText), u"a secret of the service");
    // Reads the moved-from object on purpose: the move must not leave the sensitive text behind in
    // it.
    EXPECT_TRUE(assigned.SensitiveText.empty());
}

TEST(AppSettings, SensitiveTextIsWipedBeforeItsStorageIsFreed)
{
    CountingAllocator allocator;
    std::size_t inspected = 0;
    std::size_t dirty = 0;
    allocator.OnFree([&](const unsigned char* block, std::size_t size) {
        ++inspected;
        // Looks at the whole block, not just the text's length, and counts a block once however
        // many bytes remain.
        for (std::size_t i = 0; i < size; ++i)
            if (block[i] != 0) {
                ++dirty;
                break;
            }
    });
    {
        AppSettings settings;
        settings.SensitiveText = string16_t(u"a text that must not be left behind", abi_v1_allocator(&allocator));
        AppSettings replaced;
        replaced.SensitiveText = string16_t(u"an older text that is replaced later", abi_v1_allocator(&allocator));
        // The 35 characters fit the block that held 36, so no new block is needed.
        replaced = settings;   // copied into the old block, which had been wiped
        AppSettings moved;
        moved.SensitiveText = string16_t(u"and one that a move replaces", abi_v1_allocator(&allocator));
        // Frees the block `moved` held and takes over the one from `replaced`; the scope's end
        // frees that one and the block of `settings`, three in all.
        moved = std::move(replaced);
    }
    // Without this count, the check for dirty blocks would also pass if nothing had been freed.
    EXPECT_EQ(inspected, 3u);
    EXPECT_EQ(dirty, 0u);
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

TEST(AppSettings, EmptySensitiveTextNeedsNoStorage)
{
    CountingAllocator allocator;
    {
        AppSettings settings;
        // Five characters fit inside the string object, so the allocator is never asked for a
        // block.
        settings.SensitiveText = string16_t(u"short", abi_v1_allocator(&allocator));
    }
    EXPECT_EQ(allocator.allocateCalls(), 0u);
    // No string may still hold a reference to the allocator once the settings are gone.
    EXPECT_EQ(allocator.refs(), 0u);
}

} // namespace
