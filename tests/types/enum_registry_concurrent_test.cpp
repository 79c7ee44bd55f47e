// Its own executable, so that the threads below are the registry's very first users.
#include <types/enum_registry.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qmx::types {
namespace {

TEST(EnumNameRegistryConcurrent, FirstUseFromManyThreadsBuildsOneRegistry)
{
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    std::vector<const EnumNameRegistry*> seen(kThreads, nullptr);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            // Alternate the entry points, so that each of them may be the one that builds.
            switch (t % 4) {
            case 0: failures[t] += FromString<TaskState>("stopped") != TaskState::Stopped; break;
            case 1: failures[t] += ToString(EventName::DriveUnblocked) != "DriveUnblocked"; break;
            case 2: failures[t] += FromString("TraceLevel", "detailed") != "2"; break;
            default: failures[t] += ValueTextToName("EventType", "92") != "DenylistGracePeriod"; break;
            }
            seen[t] = &EnumNameRegistry::Instance();
            for (int i = 0; i < 1000; ++i) {
                failures[t] += ToString(AdditionalName::ServerAddress) != "ServerAddress";
                failures[t] += FromString<DeviceClass>("smartcardreader") != DeviceClass::SmartCardReader;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        EXPECT_EQ(seen[t], seen[0]);
    }
}

} // namespace
} // namespace qmx::types
