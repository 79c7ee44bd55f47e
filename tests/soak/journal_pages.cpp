// Pages through the service's journal as the reports page does, 100 rows at a time, newest
// first, and checks that every event of a flood is stored exactly once.
//
//   zolm-soak-journal ADDRESS FIRST_DATE COUNT
//
// The flood's events carry the dates FIRST_DATE .. FIRST_DATE + COUNT - 1, one each. Prints
// the time to the first page of the whole journal and the number of rows seen; exits 1
// when a flooded event is missing or repeated.

#include <stand_in_support.h>

#include <types/query_filter.h>
#include <types/services/event_storer.h>

#include "remoting.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: zolm-soak-journal ADDRESS FIRST_DATE COUNT\n";
        return 2;
    }
    const std::string address = argv[1];
    const std::int64_t firstDate = std::stoll(argv[2]);
    const std::int64_t count = std::stoll(argv[3]);

    uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    if (UVO_FAILED(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref())) ||
        UVO_FAILED(stand_in_test::Connect(factory.get(), address, connection, 30000))) {
        std::cerr << "cannot connect to " << address << "\n";
        return 1;
    }
    const auto storer = stand_in_test::Fetch<qmx::IEventStorer>(connection.get());
    if (!storer) {
        std::cerr << "no event store\n";
        return 1;
    }

    std::vector<std::uint8_t> seen(static_cast<std::size_t>(count), 0);
    std::uint64_t rows = 0;
    std::uint64_t repeated = 0;
    double firstPageMs = 0;
    double slowestPageMs = 0;
    const auto start = Clock::now();
    for (std::uint32_t offset = 0;; offset += 100) {
        qmx::QueryFilter filter;
        filter.order = qmx::query::kEventIdDescending;
        filter.limit = 100;
        filter.offset = offset;
        uvo::types::vector_t<qmx::Event> page;
        uvo::optional_t<uvo::types::string16_t> info;
        const auto before = Clock::now();
        const result_t result = storer->Query(filter, page, info);
        const double pageMs = Ms(Clock::now() - before);
        if (UVO_FAILED(result)) {
            std::cerr << "query at offset " << offset << " failed: 0x" << std::hex << result << "\n";
            return 1;
        }
        if (offset == 0)
            firstPageMs = pageMs;
        slowestPageMs = std::max(slowestPageMs, pageMs);
        for (const qmx::Event& event : page) {
            ++rows;
            const std::int64_t index = event.date - firstDate;
            if (index < 0 || index >= count)
                continue;
            if (seen[static_cast<std::size_t>(index)]++)
                ++repeated;
        }
        if (page.size() < 100)
            break;
    }
    std::int64_t missing = 0;
    for (std::uint8_t s : seen)
        missing += s == 0;
    std::cout << "journal rows " << rows << ", first page of 100 in " << firstPageMs << " ms, slowest page "
              << slowestPageMs << " ms, all pages in " << Ms(Clock::now() - start) << " ms; flooded events missing "
              << missing << ", repeated " << repeated << std::endl;
    return missing == 0 && repeated == 0 ? 0 : 1;
}
