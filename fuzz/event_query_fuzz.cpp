// Event queries as the reports page builds them and as any peer may send them: encoded,
// sent as text, decoded to the same message, and evaluated by the stand-in's event store.
// The store answers or refuses; a page of a result is that slice of the whole result.

#include "fuzz_support.h"

#include <codec/json_io.h>
#include <codec/query_codec.h>
#include <stores/journal_store.h>

#include <types/query_filter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace codec = uvo::remoting::codec;

namespace {

// Hands out the input byte by byte without owning it, so the data must outlive the reader. Past
// the end it yields zeros, which lets a query be completed from however short an input.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_offset >= m_size; }
    std::uint8_t Next() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    // Reads eight bytes, the first as the highest. When the input runs out, the low bytes become
    // zero: a single remaining 01 gives 0x0100000000000000.
    std::uint64_t Wide()
    {
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i)
            n = (n << 8) | Next();
        return n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// Built on the first call and shared by later inputs as a const object, so the queries do not pay
// for generating it again.
const product_service::JournalStore& Journal()
{
    // Ten days of the generated journal, every source in it.
    static const product_service::JournalStore store(
        product_service::GenerateJournal(300, 1700000000, 1700000000 + 10 * 86400));
    return store;
}

uvo::types::variant_t Operand(Input& in)
{
    switch (in.Next() % 5) {
    case 0:
        // Gives -50 to 349, so negative numbers occur as well.
        return uvo::types::variant_t(static_cast<std::int64_t>(in.Wide() % 400) - 50);
    case 1:
        // Spans twelve days, from one day before the journal's start to one day after its end, so
        // dates outside it are compared too.
        return uvo::types::variant_t(static_cast<std::int64_t>(1700000000 + (in.Wide() % (12 * 86400)) - 86400));
    case 2:
        return uvo::types::variant_t(static_cast<std::uint64_t>(in.Next() % 16));
    case 3:
        return uvo::types::variant_t(static_cast<std::uint32_t>(in.Next()));
    default: {
        // The last text is a lone high surrogate, so the encoder also meets a string that is not
        // well-formed UTF-16.
        static const char16_t* const texts[] = {u"Scan", u"Update", u"", u"RealTimeProtection", u"\xd800"};
        return uvo::types::variant_t(uvo::types::string16_t(texts[in.Next() % 5]));
    }
    }
}

qmx::QueryFilter Built(Input& in)
{
    static const char16_t* const fields[] = {qmx::query::kEventId, qmx::query::kDate, qmx::query::kTaskId,
                                             qmx::query::kTaskType, qmx::query::kEventType, u"Other"};
    static const char16_t* const ops[] = {qmx::query::kLess, qmx::query::kGreaterOrEqual, qmx::query::kEqual,
                                          qmx::query::kContains, u""};
    static const char16_t* const orders[] = {qmx::query::kEventIdDescending, u"EventID ASC", u"", u"Date"};
    qmx::QueryFilter filter;
    const int count = in.Next() % 8;
    // At most seven conditions; the loop stops early once the input is used up instead of adding
    // more built from zeros.
    for (int i = 0; i < count && !in.Empty(); ++i) {
        // One byte makes three choices. For 0x8D, which is 141, 141 % 6 is 3 and picks kTaskType,
        // 141 / 6 is 23 and 23 % 5 is 3, which picks kContains, and the set top bit makes the
        // condition a grouped one.
        const std::uint8_t pick = in.Next();
        qmx::QueryCondition condition;
        condition.fieldName = fields[pick % 6];
        condition.comparison = ops[(pick / 6) % 5];
        condition.value = Operand(in);
        if (pick & 0x80) {
            filter.AddGroupedCondition(std::move(condition));
        } else {
            // The joiner is worked out before the condition is moved into the filter, because the
            // move may empty fieldName.
            condition.joiner = filter.JoinerFor(condition.fieldName);
            filter.AddCondition(std::move(condition));
        }
    }
    // Bit 0 removes the limit, bit 1 sets the offset to 0, and the next two bits pick the order. A
    // further byte is read for a limit or offset not fixed this way. A value of 6 reads the limit,
    // takes offset 0 and order index 1.
    const std::uint8_t paging = in.Next();
    filter.limit = paging & 1 ? qmx::query::kNoLimit : in.Next() % 120;
    filter.offset = paging & 2 ? 0 : in.Next() % 320;
    filter.order = orders[(paging >> 2) % 4];
    return filter;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static codec::JsonParser parser;
    qmx::QueryFilter filter;
    // First bytes divisible by four treat the rest as a raw JSON message; the others use it to
    // build a query.
    if (data[0] % 4 == 0) {
        Json::Value value;
        std::string error;
        if (!parser.Parse(fuzz::Text(data + 1, size - 1), value, error))
            return 0;
        try {
            filter = codec::DecodeQueryFilter(value);
        } catch (const codec::CodecError&) {
            return 0;
        }
    } else {
        Input in(data + 1, size - 1);
        filter = Built(in);
        const std::string text = codec::WriteJson(codec::EncodeQueryFilter(filter));
        Json::Value value;
        std::string error;
        if (!parser.Parse(text, value, error))
            std::abort();
        qmx::QueryFilter decoded;
        // The message comes from the encoder itself, so a refusal here is a failure, while the raw
        // message above may be refused.
        try {
            decoded = codec::DecodeQueryFilter(value);
        } catch (const codec::CodecError&) {
            std::abort();
        }
        if (codec::WriteJson(codec::EncodeQueryFilter(decoded)) != text)
            std::abort();
        // The store gets the decoded filter, so the query runs on what arrived after the trip
        // through text.
        filter = std::move(decoded);
    }

    uvo::types::vector_t<qmx::Event> page;
    const result_t result = Journal().Query(filter, page);
    // The store may refuse a query; the checks below apply to answered ones.
    if (UVO_FAILED(result))
        return 0;
    if (page.size() > filter.limit)
        std::abort();
    // The same conditions and order without paging. As the paged query was answered, this one must
    // be too.
    qmx::QueryFilter whole = filter;
    whole.limit = qmx::query::kNoLimit;
    whole.offset = 0;
    uvo::types::vector_t<qmx::Event> all;
    if (UVO_FAILED(Journal().Query(whole, all)))
        std::abort();
    const bool descending = filter.order == qmx::query::kEventIdDescending;
    // Ids must strictly rise or fall, so a duplicate aborts as well. An order other than
    // kEventIdDescending is expected to give ascending ids.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (descending ? all[i - 1].id <= all[i].id : all[i - 1].id >= all[i].id)
            std::abort();
    // Clamping the offset first keeps the subtraction below from wrapping. With 30 matches, offset
    // 25 and limit 10, the page must have 5 events; with offset 40, begin is 30 and the page must
    // be empty.
    const std::size_t begin = std::min<std::size_t>(filter.offset, all.size());
    const std::size_t expected = std::min<std::size_t>(filter.limit, all.size() - begin);
    if (page.size() != expected)
        std::abort();
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].id != all[begin + i].id)
            std::abort();
    return 0;
}
