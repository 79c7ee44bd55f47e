/*
 * Carries an operation's outcome as one signed 32-bit number and supplies the helpers that build,
 * test and split it, the failure values, and two functions that turn a code into text. A failure
 * constant is written as an unsigned bit pattern, passes through make_result at compile time and
 * comes out negative because bit 31 is set. Callers branch on the sign, then use the facility bits
 * or an exact comparison to learn the reason. The result type lives in the global namespace, which
 * lets the macros at the end name it unqualified from any scope.
 */
#pragma once
// Result codes: bit 31 marks failure, bits 16..30 the facility, bits 0..15 the code
// within it. Success and failure are told by the sign alone.

#include <cstdint>
#include <string_view>

using result_t = std::int32_t;

namespace uvo {

constexpr result_t sOk = 0;
// Positive, so succeeded(sFalse) is true although sFalse != sOk. Code that must tell the two apart
// has to compare values; a sign test cannot.
constexpr result_t sFalse = 1;

// The parameter is unsigned because a literal such as 0x80000001 does not fit a signed 32-bit
// integer. The cast keeps the bits, giving -2147483647 here. Bit 31 is not added: make_result(5)
// is a success code.
constexpr result_t make_result(std::uint32_t code) noexcept { return static_cast<result_t>(code); }

constexpr bool failed(result_t r) noexcept { return r < 0; }
constexpr bool succeeded(result_t r) noexcept { return r >= 0; }
// Says nothing about success: sOk and sFalse also give 0, the runtime facility, so test the sign
// first.
constexpr unsigned facility_of(result_t r) noexcept
{
    // For 0x80010102 the unsigned shift leaves 0x8001, and the mask drops the failure bit to give
    // 1, the platform facility.
    return (static_cast<std::uint32_t>(r) >> 16) & 0x7FFFu;
}

namespace facility {
// These are facility numbers as facility_of returns them, already shifted down; inside a code,
// facility 1 appears as 0x00010000.
constexpr unsigned runtime = 0;
constexpr unsigned platform = 1;
// errno values that have no code of their own, the number in the low 16 bits.
constexpr unsigned posix = 6;
} // namespace facility

namespace errors {
// Facility 0: the framework runtime.
constexpr result_t eNoInterface = make_result(0x80000001u);
// The numbering below has gaps, for instance between 0x80000047 and 0x8000004A, so a code's low
// bits cannot serve as an index into a dense table.
constexpr result_t eUnexpected = make_result(0x80000040u);
constexpr result_t eOutOfMemory = make_result(0x80000041u);
constexpr result_t eNotSupported = make_result(0x80000042u);
constexpr result_t eNotImplemented = make_result(0x80000043u);
constexpr result_t eBufferTooSmall = make_result(0x80000044u);
constexpr result_t eAccessDenied = make_result(0x80000045u);
constexpr result_t eInvalidArgument = make_result(0x80000046u);
constexpr result_t eBadCast = make_result(0x80000047u);
constexpr result_t eNotMatched = make_result(0x8000004Au);
constexpr result_t eUnspecified = make_result(0x8000004Bu);
constexpr result_t eNotFound = make_result(0x8000004Cu);
// Negative like its neighbours: an operation that returns it counts as failed in every sign test,
// whatever the name suggests. The same goes for eAlreadyDone and eNeedReboot.
constexpr result_t eFound = make_result(0x8000004Du);
constexpr result_t eLocked = make_result(0x8000004Fu);
constexpr result_t eNotLocked = make_result(0x80000050u);
constexpr result_t eOperationCancelled = make_result(0x80000051u);
constexpr result_t eMethodNotFound = make_result(0x80000057u);
constexpr result_t eStackEmpty = make_result(0x80000058u);
constexpr result_t eMediaError = make_result(0x80000059u);
constexpr result_t eInvalidSignature = make_result(0x8000005Au);
constexpr result_t eInvalidVersion = make_result(0x8000005Bu);
constexpr result_t eInvalidSize = make_result(0x8000005Cu);
constexpr result_t eInvalidType = make_result(0x8000005Du);
constexpr result_t eOutOfRange = make_result(0x8000005Eu);
constexpr result_t eOutOfSpace = make_result(0x80000062u);
constexpr result_t eNotReady = make_result(0x80000063u);
constexpr result_t eLessThan = make_result(0x80000064u);
constexpr result_t eMoreThan = make_result(0x80000065u);
constexpr result_t eProhibited = make_result(0x80000066u);
constexpr result_t eAlreadyDone = make_result(0x80000067u);
constexpr result_t eNeedReboot = make_result(0x80000068u);
constexpr result_t eBasesCorrupted = make_result(0x80000069u);
constexpr result_t eInvalidState = make_result(0x8000006Au);
constexpr result_t eNotInitialized = make_result(0x8000006Bu);
constexpr result_t eInsufficientResources = make_result(0x8000006Cu);
constexpr result_t eInvalidResult = make_result(0x80000071u);
constexpr result_t eUnknownException = make_result(0x80000072u);
constexpr result_t eMetaInfoNotFound = make_result(0x80000076u);
constexpr result_t eNumericOverflow = make_result(0x80000077u);
constexpr result_t eFileTooBig = make_result(0x80000078u);
// Failure codes despite their names.
constexpr result_t eTraceLevelOk = make_result(0x80000079u);
constexpr result_t eTraceLevelProhibited = make_result(0x8000007Au);
constexpr result_t eClassNotFound = make_result(0x80000100u);
constexpr result_t eSettingsRequired = make_result(0x80000101u);
constexpr result_t eUnexpectedSettings = make_result(0x80000102u);
constexpr result_t eWrongSettingsType = make_result(0x80000103u);
constexpr result_t eWrongSettingsRevision = make_result(0x80000104u);
constexpr result_t eSettingsNotFound = make_result(0x80000105u);
constexpr result_t eObjectUntrusted = make_result(0x80000106u);
constexpr result_t eNoCurrentException = make_result(0x80000150u);
// Also what exception::GetResult answers when the exception holds none of the result properties it
// looks for.
constexpr result_t eExceptionWithoutResult = make_result(0x80000151u);
constexpr result_t eExceptionWithSuccessResult = make_result(0x80000152u);
constexpr result_t ePropertyNotFound = make_result(0x80000180u);
constexpr result_t eOperationTimeout = make_result(0x80000221u);
constexpr result_t eInvalidSymbol = make_result(0x80000300u);
constexpr result_t eNonDecSymbol = make_result(0x80000301u);
constexpr result_t eNonHexSymbol = make_result(0x80000302u);
constexpr result_t eNonBase64Symbol = make_result(0x80000303u);
constexpr result_t eSyntaxError = make_result(0x80000310u);
constexpr result_t eGuidSyntaxError = make_result(0x80000311u);
constexpr result_t eOidSyntaxError = make_result(0x80000312u);
constexpr result_t eDateTimeSyntaxError = make_result(0x80000313u);

// Facility 1: the platform.
constexpr result_t ePlatformUnspecified = make_result(0x80010100u);
// Low halves are unique only within a facility: this code and eSettingsRequired both end in
// 0x0101. Compare whole codes, never just the low 16 bits.
constexpr result_t eInvalidHandle = make_result(0x80010101u);
constexpr result_t eFileNotFound = make_result(0x80010102u);
constexpr result_t ePathNotFound = make_result(0x80010103u);
constexpr result_t eSharingViolation = make_result(0x80010104u);
constexpr result_t eAlreadyExists = make_result(0x80010105u);
constexpr result_t eWaitAbandoned = make_result(0x80010106u);
constexpr result_t eSymbolNotFound = make_result(0x80010107u);
constexpr result_t eSxsIncorrect = make_result(0x80010108u);
constexpr result_t eInvalidPathName = make_result(0x80010109u);
// The values are hexadecimal, so the step from 0x80010109 to 0x80010110 skips six numbers.
constexpr result_t eAnonymousTokenOpen = make_result(0x80010110u);
constexpr result_t eInvalidPassword = make_result(0x80010111u);
constexpr result_t eModuleNotFound = make_result(0x80010112u);
constexpr result_t eImageBadSignature = make_result(0x80010113u);
constexpr result_t eCloudFileRequestAborted = make_result(0x80010114u);
constexpr result_t eMemoryMappingFailed = make_result(0x80010115u);
constexpr result_t eNetworkError = make_result(0x80010116u);
constexpr result_t eImageBadFormat = make_result(0x80010117u);

// Facility 6: the errno value sits in the low 16 bits.
constexpr result_t ePosixBase = make_result(0x80060000u);
} // namespace errors

// English text of a code from the runtime table only (facility 0 and the two success
// codes). The text is static and never released; nothing here allocates or throws.
std::string_view rtl_result_code_message(result_t code) noexcept;

// The text that traces and messages show: facility 0 from the runtime table, facility 1
// from the platform table, "Unknown result code" for everything else.
std::string_view result_code_message(result_t code) noexcept;

} // namespace uvo

// The cast matters for unsigned arguments: 0x80000001u >= 0 would be true without it. The argument
// is expanded once, so a call with side effects runs once.
#define UVO_SUCCEEDED(r) (static_cast<result_t>(r) >= 0)
#define UVO_FAILED(r) (static_cast<result_t>(r) < 0)
