/*
 * Builds one journal query condition by condition in the inherited filter record, then sends that
 * record to the event store. The setters only change the record and write a trace line; nothing
 * leaves the process until Query, which finds the store through the remote service locator.
 * Filters add up until Reset, so an object used for a second query needs Reset first, and
 * SetLimitOffset too if the page differs.
 */
#include <gui/reports_manager/reports_actions.h>

#include <gui/common/remote_locator.h>

#include <types/services/event_storer.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/objptr.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>

namespace qmx {
namespace gui {

namespace {

// File and line numbers reported with errors. They are fixed constants, not __LINE__, so moving
// code does not change what is reported.
constexpr char kSourceFile[] = "gui/reports_manager/reports_actions.cpp";
constexpr int kNoAppLine = 125;
constexpr int kGetStorerLine = 128;
constexpr int kQueryLine = 131;

// Text for the trace only; nothing depends on it matching the declarations.
constexpr char kResetSignature[] = "void qmx::gui::ReportsActions::Reset()";
constexpr char kSetOrderSignature[] = "void qmx::gui::ReportsActions::SetOrder(const string16_t&)";
constexpr char kSetLimitOffsetSignature[] = "void qmx::gui::ReportsActions::SetLimitOffset(uint32_t, uint32_t)";
constexpr char kEventIdSignature[] =
    "void qmx::gui::ReportsActions::AddEventIDFilter(qmx::Event::IdType, const string16_t&)";
constexpr char kDateRangeSignature[] = "void qmx::gui::ReportsActions::AddDateRangeFilter(int64_t, int64_t)";
constexpr char kTaskIdSignature[] = "void qmx::gui::ReportsActions::AddTaskIDFilter(qmx::core::TaskId)";
constexpr char kTaskTypeSignature[] = "void qmx::gui::ReportsActions::AddTaskTypeFilter(const TaskType&)";
constexpr char kEventTypeSignature[] =
    "void qmx::gui::ReportsActions::AddEventTypeFilter(qmx::types::EventName::Type)";
constexpr char kQuerySignature[] =
    "void qmx::gui::ReportsActions::Query(uvo::types::vector_t<qmx::Event>&) const";

uvo::ITracer* Tracer()
{
    return GetTracer();
}

// Leaves the joiner at its default; a caller that needs a particular one sets it afterwards.
qmx::QueryCondition MakeCondition(const char16_t* field, const char16_t* op, uvo::types::variant_t value)
{
    qmx::QueryCondition condition;
    condition.fieldName = uvo::types::string16_t(field);
    condition.comparison = uvo::types::string16_t(op);
    condition.value = std::move(value);
    return condition;
}

} // namespace

ReportsActions::ReportsActions()
{
    // Set here because Reset does not touch them; a new query is unlimited and starts at the first
    // match.
    limit = qmx::query::kNoLimit;
    offset = 0;
    reserved = 0;
    Reset();
}

ReportsActions::~ReportsActions() = default;

void ReportsActions::Reset()
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kResetSignature;
    conditions.clear();
    order = uvo::types::string16_t(qmx::query::kEventIdDescending);
}

void ReportsActions::SetOrder(const uvo::types::string16_t& newOrder)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kSetOrderSignature << " " << uvo::text::ToUtf8<std::string>(newOrder);
    order = newOrder;
}

void ReportsActions::SetLimitOffset(std::uint32_t newLimit, std::uint32_t newOffset)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail)
        << kSetLimitOffsetSignature << " limit = " << newLimit << " offset = " << newOffset;
    limit = newLimit;
    offset = newOffset;
}

void ReportsActions::AddEventIDFilter(qmx::Event::IdType id, const uvo::types::string16_t& op)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kEventIdSignature << " " << id << " " << uvo::text::ToUtf8<std::string>(op);
    // The operator arrives as a string object while MakeCondition takes a literal, so an empty one
    // is passed and replaced on the next line.
    qmx::QueryCondition condition = MakeCondition(qmx::query::kEventId, u"", uvo::types::variant_t(static_cast<std::int64_t>(id)));
    condition.comparison = op;
    condition.joiner = uvo::types::string16_t(qmx::query::kAnd);
    AddCondition(std::move(condition));
}

void ReportsActions::AddDateRangeFilter(std::int64_t from, std::int64_t to)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kDateRangeSignature << " from='" << from << "'" << " to='" << to << "'";
    // The bounds are independent, so one alone leaves the other side open. Together they include
    // `from` and exclude `to`, so an event on the border of two adjoining periods is found in just
    // one of them.
    if (from > 0)
        AddCondition(MakeCondition(qmx::query::kDate, qmx::query::kGreaterOrEqual, uvo::types::variant_t(from)));
    if (to > 0)
        AddCondition(MakeCondition(qmx::query::kDate, qmx::query::kLess, uvo::types::variant_t(to)));
}

void ReportsActions::AddTaskIDFilter(std::uint64_t taskId)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kTaskIdSignature << " " << taskId;
    // Grouped, unlike the id and date conditions, so that several task ids widen the result
    // instead of excluding each other.
    AddGroupedCondition(MakeCondition(qmx::query::kTaskId, qmx::query::kEqual, uvo::types::variant_t(taskId)));
}

void ReportsActions::AddTaskTypeFilter(const uvo::types::string16_t& taskType)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kTaskTypeSignature << " " << uvo::text::ToUtf8<std::string>(taskType);
    AddGroupedCondition(MakeCondition(qmx::query::kTaskType, qmx::query::kEqual, uvo::types::variant_t(taskType)));
}

void ReportsActions::AddEventTypeFilter(std::uint32_t eventType)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kEventTypeSignature << " " << eventType;
    AddGroupedCondition(MakeCondition(qmx::query::kEventType, qmx::query::kEqual, uvo::types::variant_t(eventType)));
}

void ReportsActions::Query(uvo::types::vector_t<qmx::Event>& events) const
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kQuerySignature;
    // No exception leaves this method, and no status is returned. A caller that passes an empty
    // list gets it back empty both after a failure and when nothing matched.
    try {
        const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoAppLine);
        uvo::objptr_t<qmx::IEventStorer> storer;
        UVO_THROW_IF_FAILED_AT(kSourceFile, kGetStorerLine, uvo::GetInterface(remoteSl.get(), storer.Ref()))
            << "Cannot get IEventStorer";
        // The call requires this output; its content is not used here.
        uvo::optional_t<uvo::types::string16_t> info;
        // The object is itself the filter record, so it is passed as it stands, with the
        // conditions, order, limit and offset set so far.
        UVO_THROW_IF_FAILED_AT(kSourceFile, kQueryLine, storer->Query(*this, events, info))
            << " cannot read events from product";
    } catch (...) {
        uvo::HandleCurrentException(Tracer(), nullptr);
    }
}

} // namespace gui
} // namespace qmx
