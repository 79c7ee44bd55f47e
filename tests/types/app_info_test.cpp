/*
 * Checks the application record and the protection state that contains it as plain values: what a
 * fresh one holds, what a copy carries over, and what replacing one part leaves alone. The tests
 * share no state, only a helper that turns the library's string into a std::string for comparison.
 */
#include <types/app_info.h>
#include <types/protection_state.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using qmx::AppInfo;
using qmx::gui::ProtectionStateInfo;

std::string Text(const uvo::types::string8_t& s)
{
    return {s.data(), s.size()};
}

TEST(AppInfo, DefaultRecordReadsAsNothingKnown)
{
    const AppInfo info;
    EXPECT_EQ(Text(info.version), "3.3.99.50");
    EXPECT_EQ(info.lastUpdateTime, 0u);
    EXPECT_EQ(info.lastMyCompScanTime, 0u);
    EXPECT_FALSE(info.rollbackAvailable);
    EXPECT_EQ(info.basesInfo.state, qmx::bases_state::kNotLoaded);
    EXPECT_FALSE(qmx::IsBasesLoaded(info.basesInfo));
    EXPECT_EQ(info.basesInfo.time, 0u);
    EXPECT_EQ(info.patchState, 0u);
    EXPECT_TRUE(info.carried2.empty());
    // These three start at 1, so a record merely filled with zeros would fail here.
    EXPECT_EQ(info.carried28, 1u);
    EXPECT_EQ(info.carried30, 1u);
    EXPECT_EQ(info.carried32, 1u);
    for (const auto& component : info.components) {
        EXPECT_EQ(component.availability, 0u);
        EXPECT_FALSE(component.enabled);
    }
    EXPECT_FALSE(info.isOASEnabled());
    // Written as a literal, so that a changed interface id fails the test.
    EXPECT_EQ(qmx::IAppInfoProvider::iid, 0x679B17DCu);
}

TEST(AppInfo, CopyTakesEveryMember)
{
    AppInfo source;
    source.version = "3.3.100.1";
    // Out-of-date bases still count as loaded, which the copy is checked for below.
    source.basesInfo = {qmx::bases_state::kOutOfDate, 133000000000000000ull};
    source.components[0].enabled = true;
    source.components[12] = {4, true};
    source.carried2.emplace_back(qmx::Msg(160));
    source.carried20 = "carried text beyond the inline buffer";

    const AppInfo copy(source);
    EXPECT_EQ(Text(copy.version), "3.3.100.1");
    EXPECT_TRUE(qmx::IsBasesLoaded(copy.basesInfo));
    EXPECT_EQ(copy.basesInfo.time, 133000000000000000ull);
    EXPECT_TRUE(copy.isOASEnabled());
    EXPECT_EQ(copy.components[12].availability, 4u);
    // Must stop the test on failure, because the next line indexes element 0.
    ASSERT_EQ(copy.carried2.size(), 1u);
    EXPECT_EQ(copy.carried2[0].msg, qmx::Msg(160));
    EXPECT_EQ(Text(copy.carried20), "carried text beyond the inline buffer");
}

TEST(ProtectionStateInfo, DefaultReadsAsNotLoadedNeverScannedAndNotUpdating)
{
    const ProtectionStateInfo state;
    EXPECT_FALSE(qmx::IsBasesLoaded(state.appInfo.basesInfo));
    EXPECT_EQ(state.appInfo.lastMyCompScanTime, 0u);
    EXPECT_FALSE(state.appInfo.isOASEnabled());
    // A task nobody has filled in reads as state 7, not 0.
    EXPECT_EQ(state.updateTaskInfo.state, 7u);
    EXPECT_EQ(state.updateTaskInfo.startTime, 0);
    EXPECT_FALSE(state.updateTaskInfo.canBeStarted);
}

TEST(ProtectionStateInfo, PartsAreReplacedWhole)
{
    ProtectionStateInfo state;
    qmx::gui::TaskInfo update;
    update.taskId = 6;
    update.state = 1;
    update.taskName = uvo::types::string16_t(u"Update");
    state.updateTaskInfo = update;

    const ProtectionStateInfo copy(state);
    EXPECT_EQ(copy.updateTaskInfo.taskId, 6u);
    EXPECT_EQ(copy.updateTaskInfo.state, 1u);
    // Replacing the update task must leave its neighbour, the application record, at its defaults.
    EXPECT_EQ(Text(copy.appInfo.version), "3.3.99.50");
}

} // namespace
