/*
 * Keeps one atomic counter that the two detail functions raise and lower by one and
 * GetModuleObjectCount reads, so callers need no lock of their own.
 */
#include <uvo/rtl/object_base.h>

#include <atomic>

namespace uvo {

namespace {
std::atomic<std::uint32_t> g_moduleObjectCount{0};
} // namespace

std::uint32_t GetModuleObjectCount() noexcept { return g_moduleObjectCount.load(); }

namespace detail {
void IncrementModuleObjectCount() noexcept { g_moduleObjectCount.fetch_add(1); }
void DecrementModuleObjectCount() noexcept { g_moduleObjectCount.fetch_sub(1); }
} // namespace detail

} // namespace uvo
