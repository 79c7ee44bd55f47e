/*
 * Opens the loader library, asks its exported entry for a factory and has the factory make the
 * application loader; apart from that, builds the trace and dump records as plain values. The
 * trace builders start from one common default and fill one sink each, file or text. The dump
 * record is filled in place, and its directory depends on the user id and on whether the common
 * directory can be written. The tracer module path is built once and shared by later calls.
 */
#include <gui/loader/application_loader.h>

#include <app_core/loader/object_factory.h>

#include <qmx_common/process_tools.h>
#include <qmx_common/scoped_service_manager_initializer.h>

#include <types/app_settings.h>
#include <types/product_constants.h>

#include <uvo/posix/result.h>
#include <uvo/text/cast.h>

#include <boost/algorithm/string/replace.hpp>

#include <cerrno>
#include <cstdio>
#include <string>
#include <typeinfo>

#include <dlfcn.h>
#include <unistd.h>

namespace qmx {
namespace loader {

namespace {

constexpr std::uint32_t kTextSinkTag = 0x50BCFEFBu;
constexpr char kLineFormat[] = "%Y.%m.%d %X\t%I\t%p\t";
constexpr char kDumpNamePattern[] = "%exe_%version_%d_%p.dmp";
constexpr std::uint64_t kBytesPerMegabyte = 1048576;

const uvo::types::string16_t& TracerModulePath()
{
    static const uvo::types::string16_t path = qmx::service_manager_paths::BuildModulePath(
        uvo::types::string16_t(paths::kLibraryDirectory16), uvo::types::string16_t(paths::kServicesModule));
    return path;
}

app_core::loader::TraceSettings DefaultTraceSettings()
{
    // Neither sink is touched here: the caller fills the one it wants and the other keeps its
    // default state.
    app_core::loader::TraceSettings settings;
    settings.TracerModulePath = TracerModulePath();
    settings.LineFormat = uvo::types::string8_t(kLineFormat);
    return settings;
}

result_t FromError(int error)
{
    return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned int>(error));
}

// What the dynamic loader reports for a failure of its own.
constexpr int kDynamicLoaderError = -2;

} // namespace

result_t CreateApplicationLoader(const uvo::types::string16_t& libDirectory, void** handle,
                                 app_core::loader::IApplicationLoader** loader)
{
    // An output is written only once its own step has succeeded, so a caller that looks at the two
    // after a failure must null them first.
    if (!handle || !loader)
        return uvo::errors::eInvalidArgument;
    std::string path;
    try {
        path = uvo::text::ToUtf8(qmx::service_manager_paths::BuildModulePath(
            libDirectory, uvo::types::string16_t(paths::kApplicationLoaderModule)));
    } catch (const std::bad_cast&) {
        return FromError(EINVAL);
    }

    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails this call
    // instead of ending the process at a later use.
    void* library = ::dlopen(path.c_str(), RTLD_NOW);
    if (!library)
        return FromError(kDynamicLoaderError);
    *handle = library;

    const auto entry = reinterpret_cast<app_core::loader::GetObjectFactoryFn>(
        ::dlsym(library, app_core::loader::kGetObjectFactoryEntry));
    if (!entry)
        return FromError(kDynamicLoaderError);

    uvo::IObjectFactory* factory = nullptr;
    result_t result = entry(nullptr, app_core::loader::kApplicationLoaderClassId, &factory);
    if (UVO_SUCCEEDED(result) && factory) {
        void* object = nullptr;
        result = factory->CreateInstance(nullptr, app_core::loader::IApplicationLoader::iid, &object);
        if (UVO_SUCCEEDED(result))
            *loader = static_cast<app_core::loader::IApplicationLoader*>(object);
    }
    // The factory serves this one creation, and its reference is given back whether that succeeded
    // or not. The library stays open for the loader made from it: release the loader before
    // closing the handle.
    if (factory)
        factory->Release();
    return result;
}

result_t CreateApplicationLoader(void** handle, app_core::loader::IApplicationLoader** loader)
{
    return CreateApplicationLoader(uvo::types::string16_t(paths::kLibraryDirectory16), handle, loader);
}

std::uint32_t TraceThresholdOf(std::uint32_t traceLevel)
{
    switch (traceLevel) {
    case 1:
        return 300;
    case 2:
        return 800;
    case 3:
        return 700;
    default:
        return 0;
    }
}

std::string MakeTraceFilePrefix(const std::string& name)
{
    char pid[32];
    std::snprintf(pid, sizeof(pid), "%d", static_cast<int>(::getpid()));
    return name + "." + pid + ".";
}

app_core::loader::TraceSettings MakeTraceSettings(const qmx::settings::AppSettings& settings,
                                                  const std::string& programName)
{
    app_core::loader::FileTraceSettings file;
    file.Threshold = TraceThresholdOf(settings.TraceLevel);
    file.Enabled = settings.TraceLevel != 0;
    file.NamePrefix = uvo::text::Cast<uvo::types::string16_t>(MakeTraceFilePrefix(programName));
    file.Directory = settings.TraceFolder;
    // The setting is in megabytes and the factor is 64 bits wide, so 5 becomes 5242880 bytes.
    file.MaxFileSize = settings.TraceMaxFileSize * kBytesPerMegabyte;
    file.MaxFileCount = settings.TraceMaxFileCount;

    app_core::loader::TraceSettings result = DefaultTraceSettings();
    result.FileSink = std::move(file);
    return result;
}

app_core::loader::TraceSettings MakeTextSinkTraceSettings(std::uint32_t traceLevel,
                                                          const uvo::types::string16_t& text)
{
    app_core::loader::TextSinkTraceSettings sink;
    sink.Threshold = TraceThresholdOf(traceLevel);
    sink.Enabled = traceLevel != 0;
    sink.Name = text;
    sink.Tag = kTextSinkTag;
    sink.Value = 0;

    app_core::loader::TraceSettings result = DefaultTraceSettings();
    result.TextSink = std::move(sink);
    return result;
}

void MakeDumpSettings(app_core::loader::DumpSettings& settings, const std::string& commonDumpsDirectory,
                      const std::string& userDumpsDirectoryPrefix, uid_t uid)
{
    const uvo::types::string8_t executable = GetExecutablePath();
    const std::string exePath(executable.data(), executable.size());
    // "/opt/x/bin/gui" has its last slash at index 10, which leaves "gui"; a path without a slash
    // is used whole.
    const std::size_t slash = exePath.rfind('/');
    const std::string exeName = slash == std::string::npos ? exePath : exePath.substr(slash + 1);

    std::string pattern(kDumpNamePattern);
    // Only %exe and %version are filled in here. For "gui" the pattern becomes
    // "gui_<version>_%d_%p.dmp", with %d and %p left in the record.
    boost::algorithm::replace_all(pattern, "%exe", exeName);
    boost::algorithm::replace_all(pattern, "%version", qmx::product::kVersion);

    settings.DumpDirectory = uvo::types::string8_t(commonDumpsDirectory.c_str());
    settings.NamePattern = uvo::types::string8_t(pattern.c_str());
    settings.Reserved1 = 10;
    settings.Reserved2 = 0;
    settings.Reserved3 = 0;

    // Root keeps the common directory if it is writable. Otherwise the uid is appended to the
    // prefix, so uid 1000 gets a directory ending in "1000", and root without write access one
    // ending in "0". access() tests the process's real user, not the `uid` passed in.
    if (uid == 0 && ::access(commonDumpsDirectory.c_str(), W_OK) == 0)
        return;
    const std::string userDirectory = userDumpsDirectoryPrefix + std::to_string(static_cast<unsigned>(uid));
    settings.DumpDirectory = uvo::types::string8_t(userDirectory.c_str());
    CreateDirectories(settings.DumpDirectory);
}

void MakeDumpSettings(app_core::loader::DumpSettings& settings)
{
    MakeDumpSettings(settings, paths::kCommonDumpsDirectory, paths::kUserDumpsDirectoryPrefix, ::getuid());
}

} // namespace loader
} // namespace qmx
