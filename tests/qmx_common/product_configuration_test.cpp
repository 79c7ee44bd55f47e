/*
 * Tests how start-up settings are read from three files, a main ini file, an agreements ini file
 * and a machine id file, into a StartupData record. ConfigurationTest writes these files into a
 * temporary directory and loads them into a fresh record, so a value that was not applied shows up
 * as its default. Other tests cover GUID parsing, the choice of the trace folder by user id, and
 * ApplyProcessLocale, which changes the process locale, LC_ALL and the record together. Much of
 * the checking is about how far a load gets when one input is missing or malformed.
 */
#include <qmx_common/product_configuration.h>

#include <types/app_settings.h>

#include <uvo/text/cast.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qmx::loader::StartupData;

using zolm_test::TempDir;

class ConfigurationTest : public ::testing::Test {
protected:
    // Each writer replaces the whole file. A file that a test never writes does not exist, which
    // is a case of its own for the loader.
    void Main(const std::string& text) { std::ofstream(m_files.mainFile) << text; }
    void Agreements(const std::string& text) { std::ofstream(m_files.agreementsFile) << text; }
    void MachineId(const std::string& text) { std::ofstream(m_files.machineIdFile) << text; }

    // Starts from a new record each time, so nothing from an earlier load can hide a setting that
    // was skipped.
    StartupData Load()
    {
        StartupData data;
        qmx::loader::LoadStartupData(data, m_files);
        return data;
    }

    // Must be declared before m_files, whose initializer asks it for the three paths.
    TempDir m_dir;
    qmx::loader::ProductConfigurationFiles m_files{m_dir.File("zolm.ini"), m_dir.File("agreements.ini"),
                                                   m_dir.File("pcid")};
};

std::string Text(const uvo::types::string8_t& s) { return std::string(s.data(), s.size()); }

// The bytes follow the order of the digits in the text, with no swapping in the first three
// groups: "01234567" becomes 01 23 45 67.
const qmx::loader::Guid kGuidBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                      0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
// Upper and lower case are mixed on purpose; both must parse to the same bytes.
constexpr char kGuidText[] = "01234567-89AB-cdef-0123-456789abcdef";

// One key of the main file, its value, and what the record shows afterwards.
struct ValueCase {
    const char* section;
    const char* key;
    const char* value;
    // Judges the whole record, so one row can check two fields, as the Locale rows do with Locale
    // and Language.
    std::function<bool(const StartupData&)> holds;
};

// Switches accept true, yes and 1, or false, no and 0, in any mix of case, and other text keeps
// the default: an empty CoreDumps stays on and "on" does not enable UseFanotify. Quotes are
// stripped only as a pair, so a lone quote remains. Locale also sets Language: ru_RU.UTF-8 gives
// "ru", while de_DE.UTF-8 gives "en".
TEST_F(ConfigurationTest, EveryValueFormIsReadOrCountsAsAbsent)
{
    // Decimal values may end in spaces but not in other text: "12abc" leaves ExecArgMax at its
    // default of 1. 3000000000 does not fit a signed 32-bit number, so PingInterval stays at 2000.
    // Hexadecimal values are looser about what follows, so "10g" reads as 0x10, but they too have
    // a signed 32-bit range: 7fffffff is accepted, 80000000 falls back to the default 0x100, and
    // -1 is stored as 0xFFFFFFFF.
    const ValueCase cases[] = {
        // decimal
        {"General", "ExecArgMax", "12", [](auto& d) { return d.ExecArgMax == 12u; }},
        {"General", "ExecArgMax", "12   ", [](auto& d) { return d.ExecArgMax == 12u; }},
        {"General", "ExecArgMax", "12abc", [](auto& d) { return d.ExecArgMax == 1u; }},
        {"General", "ExecArgMax", "", [](auto& d) { return d.ExecArgMax == 1u; }},
        {"General", "ExecEnvMax", "7", [](auto& d) { return d.ExecEnvMax == 7u; }},
        {"Watchdog", "PingInterval", "-30", [](auto& d) { return d.WatchdogPingInterval == -30; }},
        {"Watchdog", "PingInterval", "3000000000", [](auto& d) { return d.WatchdogPingInterval == 2000; }},
        {"General", "ScanMemoryLimit", "17179869184", [](auto& d) { return d.ScanMemoryLimit == 17179869184ull; }},
        {"Network", "ProxyRouteTable", "202", [](auto& d) { return d.ProxyRouteTable == 202u; }},
        {"General", "MaxInotifyWatches", "524288", [](auto& d) { return d.MaxInotifyWatches == 524288u; }},
        {"General", "MaxInotifyInstances", "x", [](auto& d) { return d.MaxInotifyInstances == 0u; }},
        // hexadecimal
        {"Network", "WtpFwMark", "0x1f", [](auto& d) { return d.WtpFwMark == 0x1Fu; }},
        {"Network", "WtpFwMark", "1f", [](auto& d) { return d.WtpFwMark == 0x1Fu; }},
        {"Network", "WtpFwMark", "80000000", [](auto& d) { return d.WtpFwMark == 0x100u; }},
        {"Network", "WtpFwMark", "-1", [](auto& d) { return d.WtpFwMark == 0xFFFFFFFFu; }},
        {"Network", "NtpFwMark", "zz", [](auto& d) { return d.NtpFwMark == 0x200u; }},
        {"Network", "BypassFwMark", "10g", [](auto& d) { return d.BypassFwMark == 0x10u; }},
        {"Network", "BypassNflogMark", "0X7fffffff", [](auto& d) { return d.BypassNflogMark == 0x7FFFFFFFu; }},
        // switch words
        {"General", "UseFanotify", "TRUE", [](auto& d) { return d.UseFanotify; }},
        {"General", "UseFanotify", "Yes", [](auto& d) { return d.UseFanotify; }},
        {"General", "UseFanotify", "1", [](auto& d) { return d.UseFanotify; }},
        {"General", "UseFanotify", "on", [](auto& d) { return !d.UseFanotify; }},
        {"General", "CoreDumps", "No", [](auto& d) { return !d.CoreDumps; }},
        {"General", "CoreDumps", "0", [](auto& d) { return !d.CoreDumps; }},
        {"General", "CoreDumps", "", [](auto& d) { return d.CoreDumps; }},
        {"General", "StartupTraces", "true", [](auto& d) { return d.StartupTraces; }},
        {"General", "RevealSensitiveInfoInTraces", "yes", [](auto& d) { return d.RevealSensitiveInfoInTraces; }},
        {"General", "AdditionalDNSLookup", "FALSE", [](auto& d) { return !d.AdditionalDnsLookup; }},
        {"General", "AdditionalDNSLookup", "true", [](auto& d) { return d.AdditionalDnsLookup; }},
        // texts with quotes removed
        {"General", "PackageType", "\"deb\"", [](auto& d) { return Text(d.PackageType) == "deb"; }},
        {"General", "PackageType", "rpm", [](auto& d) { return Text(d.PackageType) == "rpm"; }},
        {"General", "PackageType", "\"", [](auto& d) { return Text(d.PackageType) == "\""; }},
        {"General", "Locale", "\"ru_RU.UTF-8\"",
         [](auto& d) { return Text(d.Locale) == "ru_RU.UTF-8" && Text(d.Language) == "ru"; }},
        {"General", "Locale", "de_DE.UTF-8",
         [](auto& d) { return Text(d.Locale) == "de_DE.UTF-8" && Text(d.Language) == "en"; }},
        // GUID
        {"General", "MachineId", kGuidText, [](auto& d) { return d.MachineId == kGuidBytes; }},
        {"General", "MachineId", "{01234567-89ab-cdef-0123-456789abcdef}",
         [](auto& d) { return d.MachineId == kGuidBytes; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "." + c.key + "=" + c.value);
        // Each row gets a file with just its own key, for example "[General]", then
        // "ExecArgMax=12", so rows cannot influence each other.
        Main(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        EXPECT_TRUE(c.holds(Load()));
    }
}

TEST_F(ConfigurationTest, AgreementIsSearchedIgnoringCase)
{
    // The main file needs some content, because without it the agreements file would have no
    // effect.
    Main("[General]\nExecArgMax=2\n");
    Agreements("[AcceptedAgreement]\nEulaId=aaaa;5D169BB7-AC8D-418D-5C3C-21B2AF05C4FB;bbbb\n");
    EXPECT_TRUE(Load().EulaAccepted);
    Agreements("[AcceptedAgreement]\nEulaId=another-id\n");
    EXPECT_FALSE(Load().EulaAccepted);
    // A missing section or key counts as not accepted and is no error.
    Agreements("[Other]\nx=1\n");
    EXPECT_FALSE(Load().EulaAccepted);
}

TEST_F(ConfigurationTest, NoOrEmptyMainFileAppliesNothingFromEitherFile)
{
    Agreements("[AcceptedAgreement]\nEulaId=5d169bb7-ac8d-418d-5c3c-21b2af05c4fb\n");
    MachineId(std::string(kGuidText) + "\n");
    // The first pass has no main file at all, the second one of zero bytes. The agreements and the
    // machine id are well formed in both passes, yet neither may reach the record.
    for (bool createEmpty : {false, true}) {
        if (createEmpty)
            Main("");
        const StartupData data = Load();
        EXPECT_FALSE(data.EulaAccepted);
        EXPECT_EQ(data.PcId, qmx::loader::Guid{});
        EXPECT_EQ(Text(data.Language), "en");
    }
}

TEST_F(ConfigurationTest, UnreadableMainFileAppliesNothing)
{
    // Each bad file also holds a good ExecArgMax=5. Seeing the default of 1 shows that nothing is
    // kept from the part before the error.
    Main("[General]\nExecArgMax=5\nExecArgMax=6\n");
    EXPECT_EQ(Load().ExecArgMax, 1u) << "a duplicate key makes the whole file unreadable";
    Main("[General]\nExecArgMax=5\n[General]\nExecEnvMax=3\n");
    EXPECT_EQ(Load().ExecArgMax, 1u);
    Main("[General]\nExecArgMax=5\nno equals sign\n");
    EXPECT_EQ(Load().ExecArgMax, 1u);
    // A directory in the file's place exists but cannot be read as a file. That differs from an
    // absent agreements file, with which the main file is still applied.
    ASSERT_EQ(::mkdir(m_files.agreementsFile.c_str(), 0700), 0);
    Main("[General]\nExecArgMax=5\n");
    EXPECT_EQ(Load().ExecArgMax, 1u) << "an agreements file that cannot be read ends the step as well";
}

TEST_F(ConfigurationTest, MachineIdFile)
{
    Main("[General]\nScanMemoryLimit=1\n");
    // Only the first line counts, and the form with braces is accepted here too.
    MachineId("{" + std::string(kGuidText) + "}\nignored second line\n");
    StartupData data = Load();
    EXPECT_EQ(data.PcId, kGuidBytes);
    EXPECT_EQ(data.ScanMemoryLimit, 1u);

    // A carriage return before the newline is no GUID: the keys after it keep their defaults.
    MachineId(std::string(kGuidText) + "\r\n");
    data = Load();
    EXPECT_EQ(data.PcId, qmx::loader::Guid{});
    EXPECT_EQ(data.ScanMemoryLimit, 8192u);

    // A product without a machine id: the rest still applies.
    ASSERT_EQ(::unlink(m_files.machineIdFile.c_str()), 0);
    data = Load();
    EXPECT_EQ(data.PcId, qmx::loader::Guid{});
    EXPECT_EQ(data.ScanMemoryLimit, 1u);
}

TEST_F(ConfigurationTest, BadGuidEndsTheApplyingAtItsKey)
{
    Main("[General]\nExecArgMax=3\nMachineId=not-a-guid\nScanMemoryLimit=5\n[Network]\nWtpFwMark=1\n");
    // Load returns normally, so the bad GUID does not surface as an exception. ExecArgMax was
    // applied before the GUID and keeps 3, while ScanMemoryLimit and WtpFwMark come later and stay
    // at 8192 and 0x100.
    const StartupData data = Load();
    EXPECT_EQ(data.ExecArgMax, 3u);
    EXPECT_EQ(data.ScanMemoryLimit, 8192u);
    EXPECT_EQ(data.WtpFwMark, 0x100u);
}

TEST_F(ConfigurationTest, EnvironmentSectionKeepsEveryKey)
{
    Main("[Environment]\nHTTP_PROXY=http://proxy:3128\nTZ=UTC\n");
    const StartupData data = Load();
    // Checked first with ASSERT, because at() below throws when a key is missing.
    ASSERT_EQ(data.Environment.size(), 2u);
    // The key's case is preserved, and the colons and slashes in the value are kept as they are.
    EXPECT_EQ(uvo::text::ToUtf8(data.Environment.at(uvo::types::string16_t(u"HTTP_PROXY"))), "http://proxy:3128");
    EXPECT_EQ(uvo::text::ToUtf8(data.Environment.at(uvo::types::string16_t(u"TZ"))), "UTC");
}

TEST(ParseGuid, AcceptsExactlyTheTwoForms)
{
    EXPECT_EQ(qmx::loader::ParseGuid(kGuidText), kGuidBytes);
    // Besides the empty text these are one digit short, one digit long, a wrong separator, a
    // letter that is no hexadecimal digit, an unclosed brace and round brackets. Length,
    // separators, digits and braces must all fit.
    for (const char* bad : {"", "01234567-89ab-cdef-0123-456789abcde", "01234567-89ab-cdef-0123-456789abcdefa",
                            "01234567+89ab-cdef-0123-456789abcdef", "0123456g-89ab-cdef-0123-456789abcdef",
                            "{01234567-89ab-cdef-0123-456789abcdef", "(01234567-89ab-cdef-0123-456789abcdef)"}) {
        SCOPED_TRACE(bad);
        try {
            // Reaching the next line means the text was accepted. An exception of a type other
            // than runtime_error is not caught here and fails the test as well.
            qmx::loader::ParseGuid(bad);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bad guid syntax");
        }
    }
}

TEST(ChooseTraceFolder, RootKeepsAWritableFolderEveryoneElseGetsTheUserFolder)
{
    TempDir dir;
    qmx::settings::AppSettings settings;
    settings.TraceFolder = uvo::text::Cast<uvo::types::string16_t>(dir.Path() + "/");
    // The first rule needs a folder this process can really write to, so that part runs only where
    // access confirms it.
    if (::access(dir.Path().c_str(), W_OK) == 0) {
        qmx::loader::ChooseTraceFolder(settings, 0);
        EXPECT_EQ(uvo::text::ToUtf8(settings.TraceFolder), dir.Path() + "/");
    }
    // The folder has not changed and may still be writable; the user id alone decides. An ordinary
    // user gets a folder whose last part is that id.
    qmx::loader::ChooseTraceFolder(settings, 1000);
    EXPECT_EQ(uvo::text::ToUtf8(settings.TraceFolder), "/var/log/morvantis/zolm-user/1000");

    qmx::settings::AppSettings unwritable;
    unwritable.TraceFolder = uvo::text::Cast<uvo::types::string16_t>(dir.Path() + "/absent/");
    // Root is moved as well when its folder is missing, and its id makes the last part 0.
    qmx::loader::ChooseTraceFolder(unwritable, 0);
    EXPECT_EQ(uvo::text::ToUtf8(unwritable.TraceFolder), "/var/log/morvantis/zolm-user/0");
}

TEST_F(ConfigurationTest, LoadWithoutRecordStillChoosesTheTraceFolder)
{
    Main("[General]\nExecArgMax=4\n");
    qmx::settings::AppSettings settings;
    // The record is optional: with a null pointer the trace folder is still set for user 1000. The
    // second call passes a record and must fill it from the same files.
    qmx::loader::LoadProductConfiguration(settings, nullptr, m_files, 1000);
    EXPECT_EQ(uvo::text::ToUtf8(settings.TraceFolder), "/var/log/morvantis/zolm-user/1000");
    StartupData data;
    qmx::loader::LoadProductConfiguration(settings, &data, m_files, 1000);
    EXPECT_EQ(data.ExecArgMax, 4u);
}

} // namespace

namespace {

// Sets LC_ALL to the marker "before" ahead of each test, so a test can tell whether
// ApplyProcessLocale wrote to it.
class ProcessLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = std::setlocale(LC_ALL, nullptr);
        ::setenv("LC_ALL", "before", 1);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, m_locale.c_str());
        ::unsetenv("LC_ALL");
    }
    // Finds out whether a locale is installed by trying to set it, then puts the old one back. The
    // current name is copied first, because the trial call may overwrite the storage it points to.
    static bool SystemHas(const char* locale)
    {
        const std::string current = std::setlocale(LC_ALL, nullptr);
        const bool has = std::setlocale(LC_ALL, locale) != nullptr;
        std::setlocale(LC_ALL, current.c_str());
        return has;
    }
    std::string m_locale;
};

TEST_F(ProcessLocaleTest, UnsetLangGivesTheDefaultLocale)
{
    StartupData data;
    data.Locale = uvo::types::string8_t("from_the_file");
    // A null value stands for an unset LANG. The default replaces even the Locale already in the
    // record, and that text is set whether or not the system has the locale; LocaleApplied and
    // LC_ALL follow only when it does.
    qmx::loader::ApplyProcessLocale(data, nullptr);
    EXPECT_EQ(Text(data.Locale), "en_US.UTF-8");
    if (SystemHas("en_US.UTF-8")) {
        EXPECT_TRUE(data.LocaleApplied);
        EXPECT_STREQ(std::getenv("LC_ALL"), "en_US.UTF-8");
    } else {
        EXPECT_FALSE(data.LocaleApplied);
        EXPECT_STREQ(std::getenv("LC_ALL"), "before");
    }
}

TEST_F(ProcessLocaleTest, UnknownLocaleIsKeptAsTextButNotApplied)
{
    StartupData data;
    // The requested name stays in the record while the process keeps its old locale, so Locale
    // alone does not tell which one is in force; LocaleApplied does.
    qmx::loader::ApplyProcessLocale(data, "xx_NOWHERE.UTF-8");
    EXPECT_FALSE(data.LocaleApplied);
    EXPECT_STREQ(std::getenv("LC_ALL"), "before");
    EXPECT_EQ(Text(data.Locale), "xx_NOWHERE.UTF-8");
}

TEST_F(ProcessLocaleTest, EmptyLangSelectsCWithAnEmptyText)
{
    StartupData data;
    // An empty text differs from an unset one: it selects "C" and not the default. The marker in
    // LC_ALL is overwritten, not looked up, and the record keeps the empty text as given.
    qmx::loader::ApplyProcessLocale(data, "");
    EXPECT_TRUE(data.LocaleApplied);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_STREQ(std::getenv("LC_ALL"), "C");
    EXPECT_EQ(Text(data.Locale), "");
}

TEST_F(ConfigurationTest, ConfiguredLanguageOutlivesTheLangLocale)
{
    Main("[General]\nLocale=\"ru_RU.UTF-8\"\n");
    StartupData data = Load();
    // ApplyProcessLocale replaces Locale but leaves Language alone, so "ru", derived while the
    // file was loaded, survives the change to "C".
    qmx::loader::ApplyProcessLocale(data, "C");
    EXPECT_EQ(Text(data.Locale), "C");
    EXPECT_EQ(Text(data.Language), "ru");
}

} // namespace
