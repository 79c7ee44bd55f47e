/*
 * Checks the Event structure, its two kinds of field, the EventFilter lists and the registration
 * of Event with Qt. Events are filled by hand and then copied, moved or searched, with
 * CountingAllocator counting blocks and references and forcing allocations to fail at a chosen
 * point. The typed tests apply the same checks to both field kinds, through their serialization
 * descriptors. An allocator is declared before the values that use it, so that it is destroyed
 * after them.
 */
#include <types/event.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

#include <cstdint>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace {

using qmx::AdditionalField;
using qmx::Event;
using qmx::EventFilter;
using qmx::RuntimeField;
using uvo::abi_v1_allocator;
using uvo::types::string16_t;
using uvo::types::variant_t;
using uvo::types::vector_t;
using uvo_test::CountingAllocator;
namespace kind = uvo::types::variant_kind;

constexpr auto kTaskName = qmx::types::AdditionalName::TaskName;
constexpr auto kTaskId = qmx::types::AdditionalName::TaskId;
constexpr auto kTaskState = qmx::types::AdditionalName::TaskState;

std::u16string Text(const string16_t& s)
{
    return {s.data(), s.size()};
}

std::vector<std::uint32_t> Values(const vector_t<std::uint32_t>& v)
{
    return {v.begin(), v.end()};
}

// A text long enough to live in a heap block of its string's allocator.
string16_t LongText(const char16_t* text, CountingAllocator& allocator)
{
    // The string is bound to the given allocator, so its text is counted there and its later
    // copies can be made to fail.
    return string16_t(text, abi_v1_allocator(&allocator));
}

TEST(Event, DefaultHasTheProductDefaultsAndTheCurrentTime)
{
    // Taking the time on both sides lets the test pass even if the second changes while the event
    // is built.
    const std::time_t before = std::time(nullptr);
    const Event event;
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ(event.id, 0u);
    EXPECT_EQ(event.type, 0xFFFFFFFFu);
    EXPECT_EQ(event.severity, 4u);
    EXPECT_EQ(event.initiator, 2u);
    EXPECT_FALSE(event.initiatorInfo.has_value());
    EXPECT_GE(event.date, before);
    EXPECT_LE(event.date, after);
    EXPECT_EQ(event.additionalFields.data(), nullptr);
    EXPECT_EQ(event.runtimeFields.data(), nullptr);
}

// The search goes from the front and returns a copy. The leading kTaskState entry shows that the
// name is compared, and the second kTaskId entry, holding 22, must never be reached.
TEST(EventGetAdditionalData, FirstEntryWithTheNameWins)
{
    Event event;
    event.additionalFields.emplace_back(kTaskState, variant_t(std::uint32_t{1}));
    event.additionalFields.emplace_back(kTaskId, variant_t(std::uint64_t{11}));
    event.additionalFields.emplace_back(kTaskId, variant_t(std::uint64_t{22}));

    variant_t data;
    ASSERT_EQ(event.GetAdditionalData(kTaskId, data), uvo::sOk);
    EXPECT_EQ(data.get<kind::UInt64>(), 11u);
    // The event keeps its own value.
    EXPECT_EQ(event.additionalFields[1].data.get<kind::UInt64>(), 11u);
}

// A field that is present but holds the empty value is reported like a missing one. The output
// starts as 7, so any write to it on failure would be noticed.
TEST(EventGetAdditionalData, MissingOrEmptyFieldIsNotFoundAndLeavesTheOutputAlone)
{
    Event event;
    event.additionalFields.emplace_back(kTaskName, variant_t());
    event.runtimeFields.emplace_back(kTaskId, variant_t(std::uint64_t{5}));

    variant_t data(std::int32_t{7});
    EXPECT_EQ(event.GetAdditionalData(kTaskName, data), uvo::errors::eNotFound);
    EXPECT_EQ(data.get<kind::Int32>(), 7);
    // Runtime fields are not searched.
    EXPECT_EQ(event.GetAdditionalData(kTaskId, data), uvo::errors::eNotFound);
    EXPECT_EQ(data.get<kind::Int32>(), 7);
}

TEST(EventGetAdditionalData, ValueThatCannotBeCopiedIsAnUnspecifiedError)
{
    CountingAllocator allocator;
    Event event;
    event.additionalFields.emplace_back(kTaskName, variant_t(LongText(u"Scan_My_Computer, a long task name", allocator)));
    // Armed only after the field is built, since that needs an allocation itself. The next request
    // fails, and the lookup must turn this into an error code, not let an exception out.
    allocator.FailAfter(0);

    variant_t data(std::int32_t{7});
    EXPECT_EQ(event.GetAdditionalData(kTaskName, data), uvo::errors::eUnspecified);
    EXPECT_EQ(data.get<kind::Int32>(), 7);
}

TEST(Event, CopyIsDeepAndSharesTheListAllocators)
{
    CountingAllocator allocator;
    {
        // The source lives only inside this lambda, so the checks after it would read freed memory
        // if the copy shared any text.
        auto copy = [&] {
            Event source;
            source.id = 77;
            source.type = 1;
            source.initiatorInfo.emplace();
            source.initiatorInfo->userId = 1000;
            source.initiatorInfo->userName = LongText(u"a user with a long name", allocator);
            // Binds the list to the counting allocator before anything is added, so its storage is
            // counted along with the texts.
            source.additionalFields = vector_t<AdditionalField>(abi_v1_allocator(&allocator));
            source.additionalFields.emplace_back(kTaskName, variant_t(LongText(u"Scan_My_Computer", allocator)));
            source.additionalFields.emplace_back(kTaskId, variant_t(std::uint64_t{2}));
            source.additionalFields.emplace_back(kTaskState, variant_t(std::uint32_t{1}));

            Event result(source);
            EXPECT_EQ(result.additionalFields.get_allocator().get(), &allocator);
            // The copy reserves exactly its three fields, whatever spare room the source had
            // gained while growing.
            EXPECT_EQ(result.additionalFields.capacity(), 3u);
            EXPECT_EQ(result.runtimeFields.data(), nullptr);
            EXPECT_NE(result.additionalFields[0].data.get<kind::String16>().data(),
                      source.additionalFields[0].data.get<kind::String16>().data());
            return result;
        }();   // the source is gone

        EXPECT_EQ(copy.id, 77u);
        ASSERT_TRUE(copy.initiatorInfo.has_value());
        EXPECT_EQ(copy.initiatorInfo->userId, 1000u);
        EXPECT_EQ(Text(copy.initiatorInfo->userName), u"a user with a long name");
        ASSERT_EQ(copy.additionalFields.size(), 3u);
        EXPECT_EQ(Text(copy.additionalFields[0].data.get<kind::String16>()), u"Scan_My_Computer");
        EXPECT_EQ(copy.additionalFields[1].data.get<kind::UInt64>(), 2u);
    }
    // The inner block has ended, so the copy is gone too. A block or reference left now would be a
    // leak.
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
}

TEST(Event, FailedCopyLeavesNothingBehind)
{
    CountingAllocator allocator;
    Event source;
    source.additionalFields = vector_t<AdditionalField>(abi_v1_allocator(&allocator));
    for (const char16_t* text : {u"first value, long enough", u"second value, long enough", u"third value, long enough"})
        source.additionalFields.emplace_back(kTaskName, variant_t(LongText(text, allocator)));
    // The source still owns its own blocks, so the counts after the failure are compared with this
    // baseline and not with zero.
    const std::size_t blocks = allocator.liveBlocks();
    const std::uint32_t refs = allocator.refs();

    // The storage and the first two values succeed, the third value's copy fails.
    allocator.FailAfter(3);
    EXPECT_THROW(Event{source}, std::bad_alloc);
    EXPECT_EQ(allocator.liveBlocks(), blocks);
    EXPECT_EQ(allocator.refs(), refs);
}

TEST(Event, MovedFromEventIsEmptyAndReusable)
{
    Event source;
    source.initiatorInfo.emplace();
    source.initiatorInfo->userName = u"somebody with a long name";
    source.additionalFields.emplace_back(kTaskId, variant_t(std::uint64_t{3}));

    Event target(std::move(source));
    EXPECT_TRUE(target.initiatorInfo.has_value());
    EXPECT_EQ(target.additionalFields.size(), 1u);
    // Asks for a disengaged value, not just an emptied one; a moved-from std::optional would still
    // report that it has a value.
    EXPECT_FALSE(source.initiatorInfo.has_value());
    EXPECT_TRUE(source.additionalFields.empty());

    source.additionalFields.emplace_back(kTaskId, variant_t(std::uint64_t{4}));
    target = std::move(source);
    EXPECT_EQ(target.additionalFields[0].data.get<kind::UInt64>(), 4u);
    // The second source had no initiatorInfo, so assignment must clear the one that target held
    // from the first move.
    EXPECT_FALSE(target.initiatorInfo.has_value());
}

// The source must hold no value at all, not an empty string left behind by the move, and it must
// accept a new value afterwards.
TEST(EventField, MovedFromFieldHoldsTheEmptyValue)
{
    AdditionalField source(kTaskName, variant_t(string16_t(u"a name long enough for the heap")));
    AdditionalField target(std::move(source));
    EXPECT_EQ(Text(target.data.get<kind::String16>()), u"a name long enough for the heap");
    EXPECT_TRUE(source.data.empty());

    source = AdditionalField(kTaskId, variant_t(std::uint64_t{9}));
    target = std::move(source);
    EXPECT_EQ(target.name, static_cast<std::uint32_t>(kTaskId));
    EXPECT_TRUE(source.data.empty());
}

// Maps each field type to its descriptor record and expected identity. The general template has no
// body, so adding a type to FieldKinds without a specialization does not compile.
template <class Field>
struct FieldDescription;
template <>
struct FieldDescription<AdditionalField> {
    static const uvo::SerObjDescriptorRecord& Record()
    {
        return qmx::AdditionalField_ser_description::ClassInfo<AdditionalField>::g_objDescriptor;
    }
    static constexpr std::uint32_t kId = 0x0EFA8E30u;
    static constexpr const char* kName = "AdditionalField";
};
template <>
struct FieldDescription<RuntimeField> {
    static const uvo::SerObjDescriptorRecord& Record()
    {
        return qmx::RuntimeField_ser_description::ClassInfo<RuntimeField>::g_objDescriptor;
    }
    static constexpr std::uint32_t kId = 0xD1345CF5u;
    static constexpr const char* kName = "RuntimeField";
};

template <class Field>
class EventFieldDescriptor : public ::testing::Test {};
using FieldKinds = ::testing::Types<AdditionalField, RuntimeField>;
TYPED_TEST_SUITE(EventFieldDescriptor, FieldKinds);

// Pins the layout seen by the serializer: a 4-byte name at 0, padding up to 8, then 56 bytes of
// data, 64 in all. The closing marker comes right after the two entries. The type's descriptor
// pointer must lead to this same record, so addresses are compared.
TYPED_TEST(EventFieldDescriptor, RecordNamesTheStructure)
{
    using Description = FieldDescription<TypeParam>;
    const uvo::SerObjDescriptorRecord& record = Description::Record();
    EXPECT_EQ(record.id, Description::kId);
    EXPECT_EQ(uvo::serid_of<TypeParam>(), Description::kId);
    EXPECT_STREQ(record.name, Description::kName);
    EXPECT_EQ(record.size, 64u);
    EXPECT_EQ(uvo::SerObjDescriptorImpl<TypeParam>::descr, &record);

    const uvo::SerObjFieldEntry* fields = record.fields;
    EXPECT_STREQ(fields[0].name, "name");
    EXPECT_EQ(fields[0].offset, 0u);
    EXPECT_EQ(fields[0].size, 4u);
    EXPECT_STREQ(fields[1].name, "data");
    EXPECT_EQ(fields[1].offset, 8u);
    EXPECT_EQ(fields[1].size, 56u);
    EXPECT_EQ(fields[2].marker, uvo::SerObjFieldEntry::kClosingMarker);
}

TYPED_TEST(EventFieldDescriptor, HelperCreatesCopiesMovesAndDestroys)
{
    CountingAllocator allocator;
    uvo::SerObjDescriptorHelper& helper = *FieldDescription<TypeParam>::Record().helper;
    const TypeParam source(kTaskName, variant_t(string16_t(u"a value that needs a heap block")));

    allocator.FailAfter(0);
    // A failed allocation is reported as a null pointer, not thrown. Passing -1 afterwards lifts
    // the limit.
    EXPECT_EQ(helper.New(&source, &allocator), nullptr);
    allocator.FailAfter(-1);

    void* made = helper.New(&source, &allocator);
    ASSERT_NE(made, nullptr);
    auto& copy = *static_cast<TypeParam*>(made);
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(Text(copy.data.template get<kind::String16>()), u"a value that needs a heap block");

    TypeParam moved;
    EXPECT_TRUE(helper.Move(&copy, &moved));
    EXPECT_TRUE(copy.data.empty());
    EXPECT_EQ(moved.name, source.name);
    // Assigns over an object that is still alive, though emptied by the move, and must leave the
    // source's text in place.
    helper.Copy(&source, &copy);
    EXPECT_EQ(Text(copy.data.template get<kind::String16>()), u"a value that needs a heap block");
    EXPECT_EQ(Text(source.data.template get<kind::String16>()), u"a value that needs a heap block");

    helper.Destroy(made);
    // Destroy ends the object but does not release its block, so memory obtained through New needs
    // both calls, in this order.
    allocator.Free(made);
    EXPECT_EQ(allocator.liveBlocks(), 0u);

    alignas(TypeParam) unsigned char raw[sizeof(TypeParam)];
    // With no source given, the helper builds a default field in place. The buffer needs alignas,
    // as a plain byte array may start at any address, and only Destroy is called because the stack
    // owns the memory.
    helper.PlacementNew(raw, nullptr);
    EXPECT_TRUE(reinterpret_cast<TypeParam*>(raw)->data.empty());
    helper.Destroy(raw);
}

// A null allocator pointer means that the list was not given a custom allocator, and the capacity
// shows that it was sized for exactly eight types.
TEST(EventFilter, DefaultFilterSendsTheEightFixedTypesFromTheHeap)
{
    const EventFilter filter;
    EXPECT_TRUE(filter.eventTypes.empty());
    EXPECT_EQ(filter.eventTypes.data(), nullptr);
    EXPECT_EQ(Values(filter.defaultEventTypes), (std::vector<std::uint32_t>{42, 47, 14, 66, 38, 115, 159, 160}));
    EXPECT_EQ(filter.defaultEventTypes.capacity(), 8u);
    EXPECT_EQ(filter.defaultEventTypes.get_allocator().get(), nullptr);
    EXPECT_EQ(filter.conditions.data(), nullptr);
}

// Handled types come out sorted and without repeats, while the remaining defaults keep their
// original order. For 160, 14 and 3 the first list becomes 3, 14, 160, and the second loses 14 and
// 160; 3 was never in it.
TEST(EventFilter, HandledTypesLeaveTheSecondListAndJoinTheFirstInOrder)
{
    struct Case {
        std::vector<std::uint32_t> handled;
        std::vector<std::uint32_t> eventTypes;
        std::vector<std::uint32_t> defaultEventTypes;
    };
    const Case cases[] = {
        {{}, {}, {42, 47, 14, 66, 38, 115, 159, 160}},
        {{1, 47}, {1, 47}, {42, 14, 66, 38, 115, 159, 160}},
        {{2, 5, 9}, {2, 5, 9}, {42, 47, 14, 66, 38, 115, 159, 160}},
        {{160, 14, 3}, {3, 14, 160}, {42, 47, 66, 38, 115, 159}},
        {{47, 47}, {47}, {42, 14, 66, 38, 115, 159, 160}},
        {{42, 47, 14, 66, 38, 115, 159, 160}, {14, 38, 42, 47, 66, 115, 159, 160}, {}},
    };
    for (const Case& c : cases) {
        const EventFilter filter = qmx::MakeEventFilter(c.handled);
        EXPECT_EQ(Values(filter.eventTypes), c.eventTypes);
        EXPECT_EQ(Values(filter.defaultEventTypes), c.defaultEventTypes);
        EXPECT_TRUE(filter.conditions.empty());
    }
    EXPECT_EQ(Values(qmx::MakeEventFilter({66, 1}).eventTypes), (std::vector<std::uint32_t>{1, 66}));
}

// The default list already contains 47, so it now holds it twice. Both must go, while the handled
// list gains it once.
TEST(EventFilter, AddHandledTypeRemovesEveryOccurrence)
{
    EventFilter filter;
    filter.defaultEventTypes.push_back(47);
    filter.AddHandledType(47);
    EXPECT_EQ(Values(filter.defaultEventTypes), (std::vector<std::uint32_t>{42, 14, 66, 38, 115, 159, 160}));
    EXPECT_EQ(Values(filter.eventTypes), (std::vector<std::uint32_t>{47}));
}

TEST(EventMetaType, RegisteredUnderItsNameWithConstructAndDestruct)
{
    const int id = qmx::RegisterEventMetaType();
    EXPECT_EQ(qmx::RegisterEventMetaType(), id);
    EXPECT_STREQ(QMetaType::typeName(id), "qmx::Event");
    EXPECT_EQ(QMetaType::type("qmx::Event"), id);
    // Compared for equality, so the absence of MovableType is fixed as well: Qt must not relocate
    // an Event by copying its bytes.
    EXPECT_EQ(static_cast<int>(QMetaType::typeFlags(id)),
              QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::WasDeclaredAsMetaType);

    void* fresh = QMetaType::create(id, nullptr);
    ASSERT_NE(fresh, nullptr);
    // The default type shows that the constructor ran and that the memory was not merely zeroed.
    EXPECT_EQ(static_cast<Event*>(fresh)->type, 0xFFFFFFFFu);
    QMetaType::destroy(id, fresh);

    Event source;
    source.id = 5;
    source.additionalFields.emplace_back(kTaskName, variant_t(string16_t(u"a name long enough for the heap")));
    // The event is copied into the variant and out again, so the heap text has to survive both
    // steps.
    const QVariant carried = QVariant::fromValue(source);
    const Event back = carried.value<Event>();
    EXPECT_EQ(back.id, 5u);
    ASSERT_EQ(back.additionalFields.size(), 1u);
    EXPECT_EQ(Text(back.additionalFields[0].data.get<kind::String16>()), u"a name long enough for the heap");
}

} // namespace
