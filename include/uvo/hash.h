#pragma once
// The hash the framework uses when its own strings key a hash table: 64-bit MurmurHash2
// (MurmurHash64A) over the code units exactly as stored, so a UTF-16 text hashes its
// 2 x length bytes in the platform's little-endian order.

#include <cstddef>
#include <cstdint>

namespace uvo {
namespace detail {

constexpr std::uint64_t kStringHashSeed = 0xC70F6907u;

std::uint64_t MurmurHash64A(const void* data, std::size_t length, std::uint64_t seed) noexcept;

template <class CharT>
std::uint64_t HashCodeUnits(const CharT* units, std::size_t count) noexcept
{
    return MurmurHash64A(units, count * sizeof(CharT), kStringHashSeed);
}

} // namespace detail

// Hash functor for unordered containers keyed by framework strings (or anything with
// data() and size() over its code units).
struct string_hash {
    template <class String>
    std::size_t operator()(const String& text) const noexcept
    {
        return static_cast<std::size_t>(detail::HashCodeUnits(text.data(), text.size()));
    }
};

} // namespace uvo
