#include <gui/common/model_events.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/trace.h>

namespace qmx {
namespace gui {

namespace {

constexpr char kCannotCreateProcessor[] = "Cannot create EventsProcessor instance";

} // namespace

ModelEvents::ModelEvents(QObject* owner) noexcept : m_owner(owner) {}

ModelEvents::~ModelEvents()
{
    Stop();
}

bool ModelEvents::Create(uvo::IServiceLocator* rootSl, const char* operation)
{
    Stop();
    if (rootSl && !m_tracer)
        m_tracer = uvo::GetInterface<uvo::ITracer>(rootSl).object;
    EventsProcessor* created = nullptr;
    const result_t result = rootSl ? uvo::CreateInstance(rootSl, &created) : uvo::errors::eInvalidArgument;
    if (UVO_FAILED(result) || !created) {
        UVO_TRACE(Tracer(), uvo::trace_level::error) << operation << kCannotCreateProcessor;
        return false;
    }
    m_processor.Attach(created);
    return true;
}

result_t ModelEvents::Subscribe(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& name,
                                const qmx::EventFilter& filter, Handler handler)
{
    if (!m_processor)
        return uvo::errors::eUnexpected;
    return m_processor->Subscribe(remoteSl, name, filter, std::move(handler));
}

result_t ModelEvents::Unsubscribe()
{
    return m_processor ? m_processor->Unsubscribe() : uvo::sOk;
}

uvo::ITracer* ModelEvents::Tracer() const noexcept
{
    return m_tracer ? m_tracer.get() : GetTracer();
}

void ModelEvents::Stop() noexcept
{
    if (!m_processor)
        return;
    try {
        m_processor->Unsubscribe();
    } catch (...) {
        uvo::HandleCurrentException(Tracer(), "Unsubscribe");
    }
    m_processor.reset();
}

} // namespace gui
} // namespace qmx
