/*
 * Presents a string as a seekable byte stream. MemoryIO keeps the position and does the range
 * checks, while the storage class it derives from decides, through MutableData and Resize, whether
 * bytes may change and whether the string may grow. Write asks Resize for room first and falls
 * back to a shorter write when the storage has a fixed size. The string must outlive the object,
 * and since nothing here locks, calls on one object must not overlap.
 */
#pragma once
// An I/O object over a framework narrow string that it does not own, in three layers: read
// only, writable in place, and sizeable (the string grows and shrinks with the data). The
// position is 64-bit; reads at or past the end give 0 bytes.

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/object_base.h>
#include <uvo/storage.h>
#include <uvo/types/string.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace uvo::memory_io::detail {

template <class S>
class MemoryIOStorageReadOnly {
protected:
    explicit MemoryIOStorageReadOnly(S storage) noexcept : m_storage(storage) {}

    const char* Data() const noexcept { return m_storage->data(); }
    std::uint64_t Size() const noexcept { return m_storage->size(); }
    // Null here and eNotSupported from Resize are the answers by which Write recognises storage
    // that it cannot change or extend.
    char* MutableData() noexcept { return nullptr; }
    result_t Resize(std::uint64_t) noexcept { return errors::eNotSupported; }

    S m_storage;
};

template <class S>
class MemoryIOStorageWritable : public MemoryIOStorageReadOnly<S> {
protected:
    using MemoryIOStorageReadOnly<S>::MemoryIOStorageReadOnly;
    // Hides the base version rather than overriding it; MemoryIO calls through its Storage
    // parameter, so the choice is made at compile time.
    char* MutableData() noexcept { return this->m_storage->data(); }
};

template <class S>
class MemoryIOStorageSizeable : public MemoryIOStorageWritable<S> {
protected:
    using MemoryIOStorageWritable<S>::MemoryIOStorageWritable;

    // Growing at least doubles the room, so that a run of small writes stays linear.
    result_t Resize(std::uint64_t size) noexcept
    {
        try {
            auto& text = *this->m_storage;
            if (size > text.size()) {
                // With a capacity of 100, a request for 101 reserves 200 and a request for 500
                // reserves 500. Shrinking skips this and only cuts the length.
                const std::uint64_t room = std::max<std::uint64_t>(std::uint64_t(text.capacity()) * 2, size);
                if (room > text.max_elements)
                    throw std::bad_alloc();
                text.reserve(static_cast<std::size_t>(room));
            }
            // New bytes are zero, so a write beyond the end leaves a defined gap: with 4 bytes
            // stored, writing 2 at position 10 gives size 12 with zeros at 4 to 9.
            text.resize(static_cast<std::size_t>(size), '\0');
            return sOk;
        } catch (...) {
            // The method is noexcept and its callers expect a result code, so allocation failures,
            // including the one thrown above, are converted here.
            return HandleCurrentException();
        }
    }
};

template <class Storage>
class MemoryIO : public IIO, protected Storage {
public:
    template <class S>
    explicit MemoryIO(S storage) noexcept : Storage(storage)
    {
    }

    result_t QueryInterface(iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<IIO>(this, iid, object);
    }

    result_t Read(void* buffer, std::uint64_t size, std::uint64_t* read) override
    {
        if ((!buffer && size) || !read)
            return errors::eInvalidArgument;
        const std::uint64_t end = this->Size();
        // The position may lie past the end after Seek or SetSize, so that case is tested before
        // the subtraction, which would otherwise wrap. With 10 bytes and position 8, a request for
        // 5 gives 2.
        const std::uint64_t count = m_position >= end ? 0 : std::min(size, end - m_position);
        if (count)
            std::memcpy(buffer, this->Data() + m_position, static_cast<std::size_t>(count));
        m_position += count;
        *read = count;
        return sOk;
    }

    result_t Write(const void* data, std::uint64_t size, std::uint64_t* written) override
    {
        if ((!data && size) || !written)
            return errors::eInvalidArgument;
        *written = 0;
        // The bound must not wrap round to a small number.
        if (size > std::numeric_limits<std::uint64_t>::max() - m_position)
            return errors::eInvalidArgument;
        std::uint64_t count = size;
        if (m_position + size > this->Size()) {
            const result_t grown = this->Resize(m_position + size);
            // Fixed-size storage takes what fits: with 10 bytes and position 8, writing 5 stores 2
            // and succeeds with that count. Only when no room is left does the call fail.
            if (grown == errors::eNotSupported) {
                if (m_position >= this->Size())
                    return grown;
                count = this->Size() - m_position;
            } else if (grown < 0) {
                return grown;
            }
        }
        // Fetched after Resize, because growing can move the string's buffer. Read-only storage is
        // turned away here when the position is still inside the data.
        char* target = this->MutableData();
        if (!target)
            return errors::eNotSupported;
        if (count)
            std::memcpy(target + m_position, data, static_cast<std::size_t>(count));
        m_position += count;
        *written = count;
        return sOk;
    }

    result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override
    {
        // Origin 0 counts from the start, 1 from the current position and 2 from the end. A
        // rejected offset leaves the position unchanged, and a target past the end is accepted.
        std::uint64_t base = 0;
        switch (origin) {
        case 0:
            if (offset < 0)
                return errors::eInvalidArgument;
            m_position = static_cast<std::uint64_t>(offset);
            break;
        case 1:
        case 2: {
            base = origin == 1 ? m_position : this->Size();
            // Adding 1 before negating keeps the smallest int64 value from overflowing. For offset
            // -3 the magnitude is 2 + 1 = 3, so base 10 leads to 7 and base 2 is refused; the
            // other branch stops the sum from wrapping.
            if (offset < 0 ? static_cast<std::uint64_t>(-(offset + 1)) + 1 > base
                           : static_cast<std::uint64_t>(offset) > std::numeric_limits<std::uint64_t>::max() - base)
                return errors::eInvalidArgument;
            m_position = offset < 0 ? base - (static_cast<std::uint64_t>(-(offset + 1)) + 1)
                                    : base + static_cast<std::uint64_t>(offset);
            break;
        }
        default:
            m_position = 0;
            break;
        }
        if (position)
            *position = m_position;
        return sOk;
    }

    result_t GetPosition(std::uint64_t* position) override
    {
        if (!position)
            return errors::eInvalidArgument;
        *position = m_position;
        return sOk;
    }

    result_t GetSize(std::uint64_t* size) override
    {
        if (!size)
            return errors::eInvalidArgument;
        *size = this->Size();
        return sOk;
    }

    // The position is not adjusted, so after a cut below it Read gives 0 bytes until the caller
    // seeks back.
    result_t SetSize(std::uint64_t size) override { return this->Resize(size); }
    result_t Flush() override { return sOk; }

protected:
    ~MemoryIO() = default;

private:
    std::uint64_t m_position = 0;
};

using StringIO = MemoryIO<MemoryIOStorageSizeable<types::basic_string_t<char>*>>;

} // namespace uvo::memory_io::detail
