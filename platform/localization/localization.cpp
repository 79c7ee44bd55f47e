#include "messages.h"

#include <types/localization.h>

#include <boost/format.hpp>

#include <clocale>
#include <cstddef>
#include <string>

namespace qmx {

namespace {

// Nested messages deeper than this are left out rather than risking the stack on a list
// that nests without end.
constexpr int kMaxNesting = 32;

std::string MessageText(Msg id)
{
    const std::string_view text = localization::FindMessage(id);
    if (text.empty())
        return "Unknown message " + std::to_string(static_cast<std::uint32_t>(id));
    return std::string(text);
}

std::string Render(const TrMessage& message, int depth);

std::string RenderArgument(const TrArgument& argument, int depth)
{
    std::string text;
    if (argument.text)
        text.assign(argument.text->data(), argument.text->size());
    if (argument.message) {
        if (!text.empty())
            text += ' ';
        text += depth < kMaxNesting ? Render(*argument.message, depth + 1) : std::string("...");
    }
    return text;
}

std::string Render(const TrMessage& message, int depth)
{
    std::string text = MessageText(message.msg);
    if (message.args.empty())
        return text;
    try {
        // Lenient: arguments a text does not ask for are dropped, missing ones stay empty.
        boost::format format;
        format.exceptions(boost::io::no_error_bits);
        format.parse(text);
        for (const TrArgument& argument : message.args)
            format % RenderArgument(argument, depth);
        return format.str();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A text the formatter cannot take still shows, followed by its arguments.
        for (const TrArgument& argument : message.args)
            text += " " + RenderArgument(argument, depth);
        return text;
    }
}

} // namespace

namespace TranslationInnards {

std::string Tr(Msg id, unsigned int /*n*/)
{
    return MessageText(id);
}

} // namespace TranslationInnards

std::string tr(const uvo::types::vector_t<TrMessage>& messages)
{
    std::string text;
    bool first = true;
    for (const TrMessage& message : messages) {
        if (!first)
            text += '\n';
        first = false;
        text += Render(message, 0);
    }
    return text;
}

std::string GetLanguage()
{
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    std::string language;
    for (const char* p = locale; p && *p >= 'a' && *p <= 'z'; ++p)
        language.push_back(*p);
    // The languages the product ships texts for; every other locale reads English.
    if (language == "ru")
        return language;
    return "en";
}

} // namespace qmx
