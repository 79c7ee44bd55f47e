#pragma once
// The one escape of control characters in what the program shows of outside texts (paths,
// file and module names): the bytes 7 to 13 (BEL, BS, TAB, LF, VT, FF, CR) become a
// backslash and a, b, t, n, v, f or r; every other byte stays as it is, a zero byte
// included. Works on any byte text (UTF-8 or the locale's multibyte text).

#include <string>

namespace qmx {
namespace gui {

std::string EscapeControls(const std::string& text);

} // namespace gui
} // namespace qmx
