#pragma once
// Result codes: bit 31 marks failure, bits 16..30 the facility.

#include <cstdint>

using result_t = std::int32_t;

namespace uvo {

constexpr result_t sOk = 0;

constexpr result_t make_result(std::uint32_t code) noexcept { return static_cast<result_t>(code); }

constexpr bool failed(result_t r) noexcept { return r < 0; }
constexpr bool succeeded(result_t r) noexcept { return r >= 0; }
constexpr unsigned facility_of(result_t r) noexcept
{
    return (static_cast<std::uint32_t>(r) >> 16) & 0x7FFFu;
}

namespace errors {
constexpr result_t eNoInterface = make_result(0x80000001u);
constexpr result_t eUnexpected = make_result(0x80000040u);
constexpr result_t eOutOfMemory = make_result(0x80000041u);
constexpr result_t eNotImplemented = make_result(0x80000043u);
constexpr result_t eAccessDenied = make_result(0x80000045u);
constexpr result_t eInvalidArgument = make_result(0x80000046u);
constexpr result_t eUnspecified = make_result(0x8000004Bu);
constexpr result_t eNotFound = make_result(0x8000004Cu);
} // namespace errors

} // namespace uvo

#define UVO_SUCCEEDED(r) (static_cast<result_t>(r) >= 0)
#define UVO_FAILED(r) (static_cast<result_t>(r) < 0)
