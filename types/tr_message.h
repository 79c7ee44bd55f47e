#pragma once
// Translatable messages: a message number of the localisation library with arguments,
// each a plain text, a nested message, both or neither. The service reports texts meant
// for the user this way; the localisation library turns them into text.
//
// Nesting has no fixed depth. Copies are deep; a vector copy shares the source vector's
// allocator, a copied text takes its source text's allocator.

#include <uvo/optional.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <utility>

namespace qmx {

// A message number of the localisation library.
enum Msg : std::uint32_t {};

struct TrArgument;

// Defined before the argument: the argument's optional holds a whole message, while the
// message's vector accepts an argument type that is not complete yet.
struct TrMessage {
    Msg msg = Msg();
    uvo::types::vector_t<TrArgument> args;

    TrMessage() noexcept = default;
    explicit TrMessage(Msg id) noexcept : msg(id) {}
};

struct TrArgument {
    uvo::optional_t<uvo::types::string8_t> text;
    uvo::optional_t<TrMessage> message;

    TrArgument() noexcept = default;
    explicit TrArgument(uvo::types::string8_t argumentText) noexcept : text(std::move(argumentText)) {}
    explicit TrArgument(TrMessage nested) noexcept : message(std::move(nested)) {}
};

static_assert(sizeof(TrMessage) == 40 && alignof(TrMessage) == 8, "message number, then the argument vector");
static_assert(sizeof(uvo::optional_t<TrMessage>) == 48, "the message, then the engaged flag");

// What the service returns with the result of a settings change.
using ValidationMessages = uvo::types::vector_t<TrMessage>;

} // namespace qmx
