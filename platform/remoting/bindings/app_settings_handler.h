/*
 * Pairs a client proxy with the server stubs that read and change the application settings. For
 * each call the proxy encodes the arguments, the stub decodes them, calls the real object and
 * encodes what it wrote, and the proxy decodes that for its caller. The two calls differ in when
 * outputs count: settings are read after a success only, messages whenever the reply carries them.
 * Each stub must therefore write its outputs under the same condition its proxy method expects.
 */
#pragma once
// qmx::IAppSettingsHandler on the wire. The settings travel as the fields the program
// reads and arrive as a described copy; a change's messages travel on every result, since
// the refusals carry their reasons in them.

#include "bindings/binding.h"
#include "codec/settings_codec.h"

#include <service_contract/operations.h>

#include <types/app_settings.h>
#include <types/services/app_settings_handler.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct AppSettingsHandlerBinding {
    using Interface = qmx::IAppSettingsHandler;
    static constexpr char kName[] = "IAppSettingsHandler";

    using op = service_contract::AppSettingsHandlerOperations;
    struct key {
        static constexpr char kSettings[] = "settings";
        static constexpr char kChanges[] = "changes";
        static constexpr char kOptions[] = "options";
        static constexpr char kMessages[] = "messages";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t GetAppSettings(uvo::any_struct_t& settings) override
        {
            return Call(op::kGetAppSettings, kNoArguments, [&](const Json::Value& outputs) {
                // A non-failure without settings leaves the holder empty, as the service left it.
                if (const Json::Value* v = codec::OptionalMember(outputs, key::kSettings)) {
                    // Decoding goes into a local first, so a CodecError thrown halfway leaves the
                    // caller's holder untouched; the holder is written only once every field has
                    // been read.
                    qmx::settings::AppSettings decoded;
                    codec::DecodeAppSettings(*v, decoded);
                    qmx::settings::CopyToDescribed(decoded, settings);
                }
            });
        }

        result_t SetAppSettings(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages,
                                const qmx::AppSettingsChangeOptions& options) override
        {
            // WhenPresent is what lets a refused change deliver its messages: with the default
            // OnSuccess the decoder would be skipped for a failed result. A reply without the
            // messages member leaves the caller's list as it was.
            return Call(
                op::kSetAppSettings,
                [&](Json::Value& arguments) {
                    arguments[key::kChanges] = codec::EncodeChangeList(changes);
                    arguments[key::kOptions] = codec::EncodeChangeOptions(options);
                },
                [&](const Json::Value& outputs) {
                    if (const Json::Value* v = codec::OptionalMember(outputs, key::kMessages))
                        messages = codec::DecodeMessages(*v);
                },
                Outputs::WhenPresent);
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetAppSettings,
         [](Interface& object, StubCall& call) {
             uvo::any_struct_t settings;
             const result_t result = object.GetAppSettings(settings);
             // Both tests are needed: the call can succeed with an empty holder, and the encoder
             // dereferences the cast pointer. In that case the key is left out, which the proxy
             // accepts as an answer without settings.
             if (UVO_SUCCEEDED(result) && settings.object)
                 call.outputs[key::kSettings] =
                     codec::EncodeAppSettings(*uvo::anydescrptr_cast<qmx::settings::AppSettings>(settings));
             return result;
         }},
        {op::kSetAppSettings,
         [](Interface& object, StubCall& call) {
             // Changes and options are both decoded before the object is called, so a malformed
             // argument throws while no setting has been touched.
             const qmx::settings::SettingsChangeList changes =
                 codec::DecodeChangeList(codec::Member(call.arguments, key::kChanges));
             const qmx::AppSettingsChangeOptions options =
                 codec::DecodeChangeOptions(codec::Member(call.arguments, key::kOptions));
             qmx::ValidationMessages messages;
             const result_t result = object.SetAppSettings(changes, messages, options);
             // Written without looking at the result, as the counterpart of the proxy's
             // WhenPresent.
             call.outputs[key::kMessages] = codec::EncodeMessages(messages);
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
