#pragma once
// Numbered messages with one argument. A caller always gets a text: when the argument
// cannot be written or the translated text cannot take it, a fixed marker text stands in
// its place, so that an unusable translation shows as such instead of failing the
// command that reports it.

#include <types/localization.h>

#include <boost/format.hpp>

#include <ios>
#include <sstream>
#include <string>

namespace qmx::detail {

// Stands for an argument that could not be written as text.
const std::string& ArgumentFailureMarker();
// Stands for a message whose argument could not be put into its translated text.
const std::string& FormatFailureMarker();

// The value in hexadecimal with the "0x" prefix (zero as "0"), as result codes appear in
// messages; a negative 32-bit code shows its bit pattern (0x8000004b).
template <class T>
std::string ArgumentToText(const T& value)
{
    const std::string& marker = ArgumentFailureMarker();
    try {
        std::ostringstream stream;
        stream.setf(std::ios_base::hex, std::ios_base::basefield);
        stream.setf(std::ios_base::showbase);
        stream << value;
        return stream.str();
    } catch (...) {
        return marker;
    }
}

// `text` as a Boost.Format format string fed `argument` once. Surplus arguments are
// ignored (a text without a directive comes back unchanged); a malformed text or one that
// wants more arguments gives FormatFailureMarker().
template <class A>
std::string FormatWithArgument(const std::string& text, const A& argument)
{
    const std::string& marker = FormatFailureMarker();
    try {
        boost::format format(text);
        format.exceptions(boost::io::all_error_bits & ~boost::io::too_many_args_bit);
        format % argument;
        return format.str();
    } catch (...) {
        return marker;
    }
}

// The translated text of `id` fed `argument`, as FormatWithArgument does.
template <class A>
std::string TrWithArgument(Msg id, unsigned int n, const A& argument)
{
    std::string text;
    try {
        text = TranslationInnards::Tr(id, n);
    } catch (...) {
        return FormatFailureMarker();
    }
    return FormatWithArgument(text, argument);
}

} // namespace qmx::detail
