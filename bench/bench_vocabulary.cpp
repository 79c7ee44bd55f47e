// Registry lookups against the plainest code that gives the same answers: a switch over
// the values, and a hash map of the lower-cased names.
#include <types/enum_registry.h>

#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace qmx::types;

// Passed to the QMX_NAMES_ lists, which apply it to their value and name pairs; #text turns the
// name into a string literal.
#define QMX_BENCH_CASE(value, text) \
    case value:                     \
        return #text;

std::string TaskStateBySwitch(std::uint32_t value)
{
    switch (value) {
        QMX_NAMES_TaskState(QMX_BENCH_CASE)
    }
    // The switch has no default, so a value outside the list ends here and gives an empty string.
    return {};
}

std::string EventNameBySwitch(std::uint32_t value)
{
    switch (value) {
        QMX_NAMES_EventName(QMX_BENCH_CASE)
    }
    return {};
}

#undef QMX_BENCH_CASE

// Keeps the order of the name array, so the registry and the switch are asked for the same values
// in the same sequence.
std::vector<std::uint32_t> ValuesOf(EnumId id)
{
    std::vector<std::uint32_t> values;
    for (const EnumNameEntry& row : NameArray(id))
        values.push_back(row.value);
    return values;
}

// Mixed letter case, as settings texts arrive.
std::vector<std::string> TextsOf(EnumId id)
{
    std::vector<std::string> texts;
    int n = 0;
    for (const EnumNameEntry& row : NameArray(id)) {
        std::string text(row.name);
        // Rows 0, 2, 4 keep their spelling and rows 1, 3, 5 become lower case, so a lookup that
        // compares exact spelling would miss names that contain capitals.
        if (n++ % 2)
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        texts.push_back(text);
    }
    return texts;
}

std::unordered_map<std::string, std::uint32_t> LowerCaseMap(EnumId id)
{
    std::unordered_map<std::string, std::uint32_t> map;
    for (const EnumNameEntry& row : NameArray(id)) {
        std::string key(row.name);
        // tolower is undefined for negative values other than EOF, which a plain char can hold;
        // hence the cast to unsigned char first.
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // emplace leaves an existing key alone, so if two names differ only in case the first row
        // wins.
        map.emplace(key, row.value);
    }
    return map;
}

// Asks for the values in turn, so that one repeated value does not decide the result. The list
// must not be empty, as values[i] is read before the index is checked. The lookup is a template
// parameter, which lets the compiler inline a lambda.
template <class Lookup>
void RunToString(benchmark::State& state, EnumId id, Lookup lookup)
{
    const auto values = ValuesOf(id);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(values[i]));
        // Comparing and resetting wraps the index without a division in the timed loop.
        if (++i == values.size())
            i = 0;
    }
}

void BM_ToString_TaskState_Registry(benchmark::State& state)
{
    // The cast to the enum type selects the ToString overload; the lambda gives it the same
    // parameter as the switch function.
    RunToString(state, EnumId::TaskState, [](std::uint32_t v) { return ToString(TaskState::Type(v)); });
}
void BM_ToString_TaskState_Switch(benchmark::State& state)
{
    RunToString(state, EnumId::TaskState, TaskStateBySwitch);
}
void BM_ToString_EventName_Registry(benchmark::State& state)
{
    RunToString(state, EnumId::EventName, [](std::uint32_t v) { return ToString(EventName::Type(v)); });
}
void BM_ToString_EventName_Switch(benchmark::State& state)
{
    RunToString(state, EnumId::EventName, EventNameBySwitch);
}

template <class E>
void BM_FromString_Registry(benchmark::State& state)
{
    // EnumInfo leads from the type to its id, so the texts come from the vocabulary that
    // FromString<E> searches.
    const auto texts = TextsOf(EnumInfo<E>::id);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FromString<E>(texts[i]));
        if (++i == texts.size())
            i = 0;
    }
}

template <class E>
void BM_FromString_UnorderedMap(benchmark::State& state)
{
    const auto texts = TextsOf(EnumInfo<E>::id);
    const auto map = LowerCaseMap(EnumInfo<E>::id);
    // Kept outside the loop so that its buffer is reused; after the longest name has been seen,
    // assign needs no more allocation.
    std::string key;
    std::size_t i = 0;
    for (auto _ : state) {
        // Lower-casing is timed as part of the lookup, since the map holds only lower-case keys
        // and the texts arrive in mixed case.
        key.assign(texts[i]);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The result is used without a test against end(): the keys and the texts come from the
        // same rows and are lower-cased the same way, so each text is found.
        benchmark::DoNotOptimize(map.find(key)->second);
        if (++i == texts.size())
            i = 0;
    }
}

BENCHMARK(BM_ToString_TaskState_Registry);
BENCHMARK(BM_ToString_TaskState_Switch);
BENCHMARK(BM_ToString_EventName_Registry);
BENCHMARK(BM_ToString_EventName_Switch);
BENCHMARK_TEMPLATE(BM_FromString_Registry, TaskState);
BENCHMARK_TEMPLATE(BM_FromString_UnorderedMap, TaskState);
BENCHMARK_TEMPLATE(BM_FromString_Registry, EventName);
BENCHMARK_TEMPLATE(BM_FromString_UnorderedMap, EventName);

} // namespace
