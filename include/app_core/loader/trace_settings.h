#pragma once
// The trace and crash-dump settings that `main` hands to the application loader. They
// are read by address inside the loader library: fields stay in this order with their
// natural alignment.

#include <uvo/optional.h>
#include <uvo/types/string.h>

#include <cstdint>

namespace app_core {
namespace loader {

struct FileTraceSettings {
    std::uint32_t Threshold = 0;           // messages up to this level are written
    bool Enabled = false;
    uvo::types::string16_t NamePrefix;     // file names start with it
    uvo::types::string16_t Directory;
    std::uint32_t Reserved1 = 0;
    std::uint64_t MaxFileSize = 0;         // bytes per file
    std::uint32_t MaxFileCount = 0;
    std::uint64_t Reserved2 = 0;
    bool Reserved3 = false;
};

// A sink that writes to a named text channel.
struct TextSinkTraceSettings {
    std::uint32_t Threshold = 0;
    bool Enabled = false;
    uvo::types::string16_t Name;
    uvo::types::string8_t Options;
    std::uint32_t Tag = 0;
    std::uint64_t Value = 0;
};

struct ReservedTraceOption {
    std::uint32_t Value1 = 0;
    std::uint32_t Value2 = 0;
};

struct ReservedTraceSink {
    std::uint32_t Threshold = 0;
    bool Enabled = false;
    uvo::types::string16_t Text;
};

struct TraceSettings {
    uvo::types::string16_t TracerModulePath;
    uvo::types::string8_t LineFormat;
    uvo::optional_t<TextSinkTraceSettings> TextSink;
    uvo::optional_t<ReservedTraceOption> Reserved1;
    uvo::optional_t<FileTraceSettings> FileSink;
    uvo::optional_t<ReservedTraceSink> Reserved2;
    uvo::optional_t<ReservedTraceOption> Reserved3;
};

struct DumpSettings {
    uvo::types::string8_t DumpDirectory;
    uvo::types::string8_t NamePattern;
    std::uint32_t Reserved1 = 10;
    std::uint64_t Reserved2 = 0;
    std::uint32_t Reserved3 = 0;
};

} // namespace loader
} // namespace app_core
