#pragma once
// Task records on the wire: the task manager's task, its schedule, the task statistics with
// their scan counters, and the described objects they carry (the on-demand scan settings,
// the statistics themselves).
//
// A described object travels as {"serid": n, "value": {...}} for the structures known
// here; any other one cannot travel and is refused, as an object is.

#include "codec/json_io.h"

#include <types/ods_scan_settings.h>
#include <types/task_info.h>

#include <uvo/util/rtl_impl/anyptr_helpers.h>

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeTaskInfo(const qmx::core::TaskInfo& info);
qmx::core::TaskInfo DecodeTaskInfo(const Json::Value& value);

Json::Value EncodeTaskSchedule(const qmx::core::TaskSchedule& schedule);
qmx::core::TaskSchedule DecodeTaskSchedule(const Json::Value& value);

Json::Value EncodeScanStatistic(const qmx::ScanStatistic& statistic);
qmx::ScanStatistic DecodeScanStatistic(const Json::Value& value);

Json::Value EncodeOxsStatistic(const qmx::OxsStatistic& statistic);
qmx::OxsStatistic DecodeOxsStatistic(const Json::Value& value);

Json::Value EncodeOdsScanSettings(const qmx::OdsScanSettings& settings);
qmx::OdsScanSettings DecodeOdsScanSettings(const Json::Value& value);

// An empty holder travels as null.
Json::Value EncodeDescribed(const any_struct_t& holder);
any_struct_t DecodeDescribed(const Json::Value& value);

} // namespace codec
} // namespace remoting
} // namespace uvo
