#include <qmx_common/ini_values.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <boost/property_tree/ini_parser.hpp>

#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace pt = boost::property_tree;
using qmx::loader::ReadBoolValue;
using qmx::loader::ReadHexValue;

pt::ptree TreeWith(const char* value)
{
    pt::ptree tree;
    if (value)
        tree.put("Section.Key", value);
    return tree;
}

// Callers tell "absent" from every value, so none and a value are kept apart here.
TEST(IniValues, HexReadsWhatStoiReadsWithinTheSignedRange)
{
    const struct {
        const char* text;
        boost::optional<std::uint32_t> expected;
    } cases[] = {
        {nullptr, boost::none}, {"", boost::none},         {"0", 0u},
        {"0x1f", 0x1Fu},        {"1F", 0x1Fu},              {"  10g", 0x10u},
        {"-1", 0xFFFFFFFFu},    {"7fffffff", 0x7FFFFFFFu}, {"80000000", boost::none},
        {"x", boost::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no key)");
        EXPECT_EQ(ReadHexValue(TreeWith(c.text), "Section.Key"), c.expected);
    }
}

TEST(IniValues, SwitchWordsInAnyCaseAndNothingElse)
{
    const struct {
        const char* text;
        boost::optional<bool> expected;
    } cases[] = {
        {nullptr, boost::none}, {"", boost::none},   {"yes", true},          {"TRUE", true},
        {"1", true},            {"No", false},       {"false", false},       {"0", false},
        {"on", boost::none},    {"01", boost::none}, {" yes", boost::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no key)");
        EXPECT_EQ(ReadBoolValue(TreeWith(c.text), "Section.Key"), c.expected);
    }
}

TEST(IniValues, MissingFileLeavesTheTreeAndABadOneThrows)
{
    zolm_test::TempDir dir;
    pt::ptree tree = TreeWith("kept");
    qmx::loader::ReadIniIfExists(dir.File("absent.ini"), tree);
    EXPECT_EQ(tree.get<std::string>("Section.Key"), "kept");

    std::ofstream(dir.File("good.ini")) << "[General]\nA=1\n";
    pt::ptree read;
    qmx::loader::ReadIniIfExists(dir.File("good.ini"), read);
    EXPECT_EQ(read.get<std::string>("General.A"), "1");

    std::ofstream(dir.File("bad.ini")) << "[General]\nno equals sign\n";
    EXPECT_THROW(qmx::loader::ReadIniIfExists(dir.File("bad.ini"), read), pt::ini_parser_error);
    ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0700), 0);
    EXPECT_THROW(qmx::loader::ReadIniIfExists(dir.File("folder.ini"), read), pt::ini_parser_error);
}

} // namespace
