#pragma once
// Overwrites the storage of a string that held a secret, before the storage goes back to
// its allocator. The whole buffer is cleared, not only the current text: a text that
// shrank or was moved out leaves its old characters behind it.

#include <uvo/types/string.h>

#include <string.h>

namespace qmx::detail {

template <class C, class Traits, class Alloc>
void WipeString(uvo::types::basic_string_t<C, Traits, Alloc>& text) noexcept
{
    // explicit_bzero is never optimised away, though the storage is freed right after.
    explicit_bzero(text.data(), (text.capacity() + 1) * sizeof(C));
}

} // namespace qmx::detail
