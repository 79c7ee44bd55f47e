// vector_t against std::vector for the two things records do most: appending one
// element at a time and copying a whole list.
#include <uvo/types/vector.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Declared without a body: an element type needs its own specialization below before it can be
// benchmarked.
template <class T>
T MakeElement(std::int64_t i);

template <>
std::uint32_t MakeElement<std::uint32_t>(std::int64_t i)
{
    return static_cast<std::uint32_t>(i);
}

// The prefix alone has 15 characters, so with at least one digit the text exceeds the 15 that
// libstdc++ keeps inline, and each element there owns a heap block.
template <>
std::string MakeElement<std::string>(std::int64_t i)
{
    return "element number " + std::to_string(i);
}

// No capacity is reserved, so the time includes every reallocation and the moving of elements it
// brings.
template <template <class...> class Vec, class T>
void Append(benchmark::State& state)
{
    const auto n = state.range(0);
    // Built once outside the loop, so that making the element is not timed, only copying it in.
    const T element = MakeElement<T>(n);
    for (auto _ : state) {
        Vec<T> v;
        for (std::int64_t i = 0; i < n; ++i)
            v.push_back(element);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <template <class...> class Vec, class T>
void Copy(benchmark::State& state)
{
    const auto n = state.range(0);
    // Filled before the timing starts; each iteration then copies and destroys the whole list.
    Vec<T> source;
    for (std::int64_t i = 0; i < n; ++i)
        source.push_back(MakeElement<T>(i));
    for (auto _ : state) {
        Vec<T> copy(source);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Both aliases take just the element type, so Vec<T> can name either container.
template <class T>
using uvo_vector = uvo::types::vector_t<T>;
template <class T>
using std_vector = std::vector<T>;

// Registers both containers over the same sizes, in steps of 16: 16 to 1 << 16 gives 16, 256, 4096
// and 65536. The last semicolon is left to the place of use.
#define VECTOR_BENCH(op, T, lo, hi)                                           \
    BENCHMARK_TEMPLATE(op, std_vector, T)->RangeMultiplier(16)->Range(lo, hi); \
    BENCHMARK_TEMPLATE(op, uvo_vector, T)->RangeMultiplier(16)->Range(lo, hi)

VECTOR_BENCH(Append, std::uint32_t, 16, 1 << 16);
VECTOR_BENCH(Copy, std::uint32_t, 16, 1 << 16);
VECTOR_BENCH(Append, std::string, 16, 1 << 12);
VECTOR_BENCH(Copy, std::string, 16, 1 << 12);

} // namespace
