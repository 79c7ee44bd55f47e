#pragma once
// Allocator-aware framework string.
//
// Short text lives in a 16-byte buffer inside the object (15 narrow or 7 UTF-16 elements
// plus the terminator); longer text lives in a block from the string's allocator handle.
// Once a string has a block it keeps it, even when the text shrinks, until it is
// destroyed, moved from or assigned from a string with another allocator.
//
// Growth rule, used by every operation that needs more room:
//     new capacity = max(2 x capacity, needed size)
// so the first block of a string is max(2 x inline capacity, n) and repeated appends are
// amortised constant time. A heap block always holds capacity + 1 elements.
//
// Failure rule: running out of memory throws std::bad_alloc and leaves the string exactly
// as it was (text, size, capacity and allocator); a text beyond the maximum size throws
// std::length_error with a fixed text naming the operation that found it.

#include <uvo/allocator.h>
#include <uvo/result.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace uvo {

template <class C>
struct char_traits : std::char_traits<C> {};

namespace types {
template <class C, class Traits = uvo::char_traits<C>, class Alloc = uvo::abi_v1_allocator>
class basic_string_t;
} // namespace types

namespace spaceship {

template <class T>
struct impl;

// Ordering of framework strings: element by element as unsigned numbers (no case folding,
// no locale, no surrogate awareness), a text before every longer text that begins with it.
template <class C, class Traits, class Alloc>
struct impl<types::basic_string_t<C, Traits, Alloc>> {
    using string_type = types::basic_string_t<C, Traits, Alloc>;

    static std::int32_t compare(const string_type& a, const string_type& b) noexcept
    {
        const std::size_t common = std::min(a.size(), b.size());
        const int r = Traits::compare(a.data(), b.data(), common);
        if (r != 0)
            return r < 0 ? -1 : 1;
        if (a.size() == b.size())
            return 0;
        return a.size() < b.size() ? -1 : 1;
    }

    // The right-hand side ends at its first zero element.
    static std::int32_t compare(const string_type& a, const C* b) noexcept
    {
        using unsigned_type = std::make_unsigned_t<C>;
        const C* p = a.data();
        const std::size_t n = a.size();
        std::size_t i = 0;
        for (;; ++i) {
            const bool aEnded = i == n;
            const bool bEnded = b[i] == C();
            if (aEnded || bEnded)
                return aEnded == bEnded ? 0 : (aEnded ? -1 : 1);
            const auto x = static_cast<unsigned_type>(p[i]);
            const auto y = static_cast<unsigned_type>(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    }

    friend bool operator==(const string_type& a, const string_type& b) noexcept
    {
        return a.size() == b.size() && Traits::compare(a.data(), b.data(), a.size()) == 0;
    }
    friend bool operator!=(const string_type& a, const string_type& b) noexcept { return !(a == b); }
    friend bool operator<(const string_type& a, const string_type& b) noexcept { return compare(a, b) < 0; }
    friend bool operator>(const string_type& a, const string_type& b) noexcept { return compare(a, b) > 0; }
    friend bool operator<=(const string_type& a, const string_type& b) noexcept { return compare(a, b) <= 0; }
    friend bool operator>=(const string_type& a, const string_type& b) noexcept { return compare(a, b) >= 0; }

    friend bool operator==(const string_type& a, const C* b) noexcept { return compare(a, b) == 0; }
    friend bool operator!=(const string_type& a, const C* b) noexcept { return compare(a, b) != 0; }
    friend bool operator<(const string_type& a, const C* b) noexcept { return compare(a, b) < 0; }
    friend bool operator>(const string_type& a, const C* b) noexcept { return compare(a, b) > 0; }
    friend bool operator<=(const string_type& a, const C* b) noexcept { return compare(a, b) <= 0; }
    friend bool operator>=(const string_type& a, const C* b) noexcept { return compare(a, b) >= 0; }
    friend bool operator==(const C* a, const string_type& b) noexcept { return compare(b, a) == 0; }
    friend bool operator!=(const C* a, const string_type& b) noexcept { return compare(b, a) != 0; }
    friend bool operator<(const C* a, const string_type& b) noexcept { return compare(b, a) > 0; }
    friend bool operator>(const C* a, const string_type& b) noexcept { return compare(b, a) < 0; }
    friend bool operator<=(const C* a, const string_type& b) noexcept { return compare(b, a) >= 0; }
    friend bool operator>=(const C* a, const string_type& b) noexcept { return compare(b, a) <= 0; }
};

} // namespace spaceship

namespace types {

// Takes the old block of a growing string so that the caller can still read from it
// (text appended or inserted from the string itself) and frees it when done.
template <class C>
class handed_back_block {
public:
    handed_back_block() noexcept = default;
    handed_back_block(const handed_back_block&) = delete;
    handed_back_block& operator=(const handed_back_block&) = delete;
    ~handed_back_block() { reset(); }

    // A block already held is freed first.
    void take(C* block, const abi_v1_allocator* owner, std::size_t elements) noexcept
    {
        reset();
        m_block = block;
        m_owner = owner;
        m_elements = elements;
    }

    void reset() noexcept
    {
        if (!m_block)
            return;
        if (m_owner)
            m_owner->deallocate_bytes(m_block);
        else
            std::free(m_block);
        m_block = nullptr;
        m_owner = nullptr;
        m_elements = 0;
    }

    C* block() const noexcept { return m_block; }
    const abi_v1_allocator* owner() const noexcept { return m_owner; }
    std::size_t elements() const noexcept { return m_elements; }

private:
    C* m_block = nullptr;
    const abi_v1_allocator* m_owner = nullptr;   // not counted: the string outlives the holder
    std::size_t m_elements = 0;
};

namespace detail {
constexpr const char kReserveExtraError[] = "uvo::basic_string_t::reserve_extra()";
constexpr const char kResizeExtraAtError[] = "uvo::basic_string_t::resize_extra_at";
constexpr const char kConstructorError[] = "uvo::basic_string_t constructor";

template <class C>
struct fill_arg {
    using type = C;
};
// The UTF-16 fill takes a 32-bit code so that a caller cannot silently truncate a code
// point above the BMP.
template <>
struct fill_arg<char16_t> {
    using type = std::uint32_t;
};
} // namespace detail

template <class C, class Traits, class Alloc>
class basic_string_t : public spaceship::impl<basic_string_t<C, Traits, Alloc>> {
public:
    using value_type = C;
    using traits_type = Traits;
    using allocator_type = Alloc;
    using size_type = std::size_t;
    using iterator = C*;
    using const_iterator = const C*;
    using block_holder = handed_back_block<C>;
    using fill_type = typename detail::fill_arg<C>::type;

    static constexpr size_type inline_elements = 16 / sizeof(C);
    static constexpr size_type inline_capacity = inline_elements - 1;
    // capacity + 1 elements must always fit in a 64-bit byte count.
    static constexpr size_type max_elements = std::numeric_limits<size_type>::max() / sizeof(C) - 1;
    static constexpr size_type npos = static_cast<size_type>(-1);

    basic_string_t() noexcept : m_data(m_inline), m_size(0), m_capacity(inline_capacity), m_inline{} {}

    explicit basic_string_t(const Alloc& allocator) noexcept
        : m_data(m_inline), m_size(0), m_capacity(inline_capacity), m_allocator(allocator), m_inline{}
    {
    }

    // A null text gives an empty string.
    basic_string_t(const C* text, const Alloc& allocator = Alloc())
        : basic_string_t(allocator)
    {
        if (text)
            init_copy(text, Traits::length(text));
    }

    basic_string_t(const C* text, size_type n, const Alloc& allocator = Alloc())
        : basic_string_t(allocator)
    {
        init_copy(text, n);
    }

    explicit basic_string_t(std::basic_string_view<C> text, const Alloc& allocator = Alloc())
        : basic_string_t(allocator)
    {
        init_copy(text.data(), text.size());
    }

    basic_string_t(const basic_string_t& other) : m_data(m_inline), m_size(0), m_capacity(inline_capacity), m_allocator(other.m_allocator)
    {
        if (other.m_data == other.m_inline) {
            std::memcpy(m_inline, other.m_inline, sizeof m_inline);
            m_size = other.m_size;
        } else {
            std::memset(m_inline, 0, sizeof m_inline);
            init_copy(other.m_data, other.m_size);
        }
    }

    // The allocator is shared, not taken: the source keeps its own reference.
    basic_string_t(basic_string_t&& other) noexcept
        : m_data(m_inline), m_size(0), m_capacity(inline_capacity), m_allocator(other.m_allocator)
    {
        take_text(other);
    }

    ~basic_string_t()
    {
        if (owns_block())
            m_allocator.deallocate_bytes(m_data);
    }

    basic_string_t& operator=(const basic_string_t& other)
    {
        if (this == &other)
            return *this;
        if (m_allocator == other.m_allocator) {
            assign_by_traits(other.m_data, other.m_size);
        } else {
            // Adopt the source's allocator; the old block goes back through the old one
            // when the copy dies.
            basic_string_t copy(other);
            swap(copy);
        }
        return *this;
    }

    basic_string_t& operator=(basic_string_t&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (owns_block())
            m_allocator.deallocate_bytes(m_data);
        m_data = m_inline;
        m_size = 0;
        m_capacity = inline_capacity;
        m_allocator = other.m_allocator;
        take_text(other);
        return *this;
    }

    basic_string_t& operator=(const C* text)
    {
        assign_by_traits(text, text ? Traits::length(text) : 0);
        return *this;
    }

    // --- access ---------------------------------------------------------------------

    const C* data() const noexcept { return m_data; }
    C* data() noexcept { return m_data; }
    const C* c_str() const noexcept { return m_data; }
    size_type size() const noexcept { return m_size; }
    size_type length() const noexcept { return m_size; }
    size_type capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    static constexpr size_type max_size() noexcept { return max_elements; }
    const Alloc& get_allocator() const noexcept { return m_allocator; }
    // True while the text is in the buffer inside the object.
    bool is_inline() const noexcept { return m_data == m_inline; }

    C& operator[](size_type i) noexcept { return m_data[i]; }
    const C& operator[](size_type i) const noexcept { return m_data[i]; }
    C* begin() noexcept { return m_data; }
    C* end() noexcept { return m_data + m_size; }
    const C* begin() const noexcept { return m_data; }
    const C* end() const noexcept { return m_data + m_size; }

    std::basic_string_view<C> view() const noexcept { return {m_data, m_size}; }
    operator std::basic_string_view<C>() const noexcept { return view(); }

    // --- growth ---------------------------------------------------------------------

    // Makes room for n more elements. With a holder the old block goes to it instead of
    // being freed, so the caller can still read from it.
    void reserve_extra(block_holder* holder, size_type n)
    {
        if (m_capacity - m_size >= n)
            return;
        if (n > max_elements - m_size)
            throw std::length_error(detail::kReserveExtraError);
        const size_type capacity = grown_capacity(m_size + n);
        C* block = allocate_block(capacity);
        // The terminator comes along so that the text stays terminated even when the
        // caller adds nothing.
        std::memcpy(block, m_data, (m_size + 1) * sizeof(C));
        retire_block(holder);
        m_data = block;
        m_capacity = capacity;
    }

    void reserve(size_type n)
    {
        if (n > m_size)
            reserve_extra(nullptr, n - m_size);
    }

    // --- editing --------------------------------------------------------------------

    void assign_by_traits(const C* source, size_type n)
    {
        if (n <= m_capacity) {
            // An empty view may carry a null pointer, which memmove must never see.
            if (n != 0)
                std::memmove(m_data, source, n * sizeof(C));
            m_size = n;
            m_data[n] = C();
            return;
        }
        assign_grow(source, n);
    }

    // The source may lie inside this string: the old block is freed only after the copy.
    void append_by_traits(const C* source, size_type n)
    {
        if (n == 0)
            return;
        if (m_capacity - m_size >= n) {
            std::memmove(m_data + m_size, source, n * sizeof(C));
            m_size += n;
            m_data[m_size] = C();
            return;
        }
        append_grow(source, n);
    }

    basic_string_t& append(const basic_string_t& text)
    {
        append_by_traits(text.m_data, text.m_size);
        return *this;
    }
    basic_string_t& append(const C* text)
    {
        if (text)
            append_by_traits(text, Traits::length(text));
        return *this;
    }
    basic_string_t& append(std::basic_string_view<C> text)
    {
        append_by_traits(text.data(), text.size());
        return *this;
    }
    basic_string_t& operator+=(const basic_string_t& text) { return append(text); }
    basic_string_t& operator+=(const C* text) { return append(text); }
    basic_string_t& operator+=(C ch)
    {
        push_back(ch);
        return *this;
    }

    void push_back(C ch)
    {
        if (m_capacity == m_size)
            reserve_extra(nullptr, 1);
        m_data[m_size] = ch;
        m_data[++m_size] = C();
    }

    // Appends n copies of one element and returns n; a UTF-16 code above 0xFFFF is no
    // element and appends nothing (result 0).
    size_type append(size_type n, fill_type code)
    {
        if constexpr (std::is_same<C, char16_t>::value) {
            if (code > 0xFFFFu)
                return 0;
        }
        if (n == 0)
            return 0;
        reserve_extra(nullptr, n);
        std::fill_n(m_data + m_size, n, static_cast<C>(code));
        m_size += n;
        m_data[m_size] = C();
        return n;
    }

    // Decimal digits of a signed 32-bit number, zero-filled on the left to `width`
    // characters (a minus sign counts towards the width and comes first).
    basic_string_t& append_zero_padded(std::int32_t value, size_type width)
    {
        C digits[10];
        size_type count = 0;
        std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        do {
            digits[count++] = static_cast<C>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        const size_type signs = value < 0 ? 1 : 0;
        const size_type zeros = width > count + signs ? width - count - signs : 0;
        if (zeros > max_elements - count - signs)
            throw std::length_error(detail::kReserveExtraError);
        reserve_extra(nullptr, signs + zeros + count);
        C* out = m_data + m_size;
        if (signs)
            *out++ = static_cast<C>('-');
        out = std::fill_n(out, zeros, static_cast<C>('0'));
        while (count)
            *out++ = digits[--count];
        m_size = static_cast<size_type>(out - m_data);
        m_data[m_size] = C();
        return *this;
    }

    // Makes the string n elements longer so that the caller can write kept + n elements
    // from `position`: what follows position + kept moves n places right. The kept
    // elements stay; the n new ones are left for the caller to fill.
    void resize_extra_at(block_holder* holder, size_type n, size_type position, size_type kept)
    {
        if (position > m_size || kept > m_size - position)
            throw std::out_of_range(detail::kResizeExtraAtError);
        const size_type tail = m_size - position - kept;
        if (m_capacity - m_size >= n) {
            std::memmove(m_data + position + kept + n, m_data + position + kept, tail * sizeof(C));
            m_size += n;
            m_data[m_size] = C();
            return;
        }
        if (n > max_elements - m_size)
            throw std::length_error(detail::kResizeExtraAtError);
        const size_type capacity = grown_capacity(m_size + n);
        C* block = allocate_block(capacity);
        std::memcpy(block, m_data, (position + kept) * sizeof(C));
        std::memcpy(block + position + kept + n, m_data + position + kept, tail * sizeof(C));
        block[m_size + n] = C();
        retire_block(holder);
        m_data = block;
        m_size += n;
        m_capacity = capacity;
    }

    // The source may overlap this string's text.
    void insert(size_type position, const C* source, size_type n)
    {
        if (n == 0)
            return;
        if (position > m_size)
            throw std::out_of_range("uvo::basic_string_t::insert");
        const auto lo = reinterpret_cast<std::uintptr_t>(m_data);
        const auto hi = reinterpret_cast<std::uintptr_t>(m_data + m_size);
        const auto s = reinterpret_cast<std::uintptr_t>(source);
        // Starts before the text's end and ends after its start (no overflow on huge n).
        const bool overlaps = s < hi && (s >= lo || (lo - s) / sizeof(C) < n);
        if (overlaps) {
            basic_string_t copy(exact_tag{}, source, n, m_allocator);
            insert_from(position, copy.m_data, n);
        } else {
            insert_from(position, source, n);
        }
    }

    void insert(size_type position, const basic_string_t& text) { insert(position, text.m_data, text.m_size); }

    // New elements take the fill value.
    void resize(size_type n, C fill = C())
    {
        if (n > m_size) {
            reserve_extra(nullptr, n - m_size);
            std::fill_n(m_data + m_size, n - m_size, fill);
        }
        m_size = n;
        m_data[n] = C();
    }

    // Keeps the block and its capacity.
    void clear() noexcept
    {
        m_size = 0;
        m_data[0] = C();
    }

    // Exchanges every field, handles included.
    void swap(basic_string_t& other) noexcept
    {
        const bool thisInline = is_inline();
        const bool otherInline = other.is_inline();
        C buffer[inline_elements];
        std::memcpy(buffer, m_inline, sizeof m_inline);
        std::memcpy(m_inline, other.m_inline, sizeof m_inline);
        std::memcpy(other.m_inline, buffer, sizeof m_inline);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        m_allocator.swap(other.m_allocator);
        if (otherInline)
            m_data = m_inline;
        if (thisInline)
            other.m_data = other.m_inline;
    }
    friend void swap(basic_string_t& a, basic_string_t& b) noexcept { a.swap(b); }

    // --- searching ------------------------------------------------------------------

    size_type find(C ch, size_type from = 0) const noexcept { return view().find(ch, from); }
    size_type find(const C* text, size_type from, size_type n) const noexcept { return view().find(text, from, n); }
    size_type find(std::basic_string_view<C> text, size_type from = 0) const noexcept { return view().find(text, from); }
    size_type rfind(C ch, size_type from = npos) const noexcept { return view().rfind(ch, from); }

    // A new string with this string's allocator.
    basic_string_t substr(size_type position, size_type n = npos) const
    {
        if (position > m_size)
            throw std::out_of_range("uvo::basic_string_t::substr");
        return basic_string_t(m_data + position, std::min(n, m_size - position), m_allocator);
    }

    std::int32_t compare(const basic_string_t& other) const noexcept
    {
        return spaceship::impl<basic_string_t>::compare(*this, other);
    }
    std::int32_t compare(const C* other) const noexcept { return spaceship::impl<basic_string_t>::compare(*this, other); }

private:
    struct exact_tag {};
    friend struct basic_string_layout;

    // The insert's temporary copy: inline when it fits, otherwise a block of exactly n.
    basic_string_t(exact_tag, const C* text, size_type n, const Alloc& allocator)
        : basic_string_t(allocator)
    {
        if (n > max_elements)
            throw std::length_error(detail::kConstructorError);
        if (n > inline_capacity) {
            m_data = allocate_block(n);
            m_capacity = n;
        }
        std::memcpy(m_data, text, n * sizeof(C));
        m_size = n;
        m_data[n] = C();
    }

    bool owns_block() const noexcept { return m_capacity != 0 && m_data != m_inline; }

    size_type grown_capacity(size_type needed) const noexcept
    {
        const size_type doubled = m_capacity > max_elements / 2 ? max_elements : 2 * m_capacity;
        return std::max(doubled, needed);
    }

    C* allocate_block(size_type capacity) const
    {
        void* block = m_allocator.try_allocate_bytes((capacity + 1) * sizeof(C), alignof(C));
        if (!block)
            throw std::bad_alloc();
        return static_cast<C*>(block);
    }

    // The current block is about to be replaced: free it, or hand it to the holder.
    void retire_block(block_holder* holder) noexcept
    {
        if (!owns_block())
            return;
        if (holder)
            holder->take(m_data, &m_allocator, m_capacity + 1);
        else
            m_allocator.deallocate_bytes(m_data);
    }

    // Construction of a fresh (inline, empty) string from n elements.
    void init_copy(const C* text, size_type n)
    {
        if (n > inline_capacity) {
            if (n > max_elements)
                throw std::length_error(detail::kReserveExtraError);
            const size_type capacity = std::max(2 * inline_capacity, n);
            m_data = allocate_block(capacity);
            m_capacity = capacity;
        }
        // An empty view may carry a null pointer, which memcpy must never see.
        if (n != 0)
            std::memcpy(m_data, text, n * sizeof(C));
        m_size = n;
        m_data[n] = C();
    }

    // Moves the other string's text into this fresh one and leaves it empty and inline.
    void take_text(basic_string_t& other) noexcept
    {
        if (other.owns_block()) {
            m_data = other.m_data;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            std::memset(m_inline, 0, sizeof m_inline);
        } else {
            if (other.is_inline())
                std::memcpy(m_inline, other.m_inline, sizeof m_inline);
            else
                std::memcpy(m_inline, other.m_data, (other.m_size + 1) * sizeof(C));
            m_size = other.m_size;
        }
        other.m_data = other.m_inline;
        other.m_size = 0;
        other.m_capacity = inline_capacity;
        other.m_inline[0] = C();
    }

    // Out of line: inlined next to a known capacity, the optimiser followed lengths this
    // path never gets and warned of overreading short literals.
    __attribute__((noinline)) void assign_grow(const C* source, size_type n)
    {
        if (n > max_elements)
            throw std::length_error(detail::kResizeExtraAtError);
        const size_type capacity = grown_capacity(n);
        C* block = allocate_block(capacity);
        // A source longer than the old capacity cannot lie in the old block, but copying
        // before freeing costs nothing.
        std::memcpy(block, source, n * sizeof(C));
        block[n] = C();
        retire_block(nullptr);
        m_data = block;
        m_size = n;
        m_capacity = capacity;
    }

    __attribute__((noinline)) void append_grow(const C* source, size_type n)
    {
        if (n > max_elements - m_size)
            throw std::length_error(detail::kReserveExtraError);
        const size_type capacity = grown_capacity(m_size + n);
        C* block = allocate_block(capacity);
        std::memcpy(block, m_data, m_size * sizeof(C));
        std::memcpy(block + m_size, source, n * sizeof(C));
        block[m_size + n] = C();
        retire_block(nullptr);
        m_data = block;
        m_size += n;
        m_capacity = capacity;
    }

    void insert_from(size_type position, const C* source, size_type n)
    {
        // The source may sit in the old block beyond the text: keep it until copied.
        block_holder holder;
        resize_extra_at(&holder, n, position, 0);
        std::memcpy(m_data + position, source, n * sizeof(C));
    }

    C* m_data;
    size_type m_size;
    size_type m_capacity;
    Alloc m_allocator;
    C m_inline[inline_elements];
};

template <class C, class Traits, class Alloc>
basic_string_t<C, Traits, Alloc> operator+(const basic_string_t<C, Traits, Alloc>& a, const basic_string_t<C, Traits, Alloc>& b)
{
    basic_string_t<C, Traits, Alloc> result(a);
    result.append(b);
    return result;
}

using string8_t = basic_string_t<char>;
using string16_t = basic_string_t<char16_t>;

struct basic_string_layout {
    template <class S>
    static constexpr bool check(std::size_t inlineCapacity)
    {
        return sizeof(S) == 48 && alignof(S) == 8 && S::inline_capacity == inlineCapacity &&
               offsetof(S, m_data) == 0 && offsetof(S, m_size) == 8 && offsetof(S, m_capacity) == 16 &&
               offsetof(S, m_allocator) == 24 && offsetof(S, m_inline) == 32;
    }
};
static_assert(sizeof(abi_v1_allocator) == 8, "the allocator handle is one pointer");
static_assert(basic_string_layout::check<string8_t>(15), "narrow string layout");
static_assert(basic_string_layout::check<string16_t>(7), "UTF-16 string layout");
static_assert(basic_string_layout::check<basic_string_t<char32_t>>(3), "32-bit string layout");
static_assert(string8_t::max_elements == 0xFFFFFFFFFFFFFFFEull, "narrow maximum");
static_assert(string16_t::max_elements == 0x7FFFFFFFFFFFFFFEull, "UTF-16 maximum");
static_assert(basic_string_t<char32_t>::max_elements == 0x3FFFFFFFFFFFFFFEull, "32-bit maximum");

// Fills a narrow string from an operation that writes text into a caller's buffer and
// reports the size it needs. `op(char* buffer, std::uint32_t* size)` is called first with
// no buffer (the size it reports counts the terminator), then with the string's buffer.
template <class Op>
result_t ReadTextBySizeQuery(string8_t& text, Op&& op)
{
    std::uint32_t size = 0;
    result_t r = op(static_cast<char*>(nullptr), &size);
    if (r < 0 && r != errors::eBufferTooSmall)
        return r;
    text.resize(size ? size - 1 : 0);
    size = static_cast<std::uint32_t>(text.size() + 1);
    r = op(text.data(), &size);
    if (r < 0 && r != errors::eBufferTooSmall)
        return r;
    text.resize(size);
    return r;
}

} // namespace types

using string16_t = types::string16_t;
using string8_t = types::string8_t;

} // namespace uvo
