#pragma once
// Owning pointer over a framework interface. It holds exactly one reference while it is
// not empty; copying adds one, letting go drops one. Unlike intrusive_ptr it calls the
// object's own AddRef/Release, so it also works for implementation classes.

#include <uvo/object.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace uvo {

template <class T>
class objptr_t {
public:
    using element_type = T;

    objptr_t() noexcept = default;
    objptr_t(std::nullptr_t) noexcept {}
    objptr_t(T* p) noexcept : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    objptr_t(const objptr_t& other) noexcept : objptr_t(other.m_p) {}
    objptr_t(objptr_t&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    objptr_t(const objptr_t<U>& other) noexcept : objptr_t(static_cast<T*>(other.get()))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    objptr_t(objptr_t<U>&& other) noexcept : m_p(other.Detach())
    {
    }
    ~objptr_t() { reset(); }

    objptr_t& operator=(const objptr_t& other) noexcept
    {
        objptr_t(other).swap(*this);
        return *this;
    }
    objptr_t& operator=(objptr_t&& other) noexcept
    {
        objptr_t(std::move(other)).swap(*this);
        return *this;
    }
    objptr_t& operator=(T* p) noexcept
    {
        objptr_t(p).swap(*this);
        return *this;
    }
    objptr_t& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // The pointer is cleared before Release so that code run by the object's destruction
    // sees this holder empty.
    void reset() noexcept
    {
        if (T* old = std::exchange(m_p, nullptr))
            old->Release();
    }
    void reset(T* p) noexcept { objptr_t(p).swap(*this); }

    // Takes over a reference that the caller already owns.
    void Attach(T* p) noexcept
    {
        T* old = std::exchange(m_p, p);
        if (old)
            old->Release();
    }
    // Hands the reference to the caller.
    T* Detach() noexcept { return std::exchange(m_p, nullptr); }

    // For out parameters that deliver one reference: whatever was held is let go first.
    T** Ref() noexcept
    {
        reset();
        return &m_p;
    }

    // Gives the caller its own reference through an out parameter.
    result_t CopyTo(T** object) const noexcept
    {
        if (!object)
            return errors::eInvalidArgument;
        if (m_p)
            m_p->AddRef();
        *object = m_p;
        return sOk;
    }

    void swap(objptr_t& other) noexcept { std::swap(m_p, other.m_p); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    friend bool operator==(const objptr_t& a, const objptr_t& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator!=(const objptr_t& a, const objptr_t& b) noexcept { return a.m_p != b.m_p; }
    friend bool operator==(const objptr_t& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }
    friend bool operator!=(const objptr_t& a, std::nullptr_t) noexcept { return a.m_p != nullptr; }
    friend bool operator==(std::nullptr_t, const objptr_t& a) noexcept { return a.m_p == nullptr; }
    friend bool operator!=(std::nullptr_t, const objptr_t& a) noexcept { return a.m_p != nullptr; }

private:
    T* m_p = nullptr;
};

template <class T>
void swap(objptr_t<T>& a, objptr_t<T>& b) noexcept
{
    a.swap(b);
}

} // namespace uvo
