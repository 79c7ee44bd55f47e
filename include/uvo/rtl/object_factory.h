#pragma once
// Objects created by a factory: Object<T, Factory> wraps an object class T and adds the
// reference count (starting at 1, the creator's reference) and the module object count.
//
// T answers QueryInterface itself (detail::QueryInterfaceFor helps). After construction
// the factory runs T::FinalConstruct; the last Release runs T::FinalRelease, destroys the
// object and gives its memory back where it came from: the creating locator's allocator
// for LocatorObjectFactory, the process heap for SimpleObjectFactory. An exception from
// T's constructor or FinalConstruct never leaves the factory; it becomes a result code.

#include <uvo/allocator.h>
#include <uvo/object.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace uvo {

struct LocatorObjectFactory;
struct SimpleObjectFactory;

template <class T, class Factory>
class Object;

namespace detail {

// Result of an exception caught while an object was being constructed, traced through
// the locator's tracer. Call only from inside a catch block.
result_t ResultFromConstructionFailure(IServiceLocator* locator) noexcept;

template <class T, class = void>
struct HasFinalConstruct : std::false_type {};
template <class T>
struct HasFinalConstruct<T, std::void_t<decltype(std::declval<T&>().FinalConstruct())>> : std::true_type {};

template <class T, class = void>
struct HasFinalRelease : std::false_type {};
template <class T>
struct HasFinalRelease<T, std::void_t<decltype(std::declval<T&>().FinalRelease())>> : std::true_type {};

template <class T>
result_t CallFinalConstruct(T& object)
{
    if constexpr (HasFinalConstruct<T>::value)
        return static_cast<result_t>(object.FinalConstruct());
    else
        return sOk;
}

// Release has nowhere to report a failure, so an exception from FinalRelease is dropped.
template <class T>
void CallFinalRelease(T& object) noexcept
{
    if constexpr (HasFinalRelease<T>::value) {
        try {
            object.FinalRelease();
        } catch (...) {
        }
    }
}

// The reference count of a factory-made object. While FinalRelease runs it stands at 1,
// so that a balanced AddRef/Release inside FinalRelease cannot destroy the object twice.
class FactoryRefCount {
public:
    std::uint32_t Increment() noexcept { return m_count.fetch_add(1) + 1; }
    std::uint32_t Decrement() noexcept { return m_count.fetch_sub(1) - 1; }
    void Revive() noexcept { m_count.store(1); }

private:
    std::atomic<std::uint32_t> m_count{1};
};

} // namespace detail

template <class T>
class Object<T, LocatorObjectFactory> final : public ObjectModuleAutoLockTyped<T>, public T {
public:
    // Takes over the caller's reference on `allocator`, which made this object's memory.
    template <class... Args>
    Object(IAllocator* allocator, Args&&... args) : T(std::forward<Args>(args)...), m_allocator(allocator)
    {
    }

    std::uint32_t AddRef() override { return m_refcount.Increment(); }

    std::uint32_t Release() override
    {
        const std::uint32_t count = m_refcount.Decrement();
        if (count == 0)
            Destroy();
        return count;
    }

private:
    ~Object() = default;

    void Destroy() noexcept
    {
        m_refcount.Revive();
        detail::CallFinalRelease<T>(*this);
        IAllocator* allocator = m_allocator;
        void* memory = this;
        this->~Object();
        allocator->Free(memory);
        allocator->Release();
    }

    friend struct LocatorObjectFactory;

    detail::FactoryRefCount m_refcount;
    IAllocator* m_allocator;
};

template <class T>
class Object<T, SimpleObjectFactory> final : public ObjectModuleAutoLockTyped<T>, public T {
public:
    template <class... Args>
    explicit Object(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    std::uint32_t AddRef() override { return m_refcount.Increment(); }

    std::uint32_t Release() override
    {
        const std::uint32_t count = m_refcount.Decrement();
        if (count == 0) {
            m_refcount.Revive();
            detail::CallFinalRelease<T>(*this);
            delete this;
        }
        return count;
    }

private:
    ~Object() = default;

    friend struct SimpleObjectFactory;

    detail::FactoryRefCount m_refcount;
};

// Memory from the locator's allocator (0x9CCA5603), T constructed with the locator
// followed by `args`.
struct LocatorObjectFactory {
    template <class T, class I, class... Args>
    static result_t CreateInstance(IServiceLocator* locator, I** object, Args&&... args) noexcept
    {
        static_assert(std::is_convertible_v<T*, I*>, "the object does not implement the interface");
        using Impl = Object<T, LocatorObjectFactory>;
        static_assert(alignof(Impl) <= alignof(std::max_align_t), "allocators align for the largest scalar only");

        if (!locator || !object)
            return errors::eInvalidArgument;

        IAllocator* allocator = nullptr;
        const result_t found = GetInterface(locator, &allocator);
        if (UVO_FAILED(found))
            return found;

        void* memory = allocator->Allocate(sizeof(Impl));
        if (!memory) {
            allocator->Release();
            return errors::eOutOfMemory;
        }

        Impl* created = nullptr;
        try {
            created = new (memory) Impl(allocator, locator, std::forward<Args>(args)...);
        } catch (...) {
            const result_t result = detail::ResultFromConstructionFailure(locator);
            allocator->Free(memory);
            allocator->Release();
            return result;
        }
        return Finish<T>(locator, created, object);
    }

private:
    template <class T, class Impl, class I>
    static result_t Finish(IServiceLocator* locator, Impl* created, I** object) noexcept
    {
        result_t result = sOk;
        try {
            result = detail::CallFinalConstruct<T>(*created);
        } catch (...) {
            result = detail::ResultFromConstructionFailure(locator);
        }
        if (UVO_FAILED(result)) {
            created->Release();
            return result;
        }
        *object = static_cast<I*>(static_cast<T*>(created));
        return sOk;
    }

    friend struct SimpleObjectFactory;
};

// Memory from the process heap, T constructed with `args`.
struct SimpleObjectFactory {
    template <class T, class I, class... Args>
    static result_t CreateInstance(I** object, Args&&... args) noexcept
    {
        static_assert(std::is_convertible_v<T*, I*>, "the object does not implement the interface");
        using Impl = Object<T, SimpleObjectFactory>;

        if (!object)
            return errors::eInvalidArgument;

        Impl* created = nullptr;
        try {
            created = new (std::nothrow) Impl(std::forward<Args>(args)...);
        } catch (...) {
            return detail::ResultFromConstructionFailure(nullptr);
        }
        if (!created)
            return errors::eOutOfMemory;
        return LocatorObjectFactory::Finish<T>(nullptr, created, object);
    }
};

// Creates T through the locator's factory and hands it out as T (the usual form:
// `CreateInstance(GetServiceLocator(), m_member.Ref())`).
template <class T, class... Args>
result_t CreateInstance(IServiceLocator* locator, T** object, Args&&... args) noexcept
{
    return LocatorObjectFactory::CreateInstance<T>(locator, object, std::forward<Args>(args)...);
}

// Creates T and hands it out as one of its interfaces: `CreateInstance<Impl>(sl, &iface)`.
template <class T, class I, class... Args, class = std::enable_if_t<!std::is_same_v<T, I>>>
result_t CreateInstance(IServiceLocator* locator, I** object, Args&&... args) noexcept
{
    return LocatorObjectFactory::CreateInstance<T>(locator, object, std::forward<Args>(args)...);
}

} // namespace uvo
