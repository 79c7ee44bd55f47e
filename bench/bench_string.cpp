// The framework string against std::string on the operations the product leans on:
// appending, copying and building short texts.

#include <uvo/types/string.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Framework = uvo::types::string8_t;
using Standard = std::string;

// This overload pair gives both string types one name, so BM_AppendPieces compiles for either.
// Both take an explicit length, so neither has to search for a terminator.
void Append(Framework& s, const char* p, std::size_t n) { s.append_by_traits(p, n); }
void Append(Standard& s, const char* p, std::size_t n) { s.append(p, n); }

const char kShort[] = "Task name";                                          // 9: inline in both
const char kMedium[] = "/opt/morvantis/zolm/lib64/libapp_core_legacy.so";   // 47: heap in both

// Times building a text from many short pieces. The string starts empty in every iteration and
// nothing is reserved, so growth is part of the cost: 4 pieces make 36 characters, 128 make 1152.
template <class S>
void BM_AppendPieces(benchmark::State& state)
{
    const auto pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        S s;
        // sizeof counts the terminating zero, so one is taken off: 10 - 1 = 9 characters per
        // piece.
        for (int i = 0; i < pieces; ++i)
            Append(s, kShort, sizeof kShort - 1);
        benchmark::DoNotOptimize(s.data());
    }
    // Counting appends rather than strings keeps the rates for 4 and 128 pieces comparable.
    state.SetItemsProcessed(state.iterations() * pieces);
}

template <class S>
void BM_AppendChars(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        S s;
        // The mask cycles through 'a' to 'p': i = 15 gives 'p' and i = 16 gives 'a' again.
        for (int i = 0; i < count; ++i)
            s.push_back(static_cast<char>('a' + (i & 15)));
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The copy is created and destroyed inside the loop, so its destructor is timed too.
template <class S>
void BM_CopySmall(benchmark::State& state)
{
    const S source(kShort);
    for (auto _ : state) {
        S copy(source);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

template <class S>
void BM_CopyHeap(benchmark::State& state)
{
    // The long text makes each iteration pay for a heap block and its release.
    const S source(kMedium);
    for (auto _ : state) {
        S copy(source);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

template <class S>
void BM_ConstructSmall(benchmark::State& state)
{
    const char* text = kShort;
    // Hides the pointer's value from the compiler, which could otherwise work out the length of
    // kShort in advance.
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        S s(text);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

template <class S>
void BM_CopyAssignSmall(benchmark::State& state)
{
    const S source(kShort);
    // The target outlives the iterations: only the first assignment goes from 1 to 9 characters,
    // the later ones overwrite 9 with 9.
    S target("x");
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK_TEMPLATE(BM_AppendPieces, Framework)->Arg(4)->Arg(128);
BENCHMARK_TEMPLATE(BM_AppendPieces, Standard)->Arg(4)->Arg(128);
BENCHMARK_TEMPLATE(BM_AppendChars, Framework)->Arg(1024);
BENCHMARK_TEMPLATE(BM_AppendChars, Standard)->Arg(1024);
BENCHMARK_TEMPLATE(BM_CopySmall, Framework);
BENCHMARK_TEMPLATE(BM_CopySmall, Standard);
BENCHMARK_TEMPLATE(BM_CopyHeap, Framework);
BENCHMARK_TEMPLATE(BM_CopyHeap, Standard);
BENCHMARK_TEMPLATE(BM_ConstructSmall, Framework);
BENCHMARK_TEMPLATE(BM_ConstructSmall, Standard);
BENCHMARK_TEMPLATE(BM_CopyAssignSmall, Framework);
BENCHMARK_TEMPLATE(BM_CopyAssignSmall, Standard);
