/*
 * Holds a value inside the object itself, with no separate allocation, and tracks its lifetime by
 * hand. Payloads are started by construct and ended by reset, and these two alone change the flag;
 * constructors, assignments, emplace and swap are built on them. Records such as OstrelStartRecord
 * rely on the member order, so neither the union nor the flag may move.
 */
#pragma once
// An optional value laid out as records expect it: the payload first, then a one-byte
// engaged flag. The payload is alive exactly while the flag is set. Moving out of an
// optional destroys the source's payload and disengages it, so a moved-from optional
// never holds a half-empty value.

#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace uvo {

template <class T>
class optional_t {
    // A reference can be neither a union member nor rebuilt in place.
    static_assert(!std::is_reference<T>::value, "optional_t holds values only");

public:
    using value_type = T;

    // Making the char the active union member leaves T unconstructed, so T needs no default
    // constructor.
    optional_t() noexcept : m_none(), m_engaged(false) {}
    optional_t(std::nullopt_t) noexcept : optional_t() {}

    optional_t(const T& value) : m_none(), m_engaged(false) { construct(value); }
    optional_t(T&& value) : m_none(), m_engaged(false) { construct(std::move(value)); }

    template <class... Args>
    explicit optional_t(std::in_place_t, Args&&... args) : m_none(), m_engaged(false)
    {
        construct(std::forward<Args>(args)...);
    }

    optional_t(const optional_t& other) : m_none(), m_engaged(false)
    {
        if (other.m_engaged)
            construct(other.m_value);
    }

    optional_t(optional_t&& other) noexcept(std::is_nothrow_move_constructible<T>::value)
        : m_none(), m_engaged(false)
    {
        // Moving the payload alone would leave the source engaged with a moved-from value; the
        // reset ends that payload and clears its flag.
        if (other.m_engaged) {
            construct(std::move(other.m_value));
            other.reset();
        }
    }

    ~optional_t() { reset(); }

    optional_t& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }

    optional_t& operator=(const optional_t& other)
    {
        if (this == &other)
            return *this;
        // A live payload is assigned to, while empty storage needs a constructor call, since
        // assigning to an object that was never constructed is undefined.
        if (!other.m_engaged)
            reset();
        else if (m_engaged)
            m_value = other.m_value;
        else
            construct(other.m_value);
        return *this;
    }

    optional_t& operator=(optional_t&& other) noexcept(std::is_nothrow_move_constructible<T>::value &&
                                                       std::is_nothrow_move_assignable<T>::value)
    {
        // Without this test, self-assignment would reach the reset of the source below and empty
        // the object.
        if (this == &other)
            return *this;
        if (!other.m_engaged) {
            reset();
            return *this;
        }
        if (m_engaged)
            m_value = std::move(other.m_value);
        else
            construct(std::move(other.m_value));
        other.reset();
        return *this;
    }

    // Optionals are excluded so that they reach the copy and move assignments, which also carry
    // over the empty state. T must be both constructible and assignable from U, as the flag picks
    // between the two at run time.
    template <class U = T,
              class = std::enable_if_t<!std::is_same<std::decay_t<U>, optional_t>::value &&
                                       std::is_constructible<T, U&&>::value && std::is_assignable<T&, U&&>::value>>
    optional_t& operator=(U&& value)
    {
        if (m_engaged)
            m_value = std::forward<U>(value);
        else
            construct(std::forward<U>(value));
        return *this;
    }

    template <class... Args>
    T& emplace(Args&&... args)
    {
        // The old payload goes first, so arguments must not refer to it. If the new constructor
        // throws, the optional stays empty.
        reset();
        construct(std::forward<Args>(args)...);
        return m_value;
    }

    void reset() noexcept
    {
        // Does nothing when already empty, so repeated calls and the destructor never destroy a
        // payload twice.
        if (m_engaged) {
            m_value.~T();
            m_engaged = false;
        }
    }

    bool has_value() const noexcept { return m_engaged; }
    explicit operator bool() const noexcept { return m_engaged; }

    // Unchecked, as for std::optional.
    T& operator*() & noexcept { return m_value; }
    const T& operator*() const& noexcept { return m_value; }
    T* operator->() noexcept { return &m_value; }
    const T* operator->() const noexcept { return &m_value; }

    T& value() &
    {
        if (!m_engaged)
            throw std::bad_optional_access();
        return m_value;
    }
    const T& value() const&
    {
        if (!m_engaged)
            throw std::bad_optional_access();
        return m_value;
    }

    template <class U>
    T value_or(U&& fallback) const&
    {
        // Returns a copy in either case; the fallback is converted only when there is no payload.
        return m_engaged ? m_value : static_cast<T>(std::forward<U>(fallback));
    }

    void swap(optional_t& other) noexcept(std::is_nothrow_move_constructible<T>::value &&
                                          std::is_nothrow_swappable<T>::value)
    {
        using std::swap;
        // With one side engaged, move assignment constructs the value on the empty side and resets
        // the other, so the flags change places too. Two empty optionals need no work.
        if (m_engaged && other.m_engaged)
            swap(m_value, other.m_value);
        else if (m_engaged)
            other = std::move(*this);
        else if (other.m_engaged)
            *this = std::move(other);
    }

    friend bool operator==(const optional_t& a, const optional_t& b)
    {
        if (a.m_engaged != b.m_engaged)
            return false;
        // Payloads are compared only when both are alive; two empty optionals are equal, and an
        // empty one differs from any engaged one.
        return !a.m_engaged || a.m_value == b.m_value;
    }
    friend bool operator!=(const optional_t& a, const optional_t& b) { return !(a == b); }

private:
    // The flag is set only once the payload's constructor has returned, so a throwing
    // constructor leaves the optional disengaged.
    template <class... Args>
    void construct(Args&&... args)
    {
        ::new (static_cast<void*>(&m_value)) T(std::forward<Args>(args)...);
        m_engaged = true;
    }

    // The union reserves aligned room for T without constructing or destroying it, which is why
    // the copy, move and destructor code above is written out. Being the first member, it puts the
    // payload at offset 0.
    union {
        char m_none;
        T m_value;
    };
    // Comes directly after the payload: for the 152-byte OstrelStartGroup the flag is at offset
    // 152.
    bool m_engaged;
};

template <class T>
void swap(optional_t<T>& a, optional_t<T>& b) noexcept(noexcept(a.swap(b)))
{
    a.swap(b);
}

} // namespace uvo
