/*
 * Turns the exception being handled into a result code and, if the tracer takes error-level
 * output, writes it and the exceptions nested in it to one trace message. The
 * HandleCurrentException overloads differ in how they obtain the tracer and all end in
 * ResultFromNestedExceptions. That walks from the outermost exception inwards and lets
 * ResultFromException classify each one. Call these from inside a catch handler, since the
 * exception is found through std::current_exception.
 */
#include <uvo/rtl/error_handling.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <new>
#include <stdexcept>
#include <typeinfo>

namespace uvo {

namespace {

// The exception nested inside `exception`, if it carries one.
std::exception_ptr NestedOf(const std::exception_ptr& exception) noexcept
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::nested_exception& outer) {
        // Null as well when the nested_exception was created with no exception active, which ends
        // the walk.
        return outer.nested_ptr();
    } catch (...) {
    }
    return nullptr;
}

result_t NotAFailure(result_t result) noexcept
{
    // Zero and positive results mean success; returning one for a thrown exception would make
    // callers carry on as if nothing had failed.
    return result >= 0 ? errors::eExceptionWithSuccessResult : result;
}

} // namespace

namespace detail {

result_t ResultFromException(const std::exception_ptr& exception, TraceStream2* stream) noexcept
{
    if (!exception)
        return errors::eNoCurrentException;
    try {
        // Rethrowing is how the type is recovered. Handlers are tried in order, so derived types
        // must stay above their bases, with std::exception after the classes that derive from it.
        std::rethrow_exception(exception);
    } catch (const ResultCodeException& e) {
        if (stream)
            *stream << e;
        return NotAFailure(e.GetResult());
    } catch (const Exception& e) {
        if (stream)
            *stream << e;
        return errors::eExceptionWithoutResult;
    } catch (const uvo::exception& e) {
        // Tracing also returns the result, so both branches yield the exception's own code.
        return NotAFailure(stream ? TraceExceptionDetails(*stream, e) : e.GetResult());
    } catch (const std::bad_alloc& e) {
        if (stream)
            *stream << e.what();
        return errors::eOutOfMemory;
    } catch (const std::bad_cast& e) {
        if (stream)
            *stream << e.what();
        return errors::eBadCast;
    } catch (const std::length_error& e) {
        if (stream)
            *stream << e.what();
        return errors::eInvalidSize;
    } catch (const std::out_of_range& e) {
        if (stream)
            *stream << e.what();
        return errors::eOutOfRange;
    } catch (const std::invalid_argument& e) {
        if (stream)
            *stream << e.what();
        return errors::eInvalidArgument;
    } catch (const std::exception& e) {
        if (stream)
            *stream << e.what();
        return errors::eExceptionWithoutResult;
    } catch (...) {
        if (stream)
            *stream << "unknown exception";
        return errors::eUnknownException;
    }
}

} // namespace detail

result_t ResultFromNestedExceptions(ITracer* tracer, const char* context) noexcept
{
    detail::TraceLevelTester tester;
    const bool tracing = tester.ShouldTrace(tracer, trace_level::error) != nullptr;
    // The stream lives over the tester either way; without a buffer it writes nothing.
    detail::TraceStream2 stream(tester);
    if (tracing && context)
        stream << context;

    result_t kept = 0;
    std::exception_ptr current = std::current_exception();
    while (current) {
        const result_t result = detail::ResultFromException(current, tracing ? &stream : nullptr);
        // The first pass sees the outermost exception, and its code is the one returned; inner
        // ones add text to the trace.
        if (kept == 0)
            kept = result;
        // Without tracing the inner exceptions could not change the answer.
        if (!tracing)
            break;
        current = NestedOf(current);
    }
    if (tracing)
        stream.SubmitMessage();
    return kept == 0 ? errors::eNoCurrentException : kept;
}

result_t HandleCurrentException(ITracer* tracer, const char* context) noexcept
{
    return ResultFromNestedExceptions(tracer, context);
}

result_t HandleCurrentException(IServiceLocator* locator, const char* context) noexcept
{
    ITracer* tracer = nullptr;
    if (locator) {
        void* found = nullptr;
        // A throw from the lookup is caught here, and once that handler ends
        // std::current_exception again refers to the caller's exception.
        try {
            if (locator->GetInterface(ITracer::iid, 0, &found) >= 0)
                tracer = static_cast<ITracer*>(found);
        } catch (...) {
            tracer = nullptr;
        }
    }
    const result_t result = ResultFromNestedExceptions(tracer, context);
    // The lookup handed over a reference, which is given back after the last use of the tracer.
    if (tracer)
        intrusive_ptr_release(tracer);
    return result;
}

result_t HandleCurrentException() noexcept { return ResultFromNestedExceptions(nullptr, nullptr); }

} // namespace uvo
