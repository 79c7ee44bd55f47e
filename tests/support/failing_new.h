#pragma once
// Replaces the program's operator new, so that a test can make one allocation of its own
// thread fail: include it in one file of a test program only.
//
//   zolm_test::FailAllocationAfter(2);   // two more succeed, the third throws std::bad_alloc,
//   ...                                  // and those after it succeed again
//   zolm_test::AllowAllocations();       // disarms it when it was not reached
//
// Armed on the calling thread only: Qt's and the test framework's threads keep allocating.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace zolm_test {

// Allocations that succeed on this thread before the one that fails; negative: none fails.
inline thread_local long t_allocationsLeft = -1;
// Whether the armed failure was reached.
inline thread_local bool t_allocationFailed = false;
// Allocations asked for on this thread, failed ones included.
inline thread_local unsigned long t_allocationCount = 0;

inline void FailAllocationAfter(long allocations) noexcept
{
    t_allocationsLeft = allocations;
    t_allocationFailed = false;
}
inline void AllowAllocations() noexcept { t_allocationsLeft = -1; }
inline bool AllocationFailed() noexcept { return t_allocationFailed; }
inline unsigned long AllocationCount() noexcept { return t_allocationCount; }

// Runs `step` with its n-th allocation failing, for n = 0, 1, ..., until it makes fewer
// than n + 1 allocations; a std::bad_alloc out of it is caught here. After each failure
// `failed` checks what was left behind. Answers the number of failures.
template <class Step, class Failed>
long FailEachAllocationOf(Step step, Failed failed)
{
    for (long n = 0;; ++n) {
        FailAllocationAfter(n);
        try {
            step();
        } catch (const std::bad_alloc&) {
        }
        AllowAllocations();
        if (!AllocationFailed())
            return n;
        failed();
    }
}

} // namespace zolm_test

void* operator new(std::size_t size)
{
    ++zolm_test::t_allocationCount;
    if (zolm_test::t_allocationsLeft == 0) {
        zolm_test::t_allocationsLeft = -1;
        zolm_test::t_allocationFailed = true;
        throw std::bad_alloc();
    }
    if (zolm_test::t_allocationsLeft > 0)
        --zolm_test::t_allocationsLeft;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The other forms go through the one above, as the standard library's own do: a sanitizer's
// run would otherwise pair its own allocation with the free() below and report a mismatch.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
