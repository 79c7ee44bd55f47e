#pragma once
// The one escape of control characters in what the program shows of outside texts (paths,
// file and module names): the bytes 7 to 13 (BEL, BS, TAB, LF, VT, FF, CR) become a
// backslash and a, b, t, n, v, f or r; every other byte stays as it is, a zero byte
// included. Works on any byte text (UTF-8 or the locale's multibyte text).

#include <QString>

#include <string>

namespace qmx {
namespace gui {

std::string EscapeControls(const std::string& text);

// An outside name as a page shows it: the UTF-8 `text` (read by its length, a zero byte
// included) with its control bytes escaped as EscapeControls does, and the characters that
// break a line or reorder the text around them (U+2028, U+2029, U+202A to U+202E, U+2066
// to U+2069) as "\uXXXX" with four upper-case hex digits, so that no name spills over a
// row or reads backwards. For what the pages show only: traces, stored and printed values
// keep the text as it is.
QString EscapeForDisplay(const std::string& text);

} // namespace gui
} // namespace qmx
