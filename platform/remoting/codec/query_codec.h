#pragma once
// Query filters (event store and backup storage) on the wire.

#include "codec/json_io.h"

#include <types/query_filter.h>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeQueryFilter(const qmx::QueryFilter& filter);
qmx::QueryFilter DecodeQueryFilter(const Json::Value& value);

} // namespace codec
} // namespace remoting
} // namespace uvo
