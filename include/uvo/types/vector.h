#pragma once
// Allocator-aware framework vector.
//
// Layout: begin, end, limit (one past the storage), allocator handle. Elements are
// constructed exactly in [begin, end); an empty vector built from nothing holds no
// storage and never touches its allocator. Storage is obtained and given back only
// through the vector's own handle.
//
// Growth rules, in one place (grown_capacity_for_one / grown_capacity_for_range):
//   one element when full:  4 when empty, else 2 x size          (never below 4)
//   n elements from a range: size + max(size, n)                   (never below 4)
//   copies and constant lists: exactly the number of elements
// all capped at max_size() = UINT64_MAX / sizeof(T).
//
// Failure rules: no memory -> std::bad_alloc with the vector unchanged; too many
// elements -> std::length_error ("construct" or "vector::append"); an element copy that
// throws -> the copies made so far are destroyed, last first, the new storage is freed and
// the vector keeps what it had.

#include <uvo/allocator.h>
#include <uvo/types/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace uvo {
namespace types {

namespace detail {

constexpr const char kVectorConstructError[] = "construct";
constexpr const char kVectorAppendError[] = "vector::append";
constexpr const char kVectorAtConstError[] = "uvo::vector_t::at() const";
constexpr const char kVectorAtError[] = "uvo::vector_t::at()";

// Kept out of line so that the templates' fast paths stay small.
[[noreturn]] __attribute__((noinline, cold)) inline void vector_throw_length_error(const char* what)
{
    throw std::length_error(what);
}
[[noreturn]] __attribute__((noinline, cold)) inline void vector_throw_out_of_range(const char* what)
{
    throw std::out_of_range(what);
}
[[noreturn]] __attribute__((noinline, cold)) inline void vector_throw_bad_alloc()
{
    throw std::bad_alloc();
}

constexpr std::size_t grown_capacity_for_one(std::size_t size, std::size_t maximum) noexcept
{
    const std::size_t wanted = size == 0 ? 4 : (size > maximum / 2 ? maximum : 2 * size);
    return wanted < 4 ? 4 : (wanted > maximum ? maximum : wanted);
}

// Callers have checked n <= maximum - size.
constexpr std::size_t grown_capacity_for_range(std::size_t size, std::size_t n, std::size_t maximum) noexcept
{
    const std::size_t extra = size > n ? size : n;
    const std::size_t wanted = extra > maximum - size ? maximum : size + extra;
    return wanted < 4 ? 4 : wanted;
}

template <class T>
void destroy_forward(T* first, T* last) noexcept
{
    if constexpr (!std::is_trivially_destructible<T>::value) {
        for (; first != last; ++first)
            first->~T();
    }
}

// Guards a sequence under construction: while armed, leaving the scope destroys the
// elements built so far, last first. The owner frees the storage.
template <class T>
struct range_guard {
    T*& first;
    T*& current;
    unsigned char armed;

    range_guard(T*& first_, T*& current_) noexcept : first(first_), current(current_), armed(1) {}
    range_guard(const range_guard&) = delete;
    range_guard& operator=(const range_guard&) = delete;
    ~range_guard()
    {
        if (armed && current != first) {
            if constexpr (!std::is_trivially_destructible<T>::value) {
                for (T* p = current; p != first;)
                    (--p)->~T();
            }
        }
    }
    void disarm() noexcept { armed = 0; }
};

// Copy-constructs n elements into raw storage; when a copy throws, the ones already made
// are destroyed, last first, and nothing is left constructed.
template <class T>
void copy_construct_n(T* to, const T* from, std::size_t n)
{
    if constexpr (std::is_trivially_copyable<T>::value) {
        if (n != 0)
            std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
    } else {
        T* built = to;
        range_guard<T> guard(to, built);
        for (std::size_t i = 0; i < n; ++i, ++built)
            ::new (static_cast<void*>(built)) T(from[i]);
        guard.disarm();
    }
}

// How a vector copy (construction and assignment) makes each element.
template <class T>
struct vector_element_copy {
    static constexpr bool bitwise = std::is_trivially_copyable<T>::value;
    static void construct(T* at, const T& from) { ::new (static_cast<void*>(at)) T(from); }
};

// A narrow string in a copied vector is made from the source's text with the null
// handle, whatever allocator the source string used; the vector itself still shares the
// source vector's allocator.
template <class Traits>
struct vector_element_copy<basic_string_t<char, Traits, abi_v1_allocator>> {
    using string_type = basic_string_t<char, Traits, abi_v1_allocator>;
    static constexpr bool bitwise = false;
    static void construct(string_type* at, const string_type& from)
    {
        ::new (static_cast<void*>(at)) string_type(from.data(), from.size(), abi_v1_allocator());
    }
};

} // namespace detail

template <class T, class Alloc = uvo::abi_v1_allocator>
class vector_t {
public:
    using value_type = T;
    using allocator_type = Alloc;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint64_t>::max() / sizeof(T); }

    vector_t() noexcept = default;
    explicit vector_t(const Alloc& allocator) noexcept : m_allocator(allocator) {}

    // A constant list: storage for exactly `count` elements, none for an empty list.
    vector_t(const T* first, size_type count, const Alloc& allocator = Alloc()) : m_allocator(allocator)
    {
        if (count > max_size())
            detail::vector_throw_length_error(detail::kVectorConstructError);
        if (count == 0)
            return;
        T* block = allocate(count);
        try {
            detail::copy_construct_n(block, first, count);
        } catch (...) {
            m_allocator.deallocate_bytes(block);
            throw;
        }
        adopt(block, count, count);
    }

    vector_t(std::initializer_list<T> list, const Alloc& allocator = Alloc())
        : vector_t(list.begin(), list.size(), allocator)
    {
    }

    // Shares the source's allocator and takes exactly the source's size.
    vector_t(const vector_t& other) : m_allocator(other.m_allocator) { copy_from(other); }

    // The storage moves; the allocator is shared rather than taken, so the source keeps
    // a valid handle and is left empty without storage.
    vector_t(vector_t&& other) noexcept
        : m_begin(std::exchange(other.m_begin, nullptr)),
          m_end(std::exchange(other.m_end, nullptr)),
          m_limit(std::exchange(other.m_limit, nullptr)),
          m_allocator(other.m_allocator)
    {
    }

    ~vector_t() { release_storage(); }

    // The target ends with a copy built through the source's allocator and adopts that
    // allocator; its old elements go (first to last) and its old storage goes back
    // through its old handle. Nothing changes when the copy fails.
    vector_t& operator=(const vector_t& other)
    {
        if (this != &other) {
            vector_t copy(other);
            swap(copy);
        }
        return *this;
    }

    vector_t& operator=(vector_t&& other) noexcept
    {
        if (this != &other) {
            vector_t taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    vector_t& operator=(std::initializer_list<T> list)
    {
        vector_t copy(list.begin(), list.size(), m_allocator);
        swap(copy);
        return *this;
    }

    void swap(vector_t& other) noexcept
    {
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_limit, other.m_limit);
        m_allocator.swap(other.m_allocator);
    }
    friend void swap(vector_t& a, vector_t& b) noexcept { a.swap(b); }

    // --- access ---------------------------------------------------------------------

    const Alloc& get_allocator() const noexcept { return m_allocator; }

    size_type size() const noexcept { return static_cast<size_type>(m_end - m_begin); }
    size_type capacity() const noexcept { return static_cast<size_type>(m_limit - m_begin); }
    bool empty() const noexcept { return m_begin == m_end; }

    T* data() noexcept { return m_begin; }
    const T* data() const noexcept { return m_begin; }

    iterator begin() noexcept { return m_begin; }
    iterator end() noexcept { return m_end; }
    const_iterator begin() const noexcept { return m_begin; }
    const_iterator end() const noexcept { return m_end; }
    const_iterator cbegin() const noexcept { return m_begin; }
    const_iterator cend() const noexcept { return m_end; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(m_end); }
    reverse_iterator rend() noexcept { return reverse_iterator(m_begin); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(m_end); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(m_begin); }

    // Unchecked.
    T& operator[](size_type i) noexcept { return m_begin[i]; }
    const T& operator[](size_type i) const noexcept { return m_begin[i]; }
    T& front() noexcept { return *m_begin; }
    const T& front() const noexcept { return *m_begin; }
    T& back() noexcept { return m_end[-1]; }
    const T& back() const noexcept { return m_end[-1]; }

    T& at(size_type i)
    {
        if (i >= size())
            detail::vector_throw_out_of_range(detail::kVectorAtError);
        return m_begin[i];
    }
    const T& at(size_type i) const
    {
        if (i >= size())
            detail::vector_throw_out_of_range(detail::kVectorAtConstError);
        return m_begin[i];
    }

    // --- growth ---------------------------------------------------------------------

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // The argument may refer to an element of this vector.
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_end != m_limit) {
            ::new (static_cast<void*>(m_end)) T(std::forward<Args>(args)...);
            return *m_end++;
        }
        return grow_and_emplace(std::forward<Args>(args)...);
    }

    // Copies n elements to the end; the source may lie inside this vector.
    void append(const T* first, size_type n)
    {
        if (n <= max_size() && static_cast<size_type>(m_limit - m_end) >= n) {
            detail::copy_construct_n(m_end, first, n);
            m_end += n;
            return;
        }
        append_grow(first, n);
    }

    template <class InputIt, class = std::enable_if_t<!std::is_integral<InputIt>::value>>
    void append(InputIt first, InputIt last)
    {
        using category = typename std::iterator_traits<InputIt>::iterator_category;
        if constexpr (std::is_pointer<InputIt>::value &&
                      std::is_same<std::remove_cv_t<std::remove_pointer_t<InputIt>>, T>::value) {
            append(static_cast<const T*>(first), static_cast<size_type>(last - first));
        } else if constexpr (std::is_base_of<std::forward_iterator_tag, category>::value) {
            // Staged through a temporary so that a failure leaves this vector as it was.
            vector_t staged(m_allocator);
            staged.reserve(static_cast<size_type>(std::distance(first, last)));
            for (; first != last; ++first)
                staged.emplace_back(*first);
            append_moved(staged);
        } else {
            vector_t staged(m_allocator);
            for (; first != last; ++first)
                staged.emplace_back(*first);
            append_moved(staged);
        }
    }

    void append(const vector_t& other) { append(other.m_begin, other.size()); }

    // Storage for at least n elements, exactly n when it has to grow.
    void reserve(size_type n)
    {
        if (n <= capacity())
            return;
        if (n > max_size())
            detail::vector_throw_length_error(detail::kVectorAppendError);
        T* block = allocate(n);
        relocate_into(block, nullptr, 0);
        adopt(block, size(), n);
    }

    void resize(size_type n)
    {
        if (n <= size()) {
            truncate(n);
            return;
        }
        reserve(n);
        T* built = m_end;
        detail::range_guard<T> guard(m_end, built);
        for (T* last = m_begin + n; built != last; ++built)
            ::new (static_cast<void*>(built)) T();
        guard.disarm();
        m_end = built;
    }

    void resize(size_type n, const T& fill)
    {
        if (n <= size()) {
            truncate(n);
            return;
        }
        if (n > capacity()) {
            // The fill value may be an element of this vector.
            T copy(fill);
            reserve(n);
            resize_fill(n, copy);
        } else {
            resize_fill(n, fill);
        }
    }

    void pop_back() noexcept
    {
        --m_end;
        m_end->~T();
    }

    // Keeps the storage.
    void clear() noexcept
    {
        detail::destroy_forward(m_begin, m_end);
        m_end = m_begin;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = const_cast<T*>(first);
        T* to = const_cast<T*>(last);
        if (from == to)
            return from;
        T* out = std::move(to, m_end, from);
        detail::destroy_forward(out, m_end);
        m_end = out;
        return from;
    }

    friend bool operator==(const vector_t& a, const vector_t& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_type i = 0; i < a.size(); ++i)
            if (!(a.m_begin[i] == b.m_begin[i]))
                return false;
        return true;
    }
    friend bool operator!=(const vector_t& a, const vector_t& b) { return !(a == b); }

private:
    // Checked here rather than in the class body so that T may still be incomplete
    // where a vector_t<T> member is declared.
    T* allocate(size_type n) const
    {
        static_assert(alignof(T) <= alignof(std::max_align_t),
                      "allocators only promise alignment for ordinary types");
        void* block = m_allocator.try_allocate_bytes(n * sizeof(T), alignof(T));
        if (!block)
            detail::vector_throw_bad_alloc();
        return static_cast<T*>(block);
    }

    void adopt(T* block, size_type size, size_type capacity) noexcept
    {
        m_begin = block;
        m_end = block + size;
        m_limit = block + capacity;
    }

    // Destroys the elements first to last and gives the storage back; the handle itself
    // releases the allocator when the vector dies.
    void release_storage() noexcept
    {
        detail::destroy_forward(m_begin, m_end);
        m_end = m_begin;
        if (m_begin)
            m_allocator.deallocate_bytes(m_begin);
    }

    void copy_from(const vector_t& other)
    {
        const size_type n = other.size();
        if (n > max_size())
            detail::vector_throw_length_error(detail::kVectorConstructError);
        if (n == 0)
            return;
        T* block = allocate(n);
        try {
            if constexpr (detail::vector_element_copy<T>::bitwise) {
                detail::copy_construct_n(block, other.m_begin, n);
            } else {
                T* built = block;
                detail::range_guard<T> guard(block, built);
                for (const T* p = other.m_begin; p != other.m_end; ++p, ++built)
                    detail::vector_element_copy<T>::construct(built, *p);
                guard.disarm();
            }
        } catch (...) {
            m_allocator.deallocate_bytes(block);
            throw;
        }
        adopt(block, n, n);
    }

    // Moves (or, when moving could throw, copies) the current elements to the front of
    // `block`, then destroys them here and frees the old storage. When copying throws,
    // the copies made, the `extra` elements already built at `extra_at`, and the block
    // are given up and this vector keeps its elements.
    void relocate_into(T* block, T* extra_at, size_type extra)
    {
        if constexpr (std::is_trivially_copyable<T>::value) {
            if (m_begin != m_end)
                std::memcpy(static_cast<void*>(block), static_cast<const void*>(m_begin), size() * sizeof(T));
        } else if constexpr (std::is_nothrow_move_constructible<T>::value) {
            T* built = block;
            for (T* p = m_begin; p != m_end; ++p, ++built)
                ::new (static_cast<void*>(built)) T(std::move(*p));
            detail::destroy_forward(m_begin, m_end);
        } else {
            // A move that may throw could leave the old elements half moved: copy instead
            // (unless the type cannot be copied at all) so that the old ones stay intact.
            T* built = block;
            try {
                detail::range_guard<T> guard(block, built);
                for (T* p = m_begin; p != m_end; ++p, ++built)
                    ::new (static_cast<void*>(built)) T(std::move_if_noexcept(*p));
                guard.disarm();
            } catch (...) {
                detail::destroy_forward(extra_at, extra_at + extra);
                m_allocator.deallocate_bytes(block);
                throw;
            }
            detail::destroy_forward(m_begin, m_end);
        }
        if (m_begin)
            m_allocator.deallocate_bytes(m_begin);
    }

    template <class... Args>
    T& grow_and_emplace(Args&&... args)
    {
        const size_type n = size();
        if (n == max_size())
            detail::vector_throw_length_error(detail::kVectorAppendError);
        const size_type new_capacity = detail::grown_capacity_for_one(n, max_size());
        T* block = allocate(new_capacity);
        // Built first: the arguments may refer to the elements about to move.
        try {
            ::new (static_cast<void*>(block + n)) T(std::forward<Args>(args)...);
        } catch (...) {
            m_allocator.deallocate_bytes(block);
            throw;
        }
        relocate_into(block, block + n, 1);
        adopt(block, n + 1, new_capacity);
        return block[n];
    }

    void append_grow(const T* first, size_type n)
    {
        const size_type old_size = size();
        if (n > max_size() - old_size)
            detail::vector_throw_length_error(detail::kVectorAppendError);
        const size_type new_capacity = detail::grown_capacity_for_range(old_size, n, max_size());
        T* block = allocate(new_capacity);
        T* start = block + old_size;
        try {
            detail::copy_construct_n(start, first, n);
        } catch (...) {
            m_allocator.deallocate_bytes(block);
            throw;
        }
        relocate_into(block, start, n);
        adopt(block, old_size + n, new_capacity);
    }

    // Appends the elements of a staged vector by moving them; the staged vector's
    // allocator equals ours, and the move cannot fail once the room is there.
    void append_moved(vector_t& staged)
    {
        const size_type n = staged.size();
        if (n == 0)
            return;
        if (static_cast<size_type>(m_limit - m_end) < n) {
            if (n > max_size() - size())
                detail::vector_throw_length_error(detail::kVectorAppendError);
            reserve(detail::grown_capacity_for_range(size(), n, max_size()));
        }
        if constexpr (std::is_nothrow_move_constructible<T>::value || !std::is_copy_constructible<T>::value) {
            for (T* p = staged.m_begin; p != staged.m_end; ++p, ++m_end)
                ::new (static_cast<void*>(m_end)) T(std::move(*p));
        } else {
            append(staged.m_begin, n);
        }
    }

    void truncate(size_type n) noexcept
    {
        detail::destroy_forward(m_begin + n, m_end);
        m_end = m_begin + n;
    }

    void resize_fill(size_type n, const T& fill)
    {
        T* built = m_end;
        detail::range_guard<T> guard(m_end, built);
        for (T* last = m_begin + n; built != last; ++built)
            ::new (static_cast<void*>(built)) T(fill);
        guard.disarm();
        m_end = built;
    }

    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_limit = nullptr;
    Alloc m_allocator;
};

static_assert(sizeof(vector_t<std::uint32_t>) == 32, "begin, end, limit, allocator handle");

} // namespace types
} // namespace uvo
