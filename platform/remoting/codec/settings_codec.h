#pragma once
// Application settings and their change requests on the wire. Of the settings record only
// what the program reads travels (trace folder, trace level, cloud network usage); the
// rest keeps the receiver's defaults.

#include "codec/json_io.h"

#include <types/app_settings.h>
#include <types/services/app_settings_handler.h>
#include <types/settings_change_list.h>
#include <types/tr_message.h>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeAppSettings(const qmx::settings::AppSettings& settings);
void DecodeAppSettings(const Json::Value& value, qmx::settings::AppSettings& settings);

Json::Value EncodeChangeList(const qmx::settings::SettingsChangeList& list);
qmx::settings::SettingsChangeList DecodeChangeList(const Json::Value& value);

Json::Value EncodeChangeOptions(const qmx::AppSettingsChangeOptions& options);
qmx::AppSettingsChangeOptions DecodeChangeOptions(const Json::Value& value);

Json::Value EncodeMessages(const qmx::ValidationMessages& messages);
qmx::ValidationMessages DecodeMessages(const Json::Value& value);

} // namespace codec
} // namespace remoting
} // namespace uvo
