/*
 * Hashes a byte range to 64 bits: it mixes in whole 8-byte blocks, then the last one to seven
 * bytes, then scrambles the result, reading blocks as little-endian so that hosts of either byte
 * order agree.
 */
#include <uvo/hash.h>

#include <cstring>

namespace uvo {
namespace detail {

namespace {

inline std::uint64_t LoadLittleEndian64(const unsigned char* p) noexcept
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t k;
    // Copied rather than read through a cast pointer, because a block may start at an unaligned
    // address.
    std::memcpy(&k, p, sizeof(k));
    return k;
#else
    std::uint64_t k = 0;
    for (int i = 7; i >= 0; --i)
        k = (k << 8) | p[i];
    return k;
#endif
}

} // namespace

std::uint64_t MurmurHash64A(const void* data, std::size_t length, std::uint64_t seed) noexcept
{
    constexpr std::uint64_t m = 0xC6A4A7935BD1E995ull;
    constexpr int r = 47;

    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = seed ^ (static_cast<std::uint64_t>(length) * m);

    // For 20 bytes this gives two blocks, a tail at offset 16 and 20 & 7 = 4, so the switch enters
    // at case 4.
    const std::size_t blocks = length / 8;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t k = LoadLittleEndian64(bytes + 8 * i);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = bytes + 8 * blocks;
    switch (length & 7) {
    case 7: h ^= static_cast<std::uint64_t>(tail[6]) << 48; [[fallthrough]];
    case 6: h ^= static_cast<std::uint64_t>(tail[5]) << 40; [[fallthrough]];
    case 5: h ^= static_cast<std::uint64_t>(tail[4]) << 32; [[fallthrough]];
    case 4: h ^= static_cast<std::uint64_t>(tail[3]) << 24; [[fallthrough]];
    case 3: h ^= static_cast<std::uint64_t>(tail[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<std::uint64_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
        h ^= static_cast<std::uint64_t>(tail[0]);
        // Reached from cases 1 to 7 by falling through, so a length divisible by 8 skips this
        // multiply.
        h *= m;
        break;
    default: break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

} // namespace detail
} // namespace uvo
