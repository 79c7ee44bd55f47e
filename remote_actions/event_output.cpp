/*
 * Writes an event with PrintEvent and returns the stream, so insertions can be chained.
 */
#include <remote_actions/event_output.h>

#include <qmx_common/tools/event_printer.h>

namespace qmx::remote_actions {

std::ostream& operator<<(std::ostream& out, const qmx::Event& event)
{
    qmx::tools::PrintEvent(event, 0, out);
    return out;
}

} // namespace qmx::remote_actions
