#pragma once
// Product events and event filters on the wire.

#include "codec/json_io.h"

#include <types/event.h>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeEvent(const qmx::Event& event);
// The text of EncodeEvent, written without the tree: the service's hot path.
void AppendEvent(std::string& out, const qmx::Event& event);
qmx::Event DecodeEvent(const Json::Value& value);

Json::Value EncodeEventFilter(const qmx::EventFilter& filter);
qmx::EventFilter DecodeEventFilter(const Json::Value& value);

} // namespace codec
} // namespace remoting
} // namespace uvo
