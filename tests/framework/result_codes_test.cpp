/*
 * Checks the texts given for result codes and the result codes given for errno numbers. The
 * expected rows are written out here, and the tests use them both ways: a listed code must give
 * its text, and an unlisted one in the swept ranges must give kUnknown. result_code_message
 * answers for both tables, rtl_result_code_message for the runtime table alone. The errno tests
 * feed each mapped code back into the message lookup, so the two halves are also checked against
 * each other.
 */
#include <uvo/posix/result.h>
#include <uvo/result.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// One expected pair. The code is unsigned so that literals with the top bit set fit without a
// cast; R converts them at the call.
struct CodeText {
    std::uint32_t code;
    const char* text;
};

// The text both lookups must fall back to. A code without a row gives this string, not an empty
// view.
constexpr const char* kUnknown = "Unknown result code";

// The runtime table, row for row.
constexpr CodeText kRuntimeTable[] = {
    {0x00000000u, "No error"},
    {0x00000001u, "False"},
    {0x80000001u, "Interface not supported"},
    {0x80000040u, "Unexpected"},
    {0x80000041u, "Out of memory"},
    {0x80000042u, "Not supported"},
    {0x80000043u, "Not implemented"},
    {0x80000044u, "Buffer too small"},
    {0x80000045u, "Access denied"},
    {0x80000046u, "Invalid argument"},
    {0x80000047u, "Bad cast"},
    {0x8000004Au, "Not matched"},
    {0x8000004Bu, "Unspecified error"},
    {0x8000004Cu, "Not found"},
    {0x8000004Du, "Found"},
    {0x8000004Fu, "Locked"},
    {0x80000050u, "Not locked"},
    {0x80000051u, "Operation cancelled"},
    {0x80000057u, "Method not found"},
    {0x80000058u, "Stack is empty"},
    {0x80000059u, "Media error"},
    {0x8000005Au, "Invalid signature"},
    {0x8000005Bu, "Invalid version"},
    {0x8000005Cu, "Invalid size"},
    {0x8000005Du, "Invalid type"},
    {0x8000005Eu, "Out of range"},
    {0x80000062u, "Out of space"},
    {0x80000063u, "Not ready"},
    {0x80000064u, "Less than"},
    {0x80000065u, "More than"},
    {0x80000066u, "Prohibited"},
    {0x80000067u, "Already done"},
    {0x80000068u, "Need reboot"},
    {0x80000069u, "Bases corrupted"},
    {0x8000006Au, "Invalid state"},
    {0x8000006Bu, "Not initialized"},
    {0x8000006Cu, "Insufficient resources"},
    {0x80000071u, "Invalid result"},
    {0x80000072u, "Unknown exception"},
    {0x80000076u, "Meta information not found"},
    {0x80000077u, "Numerical type overflow"},
    {0x80000078u, "File is too big"},
    {0x80000079u, "Trace level ok"},
    {0x8000007Au, "Trace level prohibited"},
    {0x80000100u, "Class not found"},
    {0x80000101u, "Settings are required"},
    {0x80000102u, "Unexpected settings"},
    {0x80000103u, "Wrong settings type"},
    {0x80000104u, "Wrong settings revision"},
    {0x80000105u, "Settings not found"},
    {0x80000106u, "Object is untrusted"},
    {0x80000150u, "No current exception"},
    {0x80000151u, "Exception has no result code"},
    {0x80000152u, "Exception with successful result code"},
    {0x80000180u, "Property not found"},
    {0x80000221u, "Operation timeout"},
    {0x80000300u, "Invalid symbol"},
    {0x80000301u, "Non dec symbol"},
    {0x80000302u, "Non hex symbol"},
    {0x80000303u, "Non base64 symbol"},
    {0x80000310u, "Syntax error"},
    {0x80000311u, "GUID syntax error"},
    {0x80000312u, "OID syntax error"},
    {0x80000313u, "DateTime syntax error"},
};

// These codes carry 1 in the bits above the low 16. The numbering jumps from 0x80010109 to
// 0x80010110, so 0x8001010A to 0x8001010F are gaps that must stay unknown.
constexpr CodeText kPlatformTable[] = {
    {0x80010100u, "Unspecified platform error"},
    {0x80010101u, "Invalid handle"},
    {0x80010102u, "File not found"},
    {0x80010103u, "Path not found"},
    {0x80010104u, "Sharing violation"},
    {0x80010105u, "Already exists"},
    {0x80010106u, "Wait abandoned"},
    {0x80010107u, "Symbol not found"},
    {0x80010108u, "Sxs is incorrect"},
    {0x80010109u, "Invalid path name"},
    {0x80010110u, "Cannot open an anonymous level security token"},
    {0x80010111u, "Password is invalid"},
    {0x80010112u, "Module not found"},
    {0x80010113u, "System image bad signature"},
    {0x80010114u, "Cloud file request aborted"},
    {0x80010115u, "Memory mapping failed"},
    {0x80010116u, "Network error"},
    {0x80010117u, "System image bad format"},
};

result_t R(std::uint32_t code) { return static_cast<result_t>(code); }

// The view must carry the exact bytes, with no terminator counted.
void ExpectText(std::string_view actual, const char* expected, std::uint32_t code)
{
    EXPECT_EQ(actual, std::string_view(expected)) << std::hex << "code 0x" << code;
    // A view that counted the terminator would have size 9 for "No error", where strlen gives 8.
    // The code is printed in hex on failure, because loops over thousands of values would
    // otherwise not show which one broke.
    EXPECT_EQ(actual.size(), std::strlen(expected)) << std::hex << "code 0x" << code;
}

// Scans the half-open range in order, so the tables need no sorting for it. The result points into
// the caller's table, or is null when no row has the code; the sweeps use null to mean that
// kUnknown is expected.
const CodeText* FindRow(const CodeText* begin, const CodeText* end, std::uint32_t code)
{
    for (const CodeText* row = begin; row != end; ++row)
        if (row->code == code)
            return row;
    return nullptr;
}

// Pins the sizes, so a row that gets lost or added by accident is noticed here even if the lookup
// changed in the same way.
TEST(ResultCodeMessages, TablesHaveTheirRowCounts)
{
    EXPECT_EQ(std::size(kRuntimeTable), 64u);
    EXPECT_EQ(std::size(kPlatformTable), 18u);
}

TEST(ResultCodeMessages, RuntimeTableEveryRowBothFunctions)
{
    for (const CodeText& row : kRuntimeTable) {
        // The same row goes through both functions, since the general lookup has to include the
        // runtime texts unchanged.
        ExpectText(uvo::rtl_result_code_message(R(row.code)), row.text, row.code);
        ExpectText(uvo::result_code_message(R(row.code)), row.text, row.code);
    }
}

TEST(ResultCodeMessages, PlatformTableEveryRow)
{
    for (const CodeText& row : kPlatformTable) {
        ExpectText(uvo::result_code_message(R(row.code)), row.text, row.code);
        // The runtime lookup knows nothing of facility 1.
        ExpectText(uvo::rtl_result_code_message(R(row.code)), kUnknown, row.code);
    }
}

// Every value of the runtime blocks that has no row, gaps included, is unknown.
TEST(ResultCodeMessages, EveryUnlistedFacilityZeroValueIsUnknown)
{
    // The bound lies past the last runtime row, 0x80000313, so the sweep covers the gaps between
    // the rows and a stretch after them.
    for (std::uint32_t low = 0; low <= 0x400; ++low) {
        // Each low part is tried without and with the failure bit. For 0x46 the second value,
        // 0x80000046, has a row and is skipped, while 0x00000046 must be unknown.
        for (std::uint32_t code : {low, 0x80000000u | low}) {
            if (FindRow(std::begin(kRuntimeTable), std::end(kRuntimeTable), code))
                continue;
            ExpectText(uvo::rtl_result_code_message(R(code)), kUnknown, code);
            ExpectText(uvo::result_code_message(R(code)), kUnknown, code);
        }
    }
}

TEST(ResultCodeMessages, EveryUnlistedPlatformSlotIsUnknown)
{
    // Starts 0x100 below the first platform row and ends well above the last. Of the 513 values,
    // the 18 with a row are skipped and 495 are checked.
    for (std::uint32_t code = 0x80010000u; code <= 0x80010200u; ++code) {
        if (FindRow(std::begin(kPlatformTable), std::end(kPlatformTable), code))
            continue;
        ExpectText(uvo::result_code_message(R(code)), kUnknown, code);
    }
}

TEST(ResultCodeMessages, EdgeCases)
{
    // Picks codes beside a listed one, or differing from one in a single part. 0x8000004E follows
    // "Found" but has no row, and 0x00010102 is "File not found" with the failure bit removed. A
    // lookup that masked off the facility or the top bit would answer some of these with a wrong
    // text.
    const CodeText cases[] = {
        {0x8000004Du, "Found"},
        {0x8000004Eu, kUnknown},
        {0x00000001u, "False"},
        {0x00000002u, kUnknown},
        {0x8001010Au, kUnknown},
        {0x8001010Fu, kUnknown},
        {0x80010110u, "Cannot open an anonymous level security token"},
        {0x80010118u, kUnknown},
        {0x00010102u, kUnknown},        // facility 1 without the failure bit
        {0x00010100u, kUnknown},
        {0x80060002u, kUnknown},        // errno codes have no text
        {0x80060000u, kUnknown},
        {0x80020102u, kUnknown},        // another facility with a platform-like low part
        {0x00000046u, kUnknown},        // success bit pattern of a runtime code
        {0xFFFFFFFFu, kUnknown},
        {0x7FFFFFFFu, kUnknown},
        {0x80000000u, kUnknown},
    };
    for (const CodeText& row : cases)
        ExpectText(uvo::result_code_message(R(row.code)), row.text, row.code);

    // One code, two answers: the runtime lookup does not know it, the general one does.
    ExpectText(uvo::rtl_result_code_message(R(0x80010102u)), kUnknown, 0x80010102u);
    ExpectText(uvo::result_code_message(R(0x80010102u)), "File not found", 0x80010102u);
    // The lengths are literals, so these two checks do not depend on the strings typed into the
    // tables above.
    EXPECT_EQ(uvo::result_code_message(R(0x80010110u)).size(), 45u);
    EXPECT_EQ(uvo::result_code_message(R(0x80000152u)).size(), 37u);
}

// The codes the catch-all assigns, the success test and the constants agree with the table.
TEST(ResultCodeMessages, NamedConstantsMatchTheirTexts)
{
    // Ties each constant to its code by way of the text: a constant with a wrong value would fetch
    // another row's text or kUnknown.
    const std::pair<result_t, const char*> named[] = {
        {uvo::sOk, "No error"},
        {uvo::sFalse, "False"},
        {uvo::errors::eNoInterface, "Interface not supported"},
        {uvo::errors::eOutOfMemory, "Out of memory"},
        {uvo::errors::eInvalidArgument, "Invalid argument"},
        {uvo::errors::eBadCast, "Bad cast"},
        {uvo::errors::eInvalidSize, "Invalid size"},
        {uvo::errors::eOutOfRange, "Out of range"},
        {uvo::errors::eUnknownException, "Unknown exception"},
        {uvo::errors::eNoCurrentException, "No current exception"},
        {uvo::errors::eExceptionWithoutResult, "Exception has no result code"},
        {uvo::errors::eExceptionWithSuccessResult, "Exception with successful result code"},
        {uvo::errors::eFound, "Found"},
        {uvo::errors::eTraceLevelOk, "Trace level ok"},
        {uvo::errors::eFileNotFound, "File not found"},
        {uvo::errors::eAnonymousTokenOpen, "Cannot open an anonymous level security token"},
        {uvo::errors::eImageBadFormat, "System image bad format"},
    };
    for (const auto& [code, text] : named)
        ExpectText(uvo::result_code_message(code), text, static_cast<std::uint32_t>(code));

    // Success depends on the code and not on how its text sounds: "False" is a success, while
    // "Found" and "Trace level ok" are failures.
    EXPECT_TRUE(UVO_SUCCEEDED(uvo::sOk));
    EXPECT_TRUE(UVO_SUCCEEDED(uvo::sFalse));
    EXPECT_TRUE(UVO_FAILED(uvo::errors::eFound));
    EXPECT_TRUE(UVO_FAILED(uvo::errors::eTraceLevelOk));
    // The facility is what lies above the low 16 bits, without the top bit. 0x8006000B gives
    // 0x8006, then 6; 0xFFFF0000 gives 0xFFFF, then 0x7FFF.
    EXPECT_EQ(uvo::facility_of(R(0x80010102u)), 1u);
    EXPECT_EQ(uvo::facility_of(R(0x8006000Bu)), 6u);
    EXPECT_EQ(uvo::facility_of(R(0xFFFF0000u)), 0x7FFFu);
}

// The error is unsigned, so a negative int passed in arrives as a very large number: -1 becomes
// 0xFFFFFFFF.
struct ErrnoCase {
    unsigned int error;
    std::uint32_t code;
    const char* text;
};

TEST(ResultCodeFromSystemError, MappingTable)
{
    // The mapping is many to one: 1 and 13 both give 0x80000045, and 16 and 26 both give
    // 0x8000004F. The original number can be read back only from the facility 6 codes.
    const ErrnoCase cases[] = {
        {0, 0x00000000u, "No error"},
        {1, 0x80000045u, "Access denied"},
        {2, 0x80010102u, "File not found"},
        {5, 0x80000059u, "Media error"},
        {8, 0x80010117u, "System image bad format"},
        {9, 0x80010101u, "Invalid handle"},
        {12, 0x80000041u, "Out of memory"},
        {13, 0x80000045u, "Access denied"},
        {16, 0x8000004Fu, "Locked"},
        {17, 0x80010105u, "Already exists"},
        {20, 0x80010103u, "Path not found"},
        {22, 0x80000046u, "Invalid argument"},
        {26, 0x8000004Fu, "Locked"},
        {27, 0x80000078u, "File is too big"},
        {28, 0x80000062u, "Out of space"},
        {36, 0x8000005Cu, "Invalid size"},
        {40, 0x8000006Au, "Invalid state"},
        {75, 0x80000044u, "Buffer too small"},
        // Without a code of their own: the number in the low 16 bits of facility 6.
        {3, 0x80060003u, kUnknown},
        {11, 0x8006000Bu, kUnknown},
        {21, 0x80060015u, kUnknown},
        {74, 0x8006004Au, kUnknown},
        {76, 0x8006004Cu, kUnknown},
        {0xFFFF, 0x8006FFFFu, kUnknown},
        // Beyond 16 bits, including what a negative int turns into.
        {0x10000, 0x80010100u, "Unspecified platform error"},
        {0x10016, 0x80010100u, "Unspecified platform error"},
        {0xFFFFFFFEu, 0x80010100u, "Unspecified platform error"},
        {0xFFFFFFFFu, 0x80010100u, "Unspecified platform error"},
    };
    for (const ErrnoCase& row : cases) {
        const result_t code = uvo::posix::ResultCodeFromSystemError(row.error);
        EXPECT_EQ(static_cast<std::uint32_t>(code), row.code) << "errno " << row.error;
        // Follows the code on to its text. Error 11 becomes 0x8006000B, which has no row and so
        // reads as unknown, although the code itself still carries the 11.
        ExpectText(uvo::result_code_message(code), row.text, row.code);
    }
}

TEST(ResultCodeFromSystemError, EveryUnmappedSmallNumberKeepsItsValue)
{
    // Must list the same numbers up to 0xFFFF that have a code of their own in MappingTable. An
    // errno that gains its own code has to be added in both places, or this loop expects the
    // facility 6 form for it.
    const unsigned int mapped[] = {0, 1, 2, 5, 8, 9, 12, 13, 16, 17, 20, 22, 26, 27, 28, 36, 40, 75};
    // 0xFFFF is the last number that fits: 0x80060000 + 0xFFFF is 0x8006FFFF, and one more would
    // carry into the facility bits.
    for (unsigned int error = 0; error <= 0xFFFF; ++error) {
        if (std::find(std::begin(mapped), std::end(mapped), error) != std::end(mapped))
            continue;
        const result_t code = uvo::posix::ResultCodeFromSystemError(error);
        // ASSERT rather than EXPECT, so a broken mapping stops at the first number and does not
        // report some 65,000 failures.
        ASSERT_EQ(static_cast<std::uint32_t>(code), 0x80060000u + error) << "errno " << error;
        ASSERT_EQ(uvo::facility_of(code), 6u);
        ASSERT_TRUE(UVO_FAILED(code));
    }
}

} // namespace
