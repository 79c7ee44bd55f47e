#pragma once
// The catch-all: called inside a catch block, turns the exception being handled (and the
// exceptions nested in it) into a result code and, when the tracer takes level 300,
// writes one message that describes them. None of these throws.

#include <uvo/result.h>

#include <cstddef>
#include <exception>

namespace uvo {

struct ITracer;
struct IServiceLocator;

namespace detail {
class TraceStream2;

// Maps one exception to its result code; writes its text into `stream` when one is given.
result_t ResultFromException(const std::exception_ptr& exception, TraceStream2* stream) noexcept;
} // namespace detail

// The current exception and its nested chain; `context` (may be null) opens the message.
result_t ResultFromNestedExceptions(ITracer* tracer, const char* context) noexcept;

result_t HandleCurrentException(ITracer* tracer, const char* context) noexcept;
// The tracer is fetched from the locator for the duration of the call; without a locator
// or a tracer it only maps the exception.
result_t HandleCurrentException(IServiceLocator* locator, const char* context) noexcept;
result_t HandleCurrentException() noexcept;
// A literal null would otherwise be ambiguous between the tracer and locator forms.
inline result_t HandleCurrentException(std::nullptr_t, const char* context) noexcept
{
    return HandleCurrentException(static_cast<ITracer*>(nullptr), context);
}

} // namespace uvo
