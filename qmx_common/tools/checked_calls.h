#pragma once
// How the settings tools check their framework calls: a negative result, or a service the
// locator does not hand out, becomes the framework's check error quoting the caller's own
// source and line (each tool quotes its own).
//
//   constexpr qmx::tools::CheckedCalls kCalls{"qmx_common/settings_json", 96};
//   kCalls.Check(filter->Commit());
//   kCalls.Fetch<uvo::ISerializer>(locator)->Serialize(settings, filter.get(), 5, nullptr);

#include <uvo/result.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <cstdint>

namespace qmx::tools {

class CheckedCalls {
public:
    constexpr CheckedCalls(const char* sourceFile, std::int32_t line) noexcept : m_sourceFile(sourceFile), m_line(line)
    {
    }

    void Check(result_t code) const
    {
        if (code < 0)
            throw uvo::CheckResultFailedException(m_sourceFile, m_line, uvo::detail::kExpressionFailed, code);
    }

    // The locator's service of interface I: without a locator the code is eInvalidArgument,
    // a refusal gives the locator's code, a success without a service eUnexpected.
    template <class I>
    uvo::objptr_t<I> Fetch(uvo::IServiceLocator* locator) const
    {
        uvo::objptr_t<I> service;
        Check(locator ? locator->GetInterface(I::iid, 0, reinterpret_cast<void**>(service.Ref()))
                      : uvo::errors::eInvalidArgument);
        if (!service)
            Check(uvo::errors::eUnexpected);
        return service;
    }

private:
    const char* m_sourceFile;
    std::int32_t m_line;
};

} // namespace qmx::tools
