/*
 * Keeps an append-only event journal, answers filtered queries over it and generates sample
 * journals. Events go into fixed-size blocks beside a compact key, and ids strictly increase in
 * storage order. A query compiles its filter, then takes the lock briefly to resolve task types
 * and copy the block pointers, and scans that snapshot without the lock while appends continue.
 * Matching looks at the keys alone; the full event is touched when it is handed to the visitor.
 * The generator at the end derives each event from its index, so its output is repeatable.
 */
#include "stores/journal_store.h"

#include <types/enum_names.h>

#include <algorithm>

namespace product_service {

namespace kind = uvo::types::variant_kind;
using qmx::types::AdditionalName;

namespace {

constexpr char16_t kAscending[] = u"EventID ASC";

enum class Test { IdBelow, DateFrom, DateBefore, TaskIdIs, TaskTypeIs, TypeIs };

// One condition in compiled form. The test decides which value counts: number for event ids and
// dates, unsignedNumber for task ids and event types, text for task types.
struct Condition {
    Test test = Test::TypeIs;
    std::int64_t number = 0;
    std::uint64_t unsignedNumber = 0;
    std::u16string text;
    bool orWithPrevious = false;
};

std::u16string Text(const uvo::types::string16_t& s)
{
    return std::u16string(s.data(), s.size());
}

// Field, comparison and value kind must all fit, or the whole filter is refused. On false the
// output may be partly filled and must not be used.
bool Compile(const qmx::QueryFilter& filter, std::vector<Condition>& compiled)
{
    namespace q = qmx::query;
    bool first = true;
    for (const qmx::QueryCondition& condition : filter.conditions) {
        Condition c;
        const auto& field = condition.fieldName;
        const auto& op = condition.comparison;
        const auto& value = condition.value;
        // Event ids are compared with a signed value, although they are stored unsigned; Holds
        // deals with the sign.
        if (field == q::kEventId && op == q::kLess && value.get_if<kind::Int64>()) {
            c.test = Test::IdBelow;
            c.number = *value.get_if<kind::Int64>();
        } else if (field == q::kDate && (op == q::kGreaterOrEqual || op == q::kLess) && value.get_if<kind::Int64>()) {
            c.test = op == q::kLess ? Test::DateBefore : Test::DateFrom;
            c.number = *value.get_if<kind::Int64>();
        } else if (field == q::kTaskId && op == q::kEqual && value.get_if<kind::UInt64>()) {
            c.test = Test::TaskIdIs;
            c.unsignedNumber = *value.get_if<kind::UInt64>();
        } else if (field == q::kTaskType && op == q::kEqual && value.get_if<kind::String16>()) {
            c.test = Test::TaskTypeIs;
            c.text = Text(*value.get_if<kind::String16>());
        } else if (field == q::kEventType && op == q::kEqual && value.get_if<kind::UInt32>()) {
            c.test = Test::TypeIs;
            c.unsignedNumber = *value.get_if<kind::UInt32>();
        } else {
            return false;
        }
        // "OR" on the first condition is accepted but has no predecessor, so it just starts the
        // first group.
        if (condition.joiner == q::kOr)
            c.orWithPrevious = !first;
        else if (condition.joiner != q::kAnd)
            return false;
        compiled.push_back(std::move(c));
        first = false;
    }
    return true;
}

// Task types are interned: a condition's text becomes its index once per query.
struct Prepared {
    Condition condition;
    // Interned indexes start at 0, so this value cannot equal one and the condition fails for
    // every event with a task type.
    std::int32_t taskType = -2;   // -2: a type no stored event has
};

bool Holds(const Prepared& p, const JournalKey& key)
{
    const Condition& c = p.condition;
    switch (c.test) {
    case Test::IdBelow:
        // The sign is tested before the cast: -1 would turn into the largest unsigned number and
        // match practically every event instead of none.
        return c.number > 0 && key.id < static_cast<std::uint64_t>(c.number);
    case Test::DateFrom:
        return key.date >= c.number;
    case Test::DateBefore:
        return key.date < c.number;
    case Test::TaskIdIs:
        // Without the flag, an event that has no task id would be compared by whatever taskId
        // holds by default.
        return key.hasTaskId && key.taskId == c.unsignedNumber;
    case Test::TaskTypeIs:
        return key.taskType == p.taskType;
    case Test::TypeIs:
        return key.type == c.unsignedNumber;
    }
    return false;
}

// Groups of OR-joined conditions, AND-ed.
bool Matches(const std::vector<Prepared>& conditions, const JournalKey& key)
{
    // An empty filter matches everything; the loop below would end with group still false.
    if (conditions.empty())
        return true;
    bool group = false;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0 && !conditions[i].condition.orWithPrevious) {
            // A finished group that failed settles the answer. For id below 100, AND type 6, OR
            // type 67, an event with id 150 is rejected when the second condition is reached,
            // before any type is compared.
            if (!group)
                return false;
            group = false;
        }
        group = group || Holds(conditions[i], key);
    }
    return group;
}

// A key's fields from the event; the task type's index from `intern`.
template <class Intern>
JournalKey KeyOf(const qmx::Event& event, Intern&& intern)
{
    JournalKey key;
    key.id = event.id;
    key.date = event.date;
    key.type = event.type;
    // The first field of each name counts, even if its value has an unusable kind; a later
    // duplicate does not replace it.
    bool taskIdSeen = false;
    bool taskTypeSeen = false;
    for (const qmx::AdditionalField& field : event.additionalFields) {
        if (field.name == AdditionalName::TaskId && !taskIdSeen) {
            taskIdSeen = true;
            // Events may carry the task id in either width. Both are widened here, so a query,
            // which must send 64 bits, finds them alike.
            if (const auto* wide = field.data.get_if<kind::UInt64>()) {
                key.hasTaskId = true;
                key.taskId = *wide;
            } else if (const auto* narrow = field.data.get_if<kind::UInt32>()) {
                key.hasTaskId = true;
                key.taskId = *narrow;
            }
        } else if (field.name == AdditionalName::TaskType && !taskTypeSeen) {
            taskTypeSeen = true;
            // A task type of another kind is passed over, and the key keeps its default.
            if (const auto* text = field.data.get_if<kind::String16>())
                key.taskType = intern(Text(*text));
        }
    }
    return key;
}

// Events per block: a snapshot of the flooded journal is a few dozen pointers.
constexpr std::size_t kBlockSize = 4096;

} // namespace

// Written once per slot, in order, under the journal's lock; a slot below a snapshot's
// size is never written again, so the snapshot reads it without the lock.
struct JournalStore::Block {
    // Allocated at full size at once. The arrays never grow or move, so a reader can hold
    // references into a block while later slots are being filled.
    std::unique_ptr<qmx::Event[]> events{new qmx::Event[kBlockSize]};
    std::unique_ptr<JournalKey[]> keys{new JournalKey[kBlockSize]};
};

// A view of the journal at one moment. The shared pointers keep the blocks alive. The last block
// may still be filling, so indexes at or above size must not be read.
struct JournalStore::Snapshot {
    std::vector<std::shared_ptr<const Block>> blocks;
    std::size_t size = 0;

    // Index 5000, for example, lies in block 1 (5000 / 4096) at slot 904 (5000 % 4096).
    const JournalKey& Key(std::size_t i) const { return blocks[i / kBlockSize]->keys[i % kBlockSize]; }
    const qmx::Event& Event(std::size_t i) const { return blocks[i / kBlockSize]->events[i % kBlockSize]; }
};

// Seed events pass through the normal append, so ids that are out of order or repeated are
// renumbered here too.
JournalStore::JournalStore(std::vector<qmx::Event> seed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (qmx::Event& event : seed)
        AppendLocked(event);
}

JournalStore::~JournalStore() = default;

// The caller holds m_mutex. The returned index is stored in event keys, so entries must not be
// removed or reordered. A linear search is enough as long as there are few distinct types.
std::int32_t JournalStore::InternTaskType(const std::u16string& type)
{
    const auto it = std::find(m_taskTypes.begin(), m_taskTypes.end(), type);
    if (it != m_taskTypes.end())
        return static_cast<std::int32_t>(it - m_taskTypes.begin());
    m_taskTypes.push_back(type);
    return static_cast<std::int32_t>(m_taskTypes.size() - 1);
}

// The caller holds m_mutex. The event is moved from, and its id may be changed first.
void JournalStore::AppendLocked(qmx::Event& event)
{
    // Keeps ids strictly increasing, which the binary search in Query relies on. After last id 41,
    // an event with id 0 or 7 becomes 42, while one with id 50 keeps it and leaves a gap.
    if (event.id <= m_lastId)
        event.id = m_lastId + 1;
    // True for the first event and after every 4096th, when the last block is full.
    if (m_size % kBlockSize == 0)
        m_blocks.push_back(std::make_shared<Block>());
    Block& block = *m_blocks.back();
    // The key is taken before the event is moved into its slot; the other way round it would be
    // read from an emptied event.
    block.keys[m_size % kBlockSize] = KeyOf(event, [&](const std::u16string& type) { return InternTaskType(type); });
    block.events[m_size % kBlockSize] = std::move(event);
    m_lastId = block.keys[m_size % kBlockSize].id;
    ++m_size;
}

// The caller holds m_mutex. Copies pointers, not events: 100000 events cost 25 shared pointers.
JournalStore::Snapshot JournalStore::Take() const
{
    Snapshot snapshot;
    snapshot.blocks.assign(m_blocks.begin(), m_blocks.end());
    snapshot.size = m_size;
    return snapshot;
}

// Passes matching events to the visitor in id order until it returns false or the limit is
// reached. The reference it gets is sure to be valid only during the call, since the snapshot ends
// with the query.
result_t JournalStore::Query(const qmx::QueryFilter& filter, const Visitor& take) const
{
    bool descending = false;
    if (filter.order == qmx::query::kEventIdDescending)
        descending = true;
    else if (filter.order != kAscending)
        return uvo::errors::eInvalidArgument;
    // Every condition may be tested against every scanned event, so their number is bounded before
    // any work is done.
    if (filter.conditions.size() > kMaxQueryConditions)
        return uvo::errors::eInvalidArgument;
    std::vector<Condition> compiled;
    if (!Compile(filter, compiled))
        return uvo::errors::eInvalidArgument;

    // The task types as this snapshot knows them; only the snapshot is read after this.
    std::vector<Prepared> prepared;
    prepared.reserve(compiled.size());
    Snapshot snapshot;
    {
        // One lock for both steps. If the types were resolved earlier, an event appended in
        // between could bring a new type into the snapshot that the condition had already marked
        // as unknown.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Condition& condition : compiled) {
            Prepared p{condition};
            if (condition.test == Test::TaskTypeIs) {
                const auto it = std::find(m_taskTypes.begin(), m_taskTypes.end(), condition.text);
                if (it != m_taskTypes.end())
                    p.taskType = static_cast<std::int32_t>(it - m_taskTypes.begin());
            }
            prepared.push_back(std::move(p));
        }
        // Last step under the lock; from here on appends no longer affect this query.
        snapshot = Take();
    }

    // The scan starts below the tightest id bound that every match must meet: one outside
    // any OR group.
    std::size_t end = snapshot.size;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const Condition& c = prepared[i].condition;
        // The condition is a group of its own: it does not join the previous one and the next one
        // does not join it. Inside an OR group the bound could not be used, as an event above it
        // may still match through another member.
        const bool alone = !c.orWithPrevious && (i + 1 == prepared.size() || !prepared[i + 1].condition.orWithPrevious);
        if (!alone || c.test != Test::IdBelow)
            continue;
        // A bound of 0 or less lets no event through; as 0 it brings the end down to 0 and the
        // scan visits nothing.
        const std::uint64_t bound = c.number > 0 ? static_cast<std::uint64_t>(c.number) : 0;
        std::size_t low = 0;
        std::size_t high = end;
        // Finds the first index whose id is not below the bound. With ids 1 to 10 and bound 4, the
        // range shrinks from 0-10 to 0-5, 3-5, 3-4 and 3-3, so end becomes 3 and ids 1 to 3
        // remain.
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (snapshot.Key(middle).id < bound)
                low = middle + 1;
            else
                high = middle;
        }
        // The next bound searches only below this end, so the tightest one wins whatever their
        // order.
        end = low;
    }

    std::uint32_t skipped = 0;
    std::uint32_t given = 0;
    // Returns false to end the scan. The offset counts matches, not scanned events.
    auto visit = [&](std::size_t i) {
        if (!Matches(prepared, snapshot.Key(i)))
            return true;
        if (skipped < filter.offset) {
            ++skipped;
            return true;
        }
        // Tested before the visitor is called, so a limit of 0 delivers nothing.
        if (given >= filter.limit)
            return false;
        ++given;
        // The journal's lock is not held here, so a slow visitor does not block appends, and it
        // may itself call the journal.
        return take(snapshot.Event(i));
    };
    if (descending) {
        // The index is unsigned: it is compared before it is decremented, so the loop handles
        // index 0 and then stops, also when end is 0.
        for (std::size_t i = end; i-- > 0;)
            if (!visit(i))
                break;
    } else {
        for (std::size_t i = 0; i < end; ++i)
            if (!visit(i))
                break;
    }
    return uvo::sOk;
}

result_t JournalStore::Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events) const
{
    // Collected aside, so a refused filter leaves the caller's list unchanged.
    uvo::types::vector_t<qmx::Event> found;
    const result_t result = Query(filter, [&](const qmx::Event& event) {
        found.push_back(event);
        return true;
    });
    if (result == uvo::sOk)
        events = std::move(found);
    return result;
}

// Returns the id actually stored, which differs from the event's own when that was not above the
// last one.
std::uint64_t JournalStore::Append(qmx::Event event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AppendLocked(event);
    // Read under the same lock as the append; a separate LastId call could already return another
    // thread's event.
    return m_lastId;
}

std::uint64_t JournalStore::LastId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastId;
}

std::size_t JournalStore::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

namespace {

struct TaskSource {
    std::uint64_t taskId;
    const char16_t* taskType;
    const char16_t* taskName;
};

// Protection components' tasks, then the scan, update and integrity check tasks.
constexpr TaskSource kComponents[] = {
    {13, u"Tressalock", u"Tressa-Lock"},          {11, u"OAFIM", u"File_Integrity_Monitoring"},
    {12, u"Firewall", u"Firewall_Management"}, {14, u"WTP", u"Web_Threat_Protection"},
    {21, u"AppControl", u"Application_Control"}, {15, u"DeviceControl", u"Device_Control"},
    {16, u"RDS", u"Removable_Drives_Scan"}, {17, u"NTP", u"Network_Threat_Protection"},
    {20, u"BehaviorDetection", u"Behavior_Detection"}, {1, u"OAS", u"File_Threat_Protection"},
};
constexpr TaskSource kScans[] = {
    {2, u"ODS", u"Scan_My_Computer"},     {3, u"BootScan", u"Boot_Scan"},
    {4, u"MemoryScan", u"Memory_Scan"},   {5, u"ContainerScan", u"Container_Scan"},
};
constexpr TaskSource kUpdate = {6, u"Update", u"Update"};
constexpr TaskSource kRollback = {7, u"Rollback", u"Rollback"};
constexpr TaskSource kIntegrity = {8, u"ODFIM", u"Integrity_Check"};

constexpr std::uint32_t kAuditTypes[] = {22, 21, 23, 2, 3, 4, 5, 25, 29, 34, 108, 109, 89, 116, 79, 82};
constexpr const char16_t* kDetections[] = {u"EICAR-Test-File", u"HEUR:Trojan.Linux.Agent.gen",
                                           u"Backdoor.Linux.Mirai.b", u"not-a-virus:AdWare.Script.Generic"};
constexpr const char16_t* kFiles[] = {u"/home/user/Downloads/invoice.pdf.sh", u"/tmp/.cache/x86_64",
                                      u"/home/user/mail/attachment.zip", u"/var/tmp/update\tsvc"};

// A small deterministic mixer: the same arguments give the same journal.
std::uint64_t Mix(std::uint64_t x)
{
    // Each step can be undone (a shift-xor, or a multiplication by an odd number), so different
    // inputs give different results. Zero maps to zero, which Generate avoids by starting at 1.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

void AddField(qmx::Event& event, std::uint32_t name, uvo::types::variant_t value)
{
    event.additionalFields.push_back(qmx::AdditionalField(name, std::move(value)));
}

// Writes the task id in either width, so that generated journals exercise both forms KeyOf
// accepts.
void AddTask(qmx::Event& event, const TaskSource& task, bool narrowId)
{
    if (narrowId)
        AddField(event, AdditionalName::TaskId, uvo::types::variant_t(static_cast<std::uint32_t>(task.taskId)));
    else
        AddField(event, AdditionalName::TaskId, uvo::types::variant_t(task.taskId));
    AddField(event, AdditionalName::TaskType, uvo::types::variant_t(uvo::types::string16_t(task.taskType)));
    AddField(event, AdditionalName::TaskName, uvo::types::variant_t(uvo::types::string16_t(task.taskName)));
}

void AddStateChange(qmx::Event& event, std::uint64_t r)
{
    event.type = 1;   // TaskStateChanged
    const std::uint32_t state = static_cast<std::uint32_t>(r % 7);
    AddField(event, AdditionalName::TaskState, uvo::types::variant_t(state));
    // The previous state is one lower, wrapping around: adding 6 modulo 7 turns state 3 into 2 and
    // state 0 into 6.
    AddField(event, AdditionalName::PrevTaskState, uvo::types::variant_t(static_cast<std::uint32_t>((state + 6) % 7)));
}

// Overwrites the event's type and severity. The choices use different shifts of r, so that file,
// name, source and type vary largely on their own.
void AddDetection(qmx::Event& event, std::uint64_t r)
{
    event.type = 6;   // ThreatDetected
    event.severity = static_cast<std::uint32_t>(r % 3);
    AddField(event, AdditionalName::FileName, uvo::types::variant_t(uvo::types::string16_t(kFiles[r % 4])));
    AddField(event, AdditionalName::DetectName, uvo::types::variant_t(uvo::types::string16_t(kDetections[(r >> 3) % 4])));
    AddField(event, AdditionalName::DetectSource, uvo::types::variant_t(static_cast<std::uint32_t>((r >> 5) % 2)));
    AddField(event, AdditionalName::DetectType, uvo::types::variant_t(static_cast<std::uint32_t>((r >> 6) % 10)));
}

// Everything but the date follows from the index. Different bit ranges of one mixed number drive
// the choices; changing a shift changes the generated journals.
qmx::Event Generate(std::size_t index, std::int64_t date)
{
    const std::uint64_t r = Mix(index + 1);
    qmx::Event event;
    event.id = index + 1;
    event.date = date;
    event.severity = 4;
    event.initiator = static_cast<std::uint32_t>(r % 4);
    const bool narrowId = (r >> 40) % 2 == 0;
    // A number from 0 to 99 sets the mix: about 25 percent audit events, 30 component tasks, 25
    // scans, 15 updates or rollbacks and 5 integrity checks.
    const std::uint64_t pick = (r >> 8) % 100;
    if (pick < 25) {
        event.type = kAuditTypes[(r >> 16) % (sizeof kAuditTypes / sizeof kAuditTypes[0])];
        event.initiator = 2;
    } else if (pick < 55) {
        // The divisor must equal the number of entries in kComponents; with a shorter table it
        // would read past the end. The same holds for kScans below.
        const TaskSource& task = kComponents[(r >> 16) % 10];
        AddTask(event, task, narrowId);
        // About a third of the component events are state changes; the others depend on the task.
        if ((r >> 24) % 3 == 0) {
            AddStateChange(event, r >> 28);
        } else if (task.taskId == 11) {
            event.type = 67;   // SystemIntegrityIssue
            event.severity = 2;
            AddField(event, AdditionalName::Path, uvo::types::variant_t(uvo::types::string16_t(u"/etc/passwd")));
            AddField(event, AdditionalName::FileModificationType,
                     uvo::types::variant_t(static_cast<std::uint32_t>((r >> 30) % 15)));
        } else if (task.taskId == 17) {
            event.type = 74;   // HostBlocked
            event.severity = 1;
        } else {
            AddDetection(event, r >> 28);
        }
    } else if (pick < 80) {
        AddTask(event, kScans[(r >> 16) % 4], narrowId);
        if ((r >> 24) % 2 == 0)
            AddStateChange(event, r >> 28);
        else
            AddDetection(event, r >> 28);
    } else if (pick < 95) {
        // About one in ten of these events belongs to a rollback.
        const bool rollback = (r >> 16) % 10 == 0;
        AddTask(event, rollback ? kRollback : kUpdate, narrowId);
        static constexpr std::uint32_t kUpdateTypes[] = {1, 28, 29, 30, 31};
        event.type = kUpdateTypes[(r >> 20) % 5];
        // Type 1 is a state change and needs the two state fields; the other types carry an update
        // source instead.
        if (event.type == 1)
            AddStateChange(event, r >> 28);
        else
            AddField(event, AdditionalName::UpdateSource,
                     uvo::types::variant_t(uvo::types::string16_t(u"https://updates.example.net/bases")));
    } else {
        AddTask(event, kIntegrity, narrowId);
        event.type = (r >> 20) % 2 == 0 ? 0 : 68;   // IntegrityCheckFailed, SystemIntegrityOk
    }
    return event;
}

} // namespace

std::vector<qmx::Event> GenerateJournal(std::size_t count, std::int64_t from, std::int64_t to)
{
    // A single even spread: with no recent events, the split is simply the end of the range.
    return GenerateJournal(count, from, to, to, 0);
}

std::vector<qmx::Event> GenerateJournal(std::size_t count, std::int64_t from, std::int64_t split, std::int64_t to,
                                        std::size_t recent)
{
    // Without the cap, the unsigned subtraction below would wrap when more recent events are asked
    // for than there are in all.
    recent = std::min(recent, count);
    const std::size_t older = count - recent;
    std::vector<qmx::Event> events;
    events.reserve(count);
    // At least 1, so a split at or before from does not make dates run backwards: the offsets then
    // all truncate to 0 and the events share the date from.
    const std::int64_t olderSpan = std::max<std::int64_t>(split - from, 1);
    // Four events from 1000 to a split of 1100 get 1000, 1025, 1050 and 1075; the split itself is
    // not reached. The product is formed in long double because span times index could overflow 64
    // bits. With no older events the loop does not run, so nothing is divided by zero.
    for (std::size_t i = 0; i < older; ++i)
        events.push_back(Generate(i, from + static_cast<std::int64_t>((static_cast<long double>(olderSpan) * i) / older)));
    const std::int64_t recentSpan = std::max<std::int64_t>(to - split, 0);
    // Indexes go on from the older part, so ids stay unique and increasing across the split.
    for (std::size_t i = 0; i < recent; ++i)
        events.push_back(Generate(older + i, split + static_cast<std::int64_t>((static_cast<long double>(recentSpan) * i) / recent)));
    return events;
}

} // namespace product_service
