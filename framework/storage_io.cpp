/*
 * Wraps a POSIX file descriptor as a reference-counted IIO object and builds a storage on top of
 * such an object. Open leads into FromDescriptor, which hands the descriptor to a FileIO; from
 * then on the destructor closes it, once Release drops the last reference. The system calls share
 * the descriptor's file position, so Read, Write and Seek affect one another. CreateStorageOverIO
 * needs only the IIO interface and picks between opening and creating by the stream's size.
 */
#include <uvo/storage.h>

#include <uvo/posix/result.h>

#include <cerrno>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uvo {

namespace {

// Must run directly after the failed call, since any later library call may overwrite errno.
result_t LastSystemError() noexcept
{
    return posix::ResultCodeFromSystemError(static_cast<unsigned int>(errno));
}

constexpr iid_t kStorageFactoryIid = IStorageFactory::iid;

} // namespace

namespace posix {

// Takes over `fd` even on failure: both error paths close it, so the caller must not close it
// again.
result_t FileIO::FromDescriptor(int fd, IIO** io) noexcept
{
    if (!io) {
        if (fd >= 0)
            ::close(fd);
        return errors::eInvalidArgument;
    }
    auto* file = new (std::nothrow) FileIO(fd);
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return errors::eOutOfMemory;
    }
    *io = file;
    return sOk;
}

result_t FileIO::Open(const char* path, int flags, unsigned int mode, IIO** io) noexcept
{
    // `io` is checked before the open because flags such as O_CREAT or O_TRUNC change the file
    // system even if the descriptor is then dropped.
    if (!path || !io)
        return errors::eInvalidArgument;
    int fd;
    do {
        fd = ::open(path, flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastSystemError();
    return FromDescriptor(fd, io);
}

FileIO::~FileIO()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::uint32_t FileIO::AddRef()
{
    // Relaxed is enough here: the caller already holds a reference, so the object cannot go away
    // meanwhile.
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t FileIO::Release()
{
    // Acquire-release makes writes by the other holders visible to the thread that deletes. The
    // count is kept in a local because no member may be read after the delete.
    const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

result_t FileIO::QueryInterface(iid_t iid, void** object)
{
    if (!object)
        return errors::eInvalidArgument;
    if (iid != IObject::iid && iid != IIO::iid) {
        *object = nullptr;
        return errors::eNoInterface;
    }
    // The reference added here belongs to the caller, who must release it. Both accepted ids get
    // the same IIO pointer.
    AddRef();
    *object = static_cast<IIO*>(this);
    return sOk;
}

result_t FileIO::Read(void* buffer, std::uint64_t size, std::uint64_t* read)
{
    if ((!buffer && size) || !read)
        return errors::eInvalidArgument;
    // The system call reports its count as ssize_t, so a larger request could not be answered
    // correctly.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<ssize_t>::max()))
        size = static_cast<std::uint64_t>(std::numeric_limits<ssize_t>::max());
    ssize_t n;
    // One successful call is enough: fewer bytes than asked for is still success, and zero bytes
    // for a nonzero size means end of file.
    do {
        n = ::read(m_fd, buffer, static_cast<std::size_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return LastSystemError();
    *read = static_cast<std::uint64_t>(n);
    return sOk;
}

// Unlike Read, this loops until all bytes are out. On an error `written` still tells how many
// bytes went out before it.
result_t FileIO::Write(const void* data, std::uint64_t size, std::uint64_t* written)
{
    if ((!data && size) || !written)
        return errors::eInvalidArgument;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t done = 0;
    while (done < size) {
        std::uint64_t chunk = size - done;
        if (chunk > static_cast<std::uint64_t>(std::numeric_limits<ssize_t>::max()))
            chunk = static_cast<std::uint64_t>(std::numeric_limits<ssize_t>::max());
        const ssize_t n = ::write(m_fd, bytes + done, static_cast<std::size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *written = done;
            return LastSystemError();
        }
        done += static_cast<std::uint64_t>(n);
    }
    *written = done;
    return sOk;
}

result_t FileIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position)
{
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return errors::eInvalidArgument;
    }
    // Offsets may be negative for origins 1 and 2; a resulting position before the start is
    // refused by the system.
    const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        return LastSystemError();
    if (position)
        *position = static_cast<std::uint64_t>(at);
    return sOk;
}

result_t FileIO::GetPosition(std::uint64_t* position)
{
    if (!position)
        return errors::eInvalidArgument;
    // Seeking by zero from the current place reports the position without moving it.
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0)
        return LastSystemError();
    *position = static_cast<std::uint64_t>(at);
    return sOk;
}

result_t FileIO::GetSize(std::uint64_t* size)
{
    if (!size)
        return errors::eInvalidArgument;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return LastSystemError();
    *size = static_cast<std::uint64_t>(st.st_size);
    return sOk;
}

result_t FileIO::SetSize(std::uint64_t size)
{
    // A larger value would turn negative in the cast to off_t.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return errors::eInvalidArgument;
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return LastSystemError();
    return sOk;
}

result_t FileIO::Flush()
{
    if (::fsync(m_fd) != 0)
        return LastSystemError();
    return sOk;
}

} // namespace posix

result_t CreateStorageOverIO(IServiceLocator* locator, IIO* io, std::uint8_t flag, const char* name,
                             IStorage** storage) noexcept
{
    if (!locator || !storage)
        return errors::eInvalidArgument;

    IStorageFactory* factory = nullptr;
    const result_t found = locator->GetInterface(kStorageFactoryIid, 0, reinterpret_cast<void**>(&factory));
    if (UVO_FAILED(found))
        return found;
    if (!factory)
        return errors::eUnexpected;

    result_t r;
    // Without a stream the factory creates a storage from the name alone. With one, an empty
    // stream gets a new storage and a filled one is opened, so `name` is unused when opening and
    // `flag` when creating.
    if (!io) {
        r = factory->CreateStorage(nullptr, name, storage);
    } else {
        std::uint64_t size = 0;
        r = io->GetSize(&size);
        if (UVO_SUCCEEDED(r))
            r = size != 0 ? factory->OpenStorage(io, flag, storage) : factory->CreateStorage(io, name, storage);
    }
    // Gives back the factory reference on success and failure alike; `io` is not released here.
    factory->Release();
    return r;
}

} // namespace uvo
