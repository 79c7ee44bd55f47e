#pragma once
// The tracer of an application run: writes the messages the file sink of the trace
// settings asks for into "<directory>/<prefix>log", each line led by the line format.
// In the line format "%I" is the thread id, "%p" the message's level, "%P" the process
// id, "%%" a percent sign; every other "%x" is a strftime conversion of the local time.
// When a file would grow past the size limit it is renamed to "<prefix>1.log" (the older
// ones moving up, up to the file count) and a new one begun.

#include <app_core/loader/trace_settings.h>

#include <uvo/rtl/object_base.h>
#include <uvo/trace.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace app_core {
namespace legacy {

class FileTracer final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::ITracer> {
public:
    // No sink, a disabled one or one that cannot be opened gives a tracer that takes
    // nothing.
    explicit FileTracer(const loader::TraceSettings* settings);

    result_t PrepareMsg(std::uint32_t level, char** buffer, std::uint64_t size) override;
    result_t TraceMsg(char* buffer, std::uint64_t length) override;

    // Ends writing; later messages are refused.
    void Close();
    // The file being written, empty when none.
    std::string FilePath() const;

private:
    ~FileTracer() override;

    bool Takes(std::uint32_t level) const;
    std::string LinePrefix(std::uint32_t level) const;
    void OpenFile();
    void Rotate();

    mutable std::mutex m_mutex;
    bool m_enabled = false;
    std::uint32_t m_threshold = 0;
    std::string m_directory;
    std::string m_prefix;
    std::string m_lineFormat;
    std::uint64_t m_maxFileSize = 0;
    std::uint32_t m_maxFileCount = 0;
    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
};

} // namespace legacy
} // namespace app_core
