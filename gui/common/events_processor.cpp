/*
 * Connects a model's handler to an EventSubscription that it creates and owns. Subscribe stores
 * the name and the handler and passes this object on as the receiver; each event then comes back
 * through OnEvent on the delivery thread and goes to the handler. Name and handler have no lock,
 * so they are replaced only while no delivery thread exists. Handler exceptions stop in OnEvent,
 * which keeps that thread alive.
 */
#include <gui/common/events_processor.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/trace.h>

#include <exception>
#include <utility>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/common/events_processor";
constexpr int kCreateSubscriptionLine = 41;
constexpr char kOnEventSignature[] = "virtual result_t qmx::gui::EventsProcessor::OnEvent(const qmx::Event&)";
constexpr char kGetReceiverNameSignature[] =
    "virtual result_t qmx::gui::EventsProcessor::GetReceiverName(uvo::types::string16_t&) const";

} // namespace

EventsProcessor::EventsProcessor(uvo::IServiceLocator* locator)
    : uvo::LocatorObjectRoot(locator), m_name(kDefaultReceiverName)
{
}

EventsProcessor::~EventsProcessor() = default;

result_t EventsProcessor::FinalConstruct()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "FinalConstruct";
    // Created here and not in the constructor, so that a failure can be returned as a result code.
    const result_t result = uvo::CreateInstance(GetServiceLocator(), m_eventSubscription.Ref());
    if (UVO_FAILED(result)) {
        UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::error, kSourceFile, kCreateSubscriptionLine, GetTracer(),
                                  "uvo::CreateInstance(GetServiceLocator(), m_eventSubscription.Ref())", result)
            << "Cannot create EventSubscription instance";
        return result;
    }
    return uvo::sOk;
}

// Does not unsubscribe: an active subscription holds a reference to this object, so the last
// release cannot come before Unsubscribe has dropped it.
result_t EventsProcessor::FinalRelease()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "FinalRelease" << "()";
    return uvo::sOk;
}

result_t EventsProcessor::QueryInterface(uvo::iid_t iid, void** object)
{
    return uvo::detail::QueryInterfaceFor<IGuiEventReceiver>(this, iid, object);
}

result_t EventsProcessor::Subscribe(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& name,
                                    const qmx::EventFilter& filter, Handler handler)
{
    try {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "Subscribe" << "(..., " << name << ", ... )";
        if (!m_eventSubscription)
            return uvo::errors::eUnexpected;
        // The delivery thread reads the name and the handler without a lock: while it runs
        // they must not change, so a refused Subscribe leaves them alone.
        if (m_eventSubscription->IsSubscribed())
            return uvo::errors::eUnexpected;
        // Both are in place before the registration, after which the service may ask for the name
        // and events may arrive.
        m_name = name;
        m_handler = std::move(handler);
        return m_eventSubscription->Subscribe(remoteSl, this, filter);
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), nullptr);
    }
}

// Name and handler stay stored afterwards, so whatever the handler captured lives until the next
// accepted Subscribe or the end of this object.
result_t EventsProcessor::Unsubscribe()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "Unsubscribe" << "()";
    return m_eventSubscription ? m_eventSubscription->Unsubscribe() : uvo::sOk;
}

result_t EventsProcessor::OnEvent(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kOnEventSignature << " " << event.type;
    try {
        // An empty handler throws std::bad_function_call here, which is traced below like any
        // other failure of the handler.
        return m_handler(event);
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << kOnEventSignature << e.what();
    } catch (...) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << kOnEventSignature << ": unspecified error";
    }
    // Reached only after an exception; the delivery loop goes on with the next event.
    return uvo::sFalse;
}

result_t EventsProcessor::GetReceiverName(uvo::types::string16_t& name) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetReceiverNameSignature;
    try {
        name = m_name;
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), nullptr);
    }
    // The same answer whether or not the copy succeeded, so a caller cannot tell from it that
    // `name` was filled.
    return uvo::errors::eNotImplemented;
}

} // namespace gui
} // namespace qmx
