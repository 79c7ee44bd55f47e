// The batched row index over element kinds that matter: rows are found through the batches'
// running counts whatever the batches' sizes, and a failed allocation or copy leaves every
// row where it was.

#include <gui/common/batched_rows.h>

#include <element_kinds.h>
#include <failing_new.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qmx::gui::BatchedRows;
using zolm_test::CopyThrows;
using zolm_test::MakeElement;

template <class T>
class BatchedRowsTest : public ::testing::Test {
protected:
    using Batch = std::vector<T>;

    // `count` elements numbered downwards from `first`, newest first as the rows are.
    static Batch Numbered(int first, int count)
    {
        Batch batch;
        for (int i = 0; i < count; ++i)
            batch.push_back(MakeElement<T>(first - i));
        return batch;
    }

    static std::vector<T> AllRows(const BatchedRows<Batch>& rows)
    {
        std::vector<T> all;
        for (std::size_t row = 0; row < rows.size(); ++row)
            all.push_back(rows[row]);
        return all;
    }

    // Rows numbered downwards from `first`, one after the other.
    static void ExpectRowsFrom(const BatchedRows<Batch>& rows, int first, std::size_t count)
    {
        ASSERT_EQ(rows.size(), count);
        for (std::size_t row = 0; row < count; ++row)
            ASSERT_EQ(rows[row], MakeElement<T>(first - static_cast<int>(row))) << "row " << row;
    }

    BatchedRows<Batch> m_rows;
};

using Kinds = ::testing::Types<int, std::string, CopyThrows>;
TYPED_TEST_SUITE(BatchedRowsTest, Kinds);

TYPED_TEST(BatchedRowsTest, RowsRunFromTheFrontBatchToTheBack)
{
    EXPECT_TRUE(this->m_rows.empty());
    EXPECT_EQ(this->m_rows.BatchCount(), 0u);
    this->m_rows.PushBack(this->Numbered(1000, 7));
    this->m_rows.PushBack(this->Numbered(993, 100));
    this->m_rows.PushBack(this->Numbered(893, 55));
    EXPECT_EQ(this->m_rows.BatchCount(), 3u);
    this->ExpectRowsFrom(this->m_rows, 1000, 162);
    EXPECT_EQ(this->m_rows[7], MakeElement<TypeParam>(993)) << "the middle batch's first";
    EXPECT_EQ(this->m_rows[107], MakeElement<TypeParam>(893)) << "the back batch's first";
}

TYPED_TEST(BatchedRowsTest, FrontBatchOfAnySizeIsReachedWhole)
{
    this->m_rows.PushBack(this->Numbered(850, 100));
    this->m_rows.PushBack(this->Numbered(750, 30));
    // More than a page in front of full ones: every one of its rows is reached.
    this->m_rows.PushFront(this->Numbered(1000, 150));
    this->ExpectRowsFrom(this->m_rows, 1000, 280);
    EXPECT_EQ(this->m_rows.Front().size(), 150u);
    EXPECT_EQ(this->m_rows.Back().size(), 30u);
}

TYPED_TEST(BatchedRowsTest, PrependedElementIsRowZeroOfTheFrontBatch)
{
    this->m_rows.PushBack(this->Numbered(99, 3));
    this->m_rows.PushBack(this->Numbered(96, 4));
    this->m_rows.PrependToFront(MakeElement<TypeParam>(100));
    this->m_rows.PrependToFront(MakeElement<TypeParam>(101));
    EXPECT_EQ(this->m_rows.BatchCount(), 2u);
    EXPECT_EQ(this->m_rows.Front().size(), 5u);
    this->ExpectRowsFrom(this->m_rows, 101, 9);
}

TYPED_TEST(BatchedRowsTest, EmptyBatchHoldsNoRow)
{
    this->m_rows.PushBack({});
    this->m_rows.PushBack(this->Numbered(10, 2));
    this->m_rows.PushBack({});
    this->m_rows.PushFront({});
    this->m_rows.PushBack(this->Numbered(8, 3));
    EXPECT_EQ(this->m_rows.BatchCount(), 5u);
    this->ExpectRowsFrom(this->m_rows, 10, 5);
}

TYPED_TEST(BatchedRowsTest, ClearLeavesNeitherRowsNorBatches)
{
    this->m_rows.PushBack(this->Numbered(10, 4));
    this->m_rows.PushFront(this->Numbered(20, 2));
    this->m_rows.Clear();
    EXPECT_TRUE(this->m_rows.empty());
    EXPECT_EQ(this->m_rows.BatchCount(), 0u);
    this->m_rows.PushBack(this->Numbered(5, 2));
    this->ExpectRowsFrom(this->m_rows, 5, 2);
}

// Each change, with every one of its allocations failing in turn: the rows stay as they
// were, and nothing is announced, until the change goes through whole; then it is announced
// once, while the rows are still the old ones.
TYPED_TEST(BatchedRowsTest, FailedAllocationLeavesEveryRowWhereItWas)
{
    using Batch = typename TestFixture::Batch;
    using Announce = std::function<void()>;
    struct Change {
        const char* what;
        std::function<void(BatchedRows<Batch>&, const Announce&)> apply;
        int top;
        std::size_t rows;
    };
    const Change changes[] = {
        {"a batch at the back",
         [](BatchedRows<Batch>& r, const Announce& a) { r.PushBack(TestFixture::Numbered(40, 5), a); }, 50, 15},
        {"a batch at the front",
         [](BatchedRows<Batch>& r, const Announce& a) { r.PushFront(TestFixture::Numbered(55, 5), a); }, 55, 15},
        {"an element before the first",
         [](BatchedRows<Batch>& r, const Announce& a) { r.PrependToFront(MakeElement<TypeParam>(51), a); }, 51, 11},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        BatchedRows<Batch> rows;
        for (int i = 0; i < 5; ++i)
            rows.PushBack(this->Numbered(50 - 2 * i, 2));
        const std::vector<TypeParam> before = this->AllRows(rows);
        // Allocates nothing itself, so that only the change's own allocations fail.
        int announced = 0;
        std::size_t rowsWhenAnnounced = 0;
        const Announce announce = [&] {
            ++announced;
            rowsWhenAnnounced = rows.size();
        };
        const long failures = zolm_test::FailEachAllocationOf([&] { change.apply(rows, announce); },
                                                              [&] {
                                                                  EXPECT_EQ(this->AllRows(rows), before);
                                                                  EXPECT_EQ(rows.BatchCount(), 5u);
                                                                  EXPECT_EQ(announced, 0);
                                                              });
        EXPECT_GT(failures, 0) << "the change allocates";
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(rowsWhenAnnounced, before.size()) << "announced before the rows come";
        this->ExpectRowsFrom(rows, change.top, change.rows);
    }
}

// The row index grows by doubling: a thousand batches cost a few dozen allocations, not one
// reallocation of the index each.
TEST(BatchedRowsGrowth, BatchesAtTheBackReallocateTheIndexRarely)
{
    BatchedRows<std::vector<int>> rows;
    const unsigned long before = zolm_test::AllocationCount();
    for (int i = 0; i < 1000; ++i)
        rows.PushBack({});
    EXPECT_LT(zolm_test::AllocationCount() - before, 200u);
    EXPECT_EQ(rows.BatchCount(), 1000u);
}

TEST(BatchedRowsOfThrowingCopies, FailedCopyLeavesEveryRowWhereItWas)
{
    BatchedRows<std::vector<CopyThrows>> rows;
    std::vector<CopyThrows> front;
    front.reserve(10);   // the copy, not an allocation, is what fails
    for (int n : {9, 8, 7})
        front.emplace_back(n);
    rows.PushBack(std::move(front));
    rows.PushBack({CopyThrows(6), CopyThrows(5)});

    CopyThrows::FailCopiesAfter(0);
    bool announced = false;
    EXPECT_THROW(rows.PrependToFront(CopyThrows(10), [&] { announced = true; }), std::runtime_error);
    CopyThrows::AllowCopies();
    EXPECT_FALSE(announced);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_EQ(rows[row].value(), 9 - static_cast<int>(row));

    rows.PrependToFront(CopyThrows(10));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].value(), 10);
    EXPECT_EQ(rows[3].value(), 7);
    EXPECT_EQ(rows[4].value(), 6);
}

} // namespace
