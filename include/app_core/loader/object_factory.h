#pragma once
// The entry of the application loader library and the factory it hands out.

#include <uvo/object.h>
#include <uvo/result.h>

#include <cstdint>

namespace uvo {

struct IObjectFactory : IObject {
    UVO_DECLARE_IID(0x3B5D7E21u);
    // `outer` is reserved and null. On success `object` holds one reference.
    virtual result_t CreateInstance(void* outer, iid_t iid, void** object) = 0;

protected:
    ~IObjectFactory() = default;
};

} // namespace uvo

namespace app_core {
namespace loader {

// The class of the loader library's factory.
constexpr std::uint32_t kApplicationLoaderClassId = 0x79470E9Cu;
constexpr char kGetObjectFactoryEntry[] = "uvoGetObjectFactory";

// `uvoGetObjectFactory(null, class id, factory out)`.
using GetObjectFactoryFn = result_t (*)(void* reserved, std::uint32_t classId, uvo::IObjectFactory** factory);

} // namespace loader
} // namespace app_core
