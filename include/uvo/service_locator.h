#pragma once
// The locator from which framework components fetch each other's interfaces by id.

#include <uvo/object.h>
#include <uvo/rtl/objptr.h>

#include <cstdint>

namespace uvo {

struct IServiceLocator : IObject {
    UVO_DECLARE_IID(0x5E7A1C0Bu);
    // The second argument is reserved and always 0. On success `object` holds one
    // reference for the caller; on failure (negative result) it is left alone.
    virtual result_t GetInterface(iid_t iid, std::uint32_t reserved, void** object) = 0;

protected:
    ~IServiceLocator() = default;
};

// Typed lookup: the id comes from the interface type. On success `*object` carries one
// reference for the caller; on failure it is left as it was.
template <class I>
result_t GetInterface(IServiceLocator* locator, I** object) noexcept
{
    if (!locator || !object)
        return errors::eInvalidArgument;
    void* found = nullptr;
    const result_t result = locator->GetInterface(iid_of<I>(), 0, &found);
    if (UVO_FAILED(result))
        return result;
    // A locator that reports success without an object must not make its caller crash.
    if (!found)
        return errors::eNoInterface;
    *object = static_cast<I*>(found);
    return result;
}

template <class I>
struct InterfaceLookup {
    result_t result = errors::eNoInterface;
    objptr_t<I> object;

    explicit operator bool() const noexcept { return UVO_SUCCEEDED(result) && object; }
};

template <class I>
InterfaceLookup<I> GetInterface(IServiceLocator* locator) noexcept
{
    InterfaceLookup<I> lookup;
    I* raw = nullptr;
    lookup.result = GetInterface(locator, &raw);
    if (UVO_SUCCEEDED(lookup.result))
        lookup.object.Attach(raw);
    return lookup;
}

} // namespace uvo
