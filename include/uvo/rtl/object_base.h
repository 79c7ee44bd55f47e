#pragma once
// Reference-counted object base for the framework objects this system implements itself.
//
// SimpleObjectBase<NoServiceStrategy, I...> gives AddRef, Release and QueryInterface for
// the listed interfaces. The count starts at 0 and the object deletes itself when Release
// brings it back to 0, so such objects are created with `new`. Every live object is
// counted in the module object counter, also while its constructor runs, so that a
// constructor that throws part-way leaves the counter where it was.

#include <uvo/object.h>

#include <atomic>
#include <cstdint>

namespace uvo {

struct IServiceLocator;

namespace mpl_v2 {
template <class... T>
struct mpl_list {};
} // namespace mpl_v2

class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

// The object holds no service strategy of its own.
struct NoServiceStrategy {};

// Number of live framework objects in this module.
std::uint32_t GetModuleObjectCount() noexcept;

namespace detail {
void IncrementModuleObjectCount() noexcept;
void DecrementModuleObjectCount() noexcept;
} // namespace detail

// Counts one live object for as long as it exists.
template <class T>
class ObjectModuleAutoLockTyped {
public:
    ObjectModuleAutoLockTyped() noexcept { detail::IncrementModuleObjectCount(); }
    ObjectModuleAutoLockTyped(const ObjectModuleAutoLockTyped&) noexcept { detail::IncrementModuleObjectCount(); }
    ObjectModuleAutoLockTyped& operator=(const ObjectModuleAutoLockTyped&) noexcept { return *this; }
    ~ObjectModuleAutoLockTyped() { detail::DecrementModuleObjectCount(); }
};

// Root of an object's implementation: the providers it is built from (allocator, tracer,
// locator, or none) and the default final construction and release steps, which the
// object class may hide with its own.
template <class... Providers>
class ObjectRootEx : public Providers... {
public:
    ObjectRootEx() = default;
    explicit ObjectRootEx(IServiceLocator* locator) : Providers(locator)... {}

    result_t FinalConstruct() { return sOk; }
    result_t FinalRelease() { return sOk; }
};

namespace detail {

template <class I>
struct IFaceWrapper : I {};

struct SimpleObjectBaseRoot {};

template <class Wrapper, class Base>
struct SimpleObjectBaseInterfaceImpl : Wrapper, Base {};

template <class... I>
struct InterfaceChain;

template <>
struct InterfaceChain<> {
    using type = SimpleObjectBaseRoot;
};

template <class I, class... Rest>
struct InterfaceChain<I, Rest...> {
    using type = SimpleObjectBaseInterfaceImpl<IFaceWrapper<I>, typename InterfaceChain<Rest...>::type>;
};

template <class List>
struct ObjectBaseInterfaces;

template <class... I>
struct ObjectBaseInterfaces<mpl_v2::mpl_list<I...>> : InterfaceChain<I...>::type {
    static_assert(sizeof...(I) > 0, "an object implements at least one interface");
};

struct ObjectBaseTag {};

template <class Self>
void* FindListedInterface(Self*, iid_t) noexcept
{
    return nullptr;
}

template <class Self, class I, class... Rest>
void* FindListedInterface(Self* self, iid_t iid) noexcept
{
    if (iid == iid_of<I>())
        return static_cast<I*>(self);
    return FindListedInterface<Self, Rest...>(self, iid);
}

// The interface of `self` with the given id, or null. Id 0 is IObject, answered with the
// first listed interface.
template <class Self, class First, class... Rest>
void* FindInterface(Self* self, iid_t iid) noexcept
{
    if (iid == 0)
        return static_cast<IObject*>(static_cast<First*>(self));
    return FindListedInterface<Self, First, Rest...>(self, iid);
}

// QueryInterface over a list of interfaces, for object classes that answer it themselves.
// The reference is taken through the object's own AddRef. An unknown id leaves `object`
// as it was.
template <class First, class... Rest, class Self>
result_t QueryInterfaceFor(Self* self, iid_t iid, void** object) noexcept
{
    if (!object)
        return errors::eInvalidArgument;
    void* found = FindInterface<Self, First, Rest...>(self, iid);
    if (!found)
        return errors::eNoInterface;
    static_cast<First*>(self)->AddRef();
    *object = found;
    return sOk;
}

template <class Strategy, class List>
class ObjectBaseImpl;

template <class Strategy, class... I>
class ObjectBaseImpl<Strategy, mpl_v2::mpl_list<I...>>
    : public ObjectRootEx<Strategy>,
      public ObjectBaseInterfaces<mpl_v2::mpl_list<I...>>,
      public ObjectBaseTag,
      public ObjectModuleAutoLockTyped<mpl_v2::mpl_list<I...>> {
public:
    std::uint32_t AddRef() override { return m_refcount.fetch_add(1) + 1; }

    std::uint32_t Release() override
    {
        const std::uint32_t count = m_refcount.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }

    result_t QueryInterface(iid_t iid, void** object) override
    {
        return QueryInterfaceFor<I...>(this, iid, object);
    }

protected:
    ObjectBaseImpl() = default;
    virtual ~ObjectBaseImpl() = default;

private:
    std::atomic<std::uint32_t> m_refcount{0};
};

} // namespace detail

template <class Strategy, class... I>
class SimpleObjectBase : public detail::ObjectBaseImpl<Strategy, mpl_v2::mpl_list<I...>> {
protected:
    SimpleObjectBase() = default;
};

} // namespace uvo
