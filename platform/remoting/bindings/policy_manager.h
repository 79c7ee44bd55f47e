/*
 * Carries a single query for the policy, which has no arguments. The stub writes the policy
 * whatever the result, and the proxy reads it whenever it is there, so the two sides must be
 * changed together.
 */
#pragma once
// qmx::IPolicyManager on the wire. The policy travels on every result: "no policy" (1)
// is a non-failure that still describes the caller's defaults.

#include "bindings/binding.h"
#include "codec/product_codec.h"

#include <service_contract/operations.h>

#include <types/services/policy_provider.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct PolicyManagerBinding {
    using Interface = qmx::IPolicyManager;
    static constexpr char kName[] = "IPolicyManager";

    using op = service_contract::PolicyManagerOperations;
    struct key {
        static constexpr char kPolicy[] = "policy";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t GetPolicy(qmx::QmxPolicy& policy) override
        {
            return Call(
                op::kGetPolicy, kNoArguments,
                [&](const Json::Value& outputs) {
                    // With no policy in the reply, the caller's structure stays as it was.
                    if (const Json::Value* v = codec::OptionalMember(outputs, key::kPolicy))
                        codec::DecodePolicy(*v, policy);
                },
                Outputs::WhenPresent);
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetPolicy,
         [](Interface& object, StubCall& call) {
             qmx::QmxPolicy policy;
             const result_t result = object.GetPolicy(policy);
             // Deliberately not tied to success, unlike the usual stub: with result 1, or even a
             // failure, the structure is sent as the service left it, starting from its defaults.
             call.outputs[key::kPolicy] = codec::EncodePolicy(policy);
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
