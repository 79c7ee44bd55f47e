#pragma once
// The guard of every entry point Qt calls (slots, `data()`, timer slots, constructors of
// QML types, posted work): an exception must never unwind into Qt's event loop. It is
// handed to the framework's catch-all handler, which traces `context` directly followed by
// the exception's text at level 300, and the entry point answers `fallback`.
//
//   QVariant data(const QModelIndex& index, int role) const override
//   {
//       return GuardEntry(kDataSignature, QVariant(), [&] { return Lookup(index, role); });
//   }
//
// Without a tracer argument the application object's tracer is used (none in tests that
// have no application object: the exception is then only mapped).

#include <uvo/rtl/error_handling.h>
#include <uvo/trace.h>

#include <type_traits>
#include <utility>

namespace qmx {
namespace gui {

uvo::ITracer* GetTracer();

template <class Fallback, class Body>
Fallback GuardEntry(uvo::ITracer* tracer, const char* context, Fallback fallback, Body&& body) noexcept
{
    static_assert(std::is_nothrow_move_constructible<Fallback>::value, "the fallback is returned from a noexcept path");
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        uvo::HandleCurrentException(tracer, context);
    }
    return fallback;
}

template <class Body>
void GuardEntry(uvo::ITracer* tracer, const char* context, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        uvo::HandleCurrentException(tracer, context);
    }
}

template <class Fallback, class Body>
Fallback GuardEntry(const char* context, Fallback fallback, Body&& body) noexcept
{
    return GuardEntry(GetTracer(), context, std::move(fallback), std::forward<Body>(body));
}

template <class Body>
void GuardEntry(const char* context, Body&& body) noexcept
{
    GuardEntry(GetTracer(), context, std::forward<Body>(body));
}

} // namespace gui
} // namespace qmx
