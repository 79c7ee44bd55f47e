// MurmurHash64A throughput over short keys (hash-table names) and long buffers.
#include <uvo/hash.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Hashes one buffer over and over and reports bytes per second for each length; the buffer is
// filled before timing starts.
void MurmurHash64A(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(uvo::detail::MurmurHash64A(data.data(), n, uvo::detail::kStringHashSeed));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// 7 is just short of one 8-byte block, 8 fills it, and 22 leaves 6 bytes over.
BENCHMARK(MurmurHash64A)->Arg(7)->Arg(8)->Arg(22)->Arg(64)->Arg(1024)->Arg(64 * 1024);

} // namespace
