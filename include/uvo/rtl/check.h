#pragma once
// Check macros. Each evaluates its expression once and is followed by zero or more message
// parts written as a << chain:
//
//     UVO_THROW_IF_FAILED(locator->GetInterface(iid, 0, &p)) << "Cannot get interface from the service";
//     UVO_THROW_UNLESS(settings != nullptr) << "Application settings are not valid";
//     UVO_TRACE_IF_FAILED(tracer, manager->StartTask(id)) << "Cannot start task";
//     UVO_TRACE_UNLESS(tracer, row < count) << row << " invalid row";
//
// A failed result check (negative code) throws uvo::CheckResultFailedException with the
// what-text "Expression failed" and the code; a false condition throws
// uvo::CheckFailedException; the parts become the exception's message. The traced checks
// throw nothing: they write one level-300 message (check header, "result = " and the code
// or "result = false", then the parts), and nothing at all when the tracer does not take
// level 300; the parts are then not evaluated. The expression's text never travels in an
// exception.
//
// Source location: the _AT forms take the file text and line that the message quotes;
// the plain forms use UVO_SOURCE_FILE (define it before including this header to give a
// unit a fixed path; otherwise the compiler's file name) and the current line.
// UVO_TRACE_IF_FAILED_TO also stores the code in a variable of the caller, so that the
// operation can return it.

#include <uvo/result.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <cstdint>
#include <type_traits>

#ifndef UVO_SOURCE_FILE
#define UVO_SOURCE_FILE __FILE__
#endif

namespace uvo {
namespace detail {

constexpr char kExpressionFailed[] = "Expression failed";
constexpr char kResultCheck[] = "UVO_SUCCEEDED(_result)";
constexpr char kBoolCheck[] = "bool";

// The message of a failed traced check; submitted when the statement ends.
class CheckTraceMessage : public ScopedTraceMessage {
public:
    CheckTraceMessage(TraceLevelTester& tester, const format_check_error_header& header, result_t result) noexcept
        : ScopedTraceMessage(tester)
    {
        stream() << header << "result = " << format_result(result);
    }
    CheckTraceMessage(TraceLevelTester& tester, const format_check_error_header& header) noexcept
        : ScopedTraceMessage(tester)
    {
        stream() << header << "result = false";
    }
};

} // namespace detail
} // namespace uvo

#define UVO_THROW_IF_FAILED_AT(file, line, ...)                                                              \
    if (const result_t _result = static_cast<result_t>(__VA_ARGS__); _result >= 0) {                         \
    } else                                                                                                   \
        throw ::uvo::CheckResultFailedException((file), (line), ::uvo::detail::kExpressionFailed, _result)

#define UVO_THROW_UNLESS_AT(file, line, ...)                                                                 \
    if (static_cast<bool>(__VA_ARGS__)) {                                                                    \
    } else                                                                                                   \
        throw ::uvo::CheckFailedException((file), (line))

#define UVO_DETAIL_TRACE_IF_FAILED(store, file, line, tracer, ...)                                           \
    if (const result_t _result = static_cast<result_t>(__VA_ARGS__); (store _result) >= 0) {                \
    } else if (::uvo::detail::TraceLevelTester _uvo_check_tester;                                            \
               !_uvo_check_tester.ShouldTrace(::uvo::detail::as_tracer(tracer), ::uvo::trace_level::error)) { \
    } else                                                                                                   \
        ::uvo::detail::CheckTraceMessage(_uvo_check_tester,                                                  \
                                         ::uvo::detail::format_check_error_header{(file), (line), #__VA_ARGS__, \
                                                                                  ::uvo::detail::kResultCheck}, \
                                         _result)                                                            \
            .stream()

#define UVO_TRACE_IF_FAILED_AT(file, line, tracer, ...) UVO_DETAIL_TRACE_IF_FAILED(, file, line, tracer, __VA_ARGS__)
#define UVO_TRACE_IF_FAILED_TO(result, file, line, tracer, ...)                                              \
    UVO_DETAIL_TRACE_IF_FAILED(result =, file, line, tracer, __VA_ARGS__)

#define UVO_TRACE_UNLESS_AT(file, line, tracer, ...)                                                         \
    if (static_cast<bool>(__VA_ARGS__)) {                                                                    \
    } else if (::uvo::detail::TraceLevelTester _uvo_check_tester;                                            \
               !_uvo_check_tester.ShouldTrace(::uvo::detail::as_tracer(tracer), ::uvo::trace_level::error)) { \
    } else                                                                                                   \
        ::uvo::detail::CheckTraceMessage(_uvo_check_tester,                                                  \
                                         ::uvo::detail::format_check_error_header{(file), (line), #__VA_ARGS__, \
                                                                                  ::uvo::detail::kBoolCheck})  \
            .stream()

// The message of a check that the code makes by hand (a system call, a field read in two
// steps, a result it judges itself), exactly as the traced checks above write theirs: the
// check header for the expression text given, then "result = " and the code, or
// "result = false"; at the caller's level, the message parts following as above.
//
//     UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::info, kSourceFile, kFieldLine, tracer,
//                               "event.GetAdditionalData(fieldName, data)", result) << " failed to get " << name;
#define UVO_TRACE_CHECK_FAILED_AT(level, file, line, tracer, expression, result)                              \
    if (::uvo::detail::TraceLevelTester _uvo_check_tester;                                                   \
        !_uvo_check_tester.ShouldTrace(::uvo::detail::as_tracer(tracer), (level))) {                         \
    } else                                                                                                   \
        ::uvo::detail::CheckTraceMessage(_uvo_check_tester,                                                  \
                                         ::uvo::detail::format_check_error_header{(file), (line), (expression), \
                                                                                  ::uvo::detail::kResultCheck}, \
                                         (result))                                                           \
            .stream()

#define UVO_TRACE_CONDITION_FAILED_AT(level, file, line, tracer, expression)                                 \
    if (::uvo::detail::TraceLevelTester _uvo_check_tester;                                                   \
        !_uvo_check_tester.ShouldTrace(::uvo::detail::as_tracer(tracer), (level))) {                         \
    } else                                                                                                   \
        ::uvo::detail::CheckTraceMessage(_uvo_check_tester,                                                  \
                                         ::uvo::detail::format_check_error_header{(file), (line), (expression), \
                                                                                  ::uvo::detail::kBoolCheck})  \
            .stream()

#define UVO_THROW_IF_FAILED(...) UVO_THROW_IF_FAILED_AT(UVO_SOURCE_FILE, __LINE__, __VA_ARGS__)
#define UVO_THROW_UNLESS(...) UVO_THROW_UNLESS_AT(UVO_SOURCE_FILE, __LINE__, __VA_ARGS__)
#define UVO_TRACE_IF_FAILED(tracer, ...) UVO_TRACE_IF_FAILED_AT(UVO_SOURCE_FILE, __LINE__, tracer, __VA_ARGS__)
#define UVO_TRACE_UNLESS(tracer, ...) UVO_TRACE_UNLESS_AT(UVO_SOURCE_FILE, __LINE__, tracer, __VA_ARGS__)
