#pragma once
// The settings files the change-list loaders read. The settings-change command checks the
// path's status first, but the path may be swapped for a FIFO, a device or a link between
// that check and the open: the file is opened once, without blocking and without following
// a final link, and read only when that descriptor is a regular file. What it may cost
// follows the file: at most kMaxSettingsFileSize bytes are read, however large it grows.

#include <types/native_path.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace qmx::tools {

// Settings files hold a few thousand changes; these bounds lie far above that.
constexpr std::uint64_t kMaxSettingsFileSize = std::uint64_t{32} << 20;
constexpr std::size_t kMaxSettingsFileChanges = 100000;

// A file over kMaxSettingsFileSize bytes or with over kMaxSettingsFileChanges changes.
class SettingsFileTooLargeException : public std::length_error {
public:
    using std::length_error::length_error;
};

// The file's bytes as a stream buffer. Reading throws SettingsFileTooLargeException past
// the size bound and std::runtime_error (the system's reason) on a read error, so that a
// file cut short is never read as a whole one.
class SettingsFile final : public std::streambuf {
public:
    // Check IsOpen(): a file that cannot be opened, or is no regular file, is not.
    explicit SettingsFile(const qmx::NativePath& path);
    ~SettingsFile() override;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    bool IsOpen() const noexcept { return m_fd >= 0; }
    // Why the file is not open: the system's reason, or that it is no regular file.
    const std::string& Reason() const noexcept { return m_reason; }
    // Everything not read yet, appended to `text`.
    void ReadAll(std::string& text);

protected:
    int_type underflow() override;

private:
    // Up to `size` bytes into `buffer`; 0 at the end of the file.
    std::size_t ReadSome(char* buffer, std::size_t size);

    int m_fd = -1;
    std::uint64_t m_size = 0;   // as the status gave it when opened
    std::uint64_t m_read = 0;
    std::string m_reason;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace qmx::tools
