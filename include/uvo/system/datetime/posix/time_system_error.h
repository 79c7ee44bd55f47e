#pragma once
// The framework's time error. It has no ExceptionBase of its own: Throw and Clone make a
// SystemException with the same file, line, message and information block.

#include <uvo/rtl/exceptions.h>

namespace uvo {
namespace datetime {

class TimeSystemError : public SystemException {
public:
    TimeSystemError(const char* file, std::int32_t line, const types::string16_t& message, result_t result)
        : SystemException(file, line, message, result)
    {
    }
    const char* what() const noexcept override { return "TimeSystemError"; }
};

} // namespace datetime
} // namespace uvo
