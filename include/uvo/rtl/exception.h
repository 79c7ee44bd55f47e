#pragma once
// Root of the framework exception family.
//
// Every framework exception carries the source file and line where it was raised and,
// optionally, an information block shared by all copies of one exception: the what-text,
// the call stack captured by the check constructor, a module table and named properties
// ("uvo.result" holds the result code). The block is reference-counted with atomic
// operations only; properties are set on the thread that builds the exception, before it
// is thrown or shared, and a set is visible through every copy (no copy on write).

#include <uvo/result.h>
#include <uvo/serialization/descriptor.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace uvo {

namespace detail {

constexpr char kResultProperty[] = "uvo.result";
constexpr char kOsResultProperty[] = "os.result";
constexpr char kOsModuleResultProperty[] = "os.module_result";
// Type identity stored beside every "uvo.result" value.
constexpr std::uint32_t kResultPropertyTypeIdentity = 0x2B193A6Fu;

constexpr std::size_t kMaxPropertyName = 31;

// One named property. Owns its value; moves hand the value over, copies do not exist.
struct ExceptionProperty {
    ExceptionProperty(const char* propertyName, DescribedValue&& propertyValue, std::uint32_t identity);
    ExceptionProperty(ExceptionProperty&& other) noexcept;
    ExceptionProperty(const ExceptionProperty&) = delete;
    ExceptionProperty& operator=(const ExceptionProperty&) = delete;
    ExceptionProperty& operator=(ExceptionProperty&&) = delete;
    ~ExceptionProperty();

    // Replaces the value; the old one is destroyed after the new one is in place.
    void ReplaceValue(DescribedValue&& newValue, std::uint32_t identity) noexcept;

    char name[kMaxPropertyName + 1];
    DescribedValue value;
    std::uint32_t type_identity;
};

struct ExceptionModule {
    types::string8_t name;
    types::string8_t second;
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};

struct ExceptionInfo {
    std::string what;
    types::vector_t<void*> call_stack;               // innermost first
    types::vector_t<ExceptionModule> modules;        // ascending base address
    types::vector_t<ExceptionProperty> properties;   // in the order first set
    std::atomic<std::int32_t> references{1};

    const ExceptionProperty* Find(const char* name) const noexcept;
    ExceptionProperty* Find(const char* name) noexcept;
};

// The stack walker behind CaptureCallStack; replaceable so that tests can feed it frames.
using BacktraceFunction = int (*)(void** buffer, int size);
// Installs `function` (null: the system's backtrace) and returns the one it replaces.
BacktraceFunction SetBacktraceFunction(BacktraceFunction function) noexcept;

// Return addresses innermost first, without the `skip` innermost ones.
types::vector_t<void*> CaptureCallStack(unsigned skip);

constexpr unsigned kCheckCallStackSkip = 5;

// Selects the constructors that build the block the way a failed check does.
struct check_construct_t {
    explicit check_construct_t() = default;
};
inline constexpr check_construct_t check_construct{};

} // namespace detail

class exception : public std::exception {
public:
    // No information block: what() is "Unknown exception", the result 0x80000151.
    exception(const char* file, std::int32_t line) noexcept;
    // The check constructor: a new block with the what-text, the call stack and
    // "uvo.result" = result.
    exception(const char* file, std::int32_t line, const char* what, result_t result);
    exception(const exception& other) noexcept;
    exception& operator=(const exception& other) noexcept;
    ~exception() override;

    const char* what() const noexcept override;

    // "uvo.result"; else "os.result" mapped from errno; else 0x80010100 when
    // "os.module_result" is present; else 0x80000151.
    result_t GetResult() const noexcept;

    const char* GetFile() const noexcept { return m_file; }
    std::int32_t GetLine() const noexcept { return m_line; }
    const detail::ExceptionInfo* GetInfo() const noexcept { return m_info; }

    // Takes the value over, also when it throws (std::bad_alloc for a name over 31
    // characters or exhausted memory). Creates the block when there is none.
    void SetProperty(const char* name, DescribedValue&& value, std::uint32_t typeIdentity);
    void SetResult(result_t result);

private:
    detail::ExceptionInfo& EnsureInfo();

    const char* m_file;
    std::int32_t m_line;
    detail::ExceptionInfo* m_info;
};

namespace detail {

// Formatted appends into UTF-16 text; each returns the number of units appended. Digits
// come from the 39-entry lower-case alphabet; a base above 39 is taken as 39 and one below
// 2 as 10. `prefix` (may be null) replaces the show-base prefix.
std::size_t AppendFormattedDigits(types::string16_t& text, const char16_t* digits, std::size_t count,
                                  const stream::format_options& options, const char16_t* prefix = nullptr);
std::size_t AppendFormattedUInt(types::string16_t& text, std::uint32_t value, unsigned base,
                                const stream::format_options& options, const char16_t* prefix = nullptr);
std::size_t AppendFormattedUInt64(types::string16_t& text, std::uint64_t value, unsigned base,
                                  const stream::format_options& options, const char16_t* prefix = nullptr);
// A negative value in base 10 is "-" and its magnitude; in other bases its bit pattern.
std::size_t AppendFormattedInt(types::string16_t& text, std::int32_t value, unsigned base,
                               const stream::format_options& options, const char16_t* prefix = nullptr);
// Each byte widened on its own with mbrtowc; stops at a byte that does not convert or
// converts above 0xFFFF. The options' precision limits the bytes taken.
std::size_t AppendFormattedText(types::string16_t& text, const char* narrow, const stream::format_options& options);

// Narrow text decoded as UTF-8 into UTF-16; a byte that starts no valid sequence becomes
// "?". Never throws on content.
void AppendUtf8Lenient(types::string16_t& text, const char* narrow, std::size_t length);

} // namespace detail
} // namespace uvo
