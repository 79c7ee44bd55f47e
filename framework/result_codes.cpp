/*
 * Translates result codes into fixed English texts and system error numbers into result codes.
 * result_code_message picks a lookup by the facility of the code: a switch for runtime codes, a
 * table indexed by offset for platform codes. Lookups that find nothing give the same fallback
 * text, so callers get a printable string for every code. In the other direction,
 * ResultCodeFromSystemError maps well-matched errno values to named codes and packs the remaining
 * small ones into a numeric range, so the original number is not lost.
 */
#include <uvo/posix/result.h>
#include <uvo/result.h>

#include <cerrno>

namespace uvo {

namespace {

// Shared by both lookups and by the facility switch. The texts are string literals, so the
// returned views stay valid for the life of the program.
constexpr std::string_view kUnknown = "Unknown result code";

// Every slot from 0x80010100 on, six of them empty.
constexpr std::string_view kPlatformMessages[] = {
    "Unspecified platform error",                    // 0x80010100
    "Invalid handle",                                // 0x80010101
    "File not found",                                // 0x80010102
    "Path not found",                                // 0x80010103
    "Sharing violation",                             // 0x80010104
    "Already exists",                                // 0x80010105
    "Wait abandoned",                                // 0x80010106
    "Symbol not found",                              // 0x80010107
    "Sxs is incorrect",                              // 0x80010108
    "Invalid path name",                             // 0x80010109
    {}, {}, {}, {}, {}, {},                          // 0x8001010A..0x8001010F
    "Cannot open an anonymous level security token", // 0x80010110
    "Password is invalid",                           // 0x80010111
    "Module not found",                              // 0x80010112
    "System image bad signature",                    // 0x80010113
    "Cloud file request aborted",                    // 0x80010114
    "Memory mapping failed",                         // 0x80010115
    "Network error",                                 // 0x80010116
    "System image bad format",                       // 0x80010117
};

// The position in the table is the code minus the base, so a new text must go in the slot that
// matches its code, and gaps must be kept as empty entries. 0x80010112 gives slot 0x12 = 18, which
// holds "Module not found".
std::string_view platform_result_code_message(result_t code) noexcept
{
    const std::uint32_t base = 0x80010100u;
    const std::uint32_t value = static_cast<std::uint32_t>(code);
    if (value < base)
        return kUnknown;
    const std::uint32_t slot = value - base;
    // The bound is tested first, so the empty check never reads past the table. 0x8001010A gives
    // slot 10, an empty entry, and gets the unknown text; 0x80010118 gives slot 24, one past the
    // end.
    if (slot >= sizeof(kPlatformMessages) / sizeof(kPlatformMessages[0]) || kPlatformMessages[slot].empty())
        return kUnknown;
    return kPlatformMessages[slot];
}

} // namespace

std::string_view rtl_result_code_message(result_t code) noexcept
{
    // result_t is signed and failures are negative, so the code is compared as unsigned to match
    // the 0x8... labels.
    switch (static_cast<std::uint32_t>(code)) {
    case 0x00000000u: return "No error";
    case 0x00000001u: return "False";
    case 0x80000001u: return "Interface not supported";
    case 0x80000040u: return "Unexpected";
    case 0x80000041u: return "Out of memory";
    case 0x80000042u: return "Not supported";
    case 0x80000043u: return "Not implemented";
    case 0x80000044u: return "Buffer too small";
    case 0x80000045u: return "Access denied";
    case 0x80000046u: return "Invalid argument";
    case 0x80000047u: return "Bad cast";
    case 0x8000004Au: return "Not matched";
    case 0x8000004Bu: return "Unspecified error";
    case 0x8000004Cu: return "Not found";
    case 0x8000004Du: return "Found";
    case 0x8000004Fu: return "Locked";
    case 0x80000050u: return "Not locked";
    case 0x80000051u: return "Operation cancelled";
    case 0x80000057u: return "Method not found";
    case 0x80000058u: return "Stack is empty";
    case 0x80000059u: return "Media error";
    case 0x8000005Au: return "Invalid signature";
    case 0x8000005Bu: return "Invalid version";
    case 0x8000005Cu: return "Invalid size";
    case 0x8000005Du: return "Invalid type";
    case 0x8000005Eu: return "Out of range";
    case 0x80000062u: return "Out of space";
    case 0x80000063u: return "Not ready";
    case 0x80000064u: return "Less than";
    case 0x80000065u: return "More than";
    case 0x80000066u: return "Prohibited";
    case 0x80000067u: return "Already done";
    case 0x80000068u: return "Need reboot";
    case 0x80000069u: return "Bases corrupted";
    case 0x8000006Au: return "Invalid state";
    case 0x8000006Bu: return "Not initialized";
    case 0x8000006Cu: return "Insufficient resources";
    case 0x80000071u: return "Invalid result";
    case 0x80000072u: return "Unknown exception";
    case 0x80000076u: return "Meta information not found";
    case 0x80000077u: return "Numerical type overflow";
    case 0x80000078u: return "File is too big";
    case 0x80000079u: return "Trace level ok";
    case 0x8000007Au: return "Trace level prohibited";
    case 0x80000100u: return "Class not found";
    case 0x80000101u: return "Settings are required";
    case 0x80000102u: return "Unexpected settings";
    case 0x80000103u: return "Wrong settings type";
    case 0x80000104u: return "Wrong settings revision";
    case 0x80000105u: return "Settings not found";
    case 0x80000106u: return "Object is untrusted";
    case 0x80000150u: return "No current exception";
    case 0x80000151u: return "Exception has no result code";
    case 0x80000152u: return "Exception with successful result code";
    case 0x80000180u: return "Property not found";
    case 0x80000221u: return "Operation timeout";
    case 0x80000300u: return "Invalid symbol";
    case 0x80000301u: return "Non dec symbol";
    case 0x80000302u: return "Non hex symbol";
    case 0x80000303u: return "Non base64 symbol";
    case 0x80000310u: return "Syntax error";
    case 0x80000311u: return "GUID syntax error";
    case 0x80000312u: return "OID syntax error";
    case 0x80000313u: return "DateTime syntax error";
    default: return kUnknown;
    }
}

std::string_view result_code_message(result_t code) noexcept
{
    // The facility alone decides which lookup is tried; a code missing from its own lookup is not
    // searched for in the other.
    switch (facility_of(code)) {
    case facility::runtime: return rtl_result_code_message(code);
    case facility::platform: return platform_result_code_message(code);
    default: return kUnknown;
    }
}

namespace posix {

// Takes an errno value, with 0 meaning success. Several errors may share one result, as EPERM and
// EACCES do, so the mapping cannot be reversed for the named codes.
result_t ResultCodeFromSystemError(unsigned int error) noexcept
{
    switch (error) {
    case 0: return sOk;
    case EPERM: return errors::eAccessDenied;
    case ENOENT: return errors::eFileNotFound;
    case EIO: return errors::eMediaError;
    case ENOEXEC: return errors::eImageBadFormat;
    case EBADF: return errors::eInvalidHandle;
    case ENOMEM: return errors::eOutOfMemory;
    case EACCES: return errors::eAccessDenied;
    case EBUSY: return errors::eLocked;
    case EEXIST: return errors::eAlreadyExists;
    // Kept apart from ENOENT: here a component of the path exists but is not a directory.
    case ENOTDIR: return errors::ePathNotFound;
    case EINVAL: return errors::eInvalidArgument;
    case ETXTBSY: return errors::eLocked;
    case EFBIG: return errors::eFileTooBig;
    case ENOSPC: return errors::eOutOfSpace;
    case ENAMETOOLONG: return errors::eInvalidSize;
    case ELOOP: return errors::eInvalidState;
    case EOVERFLOW: return errors::eBufferTooSmall;
    default: break;
    }
    // The low 16 bits carry the error number, which stays readable in the result: 110 (0x6E)
    // becomes 0x8006006E. A larger number would spill into the upper half and change it, since
    // 0x10000 | 0x80060000 is 0x80070000.
    if (error <= 0xFFFFu)
        return make_result(0x80060000u | error);
    // A negative number passed in by mistake also ends here, because it arrives as a huge unsigned
    // value: -2 is 0xFFFFFFFE.
    return errors::ePlatformUnspecified;
}

} // namespace posix

} // namespace uvo
