/*
 * Turns a failed construction into a result code by way of HandleCurrentException, for use while
 * the exception is being handled.
 */
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/object_factory.h>

namespace uvo {
namespace detail {

result_t ResultFromConstructionFailure(IServiceLocator* locator) noexcept
{
    return HandleCurrentException(locator, "Exception during object construction: ");
}

} // namespace detail
} // namespace uvo
