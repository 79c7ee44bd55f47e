/*
 * Carries one argument-less call between client and server: the proxy sends an empty argument
 * object and decodes the `info` output, while the stub calls the real object and fills that same
 * output, so both sides depend on the one key.
 */
#pragma once
// IAppInfoProvider on the wire.

#include "bindings/binding.h"
#include "codec/product_codec.h"

#include <service_contract/operations.h>

#include <types/app_info.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct AppInfoProviderBinding {
    using Interface = qmx::IAppInfoProvider;
    static constexpr char kName[] = "IAppInfoProvider";

    using op = service_contract::AppInfoProviderOperations;
    struct key {
        static constexpr char kInfo[] = "info";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t GetAppInfo(qmx::AppInfo& info) override
        {
            // The output is read only when the result succeeded, which is also the only case in
            // which the stub writes it. A CodecError while decoding reaches the caller as
            // eInvalidArgument, even if the service's own call succeeded.
            return Call(op::kGetAppInfo, kNoArguments,
                        [&](const Json::Value& outputs) { codec::DecodeAppInfo(codec::Member(outputs, key::kInfo), info); });
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetAppInfo,
         [](Interface& object, StubCall& call) {
             qmx::AppInfo info;
             const result_t result = object.GetAppInfo(info);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kInfo] = codec::EncodeAppInfo(info);
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
