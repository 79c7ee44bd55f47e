#pragma once
// The message catalogue: message number to text. Texts take their arguments as Boost.Format
// directives (%1%, %2%, ...).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qmx::localization {

struct MessageText {
    std::uint32_t id;
    std::string_view text;
};

// Ascending by id, each id once.
extern const MessageText kEnglishMessages[];
extern const std::size_t kEnglishMessageCount;

// The text of `id`, or an empty view when the catalogue has none.
std::string_view FindMessage(std::uint32_t id) noexcept;

} // namespace qmx::localization
