// Copying a variant that holds a UTF-16 string, against std::variant over std::u16string.

#include <uvo/types/variant.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>

namespace {

using uvo::types::string16_t;
using uvo::types::variant_t;
using StdVariant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, std::u16string>;

// Repeats the alphabet up to the wanted length: 7 gives "abcdefg", and at i = 26 the letters start
// again at 'a'.
std::u16string Text(std::size_t length)
{
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

void BM_VariantCopyString16(benchmark::State& state)
{
    const std::u16string text = Text(static_cast<std::size_t>(state.range(0)));
    // The source is built once, outside the loop; only the copy and its destruction are timed.
    const variant_t source{string16_t(text.data(), text.size())};
    for (auto _ : state) {
        variant_t copy(source);
        // Passing the address makes the whole object count as used, so the copy cannot be dropped.
        benchmark::DoNotOptimize(&copy);
    }
}

void BM_StdVariantCopyU16String(benchmark::State& state)
{
    // The argument's type is exactly one of the alternatives, so the variant holds a
    // std::u16string.
    const StdVariant source{Text(static_cast<std::size_t>(state.range(0)))};
    for (auto _ : state) {
        StdVariant copy(source);
        benchmark::DoNotOptimize(&copy);
    }
}

void BM_VariantAssignString16(benchmark::State& state)
{
    const std::u16string text = Text(static_cast<std::size_t>(state.range(0)));
    const variant_t source{string16_t(text.data(), text.size())};
    // The target already holds a string of the same length, so this times overwriting a string,
    // not a change of the held type.
    variant_t target{string16_t(text.data(), text.size())};
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(&target);
    }
}

void BM_StdVariantAssignU16String(benchmark::State& state)
{
    const StdVariant source{Text(static_cast<std::size_t>(state.range(0)))};
    StdVariant target{Text(static_cast<std::size_t>(state.range(0)))};
    for (auto _ : state) {
        // With the same alternative on both sides, std::variant assigns string to string, which
        // can reuse the target's block.
        target = source;
        benchmark::DoNotOptimize(&target);
    }
}

// Up to 7 units fit both inline buffers; 8 and 64 need a heap block in both.
BENCHMARK(BM_VariantCopyString16)->Arg(7)->Arg(8)->Arg(64);
BENCHMARK(BM_StdVariantCopyU16String)->Arg(7)->Arg(8)->Arg(64);
// Assignment runs at one length on each side of the inline limit.
BENCHMARK(BM_VariantAssignString16)->Arg(7)->Arg(64);
BENCHMARK(BM_StdVariantAssignU16String)->Arg(7)->Arg(64);

} // namespace
