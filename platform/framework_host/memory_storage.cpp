/*
 * Keeps storage trees in memory: each node is a reference-counted object with an ordered list of
 * named values and one of named sub-nodes. The factory makes the root, CreateChild grows the tree,
 * and the methods that take an index let a reader walk it in the order it was written. Each node
 * has its own mutex over its two lists, so a lock covers one node and not the tree below it.
 * Lookups compare names one by one, which keeps the order at the price of linear searches.
 */
#include "memory_storage.h"

#include "host_object.h"

#include <uvo/rtl/objptr.h>
#include <uvo/types/variant.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace uvo::host {
namespace {

// The two-call protocol: without a buffer, or with one too short, the length needed.
result_t CopyName(const std::string& name, char* buffer, std::uint32_t* length)
{
    if (!length)
        return errors::eInvalidArgument;
    // The length counts the closing zero: "item_0000" needs 10.
    const std::uint32_t needed = static_cast<std::uint32_t>(name.size() + 1);
    // Asking without a buffer is a success, a short buffer is an error; both leave the needed
    // length in *length for the next call.
    if (!buffer || *length < needed) {
        *length = needed;
        return buffer ? errors::eBufferTooSmall : sOk;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *length = needed;
    return sOk;
}

class MemoryStorage final : public HostObject<IStorage> {
public:
    explicit MemoryStorage(std::string name) : m_name(std::move(name)) {}

    result_t CreateChild(const char* name, IStorage** child) override
    {
        if (!name || !child)
            return errors::eInvalidArgument;
        // Search and insertion share one lock, so two threads creating the same name end up with
        // the same node. The list and the caller each hold a reference to it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto* found = FindChild(name))
            return found->second.CopyTo(child);
        objptr_t<IStorage> node;
        node.Attach(new MemoryStorage(name));
        m_children.emplace_back(name, node);
        return node.CopyTo(child);
    }

    result_t RemoveChild(const char* name) override
    {
        if (!name)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            if (it->first == name) {
                // Drops just the list's reference: whoever still holds the sub-node can go on
                // using it, cut off from this tree. Later entries move down by one, so indexes
                // taken before are stale.
                m_children.erase(it);
                return sOk;
            }
        }
        return errors::eNotFound;
    }

    result_t OpenChild(const char* name, IStorage** child) override
    {
        if (!name || !child)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto* found = FindChild(name))
            return found->second.CopyTo(child);
        return errors::eNotFound;
    }

    // No lock is needed, as m_name is const.
    result_t GetName(char* buffer, std::uint32_t* length) override { return CopyName(m_name, buffer, length); }

    result_t GetChildCount(std::uint32_t* count) override
    {
        if (!count)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        *count = static_cast<std::uint32_t>(m_children.size());
        return sOk;
    }

    result_t GetChildName(std::uint32_t index, char* buffer, std::uint32_t* length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_children.size())
            return errors::eOutOfRange;
        return CopyName(m_children[index].first, buffer, length);
    }

    result_t GetChild(std::uint32_t index, IStorage** child) override
    {
        if (!child)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_children.size())
            return errors::eOutOfRange;
        return m_children[index].second.CopyTo(child);
    }

    result_t GetValueCount(std::uint32_t* count) override
    {
        if (!count)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        *count = static_cast<std::uint32_t>(m_values.size());
        return sOk;
    }

    result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_values.size())
            return errors::eOutOfRange;
        return CopyName(m_values[index].first, buffer, length);
    }

    result_t SetValue(const char* name, const types::variant_t& value, std::uint32_t) override
    {
        if (!name)
            return errors::eInvalidArgument;
        try {
            // The copy is made before the lock and the search, so if copying throws, the stored
            // value stays as it was.
            types::variant_t copy(value);
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& entry : m_values) {
                if (entry.first == name) {
                    entry.second = std::move(copy);
                    return sOk;
                }
            }
            m_values.emplace_back(name, std::move(copy));
            return sOk;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        } catch (...) {
            return errors::eUnexpected;
        }
    }

    result_t GetValue(const char* name, types::variant_t* value, std::uint32_t) override
    {
        if (!name || !value)
            return errors::eInvalidArgument;
        try {
            // The value is copied out under the lock, so that a SetValue on another thread cannot
            // change it halfway.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_values) {
                if (entry.first == name) {
                    *value = entry.second;
                    return sOk;
                }
            }
            return errors::eNotFound;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        } catch (...) {
            return errors::eUnexpected;
        }
    }

    result_t RemoveValue(const char* name) override
    {
        if (!name)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (it->first == name) {
                m_values.erase(it);
                return sOk;
            }
        }
        return errors::eNotFound;
    }

    // Nothing lies behind the tree, so there is nothing to write.
    result_t Commit() override { return sOk; }

private:
    // Call with m_mutex held, and use the pointer just until the lock is released or a sub-node is
    // added or removed, since the vector may move its entries. Null means not found.
    std::pair<std::string, objptr_t<IStorage>>* FindChild(const char* name)
    {
        for (auto& entry : m_children) {
            if (entry.first == name)
                return &entry;
        }
        return nullptr;
    }

    const std::string m_name;
    std::mutex m_mutex;
    // The insertion order matters: list items are read back by index, and a container sorted by
    // name would put item_10000 before item_9999.
    std::vector<std::pair<std::string, types::variant_t>> m_values;
    std::vector<std::pair<std::string, objptr_t<IStorage>>> m_children;
};

class StorageFactory final : public HostObject<IStorageFactory> {
public:
    result_t CreateStorage(IIO*, const char* name, IStorage** storage) override
    {
        if (!storage)
            return errors::eInvalidArgument;
        try {
            *storage = CreateMemoryStorage(name ? name : "");
            return sOk;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        }
    }

    // Refuses every request, and clears the out pointer so that a caller that ignores the result
    // finds null.
    result_t OpenStorage(IIO*, std::uint8_t, IStorage** storage) override
    {
        if (storage)
            *storage = nullptr;
        return errors::eNotSupported;
    }
};

} // namespace

IStorageFactory* CreateStorageFactory() { return new StorageFactory(); }

IStorage* CreateMemoryStorage(const char* name) { return new MemoryStorage(name ? name : ""); }

} // namespace uvo::host
