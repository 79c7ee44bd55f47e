#pragma once
// The framework object contract: every interface starts with AddRef, Release and
// QueryInterface, and is named by a 32-bit id rather than by C++ type information so
// that objects can cross between separately built modules.

#include <uvo/result.h>

#include <cstdint>
#include <utility>

namespace uvo {

using iid_t = std::uint32_t;

// Declares the interface id inside an interface.
#define UVO_DECLARE_IID(value) static constexpr ::uvo::iid_t iid = (value)

template <class I>
constexpr iid_t iid_of() noexcept
{
    return I::iid;
}

struct IObject {
    UVO_DECLARE_IID(0u);
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual result_t QueryInterface(iid_t iid, void** object) = 0;

protected:
    ~IObject() = default;
};

inline void intrusive_ptr_add_ref(IObject* p) { p->AddRef(); }
inline std::uint32_t intrusive_ptr_release(IObject* p) { return p->Release(); }

// Owning pointer over a framework interface: one reference while it holds it.
template <class T>
class intrusive_ptr {
public:
    using element_type = T;

    intrusive_ptr() noexcept = default;
    intrusive_ptr(T* p, bool add_ref = true) noexcept : m_p(p)
    {
        if (m_p && add_ref)
            intrusive_ptr_add_ref(m_p);
    }
    intrusive_ptr(const intrusive_ptr& other) noexcept : intrusive_ptr(other.m_p) {}
    intrusive_ptr(intrusive_ptr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~intrusive_ptr()
    {
        if (m_p)
            intrusive_ptr_release(m_p);
    }

    intrusive_ptr& operator=(const intrusive_ptr& other) noexcept
    {
        intrusive_ptr(other).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(intrusive_ptr&& other) noexcept
    {
        intrusive_ptr(std::move(other)).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(T* p) noexcept
    {
        intrusive_ptr(p).swap(*this);
        return *this;
    }

    void reset() noexcept { intrusive_ptr().swap(*this); }
    void reset(T* p, bool add_ref = true) noexcept { intrusive_ptr(p, add_ref).swap(*this); }
    // Gives the reference up to the caller.
    T* detach() noexcept { return std::exchange(m_p, nullptr); }
    void swap(intrusive_ptr& other) noexcept { std::swap(m_p, other.m_p); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    friend bool operator==(const intrusive_ptr& a, const intrusive_ptr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator!=(const intrusive_ptr& a, const intrusive_ptr& b) noexcept { return a.m_p != b.m_p; }

private:
    T* m_p = nullptr;
};

} // namespace uvo
