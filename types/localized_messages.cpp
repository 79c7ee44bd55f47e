/*
 * Supplies two fixed marker strings, each built on its first call and returned by reference to one
 * shared instance.
 */
#include <types/localized_messages.h>

namespace qmx::detail {

const std::string& ArgumentFailureMarker()
{
    static const std::string marker("09e9f25f-5162-469d-af78-9cdac3fdec39");
    return marker;
}

const std::string& FormatFailureMarker()
{
    static const std::string marker("7b3c8d00-7a6d-4291-bc54-7c8a3bfbdbfe");
    return marker;
}

} // namespace qmx::detail
