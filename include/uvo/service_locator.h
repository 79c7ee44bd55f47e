#pragma once
// The locator from which framework components fetch each other's interfaces by id.

#include <uvo/object.h>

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

} // namespace uvo
