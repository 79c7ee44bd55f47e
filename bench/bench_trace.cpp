// Cost of a trace message: refused by the level gate (should be one interface call) and
// written into a memory sink.

#include <uvo/rtl/check.h>
#include <uvo/trace.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Lends one preallocated buffer (grown on demand) and counts the bytes it gets back.
class MemorySink final : public uvo::ITracer {
public:
    explicit MemorySink(std::uint32_t threshold) : m_threshold(threshold), m_storage(512) {}

    // The counts are constants because each sink is a local of its benchmark function; no Release
    // deletes it.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // A null *buffer asks to start a message, and only then is the level compared. A non-null
    // *buffer asks for more room for a message already accepted, so it is not refused halfway.
    // Levels up to and including the threshold pass.
    result_t PrepareMsg(std::uint32_t level, char** buffer, std::uint64_t size) override
    {
        if (!*buffer && level > m_threshold)
            return uvo::errors::eTraceLevelProhibited;
        // The storage only grows, from 512 bytes to exactly the size asked for, so later messages
        // of that size need no allocation.
        if (size > m_storage.size()) {
            // A message in progress must keep the text written so far, so the old storage is
            // copied whole; it fits because size is larger. A new message has nothing to keep.
            std::vector<char> larger(size);
            if (*buffer)
                std::memcpy(larger.data(), m_storage.data(), m_storage.size());
            // The old block is freed when larger goes out of scope, so the caller must go on with
            // the pointer stored in *buffer.
            m_storage.swap(larger);
        }
        *buffer = m_storage.data();
        return uvo::sOk;
    }
    // The buffer stays with the sink and is lent again for the next message, so one sink can serve
    // only one message at a time.
    result_t TraceMsg(char* buffer, std::uint64_t length) override
    {
        benchmark::DoNotOptimize(buffer);
        bytes += length;
        return uvo::sOk;
    }

    std::uint64_t bytes = 0;

private:
    std::uint32_t m_threshold;
    std::vector<char> m_storage;
};

void BM_RefusedMessage(benchmark::State& state)
{
    MemorySink sink(uvo::trace_level::warning);
    long i = 0;
    for (auto _ : state) {
        UVO_TRACE(&sink, uvo::trace_level::verbose) << "rowCount(): " << ++i << " rows of " << u"events";
    }
    benchmark::DoNotOptimize(i);
    // Only TraceMsg raises this count, so a value other than zero would show that messages got
    // past the gate.
    state.counters["bytes"] = static_cast<double>(sink.bytes);
}
BENCHMARK(BM_RefusedMessage);

void BM_NoTracer(benchmark::State& state)
{
    // The cast gives the macro a typed null pointer, so this times the path on which there is no
    // sink to ask.
    long i = 0;
    for (auto _ : state) {
        UVO_TRACE(static_cast<uvo::ITracer*>(nullptr), uvo::trace_level::verbose) << "rowCount(): " << ++i;
    }
    benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_NoTracer);

void BM_RefusedFailedCheck(benchmark::State& state)
{
    // The gate refuses levels above 200; 200 itself would pass.
    MemorySink sink(200);
    result_t code = uvo::errors::eUnspecified;
    for (auto _ : state) {
        // Makes the compiler treat the code as unknown in every iteration, so the test for failure
        // stays in the loop.
        benchmark::DoNotOptimize(code);
        UVO_TRACE_IF_FAILED_AT("bench", 1, &sink, code) << "Cannot start task";
    }
}
BENCHMARK(BM_RefusedFailedCheck);

void BM_WrittenMessage(benchmark::State& state)
{
    MemorySink sink(uvo::trace_level::verbose);
    long i = 0;
    for (auto _ : state) {
        UVO_TRACE(&sink, uvo::trace_level::detail)
            << "qint32 qmx::gui::ProductConnection::GetUserRole() role=" << ++i << " "
            << uvo::detail::format_result(uvo::errors::eNotFound);
    }
    // The sink has already summed the bytes of all iterations, so there is no multiplication by
    // the iteration count.
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}
BENCHMARK(BM_WrittenMessage);

void BM_WrittenUtf16Message(benchmark::State& state)
{
    MemorySink sink(uvo::trace_level::verbose);
    // The dash and the two accented letters lie outside ASCII, so a conversion of plain letters
    // alone would not do.
    const char16_t name[] = u"Full scan \u2014 \u00e9v\u00e9nements";
    for (auto _ : state) {
        UVO_TRACE(&sink, uvo::trace_level::info) << "Task started: " << name;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}
BENCHMARK(BM_WrittenUtf16Message);

void BM_WrittenFailedCheck(benchmark::State& state)
{
    MemorySink sink(uvo::trace_level::verbose);
    result_t code = uvo::errors::eUnspecified;
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        UVO_TRACE_IF_FAILED_AT("gui/task_list_model", 42, &sink, code) << "Cannot start task";
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}
BENCHMARK(BM_WrittenFailedCheck);

} // namespace
