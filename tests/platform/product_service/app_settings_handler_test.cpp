// The stand-in's application-settings handler over both transports: reads (and refusals
// by role), changes with their answers and messages, and event 23 after a change.

#include "stand_in_support.h"

#include <stand_in_service.h>

#include <types/app_settings.h>
#include <types/localization.h>
#include <types/services/app_settings_handler.h>
#include <types/services/event_subscriber.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using stand_in_test::Fetch;
using stand_in_test::RecordingReceiver;
using zolm_test::StandInService;
using zolm_test::StandInTransport;

// Checks settings reads and changes made through a remotely located handler against the state held
// in the service's core. googletest builds a new fixture, and with it a new StandInService on the
// transport given as parameter, for each test, so no setting carries over from one test to
// another. A test prepares or inspects state directly through service.Core().appSettings() and
// sends the call under test through Handler() or Change(). Comparing both sides shows that a call
// took effect in the service and did not merely return the right code.
class AppSettingsHandlerTest : public ::testing::TestWithParam<StandInTransport> {
protected:
    // Asks for a locator and the interface anew on each call and keeps neither in the fixture.
    // Without a locator the returned pointer is empty.
    uvo::objptr_t<qmx::IAppSettingsHandler> Handler()
    {
        uvo::objptr_t<qmx::IAppSettingsHandler> handler;
        auto remote = service.RemoteLocator();
        if (remote)
            uvo::GetInterface(remote.get(), handler.Ref());
        return handler;
    }

    // Wraps a single name and value into a change list addressed by the serialization id of
    // AppSettings and returns the handler's code unchanged. The arguments are C strings, so a text
    // with a zero byte inside cannot go through here.
    result_t Change(const char* name, const char* value, bool acceptWun, qmx::ValidationMessages* messages = nullptr)
    {
        qmx::settings::SettingsChangeList list;
        list.settingsId = qmx::settings::AppSettings::kSerId;
        list.AddChange(name, value);
        qmx::AppSettingsChangeOptions options;
        options.acceptWun = acceptWun;
        // The handler takes its messages by reference, so a caller that passes no pointer still
        // needs an object to be filled. This one is dropped on return.
        qmx::ValidationMessages local;
        return Handler()->SetAppSettings(list, messages ? *messages : local, options);
    }

    StandInService service{GetParam()};
};

TEST_P(AppSettingsHandlerTest, ReadsTheSettingsAsADescribedRecord)
{
    // Set in the core and not through the handler, so that the test of reading does not depend on
    // changes working.
    service.Core().appSettings().SetTraceLevel(3);
    service.Core().appSettings().SetWunUsage(2);
    uvo::any_struct_t settings;
    ASSERT_EQ(Handler()->GetAppSettings(settings), uvo::sOk);
    // The answer is type-erased and has to be cast back to AppSettings before its fields can be
    // read.
    const auto* read = uvo::anydescrptr_cast<qmx::settings::AppSettings>(settings);
    EXPECT_EQ(read->TraceLevel, 3u);
    EXPECT_EQ(read->WunUsage, 2u);
    EXPECT_EQ(read->TraceFolder, uvo::types::string16_t(u"/var/log/morvantis/zolm/"));
}

TEST_P(AppSettingsHandlerTest, RefusesReadsForTheNamedRole)
{
    // Both lines are needed: the first ties the refusal to a role, the second gives the caller
    // that role.
    service.Core().appSettings().RefuseReadsFor(qmx::role_bits::kAuditor);
    service.Core().roles().SetDefaultRole(qmx::role_bits::kAuditor);
    uvo::any_struct_t settings;
    EXPECT_EQ(Handler()->GetAppSettings(settings), uvo::errors::eAccessDenied);
    // A refused read must leave the output without a record, which shows as type id 0.
    EXPECT_EQ(settings.serid(), 0u);
}

TEST_P(AppSettingsHandlerTest, AChangeAppliesAndIsAnnounced)
{
    auto connection = service.Connect();
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    uvo::objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    // Subscribing has to come before the change, so that the event it causes finds a receiver.
    ASSERT_EQ(subscriber->Subscribe(receiver.get(), qmx::EventFilter()), uvo::sOk);

    // The value travels as text and is stored as a number: "MediumDetailed" becomes 3, where
    // "Detailed" becomes 2 in the tests below.
    EXPECT_EQ(Change("TraceLevel", "MediumDetailed", false), uvo::sOk);
    EXPECT_EQ(service.Core().appSettings().Settings().TraceLevel, 3u);
    // The event may arrive after the change has returned, so its type is compared once it is
    // there.
    ASSERT_TRUE(receiver->WaitFor(1));
    EXPECT_EQ(receiver->Types(), std::vector<std::uint32_t>{23u});
    subscriber->Unsubscribe(receiver.get());
}

// One step of a sequence: the change to send, the code it must return and the WunUsage that must
// hold afterwards.
struct ChangeCase {
    const char* name;
    const char* value;
    bool acceptWun;
    std::uint32_t code;
    std::uint32_t wunAfter;
};

TEST_P(AppSettingsHandlerTest, CloudNetworkChangesNeedTheStatementAccepted)
{
    // The rows share one service and their order matters, since each starts from the WunUsage the
    // row before it left. It goes 0 (refused), 2 (Basic), 1 (Extended), 0 (No), and the two
    // unknown values leave it at 0. The third row passes without acceptance because the second
    // already switched the usage on.
    const ChangeCase cases[] = {
        {"UseWUN", "Basic", false, 0xAD280009u, 0},   // switching on needs the acceptance
        {"UseWUN", "Basic", true, 0, 2},
        {"UseWUN", "Extended", false, 0, 1},          // already on: a change of kind
        {"UseWUN", "No", false, 0, 0},
        {"UseWUN", "Sometimes", true, 0x2D280003u, 0},
        {"TraceLevel", "Loud", false, 0x2D280003u, 0},
    };
    for (const auto& c : cases) {
        // Compared as unsigned, because a literal such as 0xAD280009 does not fit a signed 32-bit
        // value.
        EXPECT_EQ(static_cast<std::uint32_t>(Change(c.name, c.value, c.acceptWun)), c.code) << c.name << c.value;
        EXPECT_EQ(service.Core().appSettings().Settings().WunUsage, c.wunAfter) << c.name << c.value;
    }
}

// A name is the whole text, zero bytes included: "TraceLevel\0x" names no setting (taken
// and ignored, as any unknown name), "Detailed\0" is no trace level.
TEST_P(AppSettingsHandlerTest, ZeroBytesInsideNamesAndValuesAreTheirsToo)
{
    // Holds string views because they carry their length; a const char* would end at the first
    // zero byte and make these rows equal to the plain ones.
    struct Case {
        std::string_view name;
        std::string_view value;
        std::uint32_t code;
        std::uint32_t traceAfter;
        std::uint32_t wunAfter;
    };
    using namespace std::string_view_literals;
    // The last row is the control: the same name and value without zero bytes do set trace level
    // 2, so the zeros in the rows before it are what kept the settings at 0.
    const Case cases[] = {
        {"TraceLevel\0x"sv, "Detailed"sv, 0, 0, 0},
        {"TraceLevel"sv, "Detailed\0"sv, 0x2D280003u, 0, 0},
        {"TraceLevel"sv, "Detailed\0Detailed"sv, 0x2D280003u, 0, 0},
        {"UseWUN\0"sv, "Extended"sv, 0, 0, 0},
        {"UseWUN"sv, "Extended\0"sv, 0x2D280003u, 0, 0},
        {"TraceLevel"sv, "Detailed"sv, 0, 2, 0},
    };
    for (const auto& c : cases) {
        qmx::settings::SettingsChangeList list;
        list.settingsId = qmx::settings::AppSettings::kSerId;
        list.AddChange(uvo::types::string8_t(c.name), uvo::types::string8_t(c.value));
        qmx::AppSettingsChangeOptions options;
        // Accepted throughout, so that no UseWUN row can be refused for want of acceptance instead
        // of for its text.
        options.acceptWun = true;
        qmx::ValidationMessages messages;
        const std::string what = std::string(c.name) + "=" + std::string(c.value);
        EXPECT_EQ(static_cast<std::uint32_t>(Handler()->SetAppSettings(list, messages, options)), c.code) << what;
        EXPECT_EQ(service.Core().appSettings().Settings().TraceLevel, c.traceAfter) << what;
        EXPECT_EQ(service.Core().appSettings().Settings().WunUsage, c.wunAfter) << what;
    }
}

TEST_P(AppSettingsHandlerTest, QueuedAnswersCarryTheirMessages)
{
    qmx::ValidationMessages why;
    why.push_back(qmx::TrMessage(qmx::Msg(94)));
    why.back().args.push_back(qmx::TrArgument(uvo::types::string8_t("x.ini")));
    // The queued answer serves one call: the first change gets it and applies nothing, the
    // identical second one is handled normally and sets level 2.
    service.Core().appSettings().QueueAnswer(qmx::app_settings_result::kBlockedByPolicy, why);
    qmx::ValidationMessages messages;
    EXPECT_EQ(Change("TraceLevel", "Detailed", false, &messages), qmx::app_settings_result::kBlockedByPolicy);
    // Compared as rendered text, which covers the message and its argument together.
    EXPECT_EQ(qmx::tr(messages), qmx::tr(why));
    EXPECT_EQ(service.Core().appSettings().Settings().TraceLevel, 0u);
    EXPECT_EQ(Change("TraceLevel", "Detailed", false), uvo::sOk);
    EXPECT_EQ(service.Core().appSettings().Settings().TraceLevel, 2u);
}

INSTANTIATE_TEST_SUITE_P(Transports, AppSettingsHandlerTest, zolm_test::kBothTransports, zolm_test::TransportName);

} // namespace
