#include "qmx_common/tools/event_printer.h"

#include <types/enum_registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

namespace {

using qmx::types::AdditionalName;
using uvo::types::variant_t;

class EventPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        m_event.id = 42;
        m_event.type = 0;
        m_event.severity = 0;
        m_event.initiator = 2;
        m_event.date = 86400 + 3661;   // 1970-01-02 01:01:01
    }

    std::string Print(int mode) const
    {
        std::ostringstream out;
        qmx::tools::PrintEvent(m_event, mode, out);
        return out.str();
    }

    void Add(AdditionalName::Type name, variant_t value) { m_event.additionalFields.emplace_back(name, std::move(value)); }

    std::string Head(bool object) const
    {
        const std::string type = qmx::types::ToString(static_cast<qmx::types::EventName::Type>(0));
        const std::string initiator = qmx::types::ToString(static_cast<qmx::types::Initiator::Type>(2));
        const std::string level = qmx::types::ToString(static_cast<qmx::types::DangerLevel::Type>(0));
        if (!object)
            return "EventType=" + type + "\nEventId=42\nInitiator=" + initiator + "\nDate=1970-01-02 01:01:01\nDangerLevel=" + level;
        return "\"EventType\": \"" + type + "\",\"EventId\": \"42\",\"Initiator\": \"" + initiator +
               "\",\"Date\": \"1970-01-02 01:01:01\",\"DangerLevel\": \"" + level + "\"";
    }

    qmx::Event m_event;
};

TEST_F(EventPrinterTest, FiveItemsInBothModes)
{
    EXPECT_EQ(Print(0), Head(false) + "\n");
    EXPECT_EQ(Print(1), "{" + Head(true) + "}");
}

TEST_F(EventPrinterTest, UserInitiatorAddsNameAndId)
{
    m_event.initiator = 1;
    qmx::InitiatorInfo who;
    who.userId = 1000;
    who.userName = uvo::types::string16_t(u"alice");
    m_event.initiatorInfo.emplace(std::move(who));
    const std::string text = Print(0);
    EXPECT_NE(text.find("\nUserName=alice\nUserId=1000\nDate="), std::string::npos) << text;
    m_event.initiatorInfo = std::nullopt;
    EXPECT_EQ(Print(0).find("UserName"), std::string::npos);
}

TEST_F(EventPrinterTest, LongFileNamesAreCutOnlyInObjectMode)
{
    for (const std::size_t length : {std::size_t{2006}, std::size_t{2007}, std::size_t{5000}}) {
        m_event.additionalFields.clear();
        std::string name(length, 'm');
        name.replace(0, 3, "BEG");
        name.replace(length - 3, 3, "END");
        Add(AdditionalName::FileName, variant_t(uvo::types::string8_t(name.c_str())));
        const std::string object = Print(1);
        if (length == 2006) {
            EXPECT_NE(object.find(",\"FileName\": \"" + name + "\"}"), std::string::npos);
        } else {
            const std::string expected = ",\"FileName\": \"" + name.substr(0, 1003) + "...<Cut out " +
                                         std::to_string(length - 2006) + " bytes>..." + name.substr(length - 1003) + "\"}";
            EXPECT_NE(object.find(expected), std::string::npos) << length;
        }
        EXPECT_NE(Print(0).find("\nFileName=" + name + "\n"), std::string::npos) << length;
    }
}

TEST_F(EventPrinterTest, PathControlCharactersAreEscapedInBothModes)
{
    Add(AdditionalName::Path, variant_t(uvo::types::string8_t("/a\tb\nc\\d\"e")));
    EXPECT_NE(Print(0).find("\nPath=/a\\tb\\nc\\d\"e\n"), std::string::npos) << Print(0);
    EXPECT_NE(Print(1).find(",\"Path\": \"/a\\tb\\nc\\d\"e\"}"), std::string::npos) << Print(1);
}

TEST_F(EventPrinterTest, FieldValuesByKind)
{
    // A number that names nothing in its field's enumeration gives an empty text; one
    // whose field is no enumeration stays a number.
    Add(AdditionalName::FileName, variant_t(std::uint32_t{7}));
    Add(AdditionalName::Path, variant_t(std::int64_t{-5}));
    variant_t guid;
    guid.emplace<uvo::types::variant_kind::Guid>();
    Add(AdditionalName::ModuleName, std::move(guid));
    const std::string text = Print(0);
    EXPECT_NE(text.find("\nFileName=7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=-5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nModuleName=<CORRUPTED>\n"), std::string::npos) << text;
}

TEST_F(EventPrinterTest, SettingsTextBecomesMembers)
{
    Add(AdditionalName::Settings, variant_t(uvo::types::string8_t("[General]\nA=1\n  B = 2 \nraw line\n")));
    EXPECT_NE(Print(0).find("\n[General]\nA=1\n  B = 2 \nraw line\n\n"), std::string::npos) << Print(0);
    EXPECT_NE(Print(1).find(",\"General.A\": \"1\",\"General.B\": \"2\"raw line}"), std::string::npos) << Print(1);
}

TEST_F(EventPrinterTest, UnsupportedModeWritesNothing)
{
    std::ostringstream out;
    EXPECT_THROW(qmx::tools::PrintEvent(m_event, 2, out), boost::io::too_many_args);
    EXPECT_EQ(out.str(), "");
}

TEST(IniTextToPairs, SectionsKeysAndRawLines)
{
    const std::string text = "top=0\n[S]\nk = v\n\n=bad\n[[T]]\nx=1=2\n";
    EXPECT_EQ(qmx::tools::IniTextToPairs(text, ',', boost::format("%1%:%2%")), "top:0,S.k:v=bad,T.x:1=2");
    EXPECT_EQ(qmx::tools::IniTextToPairs(text, 0, boost::format("<%1%|%2%>")), "<top|0><S.k|v>=bad<T.x|1=2>");
    EXPECT_EQ(qmx::tools::IniTextToPairs("", ',', boost::format("%1%%2%")), "");
}

} // namespace
