/*
 * Carries two interfaces, one that queries, removes and restores backup items and one that reads
 * the backup settings, each with its own proxy and stub table. A proxy method names its operation
 * and encodes its arguments; the server finds the stub by that name, decodes the arguments, calls
 * the real object and returns its result with any outputs. The bindings share no state, and each
 * keeps its own keys, which its proxy and stubs both use.
 */
#pragma once
// qmx::IQmxBackupManager and qmx::IQmxBackupConfigurator on the wire.

#include "bindings/binding.h"
#include "codec/backup_codec.h"
#include "codec/query_codec.h"
#include "codec/value_codec.h"

#include <service_contract/operations.h>

#include <types/services/backup_manager.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct BackupManagerBinding {
    using Interface = qmx::IQmxBackupManager;
    static constexpr char kName[] = "IQmxBackupManager";

    using op = service_contract::BackupManagerOperations;
    struct key {
        static constexpr char kFilter[] = "filter";
        static constexpr char kItems[] = "items";
        static constexpr char kIds[] = "ids";
        static constexpr char kId[] = "id";
        static constexpr char kText[] = "text";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t Query(const qmx::QueryFilter& filter, qmx::BackupItems& items) override
        {
            return Call(
                op::kQuery, [&](Json::Value& arguments) { arguments[key::kFilter] = codec::EncodeQueryFilter(filter); },
                [&](const Json::Value& outputs) { items = codec::DecodeBackupItems(codec::Member(outputs, key::kItems)); });
        }
        // The two Remove overloads need separate operation names, because the server picks a stub
        // by name alone and never looks at the argument types. This one sends `filter`, the other
        // `ids`; no output is read back from either, only the result.
        result_t Remove(const qmx::QueryFilter& filter) override
        {
            return Call(
                op::kRemoveByFilter,
                [&](Json::Value& arguments) { arguments[key::kFilter] = codec::EncodeQueryFilter(filter); }, kNoOutputs);
        }
        result_t Remove(const types::vector_t<std::uint64_t>& ids) override
        {
            return Call(
                op::kRemoveByIds, [&](Json::Value& arguments) { arguments[key::kIds] = codec::EncodeBackupIds(ids); },
                kNoOutputs);
        }
        // The service may write its text on failure too.
        result_t Restore(qmx::BackupId id, types::string16_t& text) override
        {
            // The cast selects JSON's unsigned 64-bit number, so an id such as 4294967296, one
            // past the 32-bit range, would travel whole. WhenPresent makes the decoder run on a
            // failed result too, and a reply without text leaves the caller's string unchanged.
            return Call(
                op::kRestore, [&](Json::Value& arguments) { arguments[key::kId] = Json::UInt64(id); },
                [&](const Json::Value& outputs) {
                    if (const Json::Value* written = codec::OptionalMember(outputs, key::kText))
                        text = codec::DecodeString16(*written, key::kText);
                },
                Outputs::WhenPresent);
        }
    };

    // Stub holds a plain function pointer, so these lambdas must not capture; whatever they need
    // comes in through the object and the call. A name that matches no entry is answered with
    // eMethodNotFound.
    static constexpr Stub<Interface> kStubs[] = {
        {op::kQuery,
         [](Interface& object, StubCall& call) {
             const qmx::QueryFilter filter = codec::DecodeQueryFilter(codec::Member(call.arguments, key::kFilter));
             qmx::BackupItems items;
             const result_t result = object.Query(filter, items);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kItems] = codec::EncodeBackupItems(items);
             return result;
         }},
        {op::kRemoveByFilter,
         [](Interface& object, StubCall& call) {
             // The filter is decoded before Remove is entered, so one that cannot be read throws
             // and removes nothing.
             return object.Remove(codec::DecodeQueryFilter(codec::Member(call.arguments, key::kFilter)));
         }},
        {op::kRemoveByIds,
         [](Interface& object, StubCall& call) {
             return object.Remove(codec::DecodeBackupIds(codec::Member(call.arguments, key::kIds)));
         }},
        {op::kRestore,
         [](Interface& object, StubCall& call) {
             const qmx::BackupId id = codec::ReadUInt64(codec::Member(call.arguments, key::kId), key::kId);
             types::string16_t text;
             const result_t result = object.Restore(id, text);
             // Set on every result, an empty text included, so the proxy overwrites its caller's
             // string even when the restore failed.
             call.outputs[key::kText] = codec::EncodeString16(text);
             return result;
         }},
    };
};

struct BackupConfiguratorBinding {
    using Interface = qmx::IQmxBackupConfigurator;
    static constexpr char kName[] = "IQmxBackupConfigurator";

    using op = service_contract::BackupConfiguratorOperations;
    struct key {
        static constexpr char kSettings[] = "settings";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        // Answered in the client without a call: nothing travels, and the stub table below has no
        // entry for it.
        result_t Reserved3() override { return errors::eNotImplemented; }
        result_t GetSettings(qmx::settings::BackupSettings& settings) override
        {
            // The caller's settings are decoded in place, so a CodecError partway may leave some
            // fields already changed; use them only when the result succeeded.
            return Call(op::kGetSettings, kNoArguments, [&](const Json::Value& outputs) {
                codec::DecodeBackupSettings(codec::Member(outputs, key::kSettings), settings);
            });
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetSettings,
         [](Interface& object, StubCall& call) {
             qmx::settings::BackupSettings settings;
             const result_t result = object.GetSettings(settings);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kSettings] = codec::EncodeBackupSettings(settings);
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
