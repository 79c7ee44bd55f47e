#pragma once
// Storage trees, the factory that builds them, and the input/output objects they can sit
// on. The factory and the trees come from the framework host; the framework itself only
// supplies the local-file I/O object and the helper that picks the factory operation.

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <atomic>
#include <cstdint>

namespace uvo {

namespace types {
class variant_t;
} // namespace types

// A byte stream with a position.
struct IIO : IObject {
    UVO_DECLARE_IID(0x0000000Au);
    virtual result_t Read(void* buffer, std::uint64_t size, std::uint64_t* read) = 0;
    virtual result_t Write(const void* data, std::uint64_t size, std::uint64_t* written) = 0;
    // origin: 0 from the start, 1 from the position, 2 from the end.
    virtual result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) = 0;
    virtual result_t GetPosition(std::uint64_t* position) = 0;
    virtual result_t GetSize(std::uint64_t* size) = 0;
    virtual result_t SetSize(std::uint64_t size) = 0;
    virtual result_t Flush() = 0;

protected:
    ~IIO() = default;
};

// One node of a storage tree: a name, named values and named sub-nodes, each in the
// storage's own order. Names are read in two calls: without a buffer for the length
// needed (terminator included), then with a buffer of that length.
struct IStorage : IObject {
    UVO_DECLARE_IID(0xFCBEDE64u);
    virtual result_t CreateChild(const char* name, IStorage** child) = 0;
    virtual result_t RemoveChild(const char* name) = 0;
    virtual result_t OpenChild(const char* name, IStorage** child) = 0;
    virtual result_t GetName(char* buffer, std::uint32_t* length) = 0;
    virtual result_t GetChildCount(std::uint32_t* count) = 0;
    virtual result_t GetChildName(std::uint32_t index, char* buffer, std::uint32_t* length) = 0;
    virtual result_t GetChild(std::uint32_t index, IStorage** child) = 0;
    virtual result_t GetValueCount(std::uint32_t* count) = 0;
    virtual result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* length) = 0;
    virtual result_t SetValue(const char* name, const types::variant_t& value, std::uint32_t options) = 0;
    virtual result_t GetValue(const char* name, types::variant_t* value, std::uint32_t options) = 0;
    virtual result_t RemoveValue(const char* name) = 0;
    // Completes what was written (a storage over I/O writes its data out).
    virtual result_t Commit() = 0;

protected:
    ~IStorage() = default;
};

struct IStorageFactory : IObject {
    UVO_DECLARE_IID(0x47EAA67Du);
    // A new, empty tree whose root has the given name, over `io` or over nothing.
    virtual result_t CreateStorage(IIO* io, const char* name, IStorage** storage) = 0;
    // The tree already held by `io`.
    virtual result_t OpenStorage(IIO* io, std::uint8_t flag, IStorage** storage) = 0;

protected:
    ~IStorageFactory() = default;
};

namespace posix {

// I/O over a local file descriptor, which it owns and closes with its last reference.
class FileIO final : public IIO {
public:
    // Takes over `fd` whatever the outcome.
    static result_t FromDescriptor(int fd, IIO** io) noexcept;
    // open(2) with the given flags and mode.
    static result_t Open(const char* path, int flags, unsigned int mode, IIO** io) noexcept;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    result_t QueryInterface(iid_t iid, void** object) override;

    result_t Read(void* buffer, std::uint64_t size, std::uint64_t* read) override;
    result_t Write(const void* data, std::uint64_t size, std::uint64_t* written) override;
    result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override;
    result_t GetPosition(std::uint64_t* position) override;
    // The file's current size from fstat; on failure the code of errno and `size`
    // untouched.
    result_t GetSize(std::uint64_t* size) override;
    result_t SetSize(std::uint64_t size) override;
    result_t Flush() override;

    int descriptor() const noexcept { return m_fd; }

private:
    explicit FileIO(int fd) noexcept : m_fd(fd) {}
    ~FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    int m_fd;
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace posix

// Makes a storage tree through the locator's storage factory: over nothing (`io` null)
// or over an empty I/O object, a new tree with `name`; over an I/O object with data, the
// tree it holds, opened with `flag`. Every failure code is passed on unchanged.
result_t CreateStorageOverIO(IServiceLocator* locator, IIO* io, std::uint8_t flag, const char* name,
                             IStorage** storage) noexcept;

} // namespace uvo
