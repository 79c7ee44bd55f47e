// The stand-in service's backup storage: the queries it understands, what it tells its
// subscribers when objects leave, its scenario and its records on the wire.

#include "stand_in_support.h"

#include <codec/backup_codec.h>
#include <codec/json_io.h>
#include <codec/query_codec.h>
#include <scenario.h>
#include <stand_in_service.h>

#include <types/services/backup_manager.h>
#include <types/services/event_subscriber.h>

#include <uvo/rtl/object_base.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using product_service::BackupObject;

// Checks the backup store alone, then behind a running service, then its scenario section and its
// JSON records. The query tests call a BackupStore directly and need no transport; the event test
// starts a StandInService per transport and reaches the store through the remote manager.
// Object(), Condition() and IdsOf() reduce inputs and answers to ids, so that expectations can be
// written as plain lists. The constant below is the code expected for a filter the store does not
// understand.
constexpr result_t kInvalidArgument = static_cast<result_t>(0x80000046u);

// Sets the id and the children and leaves the other fields at their defaults, since the queries
// tested here select by these two.
BackupObject Object(std::uint64_t id, std::vector<std::uint64_t> children = {})
{
    BackupObject object;
    object.info.id = id;
    object.children = std::move(children);
    return object;
}

// The value is stored as an unsigned 64-bit variant whatever integer the caller writes. The joiner
// says how this condition is tied to the one before it, so an OR between two conditions is given
// on the second.
qmx::QueryCondition Condition(const char* field, const char* op, std::uint64_t id, const char16_t* joiner = u"AND")
{
    qmx::QueryCondition condition(field, op, uvo::types::variant_t(id));
    condition.joiner = joiner;
    return condition;
}

// Keeps the order of the answer, so a comparison with a list checks the order as well as the
// selection.
std::vector<std::uint64_t> IdsOf(const qmx::BackupItems& items)
{
    std::vector<std::uint64_t> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    return ids;
}

// An empty ids list stands for a query that succeeds and finds nothing, not for a refused one.
struct QueryCase {
    const char* name;
    std::vector<qmx::QueryCondition> conditions;
    std::uint32_t limit;
    std::uint32_t offset;
    std::vector<std::uint64_t> ids;
};

TEST(BackupStorageQuery, ConditionsSelectByIdAndByChild)
{
    // Child 6 lies in objects 2 and 3, child 5 in object 2 alone, and objects 1 and 4 have no
    // children.
    product_service::BackupStore store(
        product_service::BackupState{{}, {Object(1), Object(2, {5, 6}), Object(3, {6}), Object(4)}, {}});
    // In the row with a group, ids 2 and 3 pass the OR and of these just 2 holds child 5. In the
    // page row, offset 1 skips object 1 and limit 2 then takes 2 and 3.
    const QueryCase cases[] = {
        {"everything", {}, qmx::query::kNoLimit, 0, {1, 2, 3, 4}},
        {"one id", {Condition("ObjectId", "==", 3)}, qmx::query::kNoLimit, 0, {3}},
        {"an unknown id", {Condition("ObjectId", "==", 9)}, qmx::query::kNoLimit, 0, {}},
        {"containers of a child", {Condition("ChildrenList", "contains", 6)}, qmx::query::kNoLimit, 0, {2, 3}},
        {"ids joined by OR", {Condition("ObjectId", "==", 1), Condition("ObjectId", "==", 4, u"OR")},
         qmx::query::kNoLimit, 0, {1, 4}},
        {"an OR group AND a child",
         {Condition("ObjectId", "==", 2), Condition("ObjectId", "==", 3, u"OR"), Condition("ChildrenList", "contains", 5)},
         qmx::query::kNoLimit, 0, {2}},
        {"a page", {}, 2, 1, {2, 3}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        qmx::QueryFilter filter;
        for (const auto& condition : c.conditions)
            filter.AddCondition(condition);
        filter.limit = c.limit;
        filter.offset = c.offset;
        qmx::BackupItems items;
        ASSERT_EQ(store.Query(filter, items), uvo::sOk);
        EXPECT_EQ(IdsOf(items), c.ids);
    }
}

TEST(BackupStorageQuery, AnythingElseIsRefused)
{
    product_service::BackupStore store(product_service::BackupState{{}, {Object(1)}, {}});
    // Built by hand because Condition() would make the value unsigned. The number 1 is the id of
    // the stored object, so the signed kind is all that can make the store refuse it.
    qmx::QueryCondition signedValue("ObjectId", "==", uvo::types::variant_t(std::int64_t{1}));
    // Filled by a lambda that is called on the spot, so that the finished list can be const.
    const std::vector<std::pair<const char*, qmx::QueryFilter>> cases = [&] {
        std::vector<std::pair<const char*, qmx::QueryFilter>> list;
        // The order defaults to empty, the form the store accepts, so a row that names none
        // differs from a valid filter by its condition alone.
        auto add = [&](const char* name, qmx::QueryCondition condition, const char16_t* order = u"") {
            qmx::QueryFilter filter;
            filter.AddCondition(std::move(condition));
            filter.order = order;
            list.emplace_back(name, std::move(filter));
        };
        add("unknown field", Condition("Path", "==", 1));
        add("unknown operator", Condition("ObjectId", "<", 1));
        // Field and operator are each known from the accepted queries; the pair is what must be
        // refused.
        add("field and operator mixed", Condition("ObjectId", "contains", 1));
        add("unknown joiner", Condition("ObjectId", "==", 1, u"XOR"));
        add("a value of another kind", signedValue);
        add("an order", Condition("ObjectId", "==", 1), u"ObjectId DESC");
        return list;
    }();
    for (const auto& [name, filter] : cases) {
        SCOPED_TRACE(name);
        qmx::BackupItems items;
        EXPECT_EQ(store.Query(filter, items), kInvalidArgument);
        std::vector<std::uint64_t> removed;
        // Removal must refuse the same filters. A condition that was skipped instead of refused
        // would widen the selection and delete objects nobody named.
        EXPECT_EQ(store.RemoveMatching(filter, removed), kInvalidArgument);
        EXPECT_TRUE(removed.empty());
    }
    // Object 1 is the one the rows aim at, and it must still be there after all of them.
    EXPECT_EQ(store.Ids(), (std::vector<std::uint64_t>{1}));
}

// Keeps the type and the object id of every event it gets.
class ObjectEvents final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    // Offers no further interface; the receiver is used through the pointer handed to Subscribe.
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // An event without an ObjectId, or with one that is not an unsigned 64-bit value, is not
    // recorded but still answered with success. Waiters are woken in either case and check the
    // count again themselves.
    result_t OnMessageReceive(const qmx::Event& event) override
    {
        uvo::types::variant_t id;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (UVO_SUCCEEDED(event.GetAdditionalData(qmx::types::AdditionalName::ObjectId, id)) &&
            id.get_if<uvo::types::variant_kind::UInt64>())
            m_seen.emplace_back(event.type, *id.get_if<uvo::types::variant_kind::UInt64>());
        m_changed.notify_all();
        return uvo::sOk;
    }
    result_t GetReceiverName(uvo::types::string16_t& name) const override
    {
        name = uvo::types::string16_t(u"backup events");
        return uvo::sOk;
    }
    // Returns a copy made under the lock. After ten seconds it returns whatever has come, so a
    // missing event shows as a difference between lists and not as a hang. Events beyond the count
    // are returned too if they are already there.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_seen.size() >= count; });
        return m_seen;
    }

private:
    // Guards m_seen, which deliveries fill while the test waits on it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> m_seen;
};

class BackupStorageEvents : public ::testing::TestWithParam<StandInTransport> {};

TEST_P(BackupStorageEvents, ObjectsThatLeaveAreAnnouncedWithTheirIds)
{
    StandInService service(GetParam());
    // Object 5 gets child 9 and the others none, so the removal by child further down can match
    // object 5 alone.
    for (std::uint64_t id : {1, 2, 3, 4, 5})
        service.Core().backup().Save(Object(id, id == 5 ? std::vector<std::uint64_t>{9} : std::vector<std::uint64_t>{}));
    // Makes the restore of object 2 fail with this code, to show that a failed restore neither
    // removes nor announces an object.
    service.Core().backup().SetRestoreResult(2, static_cast<result_t>(0xA0000003u));
    auto locator = service.RemoteLocator();
    ASSERT_TRUE(locator);
    auto subscriber = uvo::GetInterface<qmx::IEventSubscriber>(locator.get()).object;
    auto manager = uvo::GetInterface<qmx::IQmxBackupManager>(locator.get()).object;
    ASSERT_TRUE(subscriber && manager);
    uvo::objptr_t<ObjectEvents> events(new ObjectEvents);
    qmx::EventFilter filter;
    // In the expectations below, 16 goes with a restored object and 15 with a removed one.
    filter.eventTypes = {15, 16};
    ASSERT_EQ(subscriber->Subscribe(events.get(), filter), uvo::sOk);

    uvo::types::string16_t text;
    EXPECT_EQ(manager->Restore(1, text), uvo::sOk);
    EXPECT_EQ(manager->Restore(2, text), static_cast<result_t>(0xA0000003u));
    EXPECT_EQ(manager->Restore(77, text), uvo::errors::eNotFound);
    // Id 77 does not exist, yet the call succeeds and object 3 is removed; the unknown id gets no
    // event.
    EXPECT_EQ(manager->Remove(uvo::types::vector_t<std::uint64_t>{3, 77}), uvo::sOk);
    qmx::QueryFilter byChild;
    byChild.AddCondition(Condition("ChildrenList", "contains", 9));
    EXPECT_EQ(manager->Remove(byChild), uvo::sOk);

    // The order is that of the calls: restore of 1, removal of 3 by id, removal of 5 by child. The
    // failed restores of 2 and 77 leave no trace.
    const std::vector<std::pair<std::uint32_t, std::uint64_t>> expected = {{16, 1}, {15, 3}, {15, 5}};
    EXPECT_EQ(events->WaitFor(expected.size()), expected);
    // Object 2 stays because its restore failed, object 4 because no call touched it.
    EXPECT_EQ(service.Core().backup().Ids(), (std::vector<std::uint64_t>{2, 4}));
    EXPECT_EQ(subscriber->Unsubscribe(events.get()), uvo::sOk);
}

INSTANTIATE_TEST_SUITE_P(Transports, BackupStorageEvents, kBothTransports, TransportName);

TEST(BackupStorageScenario, SeedsObjectsSettingsAndRestoreResults)
{
    product_service::ServiceState state;
    std::string error;
    // The result code is written in decimal because JSON has no hexadecimal numbers: 2147549445 is
    // 0x80010105. It is above the largest signed 32-bit value. The ids under restoreResults are
    // strings, as JSON member names have to be.
    ASSERT_TRUE(product_service::ParseScenario(
        R"({"backup": {"settings": {"storagePeriod": 30, "sizeLimit": 100},
                       "objects": [{"id": 7, "path": "/tmp/a", "size": 5, "children": [8]}],
                       "restoreResults": {"7": 2147549445}}})",
        state, error))
        << error;
    EXPECT_EQ(state.backup.settings.storagePeriod, 30u);
    EXPECT_EQ(state.backup.settings.sizeLimit, 100u);
    ASSERT_EQ(state.backup.objects.size(), 1u);
    EXPECT_EQ(state.backup.objects[0].info.size, 5u);
    EXPECT_EQ(state.backup.objects[0].children, (std::vector<std::uint64_t>{8}));
    EXPECT_EQ(state.backup.restoreResults.at(7), static_cast<result_t>(0x80010105u));

    // In turn: a key that is no number, a negative id, an object without an id, and a section of
    // the wrong JSON type. The parser must refuse each and say why.
    for (const char* bad : {R"({"backup": {"restoreResults": {"x7": 1}}})", R"({"backup": {"restoreResults": {"-1": 1}}})",
                            R"({"backup": {"objects": [{"path": "/no/id"}]}})", R"({"backup": []})"}) {
        SCOPED_TRACE(bad);
        product_service::ServiceState untouched;
        EXPECT_FALSE(product_service::ParseScenario(bad, untouched, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(BackupStorageCodec, RecordsTravelWhole)
{
    namespace codec = uvo::remoting::codec;
    qmx::BackupItemInfo item;
    // The fields are set to values that a careless conversion would change. This id, for one, fits
    // neither a signed 64-bit integer nor a double exactly.
    item.id = 0xFFFFFFFFFFFFFFFFu;
    item.path = uvo::types::string16_t(u"/a\nb\xD800");   // a lone surrogate travels too
    item.dangerLevel = 3;
    item.carried32 = 0xFFFFFFFFu;
    item.detectionName = uvo::types::string8_t("EICAR\xFF");   // not UTF-8
    item.carried8 = 255;
    item.dateAdded = -1;
    // 2147483648, one more than a signed 32-bit integer can hold.
    item.size = 1u << 31;
    codec::JsonParser parser;
    Json::Value parsed;
    std::string error;
    // Goes through JSON text and back, so that escaping and number formatting are covered along
    // with the encoder and decoder.
    ASSERT_TRUE(parser.Parse(codec::WriteJson(codec::EncodeBackupItem(item)), parsed, error)) << error;
    const qmx::BackupItemInfo back = codec::DecodeBackupItem(parsed);
    EXPECT_EQ(back.id, item.id);
    EXPECT_EQ(back.path, item.path);
    EXPECT_EQ(back.dangerLevel, item.dangerLevel);
    EXPECT_EQ(back.carried32, item.carried32);
    EXPECT_EQ(back.detectionName, item.detectionName);
    EXPECT_EQ(back.carried8, item.carried8);
    EXPECT_EQ(back.dateAdded, item.dateAdded);
    EXPECT_EQ(back.size, item.size);

    qmx::QueryFilter filter;
    // A grouped condition, unlike the others in these tests, so that the group flag has a value
    // worth carrying; it must come back as 1.
    filter.AddGroupedCondition(Condition("ChildrenList", "contains", 5));
    filter.limit = 10;
    filter.offset = 2;
    // The backup store refuses any order shown to it here, but the codec does not judge the filter
    // and must carry the text as it is.
    filter.order = u"EventID DESC";
    const qmx::QueryFilter filterBack = codec::DecodeQueryFilter(codec::EncodeQueryFilter(filter));
    ASSERT_EQ(filterBack.conditions.size(), 1u);
    EXPECT_EQ(filterBack.conditions[0].fieldName, filter.conditions[0].fieldName);
    EXPECT_EQ(filterBack.conditions[0].comparison, filter.conditions[0].comparison);
    // The kind has to survive as well as the number, since the store refuses an id of another
    // kind.
    EXPECT_EQ(*filterBack.conditions[0].value.get_if<uvo::types::variant_kind::UInt64>(), 5u);
    EXPECT_EQ(filterBack.conditions[0].groupFlag, 1u);
    EXPECT_EQ(filterBack.conditions[0].joiner, filter.conditions[0].joiner);
    EXPECT_EQ(filterBack.limit, 10u);
    EXPECT_EQ(filterBack.offset, 2u);
    EXPECT_EQ(filterBack.order, filter.order);

    Json::Value wrong = codec::EncodeBackupItem(item);
    // 255 passed above and 256 is the first value too large for eight bits. It must be refused,
    // not wrapped to 0.
    wrong["carried8"] = 256;
    EXPECT_THROW(codec::DecodeBackupItem(wrong), codec::CodecError);
}

} // namespace
