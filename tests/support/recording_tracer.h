#pragma once
// Test tracer: keeps every finished message with its level, every PrepareMsg call, and the
// buffers it has lent but not yet got back. Levels up to the threshold are taken. It can
// be told to refuse every opening PrepareMsg with a given code, to answer yes without a
// buffer, or to refuse enlargements (keeping or dropping the buffer). Thread-safe; it
// lives on the test's stack, so Release never deletes it.

#include <uvo/result.h>
#include <uvo/trace.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace uvo_test {

struct TraceRecord {
    std::uint32_t level;
    std::string text;
};

struct PrepareCall {
    std::uint32_t level;
    std::uint64_t size;
    bool enlargement;  // the buffer pointer was already set
};

class RecordingTracer final : public uvo::ITracer {
public:
    enum class Enlarge { Grant, RefuseKeepBuffer, RefuseDropBuffer };

    explicit RecordingTracer(std::uint32_t threshold = uvo::trace_level::verbose) : m_threshold(threshold) {}
    RecordingTracer(const RecordingTracer&) = delete;
    RecordingTracer& operator=(const RecordingTracer&) = delete;
    ~RecordingTracer()
    {
        for (auto& [buffer, level] : m_open)
            std::free(buffer);
    }

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (!object)
            return uvo::errors::eInvalidArgument;
        if (iid != uvo::IObject::iid && iid != uvo::ITracer::iid) {
            *object = nullptr;
            return uvo::errors::eNoInterface;
        }
        AddRef();
        *object = static_cast<uvo::ITracer*>(this);
        return uvo::sOk;
    }

    // A tracer answers a code, never an exception: a test that makes allocations fail
    // reaches these two as well.
    result_t PrepareMsg(std::uint32_t level, char** buffer, std::uint64_t size) override
    {
        try {
            return Prepare(level, buffer, size);
        } catch (const std::bad_alloc&) {
            return uvo::errors::eOutOfMemory;
        }
    }

    result_t TraceMsg(char* buffer, std::uint64_t length) override
    {
        try {
            return Trace(buffer, length);
        } catch (const std::bad_alloc&) {
            return uvo::errors::eOutOfMemory;
        }
    }

    // --- configuration ---------------------------------------------------------------
    void SetThreshold(std::uint32_t threshold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threshold = threshold;
    }
    // Every opening PrepareMsg answers `result` (0 restores normal service).
    void FailOpenWith(result_t result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openResult = result;
    }
    void OpenWithoutBuffer(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openWithoutBuffer = on;
    }
    void SetEnlarge(Enlarge mode)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enlarge = mode;
    }

    // --- what happened ----------------------------------------------------------------
    std::vector<TraceRecord> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& m : m_messages)
            texts.push_back(m.text);
        return texts;
    }
    // The only message, or a text saying how many there were.
    std::string Single() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages.size() == 1 ? m_messages.front().text : std::string("<" + std::to_string(m_messages.size()) + " messages>");
    }
    std::vector<PrepareCall> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Buffers lent and not handed back.
    std::size_t OpenBuffers() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open.size();
    }
    // TraceMsg calls with a buffer this tracer never lent.
    std::size_t ForeignSubmits() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_foreign;
    }
    std::uint32_t Refs() const { return m_refs.load(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
        m_calls.clear();
    }

private:
    result_t Prepare(std::uint32_t level, char** buffer, std::uint64_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!buffer)
            return uvo::errors::eInvalidArgument;
        m_calls.push_back({level, size, *buffer != nullptr});
        if (*buffer == nullptr) {
            if (level > m_threshold)
                return uvo::errors::eTraceLevelProhibited;
            if (m_openResult != 0)
                return m_openResult;
            if (m_openWithoutBuffer)
                return uvo::sOk;
            char* block = static_cast<char*>(std::malloc(size ? size : 1));
            if (!block)
                return uvo::errors::eOutOfMemory;
            std::memset(block, '#', size);
            try {
                m_open[block] = level;
            } catch (...) {
                std::free(block);
                throw;
            }
            *buffer = block;
            return uvo::sOk;
        }
        auto it = m_open.find(*buffer);
        if (it == m_open.end())
            return uvo::errors::eInvalidArgument;
        if (m_enlarge == Enlarge::RefuseKeepBuffer)
            return uvo::errors::eOutOfMemory;
        if (m_enlarge == Enlarge::RefuseDropBuffer) {
            std::free(it->first);
            m_open.erase(it);
            *buffer = nullptr;
            return uvo::errors::eOutOfMemory;
        }
        char* block = static_cast<char*>(std::realloc(*buffer, size ? size : 1));
        if (!block)
            return uvo::errors::eOutOfMemory;
        // The node is reused, so that the enlarged block is kept whatever happens.
        auto node = m_open.extract(it);
        node.key() = block;
        m_open.insert(std::move(node));
        *buffer = block;
        return uvo::sOk;
    }

    result_t Trace(char* buffer, std::uint64_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_open.find(buffer);
        if (it == m_open.end()) {
            ++m_foreign;
            return uvo::errors::eInvalidArgument;
        }
        m_messages.push_back({it->second, std::string(buffer, length)});
        std::free(buffer);
        m_open.erase(it);
        return uvo::sOk;
    }

    mutable std::mutex m_mutex;
    std::atomic<std::uint32_t> m_refs{0};
    std::uint32_t m_threshold;
    result_t m_openResult = 0;
    bool m_openWithoutBuffer = false;
    Enlarge m_enlarge = Enlarge::Grant;
    std::map<char*, std::uint32_t> m_open;
    std::vector<TraceRecord> m_messages;
    std::vector<PrepareCall> m_calls;
    std::size_t m_foreign = 0;
};

} // namespace uvo_test
