/*
 * Checks the framework's MurmurHash64A against an independent byte-by-byte reference, then checks
 * that string hashing is that same function applied to the stored bytes with the fixed seed.
 * ReferenceHash serves as the oracle for broad inputs, while FinalMix lets single cases be worked
 * out by hand for the empty, whole-block and tail-only paths. The last test uses the string hash
 * as the hasher of an unordered set.
 */
#include <uvo/hash.h>
#include <uvo/types/string.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using uvo::detail::kStringHashSeed;
using uvo::detail::MurmurHash64A;

// Products with this constant are meant to wrap modulo 2^64, so operands must stay unsigned
// 64-bit.
constexpr std::uint64_t m = 0xC6A4A7935BD1E995ull;
constexpr int r = 47;

// The published algorithm written out the plain way: bytes assembled one by one, the
// tail as a loop, so that it shares nothing with the framework's version but the maths.
std::uint64_t ReferenceHash(const std::vector<unsigned char>& bytes, std::uint64_t seed)
{
    const std::uint64_t length = bytes.size();
    std::uint64_t h = seed ^ (length * m);
    std::size_t i = 0;
    // Nine bytes give one block at 0 and leave i at 8, so one byte goes to the tail; sixteen bytes
    // leave no tail.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t k = 0;
        for (int b = 0; b < 8; ++b)
            k |= static_cast<std::uint64_t>(bytes[i + b]) << (8 * b);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    // Tail bytes go straight into h without the multiply-shift-multiply given to a block. The
    // guard matters: an extra multiplication with no bytes left would change the hash.
    if (i < bytes.size()) {
        for (std::size_t b = 0; i + b < bytes.size(); ++b)
            h ^= static_cast<std::uint64_t>(bytes[i + b]) << (8 * b);
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

std::uint64_t FinalMix(std::uint64_t h)
{
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

std::vector<unsigned char> Pattern(std::size_t n, unsigned step)
{
    std::vector<unsigned char> out(n);
    // The cast wraps at 256: with step 37, index 5 gives 90 + 185 = 275, stored as 19.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(0x5A + i * step);
    return out;
}

TEST(MurmurHash64ATest, MatchesThePublishedAlgorithm)
{
    std::vector<std::vector<unsigned char>> inputs;
    // Lengths 0 to 9 cover the empty input, each tail length from 1 to 7, an exact block and a
    // block plus one byte.
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 1000})
        inputs.push_back(Pattern(n, 37));
    // Values from 0x80 up would expose sign extension when bytes are widened.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    inputs.push_back(all);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    inputs.emplace_back(text.begin(), text.end());

    for (std::uint64_t seed : {std::uint64_t(0), std::uint64_t(kStringHashSeed), std::uint64_t(0xFFFFFFFFFFFFFFFFull)}) {
        for (const auto& bytes : inputs) {
            SCOPED_TRACE(testing::Message() << "length " << bytes.size() << " seed " << seed);
            EXPECT_EQ(MurmurHash64A(bytes.data(), bytes.size(), seed), ReferenceHash(bytes, seed));
        }
    }
}

TEST(MurmurHash64ATest, EmptyInputIsTheFinalMixOfTheSeed)
{
    // The seed is spelled out as a literal here, so changing kStringHashSeed fails this test.
    // Length 0 makes the length term vanish, and the null pointer must not be read.
    EXPECT_EQ(MurmurHash64A(nullptr, 0, kStringHashSeed), FinalMix(0xC70F6907u));
    EXPECT_EQ(MurmurHash64A("", 0, 0), 0u);
}

// A whole block and nothing else: no tail multiplication. Seven bytes: only the tail.
TEST(MurmurHash64ATest, TailIsMixedOnlyWhenBytesRemain)
{
    const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bytes 1 to 8 read low byte first, hence 8 in the top position.
    std::uint64_t k = 0x0807060504030201ull;
    k *= m;
    k ^= k >> r;
    k *= m;
    std::uint64_t h = (kStringHashSeed ^ (8 * m)) ^ k;
    h *= m;
    EXPECT_EQ(MurmurHash64A(eight, 8, kStringHashSeed), FinalMix(h));

    // Length 7 leaves the eighth byte out of both the length term and the value.
    std::uint64_t t = (kStringHashSeed ^ (7 * m)) ^ 0x07060504030201ull;
    t *= m;
    EXPECT_EQ(MurmurHash64A(eight, 7, kStringHashSeed), FinalMix(t));
}

TEST(MurmurHash64ATest, ReadsUnalignedBlocks)
{
    const auto bytes = Pattern(41, 11);
    // The offset of 3 puts the 8-byte blocks off their natural alignment; 41 bytes make five
    // blocks and one tail byte.
    std::vector<unsigned char> shifted(bytes.size() + 3);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 3);
    EXPECT_EQ(MurmurHash64A(shifted.data() + 3, bytes.size(), kStringHashSeed),
              MurmurHash64A(bytes.data(), bytes.size(), kStringHashSeed));
}

TEST(StringHashTest, HashesUtf16CodeUnitsAsStoredBytes)
{
    const uvo::string16_t text(u"Ab\u00e9");
    // Three code units become six bytes, low byte first, so the expected value assumes a
    // little-endian machine.
    const std::vector<unsigned char> bytes = {'A', 0, 'b', 0, 0xE9, 0};
    EXPECT_EQ(uvo::detail::HashCodeUnits(text.data(), text.size()), ReferenceHash(bytes, kStringHashSeed));
    EXPECT_EQ(uvo::string_hash()(text), ReferenceHash(bytes, kStringHashSeed));

    const uvo::string8_t narrow("Ab");
    EXPECT_EQ(uvo::string_hash()(narrow), ReferenceHash({'A', 'b'}, kStringHashSeed));
}

TEST(StringHashTest, KeysAnUnorderedSetOfFrameworkStrings)
{
    std::unordered_set<uvo::string16_t, uvo::string_hash> names;
    // The second "a" is a separate string object, so dropping it depends on hashing and comparing
    // contents.
    for (const char16_t* name : {u"a", u"b", u"a long name beyond the inline buffer", u"a"})
        names.insert(uvo::string16_t(name));
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(uvo::string16_t(u"b")), 1u);
}

} // namespace
