/*
 * Fills the start-up record from two INI trees and a one-line id file, and picks the folder that
 * traces go to. The LoadProductConfiguration overloads lead to LoadStartupData, which reads the
 * trees and hands them to ReadProductConfig, and to ChooseTraceFolder. Fields whose key is absent
 * keep the value the record already had, so StartupData's initialisers serve as the defaults.
 * Errors while reading end in LoadStartupData and do not reach its callers. The locale step is
 * separate and works on the same record.
 */
#include <qmx_common/product_configuration.h>

#include <qmx_common/process_tools.h>
#include <qmx_common/ui_language.h>

#include <types/app_settings.h>
#include <types/product_constants.h>

#include <uvo/text/cast.h>
#include <uvo/text/hex.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/find.hpp>

#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qmx {
namespace loader {

namespace pt = boost::property_tree;

namespace {

// get_optional yields nothing both for a missing key and for text that does not convert to T, so a
// malformed number also leaves the field alone: ExecArgMax stays 1.
template <class T>
void ApplyNumber(const pt::ptree& tree, const char* path, T& field)
{
    if (const auto value = tree.get_optional<T>(path))
        field = *value;
}

void ApplyHex(const pt::ptree& tree, const char* path, std::uint32_t& field)
{
    if (const auto value = ReadHexValue(tree, path))
        field = *value;
}

void ApplyBool(const pt::ptree& tree, const char* path, bool& field)
{
    if (const auto value = ReadBoolValue(tree, path))
        field = *value;
}

// Strips one enclosing pair of double quotes: the four characters "ab" with their quotes become
// ab, and a pair with nothing inside becomes empty. The size check keeps a lone quote, which is
// both front and back, from being taken for a pair.
std::string Unquoted(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

void ApplyText(const pt::ptree& tree, const char* path, uvo::types::string8_t& field)
{
    if (const auto value = tree.get_optional<std::string>(path))
        field = uvo::text::Cast<uvo::types::string8_t>(Unquoted(*value));
}

// A missing file, one that cannot be opened and one with a blank first line all give an empty
// string, which ReadProductConfig treats as no id.
std::string ReadMachineIdLine(const std::string& path)
{
    struct stat st {};
    if (UVO_FAILED(StatPath(path.c_str(), &st)))
        return std::string();
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

ProductConfigurationFiles DefaultProductConfigurationFiles()
{
    return {paths::kMainConfigurationFile, paths::kAgreementsFile, paths::kMachineIdFile};
}

Guid ParseGuid(const std::string& text)
{
    return uvo::text::ParseGuid(text);
}

// The order matters when something throws: a bad machine id file, for example, leaves the locale
// set but the fwmarks, environment and inotify limits at their previous values.
void ReadProductConfig(const pt::ptree& mainConfig, const pt::ptree& agreements, StartupData& data,
                       const std::string& machineIdFile)
{
    ApplyNumber(mainConfig, "General.ExecArgMax", data.ExecArgMax);
    ApplyNumber(mainConfig, "General.ExecEnvMax", data.ExecEnvMax);

    const std::string eulaIds = agreements.get<std::string>("AcceptedAgreement.EulaId", std::string());
    // A case-insensitive substring search, so the value may hold several ids. This field is
    // assigned in every case: a missing EulaId gives an empty text and therefore false.
    data.EulaAccepted = !boost::algorithm::ifind_first(eulaIds, kAgreementId).empty();

    ApplyText(mainConfig, "General.PackageType", data.PackageType);
    ApplyBool(mainConfig, "General.UseFanotify", data.UseFanotify);

    ApplyText(mainConfig, "General.Locale", data.Locale);
    {
        std::string language;
        std::string languageWithCountry;
        // Must follow the Locale key. It also runs when that key is absent, so Language is then
        // derived from the locale already in the record.
        tools::ParseLocale(data.Locale.c_str(), language, languageWithCountry);
        data.Language = uvo::text::Cast<uvo::types::string8_t>(tools::ConvertToSupportedLang(language));
    }

    ApplyNumber(mainConfig, "Watchdog.PingInterval", data.WatchdogPingInterval);

    // A product without a machine id file yet has no id; the rest still applies.
    const std::string machineId = ReadMachineIdLine(machineIdFile);
    if (!machineId.empty())
        data.PcId = ParseGuid(machineId);

    // Unlike the id file, a key that is present but empty is still parsed, and ParseGuid throws on
    // it.
    if (const auto value = mainConfig.get_optional<std::string>("General.MachineId"))
        data.MachineId = ParseGuid(*value);

    ApplyNumber(mainConfig, "General.ScanMemoryLimit", data.ScanMemoryLimit);
    ApplyBool(mainConfig, "General.CoreDumps", data.CoreDumps);
    ApplyBool(mainConfig, "General.StartupTraces", data.StartupTraces);
    ApplyBool(mainConfig, "General.RevealSensitiveInfoInTraces", data.RevealSensitiveInfoInTraces);
    ApplyHex(mainConfig, "Network.WtpFwMark", data.WtpFwMark);
    ApplyHex(mainConfig, "Network.NtpFwMark", data.NtpFwMark);
    ApplyHex(mainConfig, "Network.BypassFwMark", data.BypassFwMark);
    ApplyHex(mainConfig, "Network.BypassNflogMark", data.BypassNflogMark);
    ApplyNumber(mainConfig, "Network.ProxyRouteTable", data.ProxyRouteTable);
    ApplyBool(mainConfig, "General.AdditionalDNSLookup", data.AdditionalDnsLookup);

    // Adds to the map instead of replacing it. A repeated key keeps its last value, and quotes
    // around a value are kept, since Unquoted is not applied here.
    if (const auto environment = mainConfig.get_child_optional("Environment")) {
        for (const auto& [key, value] : *environment)
            data.Environment[uvo::text::Cast<uvo::types::string16_t>(key)] =
                uvo::text::Cast<uvo::types::string16_t>(value.data());
    }

    ApplyNumber(mainConfig, "General.MaxInotifyWatches", data.MaxInotifyWatches);
    ApplyNumber(mainConfig, "General.MaxInotifyInstances", data.MaxInotifyInstances);
}

void LoadStartupData(StartupData& data, const ProductConfigurationFiles& files)
{
    try {
        pt::ptree mainConfig;
        pt::ptree agreements;
        ReadIniIfExists(files.mainFile, mainConfig);
        // If either read throws, ReadProductConfig is not reached and the record is unchanged.
        ReadIniIfExists(files.agreementsFile, agreements);
        // An empty main file means an unconfigured product: the agreements alone count for nothing.
        if (!mainConfig.empty())
            ReadProductConfig(mainConfig, agreements, data, files.machineIdFile);
    } catch (...) {
        // No tracer exists this early; the defaults (or what was read) stand.
    }
}

void LoadStartupData(StartupData& data)
{
    LoadStartupData(data, DefaultProductConfigurationFiles());
}

// Only Locale and LocaleApplied change here; Language keeps what ReadProductConfig derived. A
// failed attempt does not reset LocaleApplied.
void ApplyProcessLocale(StartupData& data, const char* lang)
{
    const std::string locale = lang ? lang : "en_US.UTF-8";
    if (UVO_SUCCEEDED(SetProcessLocale(locale.c_str())))
        data.LocaleApplied = true;
    data.Locale = uvo::text::Cast<uvo::types::string8_t>(locale);
}

void ChooseTraceFolder(qmx::settings::AppSettings& settings, uid_t uid)
{
    if (uid == 0) {
        const std::string folder = uvo::text::ToUtf8(settings.TraceFolder);
        // access checks with the real user id, the same id that the callers using getuid pass in.
        // Root without a writable folder falls through and gets the prefix followed by 0, just as
        // user 1000 gets it followed by 1000.
        if (::access(folder.c_str(), W_OK) == 0)
            return;
    }
    uvo::types::string16_t folder(paths::kUserTraceDirectoryPrefix);
    folder.append(uvo::text::Cast<uvo::types::string16_t>(std::to_string(static_cast<unsigned>(uid))));
    settings.TraceFolder = folder;
}

void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data,
                              const ProductConfigurationFiles& files, uid_t uid)
{
    if (data)
        LoadStartupData(*data, files);
    // Reached even when the configuration files are broken, because LoadStartupData swallows its
    // exceptions.
    ChooseTraceFolder(settings, uid);
}

void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data)
{
    LoadProductConfiguration(settings, data, DefaultProductConfigurationFiles(), ::getuid());
}

void LoadProductConfiguration(qmx::settings::AppSettings& settings)
{
    ChooseTraceFolder(settings, ::getuid());
}

// The caller's flag replaces the one in the record; without a record it has no effect.
void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data, bool localeApplied)
{
    LoadProductConfiguration(settings, data);
    if (data)
        data->LocaleApplied = localeApplied;
}

} // namespace loader
} // namespace qmx
