/*
 * Tests file I/O objects on real temporary files, and CreateStorageOverIO on fakes that record
 * what reaches them. That function fetches a factory from the locator, asks the I/O object for its
 * size, and then creates a storage when there is no content or opens one when there is. The fakes
 * count references without ever deleting themselves, so the fixture can check after each test that
 * every reference taken was given back. Real I/O objects are instead released by IOHolder at the
 * end of its scope.
 */
#include <uvo/storage.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using uvo::IIO;
using uvo::IStorage;
using uvo::IStorageFactory;

// The codes that the errno mapping gives for 9 and for 2.
constexpr result_t kBadDescriptor = static_cast<result_t>(0x80010101u);
constexpr result_t kFileNotFound = static_cast<result_t>(0x80010102u);

// A file of its own for each test, removed afterwards.
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        // mkstemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/uvo-storage-io-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("mkstemp failed");
        m_path = name;
        // Empty content skips the write and leaves a file of size 0, which the create case relies
        // on. A short write counts as a failure, because tests depend on the exact size.
        if (!content.empty() && ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            throw std::runtime_error("write failed");
        ::close(fd);
    }
    ~TempFile() { ::unlink(m_path.c_str()); }
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

// Owns the one reference that Open or FromDescriptor stores into io, and gives it back even when
// an ASSERT leaves the test early. A null pointer is fine and means the open failed.
struct IOHolder {
    IIO* io = nullptr;
    ~IOHolder()
    {
        if (io)
            io->Release();
    }
};

IIO* OpenFile(const TempFile& file, IOHolder& holder)
{
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The returned
    // pointer is borrowed from the holder and may be null after a failure.
    EXPECT_EQ(uvo::posix::FileIO::Open(file.path(), O_RDWR, 0, &holder.io), uvo::sOk);
    return holder.io;
}

template <class I>
class RefCounted : public I {
public:
    // The count starts at 0 and Release does not delete, so the fakes can be locals or members.
    // One Release too many wraps to 0xFFFFFFFF, which a comparison with 0 also catches.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    std::atomic<std::uint32_t> refs{0};
};

// Only its address and its reference count matter to the tests, so each storage operation just
// refuses.
class StubStorage : public RefCounted<IStorage> {
public:
    result_t CreateChild(const char*, IStorage**) override { return uvo::errors::eNotImplemented; }
    result_t RemoveChild(const char*) override { return uvo::errors::eNotImplemented; }
    result_t OpenChild(const char*, IStorage**) override { return uvo::errors::eNotImplemented; }
    result_t GetName(char*, std::uint32_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetChildCount(std::uint32_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetChildName(std::uint32_t, char*, std::uint32_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetChild(std::uint32_t, IStorage**) override { return uvo::errors::eNotImplemented; }
    result_t GetValueCount(std::uint32_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetValueName(std::uint32_t, char*, std::uint32_t*) override { return uvo::errors::eNotImplemented; }
    result_t SetValue(const char*, const uvo::types::variant_t&, std::uint32_t) override { return uvo::errors::eNotImplemented; }
    result_t GetValue(const char*, uvo::types::variant_t*, std::uint32_t) override { return uvo::errors::eNotImplemented; }
    result_t RemoveValue(const char*) override { return uvo::errors::eNotImplemented; }
    result_t Commit() override { return uvo::errors::eNotImplemented; }
};

// Records which operation was called with what, and answers with a chosen code.
class FakeFactory : public RefCounted<IStorageFactory> {
public:
    result_t CreateStorage(IIO* io, const char* name, IStorage** storage) override
    {
        ++creates;
        lastIO = io;
        // Building a std::string from a null pointer is undefined, so a null name is recorded as a
        // marker.
        lastName = name ? name : "(null)";
        return Answer(storage);
    }
    result_t OpenStorage(IIO* io, std::uint8_t flag, IStorage** storage) override
    {
        ++opens;
        lastIO = io;
        lastFlag = flag;
        return Answer(storage);
    }

    result_t answer = uvo::sOk;
    int creates = 0;
    int opens = 0;
    IIO* lastIO = nullptr;
    std::string lastName;
    // No std::uint8_t can be -1, so this value means that OpenStorage has not been called.
    int lastFlag = -1;
    StubStorage storage;

private:
    // Shared ending of both operations. A failing answer returns before the count or the output is
    // touched; a successful one hands out a reference that the caller must release.
    result_t Answer(IStorage** out)
    {
        if (UVO_FAILED(answer))
            return answer;
        storage.AddRef();
        *out = &storage;
        return answer;
    }
};

class FakeLocator : public RefCounted<uvo::IServiceLocator> {
public:
    result_t GetInterface(uvo::iid_t iid, std::uint32_t reserved, void** object) override
    {
        EXPECT_EQ(reserved, 0u);
        // Answers for a single interface id. For another id, or without a factory, it returns the
        // configurable code and leaves the output alone.
        if (iid != 0x47EAA67Du || !factory)
            return missing;
        // The lookup hands out a reference, which TearDown expects back. The cast below comes
        // before the conversion to void*, so the receiver can turn the pointer back into
        // IStorageFactory*.
        factory->AddRef();
        *object = static_cast<IStorageFactory*>(factory);
        return uvo::sOk;
    }
    FakeFactory* factory = nullptr;
    result_t missing = uvo::errors::eNotFound;
};

// An I/O object that is not a local file, so its size comes through the interface.
class FakeIO : public RefCounted<IIO> {
public:
    result_t Read(void*, std::uint64_t, std::uint64_t*) override { return uvo::errors::eNotImplemented; }
    result_t Write(const void*, std::uint64_t, std::uint64_t*) override { return uvo::errors::eNotImplemented; }
    result_t Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetPosition(std::uint64_t*) override { return uvo::errors::eNotImplemented; }
    result_t GetSize(std::uint64_t* out) override
    {
        ++sizeQueries;
        // The output is written only on success, as the real file object does in
        // FailuresGiveTheSystemErrorCode.
        if (UVO_SUCCEEDED(sizeResult))
            *out = size;
        return sizeResult;
    }
    result_t SetSize(std::uint64_t) override { return uvo::errors::eNotImplemented; }
    result_t Flush() override { return uvo::errors::eNotImplemented; }

    std::uint64_t size = 0;
    result_t sizeResult = uvo::sOk;
    int sizeQueries = 0;
};

TEST(FileIOTest, GetSizeReportsTheCurrentFileSize)
{
    TempFile file("hello");
    IOHolder holder;
    IIO* io = OpenFile(file, holder);
    ASSERT_NE(io, nullptr);
    std::uint64_t size = 0;
    EXPECT_EQ(io->GetSize(&size), uvo::sOk);
    EXPECT_EQ(size, 5u);

    std::uint64_t written = 0;
    // Origin 2 counts from the end, so the six bytes written next are appended: 5 + 6 = 11.
    ASSERT_EQ(io->Seek(2, 0, nullptr), uvo::sOk);
    ASSERT_EQ(io->Write(" world", 6, &written), uvo::sOk);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(io->GetSize(&size), uvo::sOk);
    EXPECT_EQ(size, 11u);

    std::uint64_t position = 99;
    // Origin 0 counts from the start. Offset 6 in "hello world" is the "w", and the initial 99
    // shows that the position really is written.
    ASSERT_EQ(io->Seek(0, 6, &position), uvo::sOk);
    EXPECT_EQ(position, 6u);
    char buffer[8] = {};
    std::uint64_t read = 0;
    // Asks for 8 bytes with only 5 left. A short read is still a success, and the count tells how
    // much of the buffer is filled.
    ASSERT_EQ(io->Read(buffer, sizeof buffer, &read), uvo::sOk);
    EXPECT_EQ(std::string(buffer, read), "world");

    ASSERT_EQ(io->SetSize(0), uvo::sOk);
    EXPECT_EQ(io->GetSize(&size), uvo::sOk);
    EXPECT_EQ(size, 0u);
}

TEST(FileIOTest, FailuresGiveTheSystemErrorCode)
{
    IOHolder holder;
    // The descriptor is taken without a check, so the error appears only when the object is used.
    ASSERT_EQ(uvo::posix::FileIO::FromDescriptor(-1, &holder.io), uvo::sOk);
    std::uint64_t size = 12345;
    EXPECT_EQ(holder.io->GetSize(&size), kBadDescriptor);
    EXPECT_EQ(size, 12345u);
    // Bad arguments are reported as such even though the descriptor is bad too, so they are
    // checked before the system call.
    EXPECT_EQ(holder.io->GetSize(nullptr), uvo::errors::eInvalidArgument);
    EXPECT_EQ(holder.io->Seek(7, 0, nullptr), uvo::errors::eInvalidArgument);

    IIO* missing = nullptr;
    EXPECT_EQ(uvo::posix::FileIO::Open("/nonexistent-uvo-dir/file", O_RDONLY, 0, &missing), kFileNotFound);
    EXPECT_EQ(missing, nullptr);
}

TEST(FileIOTest, AnswersItsOwnInterfacesOnly)
{
    IOHolder holder;
    ASSERT_EQ(uvo::posix::FileIO::FromDescriptor(-1, &holder.io), uvo::sOk);
    void* object = nullptr;
    EXPECT_EQ(holder.io->QueryInterface(IIO::iid, &object), uvo::sOk);
    EXPECT_EQ(object, holder.io);
    // A successful query adds a reference of its own, separate from the holder's.
    static_cast<IIO*>(object)->Release();
    // object still holds the pointer from the first query, so the null below proves that a failed
    // query clears it.
    EXPECT_EQ(holder.io->QueryInterface(IStorage::iid, &object), uvo::errors::eNoInterface);
    EXPECT_EQ(object, nullptr);
}

class CreateStorageOverIOTest : public ::testing::Test {
protected:
    CreateStorageOverIOTest() { locator.factory = &factory; }
    void TearDown() override
    {
        // Whatever happened, the factory lookup's reference was given back.
        EXPECT_EQ(factory.refs, 0u);
        EXPECT_EQ(locator.refs, 0u);
        // Tests that expect a failure, or that use a pointer of their own, leave this null.
        // Otherwise the reference is released before the storage count is checked.
        if (storage) {
            EXPECT_EQ(storage, &factory.storage);
            storage->Release();
        }
        EXPECT_EQ(factory.storage.refs, 0u);
    }

    FakeFactory factory;
    FakeLocator locator;
    IStorage* storage = nullptr;
};

TEST_F(CreateStorageOverIOTest, WithoutIOCreatesANamedTree)
{
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, nullptr, 1, "root", &storage), uvo::sOk);
    EXPECT_EQ(factory.creates, 1);
    EXPECT_EQ(factory.opens, 0);
    EXPECT_EQ(factory.lastIO, nullptr);
    EXPECT_EQ(factory.lastName, "root");
    EXPECT_NE(storage, nullptr);
}

// Which factory operation a file leads to depends on whether it holds anything.
TEST_F(CreateStorageOverIOTest, FileSizeChoosesBetweenCreateAndOpen)
{
    struct Case {
        const char* content;
        int creates;
        int opens;
    };
    // Empty content has size 0 and leads to CreateStorage with the name; "{}" has size 2 and leads
    // to OpenStorage with the flag 7.
    for (const Case c : {Case{"", 1, 0}, Case{"{}", 0, 1}}) {
        SCOPED_TRACE(c.content);
        // Both passes share the fixture's factory, so what the first one recorded has to be
        // cleared by hand.
        factory.creates = factory.opens = 0;
        factory.lastName.clear();
        factory.lastFlag = -1;
        TempFile file(c.content);
        IOHolder holder;
        IIO* io = OpenFile(file, holder);
        // Each pass receives its own reference, while TearDown releases only the one in the
        // fixture's member.
        IStorage* made = nullptr;
        EXPECT_EQ(uvo::CreateStorageOverIO(&locator, io, 7, "settings", &made), uvo::sOk);
        EXPECT_EQ(factory.creates, c.creates);
        EXPECT_EQ(factory.opens, c.opens);
        EXPECT_EQ(factory.lastIO, io);
        if (c.creates) {
            EXPECT_EQ(factory.lastName, "settings");
        } else {
            EXPECT_EQ(factory.lastFlag, 7);
        }
        ASSERT_EQ(made, &factory.storage);
        made->Release();
    }
}

TEST_F(CreateStorageOverIOTest, OtherIOObjectsAreAskedForTheirSize)
{
    FakeIO io;
    io.size = 3;
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, &io, 0, "root", &storage), uvo::sOk);
    EXPECT_EQ(io.sizeQueries, 1);
    EXPECT_EQ(factory.opens, 1);
    // The caller's object must come back without a reference left on it, since it is a local here.
    EXPECT_EQ(io.refs, 0u);
}

TEST_F(CreateStorageOverIOTest, FailuresPassUnchangedAndCreateNothing)
{
    // Facility 6 with the number 66, which has no code of its own, so a failure that was
    // translated on the way would show up.
    const result_t sizeFailure = static_cast<result_t>(0x80060042u);
    FakeIO failing;
    failing.sizeResult = sizeFailure;
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, &failing, 0, "root", &storage), sizeFailure);
    EXPECT_EQ(factory.creates + factory.opens, 0);
    EXPECT_EQ(storage, nullptr);

    IOHolder bad;
    ASSERT_EQ(uvo::posix::FileIO::FromDescriptor(-1, &bad.io), uvo::sOk);
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, bad.io, 0, "root", &storage), kBadDescriptor);
    EXPECT_EQ(factory.creates + factory.opens, 0);

    // Here the factory is reached and refuses. TearDown then shows that its reference was returned
    // on this path as well.
    factory.answer = static_cast<result_t>(0x80000045u);
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, nullptr, 0, "root", &storage), factory.answer);
    EXPECT_EQ(storage, nullptr);

    locator.factory = nullptr;
    // Differs from the fake's default, eNotFound, so the result must be the locator's own answer.
    locator.missing = uvo::errors::eNoInterface;
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, nullptr, 0, "root", &storage), uvo::errors::eNoInterface);
    EXPECT_EQ(storage, nullptr);

    EXPECT_EQ(uvo::CreateStorageOverIO(nullptr, nullptr, 0, "root", &storage), uvo::errors::eInvalidArgument);
    EXPECT_EQ(uvo::CreateStorageOverIO(&locator, nullptr, 0, "root", nullptr), uvo::errors::eInvalidArgument);
}

} // namespace
