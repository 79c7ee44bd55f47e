// The status panel and protection issues models while product events arrive on another
// thread and the GUI thread ticks: the change marks the two threads share. No service is
// reached here (each tick's reading fails and is caught), so only the models' own state
// is in play; `make tsan` runs this file.

#include <gui/app_info/app_info_model.h>
#include <gui/protection_info/protection_state_model.h>

#include <make_event.h>
#include <qt_test_app.h>

#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace zolm_test;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("status_models_thread_test"));

constexpr int kRounds = 200;

TEST(StatusModelsThreadTest, AppInfoMarkFromAnotherThreadWhileTicking)
{
    std::atomic<std::time_t> now{1'700'000'000};
    qmx::gui::AppInfoModel model(nullptr, [&] { return now.load(); });
    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int i = 0; i < kRounds; ++i) {
            now.fetch_add(1);
            EXPECT_EQ(model.OnEvent(MakeEvent(qmx::types::EventName::ApplicationSettingsChanged)), 0);
        }
        done.store(true);
    });
    while (!done.load())
        model.UpdateAppInfo();
    events.join();
    // The last tick may have come after the last event: one more, then the tick's turn.
    model.OnEvent(MakeEvent(qmx::types::EventName::BasesApplied));
    EXPECT_EQ(model.LastUpdateTime(), now.load());
    model.UpdateAppInfo();
    EXPECT_EQ(model.LastUpdateTime(), 0) << "a tick takes the mark";
    EXPECT_EQ(model.dangerLevel(), qmx::gui::AppInfoModel::Critical) << "no service: critical";
}

TEST(StatusModelsThreadTest, ProtectionMarkFromAnotherThreadWhileTicking)
{
    std::atomic<std::int64_t> now{0};
    qmx::gui::ProtectionStateModel model(nullptr, [&] { return now.load(); });
    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int i = 0; i < kRounds; ++i) {
            qmx::Event event = MakeEvent(qmx::types::EventName::TaskStateChanged);
            AddField(event, qmx::types::AdditionalName::TaskName, uvo::types::variant_t(uvo::types::string16_t(u"Update")));
            EXPECT_EQ(model.OnEvent(event), 0);
            EXPECT_EQ(model.OnEvent(MakeEvent(qmx::types::EventName::ObjectSavedToBackup)), 0);
        }
        done.store(true);
    });
    while (!done.load()) {
        now.fetch_add(1'000'000'000);
        ASSERT_TRUE(QMetaObject::invokeMethod(&model, "UpdateProtectionStateInfo"));
    }
    events.join();
    EXPECT_EQ(model.rowCount(), 0) << "no service: no rows";
}

} // namespace
