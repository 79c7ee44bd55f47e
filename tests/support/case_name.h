#pragma once

// Names of the cases of a parameterised test, for the last argument of
// INSTANTIATE_TEST_SUITE_P. A case is named by what it checks: the test names stay the same
// from build to build (CTest lists them), and a failure says which case it was.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, MyTable, ::testing::ValuesIn(kCases),
//                            [](const auto& info) { return zolm_test::CaseName(info.param.what); });
//
// GoogleTest takes letters, digits and '_' alone, and fails a suite that names two cases
// alike.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zolm_test {

// A description as a name: letters and digits kept, every run of anything else one '_'
// ("a '[' line with '=' is a section" -> "a_line_with_is_a_section").
inline std::string CaseName(std::string_view description)
{
    std::string name;
    for (const char c : description) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "Empty" : name;
}

// A text as it stands, for tables of texts whose cases differ by a character: letters,
// digits and '_' kept, a run of spaces one '_', every other byte spelled out between '_'
// ("a:b@c:1" -> "a_Colon_b_At_c_Colon_1", "" -> "Empty").
inline std::string SpelledName(std::string_view text)
{
    std::string name;
    const auto word = [&name](const char* spelled) {
        if (!name.empty() && name.back() != '_')
            name += '_';
        name += spelled;
        name += '_';
    };
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && (std::isalnum(byte) || c == '_')) {
            name += c;
            continue;
        }
        switch (c) {
        case ' ':
            if (!name.empty() && name.back() != '_')
                name += '_';
            break;
        case '\t': word("Tab"); break;
        case '\n': word("Newline"); break;
        case '\r': word("Return"); break;
        case '*': word("Star"); break;
        case '?': word("Query"); break;
        case '/': word("Slash"); break;
        case '\\': word("Backslash"); break;
        case '.': word("Dot"); break;
        case ':': word("Colon"); break;
        case ';': word("Semicolon"); break;
        case '@': word("At"); break;
        case '=': word("Equals"); break;
        case '#': word("Hash"); break;
        case '[': word("Open"); break;
        case ']': word("Close"); break;
        case '"': word("Quote"); break;
        case '\'': word("Apostrophe"); break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", byte);
            word(hex);
        }
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "Empty" : name;
}

// A code as eight upper-case hexadecimal digits ("2D280004").
inline std::string HexName(std::uint32_t code)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
    return hex;
}

} // namespace zolm_test
