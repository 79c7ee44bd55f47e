#pragma once
// Test allocator: counts its references and live blocks, can refuse allocations after a
// budget runs out, and lets a test look at a block just before it is freed.

#include <uvo/allocator.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

namespace uvo_test {

class CountingAllocator final : public uvo::IAllocator {
public:
    CountingAllocator() = default;
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;
    ~CountingAllocator()
    {
        for (auto& [block, size] : m_blocks)
            std::free(block);
    }

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }   // lives on the test's stack
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (iid != 0 && iid != uvo::IAllocator::iid)
            return uvo::errors::eNoInterface;
        AddRef();
        *object = static_cast<uvo::IAllocator*>(this);
        return uvo::sOk;
    }

    void* Allocate(std::uint64_t size) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_allocateCalls;
        if (m_budget == 0)
            return nullptr;
        if (m_budget > 0)
            --m_budget;
        void* block = std::malloc(size ? size : 1);
        if (block)
            m_blocks.emplace(block, size);
        return block;
    }
    void* Reallocate(void*, std::uint64_t) override { return nullptr; }
    void Free(void* block) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!block)
            return;
        auto it = m_blocks.find(block);
        if (it == m_blocks.end()) {
            ++m_foreignFrees;
            return;
        }
        if (m_onFree)
            m_onFree(static_cast<const unsigned char*>(block), it->second);
        std::free(block);
        m_blocks.erase(it);
        ++m_freeCalls;
    }

    // Number of further allocations that succeed; -1 means no limit.
    void FailAfter(long allocations)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = allocations;
    }
    // Called with each block and its size just before the block is freed.
    void OnFree(std::function<void(const unsigned char*, std::size_t)> inspect)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onFree = std::move(inspect);
    }

    std::uint32_t refs() const { return m_refs.load(); }
    std::size_t liveBlocks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks.size();
    }
    std::size_t allocateCalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_allocateCalls;
    }
    std::size_t freeCalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_freeCalls;
    }
    // Frees of blocks this allocator never handed out (a container mixing up handles).
    std::size_t foreignFrees() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_foreignFrees;
    }
    bool owns(const void* block) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks.count(const_cast<void*>(block)) != 0;
    }

private:
    std::atomic<std::uint32_t> m_refs{0};
    mutable std::mutex m_mutex;
    std::map<void*, std::size_t> m_blocks;
    long m_budget = -1;
    std::size_t m_allocateCalls = 0;
    std::size_t m_freeCalls = 0;
    std::size_t m_foreignFrees = 0;
    std::function<void(const unsigned char*, std::size_t)> m_onFree;
};

} // namespace uvo_test
