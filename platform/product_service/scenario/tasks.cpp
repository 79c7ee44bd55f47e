#include "scenario/seeds.h"

#include "codec/json_io.h"
#include "codec/task_codec.h"
#include "codec/value_codec.h"

#include <sys/types.h>

namespace product_service {

namespace codec = uvo::remoting::codec;

using uvo::types::string16_t;

void SeedFromScenario(const Json::Value& scenario, TasksState& state)
{
    if (const Json::Value* tasks = codec::OptionalMember(scenario, "tasks")) {
        for (const Json::Value& item : codec::RequireArray(*tasks, "tasks")) {
            StandInTask task;
            task.info = codec::DecodeTaskInfo(item);
            // Without a schedule the task keeps the one StandInTask starts with.
            if (const Json::Value* schedule = codec::OptionalMember(item, "schedule"))
                task.schedule = codec::DecodeTaskSchedule(*schedule);
            task.scheduleFails = codec::ReadBool(item, "scheduleFails", false);
            task.visible = codec::ReadBool(item, "visible", true);
            // The fallback is the member's own initial value, so the default is defined in
            // StandInTask alone.
            task.objectsPerRun = codec::ReadUInt64(item, "objectsPerRun", task.objectsPerRun);
            task.threatsPerRun = codec::ReadUInt64(item, "threatsPerRun", task.threatsPerRun);
            state.tasks.push_back(std::move(task));
        }
    }
    if (const Json::Value* statistics = codec::OptionalMember(scenario, "statistics"))
        for (const Json::Value& item : codec::RequireArray(*statistics, "statistics"))
            state.statistics.push_back(codec::DecodeOxsStatistic(item));
    if (const Json::Value* counters = codec::OptionalMember(scenario, "odsStatistics"))
        state.odsStatistics = codec::DecodeScanStatistic(*counters);
    if (const Json::Value* step = codec::OptionalMember(scenario, "runStepMs"))
        state.runStepMs = codec::ReadUInt32(*step, "runStepMs");
    if (const Json::Value* scans = codec::OptionalMember(scenario, "customScans")) {
        for (const Json::Value& item : codec::RequireArray(*scans, "customScans")) {
            codec::RequireObject(item, "custom scan");
            PlannedCustomScan scan;
            for (const Json::Value& path : codec::RequireArray(codec::Member(item, "paths"), "paths")) {
                const string16_t text = codec::DecodeString16(path, "path");
                // Passing the size keeps the text whole even if it contains a null character.
                scan.paths.emplace_back(text.c_str(), text.size());
            }
            // An entry with only "paths" becomes a scan with nameByScope = true, starterUid = 0,
            // afterMs = 0 and threats = 0.
            scan.nameByScope = codec::ReadBool(item, "nameByScope", true);
            scan.starterUid = static_cast<uid_t>(codec::ReadUInt32(item, "starterUid", 0));
            scan.afterMs = codec::ReadUInt32(item, "afterMs", 0);
            scan.threats = codec::ReadUInt64(item, "threats", 0);
            state.plannedCustomScans.push_back(std::move(scan));
        }
    }
}

} // namespace product_service
