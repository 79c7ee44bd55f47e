/*
 * Maps a message number to its English text by binary search in a constant table. The search
 * trusts the table's ascending order, so an entry out of place can make lookups miss texts that
 * are there. The views handed out point at string literals and stay valid for the whole run.
 */
#include "messages.h"

#include <algorithm>

namespace qmx::localization {

// Keep ascending by number; a test checks the order.
const MessageText kEnglishMessages[] = {
    {26, "Settings could not be applied: %1%"},
    {45, "No settings to change were given."},
    {82, "Unknown role: %1%."},
    {94, "Cannot load settings from the file %1%."},
    {106, "Invalid identifier. An identifier starts with a letter or '_' and holds only letters, digits and '_'."},
    {160, "The operation failed with the result code %1%."},
    {161, "Cannot open the file %1% for writing."},
    {249, "Invalid value '%1%' for the setting '%2%'."},
    {367, "The settings file does not exist or is not a regular file."},
    {383, "A task identifier that starts with a digit must consist of digits only."},
    {434, "A task identifier must not be longer than 19 digits."},
    {505, "To take part in the cloud network, accept the statement in %1% first."},
    {564, "A task identifier must not start with 0."},
    {596, "The value of the setting '%1%' is longer than %2% bytes."},
};

const std::size_t kEnglishMessageCount = sizeof kEnglishMessages / sizeof kEnglishMessages[0];

std::string_view FindMessage(std::uint32_t id) noexcept
{
    const MessageText* end = kEnglishMessages + kEnglishMessageCount;
    const MessageText* found = std::lower_bound(kEnglishMessages, end, id,
                                                [](const MessageText& m, std::uint32_t v) { return m.id < v; });
    // The search stops at the first id not below the wanted one: 83 lands on entry 94 and fails
    // the id test, while 597 lands on the end, which must be ruled out before it is read.
    if (found == end || found->id != id)
        return {};
    return found->text;
}

} // namespace qmx::localization
