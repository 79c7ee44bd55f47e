/*
 * Pins down the default contents of a policy record, the random identifier each new record
 * receives, and what copying, moving and destroying a record do to its contents. Default values
 * are compared field by field, so a changed default has to be changed here as well. The tests on
 * secrets place strings in a counting allocator whose free callback examines each block, which
 * shows whether the text was overwritten before the storage went back. The identifier tests also
 * call the generator directly with unusable sources to reach its error paths.
 */
#include <types/policy.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <boost/uuid/entropy_error.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using qmx::QmxPolicy;
using qmx::detail::PolicyScope;
using uvo::abi_v1_allocator;
using uvo::types::string16_t;
using uvo::types::string8_t;
using uvo_test::CountingAllocator;

std::string Text(const string8_t& s)
{
    return {s.data(), s.size()};
}
std::u16string Text(const string16_t& s)
{
    return {s.data(), s.size()};
}

// Expects a list with exactly one enabled scope whose only mask is "*". A failed ASSERT leaves
// just this helper, so the calling test goes on to its next check.
void ExpectScope(const uvo::types::vector_t<PolicyScope>& list, const char16_t* name, const char* path)
{
    ASSERT_EQ(list.size(), 1u);
    const PolicyScope& scope = list[0];
    EXPECT_EQ(Text(scope.name), name);
    EXPECT_TRUE(scope.enabled);
    EXPECT_EQ(Text(scope.path), path);
    ASSERT_EQ(scope.masks.size(), 1u);
    EXPECT_EQ(Text(scope.masks[0]), "*");
    EXPECT_EQ(scope.value, 0u);
}

TEST(QmxPolicy, DefaultRecordCarriesTheProductDefaults)
{
    const QmxPolicy policy;
    const auto& s = policy.settings;
    EXPECT_EQ(policy.policyType, 0u);
    EXPECT_TRUE(policy.extraStrings.empty());

    ExpectScope(s.scanScopes, u"All objects", "/");
    ExpectScope(s.exclusions, u"Morvantis internal objects", "/opt/morvantis/zolm/");
    ExpectScope(s.sharedFolders, u"All shared folders", "AllShared");

    ASSERT_EQ(s.schedules.size(), 1u);
    EXPECT_EQ(Text(s.schedules[0].name), u"Default");
    EXPECT_EQ(Text(s.schedules[0].text), u"All");
    // Seven entries, each with the low 24 bits set and the top 8 clear.
    EXPECT_EQ(std::vector<std::uint32_t>(s.schedules[0].hours.begin(), s.schedules[0].hours.end()),
              std::vector<std::uint32_t>(7, 0x00FFFFFFu));
    // The four lists share one default, so they are visited through pointers, which avoids copying
    // them. The ASSERT on the size comes before the element is indexed.
    for (const auto* rules : {&s.accessRules1, &s.accessRules2, &s.accessRules3, &s.accessRules4}) {
        ASSERT_EQ(rules->size(), 1u);
        EXPECT_EQ(Text((*rules)[0].principal), u"\\Everyone");
        ASSERT_EQ((*rules)[0].rules.size(), 1u);
        EXPECT_TRUE((*rules)[0].rules[0].enabled);
        EXPECT_EQ(Text((*rules)[0].rules[0].schedule), u"Default");
        EXPECT_EQ((*rules)[0].rules[0].value, 1u);
    }

    EXPECT_TRUE(s.monitoredPorts.empty());
    ASSERT_EQ(s.encryptedPorts.size(), 1u);
    EXPECT_TRUE(s.encryptedPorts[0].description.empty());
    EXPECT_EQ(s.encryptedPorts[0].port, 443u);

    EXPECT_EQ(s.proxyPort, 3128u);
    EXPECT_TRUE(s.proxyAddress.empty());
    EXPECT_TRUE(s.proxyUserName.empty());
    EXPECT_TRUE(s.proxyPassword.empty());
    EXPECT_TRUE(s.sensitiveText.empty());
    EXPECT_EQ(Text(s.containerEngineSocket), "/var/run/docker.sock");
    EXPECT_EQ(Text(s.containerRuntimeConfig), "/etc/crio/crio.conf");
    EXPECT_EQ(Text(s.containerTool), "/usr/bin/podman");
    EXPECT_EQ(Text(s.containerStorage), "/var/lib/containers/storage");
    EXPECT_EQ(Text(s.lowLevelRuntime), "/usr/bin/runc");
    EXPECT_EQ(Text(s.lowLevelRuntimeState), "/run/runc-ctrs");

    // A sample of the plain values, across the record.
    EXPECT_EQ(s.number5, 60u);
    EXPECT_EQ(s.number8, 4u);
    EXPECT_TRUE(s.flag12);
    EXPECT_EQ(s.number19, 3u);
    EXPECT_EQ(s.number35, 30u);
    EXPECT_EQ(s.number52, 2u);
    EXPECT_EQ(s.number69, 2u);
    EXPECT_EQ(s.number83, 60u);
    EXPECT_EQ(s.number108, 90u);
    EXPECT_EQ(s.number110, 2u);
    EXPECT_EQ(s.number136, 3000u);
    EXPECT_EQ(s.number137, 15u);
    const bool lastFlags[] = {s.flag141, s.flag142, s.flag143, s.flag144, s.flag145, s.flag146, s.flag147,
                              s.flag148, s.flag149, s.flag150, s.flag151, s.flag152, s.flag153, s.flag154,
                              s.flag155, s.flag156, s.flag157, s.flag158, s.flag159, s.flag160};
    // Entry i belongs to flag141 + i, so both arrays must keep the same order and length. For
    // example, index 5 is flag146 and is expected to be true.
    const bool expected[] = {true, false, false, false, false, true,  false, true,  true,  false,
                             true, true,  true,  false, false, false, false, true,  false, false};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(lastFlags[i], expected[i]) << "flag" << 141 + i;
}

TEST(QmxPolicy, EveryRecordGetsItsOwnVersion4Uuid)
{
    const QmxPolicy first;
    const QmxPolicy second;
    // Text returns std::string copies, so the loop does not depend on the records' own buffers.
    for (const std::string& id : {Text(first.settings.uniqueId), Text(second.settings.uniqueId)}) {
        // Stops the test on a wrong length, because the fixed positions 14 and 19 are indexed
        // below.
        ASSERT_EQ(id.size(), 36u);
        for (std::size_t i = 0; i < id.size(); ++i) {
            // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12, which puts
            // them at 8, 13, 18 and 23.
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                EXPECT_EQ(id[i], '-') << id;
            } else {
                EXPECT_NE(std::string("0123456789abcdef").find(id[i]), std::string::npos) << id;
            }
        }
        // The first digit of the third group holds the version, 4 for a random UUID.
        EXPECT_EQ(id[14], '4') << id;
        // The first digit of the fourth group starts with the variant bits 10, which leaves 1000
        // to 1011 in binary, that is 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }
    EXPECT_NE(Text(first.settings.uniqueId), Text(second.settings.uniqueId));
}

TEST(QmxPolicy, RandomSourceFailuresAreEntropyErrors)
{
    try {
        qmx::detail::MakeRandomUuidText("/nonexistent/urandom");
        // Reached only if the call returns normally; without it a missing exception would let the
        // test pass.
        FAIL() << "no exception";
    } catch (const boost::uuids::entropy_error& e) {
        // The message names both the failed step and the path, and errcode keeps the system's
        // error number.
        EXPECT_STREQ(e.what(), "open /nonexistent/urandom");
        EXPECT_NE(e.errcode(), 0);
    }
    // A source that ends early must not be read forever.
    try {
        qmx::detail::MakeRandomUuidText("/dev/null");
        FAIL() << "no exception";
    } catch (const boost::uuids::entropy_error& e) {
        // Opening /dev/null succeeds and its first read returns 0 bytes, so the failure is
        // reported for the read step. End of input sets no errno, and errcode is therefore not
        // checked here.
        EXPECT_STREQ(e.what(), "read");
    }
}

// Every block of the counting allocator must be all zeros when it is freed.
struct WipeWatch {
    CountingAllocator allocator;
    // Lets a test prove that blocks were really examined; a dirty count of 0 alone would also hold
    // if nothing had been freed.
    std::size_t inspected = 0;
    std::size_t dirty = 0;

    WipeWatch()
    {
        // The callback captures this, so a WipeWatch must stay at its address and outlive the
        // strings that use its allocator.
        allocator.OnFree([this](const unsigned char* block, std::size_t size) {
            ++inspected;
            for (std::size_t i = 0; i < size; ++i)
                if (block[i] != 0) {
                    // One nonzero byte is enough, and leaving the loop counts the block once
                    // however many bytes remain.
                    ++dirty;
                    break;
                }
        });
    }
};

TEST(QmxPolicy, SecretsAreWipedBeforeTheirStorageIsFreed)
{
    WipeWatch watch;
    {
        QmxPolicy policy;
        // Both texts are too long for inline storage, so each takes a block from the watched
        // allocator.
        policy.settings.proxyPassword = string16_t(u"correct horse battery staple", abi_v1_allocator(&watch.allocator));
        policy.settings.sensitiveText = string8_t("another secret well beyond inline", abi_v1_allocator(&watch.allocator));
        QmxPolicy copy(policy);
    }
    // Two secrets in two records make four blocks. The count also shows that the copy draws from
    // the same allocator and that assigning the temporaries left no extra blocks behind.
    EXPECT_EQ(watch.inspected, 4u);
    EXPECT_EQ(watch.dirty, 0u);
    EXPECT_EQ(watch.allocator.liveBlocks(), 0u);
}

TEST(QmxPolicy, ReplacedSecretsAreWipedToo)
{
    WipeWatch watch;
    QmxPolicy policy;
    // Only the passwords assigned from here on use the watched allocator; the other strings of
    // both records do not reach the counters.
    policy.settings.proxyPassword = string16_t(u"the first password of the day", abi_v1_allocator(&watch.allocator));

    QmxPolicy other;
    other.settings.proxyPassword = u"short";
    // Copy assignment replaces the first password and the move assignment below replaces the
    // second, so both paths are covered.
    policy.settings = other.settings;
    EXPECT_EQ(Text(policy.settings.proxyPassword), u"short");

    policy.settings.proxyPassword = string16_t(u"the second password of the day", abi_v1_allocator(&watch.allocator));
    policy.settings = std::move(other.settings);
    // Both records are still alive here, so each old password must have been freed by the
    // assignment itself. A move that merely swapped the buffers would leave the second one in the
    // other record and the count at 1.
    EXPECT_EQ(watch.inspected, 2u);
    EXPECT_EQ(watch.dirty, 0u);
}

TEST(QmxPolicy, CopyAndMoveKeepTheWholeRecord)
{
    QmxPolicy source;
    source.policyType = 3;
    source.settings.proxyAddress = u"proxy.example";
    source.extraStrings.emplace_back("extra");

    QmxPolicy copy(source);
    EXPECT_EQ(copy.policyType, 3u);
    EXPECT_EQ(Text(copy.settings.proxyAddress), u"proxy.example");
    // A copy keeps the source's identifier; a fresh one belongs only to a newly built record.
    EXPECT_EQ(Text(copy.settings.uniqueId), Text(source.settings.uniqueId));
    ASSERT_EQ(copy.extraStrings.size(), 1u);

    QmxPolicy moved(std::move(source));
    EXPECT_EQ(Text(moved.settings.uniqueId), Text(copy.settings.uniqueId));
    // The emptied lists show that the record was really moved from and not silently copied.
    EXPECT_TRUE(source.settings.scanScopes.empty());
    EXPECT_TRUE(source.extraStrings.empty());
}

} // namespace
