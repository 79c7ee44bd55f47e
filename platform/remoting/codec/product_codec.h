#pragma once
// Product records other than events on the wire: application information with its
// translatable messages, and the policy record.
//
// Of the policy record only what the service decides travels: the kind of policy in
// force and the trailing list of texts. The settings body keeps the caller's defaults.

#include "codec/json_io.h"

#include <types/app_info.h>
#include <types/policy.h>
#include <types/tr_message.h>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeTrMessage(const qmx::TrMessage& message);
qmx::TrMessage DecodeTrMessage(const Json::Value& value);

Json::Value EncodeAppInfo(const qmx::AppInfo& info);
// Members not present keep the values `info` had.
void DecodeAppInfo(const Json::Value& value, qmx::AppInfo& info);

Json::Value EncodePolicy(const qmx::QmxPolicy& policy);
void DecodePolicy(const Json::Value& value, qmx::QmxPolicy& policy);

} // namespace codec
} // namespace remoting
} // namespace uvo
