#pragma once
// What the product calls in its localisation library ("liblocalization.so"): numbered
// messages in the language of the process.

#include <types/tr_message.h>

#include <string>

namespace qmx {

namespace TranslationInnards {
// The text of message `id`; it may hold one Boost.Format directive for an argument.
// Every caller passes 0 for `n`.
std::string Tr(Msg id, unsigned int n);
} // namespace TranslationInnards

// The texts of a list of messages with their arguments put in, one line per message.
std::string tr(const uvo::types::vector_t<TrMessage>& messages);

// The language code of the process, such as "en".
std::string GetLanguage();

} // namespace qmx
