#pragma once
// Rows kept in the batches in which they arrived, found through the batches' running row
// counts: adding a batch moves no row, and a batch of any size is reached whole.
//
// Invariant: there is one row start more than there are batches; the first is 0, each next
// one is the one before plus that batch's size, and the last is the row count. Rows run
// from the front batch's first element to the back batch's last. A row is found by binary
// search over the starts (an empty batch holds no row and is stepped over).
//
// Costs, with b batches: a batch at the back O(1) amortised; a batch at the front, and an
// element put before the front batch's first, O(b) starts moved (and the front batch's
// elements for the latter); a row lookup O(log b). Each change either completes or, when an
// allocation or a copy fails, leaves rows and starts as they were (moves of batches and
// elements must not throw).
//
// A change may be given `announce`, called once between what can fail and the rows' coming:
// a list model's beginInsertRows, so that a view is told of rows only when they will be
// there, and before they are. When the change fails, it was not called. (A batch's slot
// may already stand then, empty: it holds no row.)
//
//   BatchedRows<std::vector<Event>> rows;
//   rows.PushBack(std::move(page));    // the next page at the bottom
//   rows.PrependToFront(live, [&] { model.beginInsertRows({}, 0, 0); });
//   model.endInsertRows();             // one more row 0, inside the front batch
//   const Event& e = rows[row];        // row < rows.size()

#include <algorithm>
#include <cstddef>
#include <deque>
#include <type_traits>
#include <utility>
#include <vector>

namespace qmx {
namespace gui {

// What does not depend on the element type: the row starts.
class BatchedRowsIndex {
public:
    std::size_t size() const noexcept { return m_starts.back(); }
    bool empty() const noexcept { return size() == 0; }
    std::size_t BatchCount() const noexcept { return m_starts.size() - 1; }

protected:
    struct Place {
        std::size_t batch;
        std::size_t offset;
    };

    // The batch holding `row` and the row's place in it; row < size().
    Place Locate(std::size_t row) const noexcept
    {
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
        const std::size_t batch = static_cast<std::size_t>(after - m_starts.begin()) - 1;
        return {batch, row - m_starts[batch]};
    }

    // Room for one more start, so that the Commit* steps cannot fail; grown by doubling.
    void ReserveOneMore()
    {
        if (m_starts.size() == m_starts.capacity())
            m_starts.reserve(2 * m_starts.size());
    }
    void CommitBack(std::size_t rows) noexcept { m_starts.push_back(m_starts.back() + rows); }
    void CommitFront(std::size_t rows) noexcept
    {
        m_starts.insert(m_starts.begin(), 0);
        ShiftAfterFront(rows);
    }
    // The front batch grew by `rows`.
    void ShiftAfterFront(std::size_t rows) noexcept
    {
        for (std::size_t i = 1; i < m_starts.size(); ++i)
            m_starts[i] += rows;
    }
    // The back batch grew by `rows`.
    void GrowBack(std::size_t rows) noexcept { m_starts.back() += rows; }
    void ResetStarts() noexcept { m_starts.resize(1); }

private:
    std::vector<std::size_t> m_starts{0};
};

// What a change announces when nobody listens.
struct NoAnnouncement {
    void operator()() const noexcept {}
};

template <class Batch>
class BatchedRows : public BatchedRowsIndex {
public:
    using value_type = typename Batch::value_type;

    static_assert(std::is_nothrow_move_assignable<Batch>::value, "a batch is stored by a move that cannot fail");

    const value_type& operator[](std::size_t row) const noexcept
    {
        const Place place = Locate(row);
        return m_batches[place.batch][place.offset];
    }

    // Precondition for both: BatchCount() > 0.
    const Batch& Front() const noexcept { return m_batches.front(); }
    const Batch& Back() const noexcept { return m_batches.back(); }

    // The batch's slot is made empty first: the one step that allocates holds no row yet.
    template <class Announce = NoAnnouncement>
    void PushBack(Batch batch, Announce&& announce = {})
    {
        ReserveOneMore();
        m_batches.emplace_back();
        CommitBack(0);
        announce();
        const std::size_t rows = batch.size();
        m_batches.back() = std::move(batch);
        GrowBack(rows);
    }

    template <class Announce = NoAnnouncement>
    void PushFront(Batch batch, Announce&& announce = {})
    {
        ReserveOneMore();
        m_batches.emplace_front();
        CommitFront(0);
        announce();
        const std::size_t rows = batch.size();
        m_batches.front() = std::move(batch);
        ShiftAfterFront(rows);
    }

    // `value` becomes row 0, the front batch's first element. Precondition: BatchCount() > 0.
    template <class Announce = NoAnnouncement>
    void PrependToFront(const value_type& value, Announce&& announce = {})
    {
        static_assert(std::is_nothrow_move_constructible<value_type>::value &&
                          std::is_nothrow_move_assignable<value_type>::value,
                      "the element is put in place by moves that cannot fail");
        Batch& front = m_batches.front();
        // The copy and the room for it first; then it is appended and turned to the front.
        value_type copy(value);
        if (front.size() == front.capacity())
            front.reserve(front.empty() ? 1 : 2 * front.size());
        announce();
        front.push_back(std::move(copy));
        std::rotate(front.begin(), front.end() - 1, front.end());
        ShiftAfterFront(1);
    }

    void Clear() noexcept
    {
        m_batches.clear();
        ResetStarts();
    }

private:
    std::deque<Batch> m_batches;
};

} // namespace gui
} // namespace qmx
