/*
 * Builds journal events from the scenario and appends them to the given journal. Generated events
 * come first, spread over a window whose bounds are computed here, and listed events follow
 * through ReadScenarioEvents. Both are collected in a local vector, so an exception while reading
 * leaves the journal unchanged.
 */
#include "scenario/seeds.h"

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "stores/journal_store.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace product_service {

namespace codec = uvo::remoting::codec;

void ReadScenarioEvents(const Json::Value& list, const char* what, std::vector<qmx::Event>& events)
{
    for (const Json::Value& event : codec::RequireArray(list, what)) {
        // A copy, since the scenario is const and the absent members are filled in before
        // DecodeEvent runs.
        Json::Value completed = codec::RequireObject(event, "event");
        if (!completed.isMember("id"))
            completed["id"] = 0;
        if (!completed.isMember("date"))
            completed["date"] = Json::Int64(std::time(nullptr));
        events.push_back(codec::DecodeEvent(completed));
    }
}

void SeedFromScenario(const Json::Value& scenario, std::vector<qmx::Event>& journal)
{
    const Json::Value* section = codec::OptionalMember(scenario, "journal");
    if (!section)
        return;
    codec::RequireObject(*section, "journal");
    std::vector<qmx::Event> seeded;
    if (const Json::Value* generate = codec::OptionalMember(*section, "generate")) {
        codec::RequireObject(*generate, "generate");
        const std::uint32_t count = codec::ReadUInt32(codec::Member(*generate, "count"), "count");
        const std::uint32_t days = codec::ReadUInt32(codec::Member(*generate, "days"), "days");
        const std::time_t now = std::time(nullptr);
        const std::int64_t from = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(days) * 86400;
        // A day's share of the events lies between the last midnight and now, so that the
        // journal shows events of the current day also just after midnight.
        std::tm local{};
        ::localtime_r(&now, &local);
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        // -1 lets mktime work out whether daylight saving time applies at midnight, which can
        // differ from now.
        local.tm_isdst = -1;
        // With days = 0, `from` equals now and so lies after midnight; the maximum keeps the bound
        // inside the window.
        const std::int64_t midnight = std::max<std::int64_t>(static_cast<std::int64_t>(std::mktime(&local)), from);
        // 100 events over 7 days give 14 recent ones; 3 over 7 would give 0 and are raised to 1.
        // The test for 0 days also avoids a division by zero.
        const std::size_t recent = days == 0 ? count : std::max<std::size_t>(1, count / days);
        seeded = GenerateJournal(count, from, midnight, static_cast<std::int64_t>(now), recent);
    }
    if (const Json::Value* list = codec::OptionalMember(*section, "events"))
        ReadScenarioEvents(*list, "events", seeded);
    journal.insert(journal.end(), std::make_move_iterator(seeded.begin()), std::make_move_iterator(seeded.end()));
}

} // namespace product_service
