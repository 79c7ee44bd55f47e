#pragma once
// Reading the product configuration files into the start-up record, and choosing the
// process's trace folder for the user who runs it.

#include <qmx_common/ini_values.h>
#include <qmx_common/startup_data.h>

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace qmx {
namespace settings {
struct AppSettings;
} // namespace settings

namespace loader {

struct ProductConfigurationFiles {
    std::string mainFile;
    std::string agreementsFile;
    std::string machineIdFile;
};

// The installed product's files.
ProductConfigurationFiles DefaultProductConfigurationFiles();

// The agreement this program was built for.
constexpr char kAgreementId[] = "5d169bb7-ac8d-418d-5c3c-21b2af05c4fb";

// main's call: the files into `data` (when given; reading failures are swallowed), then
// the trace folder of `settings` for the real user.
void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data);
void LoadProductConfiguration(qmx::settings::AppSettings& settings);
void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data, bool localeApplied);
// The same with the files and the user given.
void LoadProductConfiguration(qmx::settings::AppSettings& settings, StartupData* data,
                              const ProductConfigurationFiles& files, uid_t uid);

// main's locale step: `lang` is the value of LANG (none when unset, giving "en_US.UTF-8";
// an empty value selects "C"). Sets the process locale and LC_ALL when the system has the
// locale, recording that in LocaleApplied; the record's locale text becomes the value in
// every case.
void ApplyProcessLocale(StartupData& data, const char* lang);

// The file step alone.
void LoadStartupData(StartupData& data);
void LoadStartupData(StartupData& data, const ProductConfigurationFiles& files);

// Root keeps a trace folder it can write; everyone else traces into the user folder.
void ChooseTraceFolder(qmx::settings::AppSettings& settings, uid_t uid);

// Applies the keys in their fixed order. Throws on a bad GUID or a text that cannot be
// converted; what was applied before stays.
void ReadProductConfig(const boost::property_tree::ptree& mainConfig, const boost::property_tree::ptree& agreements,
                       StartupData& data, const std::string& machineIdFile);

// 8-4-4-4-12 hexadecimal digits, optionally in braces; std::runtime_error otherwise.
Guid ParseGuid(const std::string& text);

} // namespace loader
} // namespace qmx
