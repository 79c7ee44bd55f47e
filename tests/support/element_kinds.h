#pragma once
// Element kinds for the typed tests of the containers: a trivial one, one that owns memory
// (its copies allocate), and one whose copies throw when a test asks them to.
//
//   template <class T> class RowsTest : public ::testing::Test {};
//   using Kinds = ::testing::Types<int, std::string, zolm_test::CopyThrows>;
//   T value = zolm_test::MakeElement<T>(7);

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

namespace zolm_test {

class CopyThrows {
public:
    CopyThrows() = default;
    explicit CopyThrows(int value) : m_value(value) {}
    CopyThrows(const CopyThrows& other) : m_value(other.m_value) { Count(); }
    CopyThrows& operator=(const CopyThrows& other)
    {
        Count();
        m_value = other.m_value;
        return *this;
    }
    CopyThrows(CopyThrows&&) noexcept = default;
    CopyThrows& operator=(CopyThrows&&) noexcept = default;

    // Copies that still succeed; negative: no limit.
    static void FailCopiesAfter(long copies) noexcept { CopiesLeft() = copies; }
    static void AllowCopies() noexcept { CopiesLeft() = -1; }

    int value() const noexcept { return m_value; }
    bool operator==(const CopyThrows& other) const noexcept { return m_value == other.m_value; }
    friend std::ostream& operator<<(std::ostream& out, const CopyThrows& e) { return out << "CopyThrows(" << e.m_value << ")"; }

private:
    static long& CopiesLeft() noexcept
    {
        static thread_local long left = -1;
        return left;
    }
    static void Count()
    {
        long& left = CopiesLeft();
        if (left == 0)
            throw std::runtime_error("copy refused");
        if (left > 0)
            --left;
    }

    int m_value = 0;
};

template <class T>
T MakeElement(int n);

template <>
inline int MakeElement<int>(int n)
{
    return n;
}

template <>
inline std::int64_t MakeElement<std::int64_t>(int n)
{
    return 1'000'000'000'000 + n;
}

// Longer than a short string's inline room, so that every copy allocates.
template <>
inline std::string MakeElement<std::string>(int n)
{
    return "element number " + std::to_string(n) + " of a typed container test";
}

template <>
inline CopyThrows MakeElement<CopyThrows>(int n)
{
    return CopyThrows(n);
}

} // namespace zolm_test
