// The command objects' output of an event is the event printer's line mode, chained like any
// other stream output.

#include <remote_actions/event_output.h>

#include <qmx_common/tools/event_printer.h>

#include <types/enum_registry.h>

#include <make_event.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qmx::remote_actions::operator<<;
using uvo::types::variant_t;
using zolm_test::AddField;
using zolm_test::EventId;
using zolm_test::MakeEvent;

std::string Printed(const qmx::Event& event)
{
    std::ostringstream out;
    qmx::tools::PrintEvent(event, 0, out);
    return out.str();
}

std::vector<qmx::Event> Events()
{
    std::vector<qmx::Event> events;
    events.push_back(MakeEvent(0));
    // A user as initiator, an enumeration field, an escaped path and a settings text.
    qmx::Event full = MakeEvent(1, EventId{77});
    full.initiator = 1;
    full.severity = 2;
    qmx::InitiatorInfo who;
    who.userId = 1000;
    who.userName = uvo::types::string16_t(u"alice");
    full.initiatorInfo.emplace(std::move(who));
    AddField(full, qmx::types::AdditionalName::Path, variant_t(uvo::types::string8_t("/home/a\tb")));
    AddField(full, qmx::types::AdditionalName::Settings, variant_t(uvo::types::string8_t("[S]\nk=v\n")));
    AddField(full, qmx::types::AdditionalName::FileName, variant_t(uvo::types::string8_t(std::string(3000, 'f').c_str())));
    events.push_back(std::move(full));
    return events;
}

class EventOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST_F(EventOutputTest, WritesThePrintersLineMode)
{
    for (const qmx::Event& event : Events()) {
        std::ostringstream out;
        out << event;
        EXPECT_EQ(out.str(), Printed(event));
        // The line mode never cuts a file name; the object mode would.
        EXPECT_EQ(out.str().find("<Cut out"), std::string::npos);
    }
}

TEST_F(EventOutputTest, ChainsWithOtherOutput)
{
    const std::vector<qmx::Event> events = Events();
    std::ostringstream out;
    out << "before\n" << events[0] << events[1] << "after";
    EXPECT_EQ(out.str(), "before\n" + Printed(events[0]) + Printed(events[1]) + "after");
}

} // namespace
