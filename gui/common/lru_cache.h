#pragma once
// A map of at most `capacity` entries that forgets the least recently used one to make room
// for a new one.
//
// Invariant: the order list holds every key of the map exactly once, least recently used
// first, and each entry holds the position of its key in that list; size() <= capacity().
// Find and Put make their key the most recently used; Peek and Contains leave the order
// alone. A value stays at the address Find or Put gave until its entry is evicted or the
// cache is cleared.
//
// Failure: Put allocates the key's list and map nodes before it evicts or moves anything, so
// when an allocation fails it answers null and leaves the cache and the value as they were
// (value moves and assignments must not throw). A cache of capacity 0 keeps nothing.
//
//   LruCache<Id, Texts> cache(8192);
//   if (const Texts* hit = cache.Find(id)) return *hit;
//   if (Texts* kept = cache.Put(id, std::move(texts))) return *kept;   // else `texts` is intact

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace qmx {
namespace gui {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}

    std::size_t size() const noexcept { return m_entries.size(); }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_entries.empty(); }
    bool Contains(const Key& key) const { return m_entries.count(key) != 0; }

    // The value, now the most recently used; null when the key is not stored.
    Value* Find(const Key& key)
    {
        const auto hit = m_entries.find(key);
        if (hit == m_entries.end())
            return nullptr;
        Touch(hit->second);
        return &hit->second.value;
    }

    // The value, its place in the order untouched; null when the key is not stored.
    const Value* Peek(const Key& key) const
    {
        const auto hit = m_entries.find(key);
        return hit == m_entries.end() ? nullptr : &hit->second.value;
    }

    // Stores `value` under `key`, replacing what was there, as the most recently used; a new
    // key beyond the capacity evicts the least recently used one. Where the value is kept,
    // or null (and `value` untouched) when it could not be stored.
    Value* Put(const Key& key, Value&& value)
    {
        if (const auto hit = m_entries.find(key); hit != m_entries.end()) {
            hit->second.value = std::move(value);
            Touch(hit->second);
            return &hit->second.value;
        }
        if (m_capacity == 0)
            return nullptr;
        try {
            m_order.push_back(key);
        } catch (...) {
            return nullptr;
        }
        Entry* entry = nullptr;
        try {
            entry = &m_entries.try_emplace(key).first->second;
        } catch (...) {
            m_order.pop_back();
            return nullptr;
        }
        entry->position = std::prev(m_order.end());
        entry->value = std::move(value);
        if (m_entries.size() > m_capacity) {
            m_entries.erase(m_order.front());
            m_order.pop_front();
        }
        return &entry->value;
    }

    void Clear() noexcept
    {
        m_entries.clear();
        m_order.clear();
    }

private:
    using Order = std::list<Key>;
    struct Entry {
        Value value{};
        typename Order::iterator position;
    };

    void Touch(Entry& entry) noexcept { m_order.splice(m_order.end(), m_order, entry.position); }

    std::size_t m_capacity;
    Order m_order;
    std::unordered_map<Key, Entry, Hash> m_entries;
};

} // namespace gui
} // namespace qmx
