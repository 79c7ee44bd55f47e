/*
 * Carries the questions of whether a task may be started or stopped, and of the rights to manage
 * tasks. The two task questions have the same shape, so one helper at each end serves both:
 * TaskQuery in the proxy and ServeTaskQuery in the stub. The rights query differs in that its two
 * flags travel in both directions and come back whatever the result.
 */
#pragma once
// qmx::IPolicyProvider on the wire.

#include "bindings/binding.h"
#include "codec/value_codec.h"

#include <service_contract/operations.h>

#include <types/services/policy_provider.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct PolicyProviderBinding {
    using Interface = qmx::IPolicyProvider;
    static constexpr char kName[] = "IPolicyProvider";

    using op = service_contract::PolicyProviderOperations;
    struct key {
        static constexpr char kTask[] = "task";
        static constexpr char kAllowed[] = "allowed";
        static constexpr char kLocal[] = "local";
        static constexpr char kGroup[] = "group";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t CanBeStarted(const types::string16_t& taskName, bool& allowed) override
        {
            return TaskQuery(op::kCanBeStarted, taskName, allowed);
        }
        result_t CanBeStopped(const types::string16_t& taskName, bool& allowed) override
        {
            return TaskQuery(op::kCanBeStopped, taskName, allowed);
        }
        // The reserved methods fail at the client without a message, and kStubs has no entries for
        // them.
        result_t Reserved5() override { return errors::eNotImplemented; }
        result_t Reserved6() override { return errors::eNotImplemented; }
        result_t Reserved7() override { return errors::eNotImplemented; }

        // The caller's presets travel, so that the outputs stay as they were unless the
        // service writes them.
        result_t GetTaskManagementRights(bool& local, bool& group) override
        {
            // Outputs::WhenPresent matches the stub, which sends both flags whether or not the
            // service succeeded.
            return Call(
                op::kGetTaskManagementRights,
                [&](Json::Value& arguments) {
                    arguments[key::kLocal] = local;
                    arguments[key::kGroup] = group;
                },
                [&](const Json::Value& outputs) {
                    // Both flags are read before either is stored, so a bad second one cannot
                    // leave the caller with a half-changed pair.
                    const bool newLocal = codec::ReadBool(codec::Member(outputs, key::kLocal), key::kLocal);
                    const bool newGroup = codec::ReadBool(codec::Member(outputs, key::kGroup), key::kGroup);
                    local = newLocal;
                    group = newGroup;
                },
                Outputs::WhenPresent);
        }

    private:
        // The operation name is the only difference between the two callers. The caller's flag is
        // written only after the reply's value has been read.
        result_t TaskQuery(const char* operation, const types::string16_t& taskName, bool& allowed)
        {
            return Call(
                operation, [&](Json::Value& arguments) { arguments[key::kTask] = codec::EncodeString16(taskName); },
                [&](const Json::Value& outputs) {
                    allowed = codec::ReadBool(codec::Member(outputs, key::kAllowed), key::kAllowed);
                });
        }
    };

    // The method is a template parameter, so each instantiation is a plain function whose address
    // fits the constexpr table. A method with another signature needs a stub of its own.
    template <result_t (Interface::*Query)(const types::string16_t&, bool&)>
    static result_t ServeTaskQuery(Interface& object, StubCall& call)
    {
        const auto task = codec::DecodeString16(codec::Member(call.arguments, key::kTask), key::kTask);
        // Starts as refused, and is sent only on success, so a failed query gives the client no
        // answer to mistake for permission.
        bool allowed = false;
        const result_t result = (object.*Query)(task, allowed);
        if (UVO_SUCCEEDED(result))
            call.outputs[key::kAllowed] = allowed;
        return result;
    }

    static constexpr Stub<Interface> kStubs[] = {
        {op::kCanBeStarted, &ServeTaskQuery<&Interface::CanBeStarted>},
        {op::kCanBeStopped, &ServeTaskQuery<&Interface::CanBeStopped>},
        {op::kGetTaskManagementRights,
         [](Interface& object, StubCall& call) {
             // The flags start from the client's values, not from false. If the client sends local
             // true and group false and the service writes neither, true and false go back and the
             // caller sees no change.
             bool local = codec::ReadBool(codec::Member(call.arguments, key::kLocal), key::kLocal);
             bool group = codec::ReadBool(codec::Member(call.arguments, key::kGroup), key::kGroup);
             const result_t result = object.GetTaskManagementRights(local, group);
             call.outputs[key::kLocal] = local;
             call.outputs[key::kGroup] = group;
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
