#pragma once
// Creating the application loader from its library, and the trace and crash-dump records
// handed to it.

#include <app_core/loader/application_loader.h>
#include <app_core/loader/trace_settings.h>

#include <uvo/result.h>
#include <uvo/types/string.h>

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace qmx {
namespace settings {
struct AppSettings;
} // namespace settings

namespace loader {

// Loads "libapp_core_legacy.so" from the product's library directory and creates the
// loader. `*handle` is set once the library is open (also when a later step fails) and
// `*loader` once the loader exists; the caller closes and releases them. A library, entry
// or object that cannot be had is a result code, never an exception.
result_t CreateApplicationLoader(void** handle, app_core::loader::IApplicationLoader** loader);
result_t CreateApplicationLoader(const uvo::types::string16_t& libDirectory, void** handle,
                                 app_core::loader::IApplicationLoader** loader);

// Configured trace level (0 to 3) to the tracer's threshold.
std::uint32_t TraceThresholdOf(std::uint32_t traceLevel);

app_core::loader::TraceSettings MakeTraceSettings(const qmx::settings::AppSettings& settings,
                                                  const std::string& programName);
app_core::loader::TraceSettings MakeTextSinkTraceSettings(std::uint32_t traceLevel,
                                                          const uvo::types::string16_t& text);
// "name.pid."
std::string MakeTraceFilePrefix(const std::string& name);

// Fills the dump record and creates the user's dump directory when that is the one used.
void MakeDumpSettings(app_core::loader::DumpSettings& settings);
void MakeDumpSettings(app_core::loader::DumpSettings& settings, const std::string& commonDumpsDirectory,
                      const std::string& userDumpsDirectoryPrefix, uid_t uid);

} // namespace loader
} // namespace qmx
