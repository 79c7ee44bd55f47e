// The least-recently-used cache over the key and value kinds that matter: what is evicted,
// what a lookup changes, and that a store which cannot allocate changes nothing.

#include <gui/common/lru_cache.h>

#include <element_kinds.h>
#include <failing_new.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using qmx::gui::LruCache;
using zolm_test::CopyThrows;
using zolm_test::MakeElement;

// Each pair in KeyValueKinds gives one run of the tests, its two halves becoming the key and value
// types. The tests work in plain ints, which K and V turn into elements of those types.
template <class KeyValue>
class LruCacheTest : public ::testing::Test {
protected:
    using Key = typename KeyValue::first_type;
    using Value = typename KeyValue::second_type;
    using Cache = LruCache<Key, Value>;

    static Key K(int n) { return MakeElement<Key>(n); }
    static Value V(int n) { return MakeElement<Value>(n); }

    // The value is a local of this helper, so a caller cannot see what became of it. Tests that
    // check the value after a refused or failed store call cache.Put themselves.
    static Value* Put(Cache& cache, int key, int value)
    {
        Value v = V(value);
        return cache.Put(K(key), std::move(v));
    }

    // The keys of `keys` that are stored, in the order given.
    static std::vector<int> Stored(const Cache& cache, std::initializer_list<int> keys)
    {
        // Asks through Contains, which does not count as a use, so a test may take this look
        // between two stores without changing which key is evicted next.
        std::vector<int> stored;
        for (int key : keys)
            if (cache.Contains(K(key)))
                stored.push_back(key);
        return stored;
    }
};

using KeyValueKinds = ::testing::Types<std::pair<std::int64_t, int>, std::pair<std::string, std::string>,
                                       std::pair<std::int64_t, CopyThrows>>;
TYPED_TEST_SUITE(LruCacheTest, KeyValueKinds);

TYPED_TEST(LruCacheTest, EvictsTheLeastRecentlyUsedWhenFull)
{
    typename TestFixture::Cache cache(3);
    for (int key : {1, 2, 3})
        ASSERT_NE(this->Put(cache, key, key * 10), nullptr);
    EXPECT_EQ(cache.size(), 3u);
    ASSERT_NE(cache.Find(this->K(1)), nullptr);   // 2 is now the least recently used
    ASSERT_NE(this->Put(cache, 4, 40), nullptr);
    EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4}), (std::vector<int>{1, 3, 4}));
    // From oldest to newest the keys are now 3, 1, 4, so storing 5 evicts 3.
    ASSERT_NE(this->Put(cache, 5, 50), nullptr);
    EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4, 5}), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(*cache.Find(this->K(1)), this->V(10));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.capacity(), 3u);
}

TYPED_TEST(LruCacheTest, PeekAndContainsLeaveTheOrderAlone)
{
    typename TestFixture::Cache cache(3);
    for (int key : {1, 2, 3})
        this->Put(cache, key, key);
    ASSERT_NE(cache.Peek(this->K(1)), nullptr);
    EXPECT_EQ(*cache.Peek(this->K(1)), this->V(1));
    EXPECT_TRUE(cache.Contains(this->K(1)));
    EXPECT_EQ(cache.Peek(this->K(9)), nullptr);
    EXPECT_EQ(cache.Find(this->K(9)), nullptr);
    // If Peek or Contains had counted as a use, 1 would be newer than 2, and 2 would be evicted
    // here instead of 1.
    this->Put(cache, 4, 4);
    EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4}), (std::vector<int>{2, 3, 4}));
}

TYPED_TEST(LruCacheTest, PutOfAStoredKeyReplacesItsValueAndEvictsNothing)
{
    typename TestFixture::Cache cache(3);
    for (int key : {1, 2, 3})
        this->Put(cache, key, key);
    // The cache is full, but a stored key needs no further room, so nothing is evicted and the
    // returned pointer shows the new value. The store also counts as a use: from oldest to newest
    // the order becomes 2, 3, 1.
    typename TestFixture::Value* kept = this->Put(cache, 1, 100);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, this->V(100));
    EXPECT_EQ(cache.size(), 3u);
    this->Put(cache, 4, 4);   // 1 was used last but one: 2 goes
    EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4}), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(*cache.Peek(this->K(1)), this->V(100));
}

TYPED_TEST(LruCacheTest, KeptValueStaysAtItsAddressUntilEvicted)
{
    typename TestFixture::Cache cache(1000);
    // Keys 0 to 999 fill the capacity of 1000 exactly, so key 0 stays stored although it is the
    // oldest. The pointer may be read until key 1000 evicts it, and not after.
    const typename TestFixture::Value* first = this->Put(cache, 0, 0);
    for (int key = 1; key < 1000; ++key)
        this->Put(cache, key, key);   // the map grows and rehashes meanwhile
    EXPECT_EQ(cache.Peek(this->K(0)), first);
    EXPECT_EQ(*first, this->V(0));
    this->Put(cache, 1000, 1000);
    EXPECT_FALSE(cache.Contains(this->K(0)));
    EXPECT_EQ(cache.size(), 1000u);
}

TYPED_TEST(LruCacheTest, CacheWithoutRoomKeepsNothing)
{
    typename TestFixture::Cache cache(0);
    typename TestFixture::Value v = this->V(1);
    // std::move is just a cast: with capacity 0 the store returns null before taking anything from
    // v, so v still compares equal to a fresh element.
    EXPECT_EQ(cache.Put(this->K(1), std::move(v)), nullptr);
    EXPECT_EQ(v, this->V(1));
    EXPECT_TRUE(cache.empty());
}

TYPED_TEST(LruCacheTest, ClearEmptiesTheCacheAndKeepsItsCapacity)
{
    typename TestFixture::Cache cache(2);
    this->Put(cache, 1, 1);
    this->Put(cache, 2, 2);
    cache.Clear();
    EXPECT_TRUE(cache.empty());
    EXPECT_FALSE(cache.Contains(this->K(1)));
    // Three stores into a cache of two must evict 3, which shows that the capacity is still 2
    // after Clear.
    for (int key : {3, 4, 5})
        this->Put(cache, key, key);
    EXPECT_EQ(this->Stored(cache, {3, 4, 5}), (std::vector<int>{4, 5}));
}

// A store of a new key into a full cache, with each of its allocations failing in turn:
// nothing is evicted, the value is still the caller's, and the order is as it was.
TYPED_TEST(LruCacheTest, FailedPutLeavesTheCacheAndTheValueAsTheyWere)
{
    typename TestFixture::Cache cache(3);
    for (int key : {1, 2, 3})
        this->Put(cache, key, key);
    // The key, the value and the copy to compare with are made beforehand, so that their own
    // allocations are not among those made to fail.
    const typename TestFixture::Key key = this->K(4);
    typename TestFixture::Value value = this->V(4);
    const typename TestFixture::Value original = this->V(4);
    // The first function is the store under test, the second the check of what a failed attempt
    // left behind. The same value is offered again after a failure, which works only because a
    // failed Put has not moved from it. Once an attempt succeeds, 4 is in and 1 is out.
    const long failures = zolm_test::FailEachAllocationOf(
        [&] { cache.Put(key, std::move(value)); },
        [&] {
            EXPECT_EQ(value, original);
            EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4}), (std::vector<int>{1, 2, 3}));
        });
    EXPECT_GT(failures, 0) << "a new key allocates";
    EXPECT_EQ(this->Stored(cache, {1, 2, 3, 4}), (std::vector<int>{2, 3, 4}));
    // The order survived the failures: 2, then 3, are the next to go.
    this->Put(cache, 5, 5);
    EXPECT_EQ(this->Stored(cache, {2, 3, 4, 5}), (std::vector<int>{3, 4, 5}));
    this->Put(cache, 6, 6);
    EXPECT_EQ(this->Stored(cache, {3, 4, 5, 6}), (std::vector<int>{4, 5, 6}));
}

TEST(LruCacheCapacity, HoldsExactlyItsCapacityAndEvictsOneAtATime)
{
    LruCache<std::int64_t, int> cache(8192);
    for (std::int64_t id = 1; id <= 8192; ++id)
        cache.Put(id, static_cast<int>(id));
    EXPECT_EQ(cache.size(), 8192u);
    // Makes 2 the oldest of the 8192 keys, so the next new key must evict 2 and nothing else.
    ASSERT_NE(cache.Find(1), nullptr);
    cache.Put(8193, 8193);
    EXPECT_EQ(cache.size(), 8192u);
    EXPECT_TRUE(cache.Contains(1)) << "used again, so the most recent";
    EXPECT_FALSE(cache.Contains(2));
    EXPECT_TRUE(cache.Contains(8193));
}

} // namespace
