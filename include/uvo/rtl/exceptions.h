#pragma once
// The framework exception classes.
//
// uvo::Exception adds a UTF-16 message to the root; every concrete class D derives from
// ExceptionBase<D, Parent>, which throws and clones as D and appends message parts with a
// chained operator<< that returns D, so that
//     throw uvo::CheckFailedException(file, line) << "Settings of " << name << " are not valid";
// throws the complete class. The result code is never a field: it is the "uvo.result"
// property of the shared information block.

#include <uvo/result.h>
#include <uvo/rtl/exception.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace uvo {

class Exception : public exception {
public:
    // The message is copied with the given string's allocator; there is no block.
    Exception(const char* file, std::int32_t line, const types::string16_t& message);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    // The plain message for most classes; the result-code classes describe their code.
    virtual types::string16_t GetDescription() const;
    [[noreturn]] virtual void Throw() const = 0;
    // A heap copy of the most derived class, owned by the caller.
    virtual Exception* Clone() const = 0;

    const types::string16_t& GetMessage() const noexcept { return m_message; }

protected:
    // Empty message without allocator, no block.
    Exception(const char* file, std::int32_t line) noexcept;
    // The check constructor of the root, then an empty message.
    Exception(detail::check_construct_t, const char* file, std::int32_t line, const char* what, result_t result);

    types::string16_t m_message;
};

namespace detail {

// Message parts. Narrow text is decoded as UTF-8, a byte that is not part of a valid
// sequence becoming "?", so that a localised system error text or a non-ASCII path never
// replaces the check's own exception. UTF-16 text is taken unit for unit. A part that
// fails (std::bad_alloc, std::length_error) leaves the message as it was.
void AppendMessagePart(types::string16_t& message, const char* text);   // null: nothing
void AppendMessagePart(types::string16_t& message, std::string_view text);
void AppendMessagePart(types::string16_t& message, const char16_t* text);  // null: nothing
void AppendMessagePart(types::string16_t& message, std::u16string_view text);
void AppendMessagePart(types::string16_t& message, const types::string16_t& text);
// Decimal digits, "-" before a negative value.
void AppendMessageNumber(types::string16_t& message, std::uint64_t magnitude, bool negative);

template <class T>
void AppendMessageValue(types::string16_t& message, const T& part)
{
    if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
        // Up to the first NUL, never past the array.
        AppendMessagePart(message, std::string_view(part, ::strnlen(part, std::extent_v<T>)));
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char16_t>) {
        std::size_t n = 0;
        while (n < std::extent_v<T> && part[n] != 0)
            ++n;
        AppendMessagePart(message, std::u16string_view(part, n));
    } else if constexpr (std::is_same_v<T, bool>) {
        AppendMessagePart(message, part ? "1" : "0");
    } else if constexpr (std::is_same_v<T, char>) {
        AppendMessagePart(message, std::string_view(&part, 1));
    } else if constexpr (std::is_same_v<T, char16_t>) {
        AppendMessagePart(message, std::u16string_view(&part, 1));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        const auto wide = static_cast<long long>(part);
        AppendMessageNumber(message,
                            wide < 0 ? 0ull - static_cast<unsigned long long>(wide) : static_cast<unsigned long long>(wide),
                            wide < 0);
    } else if constexpr (std::is_integral_v<T>) {
        AppendMessageNumber(message, static_cast<std::uint64_t>(part), false);
    } else {
        AppendMessagePart(message, part);
    }
}

} // namespace detail

template <class D, class B>
class ExceptionBase : public B {
public:
    using B::B;

    [[noreturn]] void Throw() const override { throw static_cast<const D&>(*this); }
    Exception* Clone() const override { return new D(static_cast<const D&>(*this)); }

    template <class T>
    D& operator<<(const T& part)
    {
        detail::AppendMessageValue(this->m_message, part);
        return static_cast<D&>(*this);
    }
};

class RuntimeError : public ExceptionBase<RuntimeError, Exception> {
public:
    RuntimeError(const char* file, std::int32_t line, const types::string16_t& message)
        : ExceptionBase(file, line, message)
    {
    }
    const char* what() const noexcept override { return "RuntimeError"; }
};

class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> {
public:
    // No block: no what-text, call stack, properties or result code.
    CheckFailedException(const char* file, std::int32_t line) noexcept : ExceptionBase(file, line) {}
    const char* what() const noexcept override { return "CheckFailedException"; }
};

class ResultCodeException : public ExceptionBase<ResultCodeException, Exception> {
public:
    ResultCodeException(const char* file, std::int32_t line, const types::string16_t& message, result_t result);
    const char* what() const noexcept override { return "ResultCodeException"; }
    // The message, ": " when it is not empty, "0x" and eight hex digits, " (", the code's
    // text, ")".
    types::string16_t GetDescription() const override;

protected:
    ResultCodeException(detail::check_construct_t, const char* file, std::int32_t line, const char* what,
                        result_t result);
    // Empty message without allocator.
    ResultCodeException(const char* file, std::int32_t line, result_t result);
};

class CheckResultFailedException : public ExceptionBase<CheckResultFailedException, ResultCodeException> {
public:
    // The checks pass the what-text "Expression failed".
    CheckResultFailedException(const char* file, std::int32_t line, const char* what, result_t result)
        : ExceptionBase(detail::check_construct, file, line, what, result)
    {
    }
    const char* what() const noexcept override { return "CheckResultFailedException"; }
};

class SystemException : public ExceptionBase<SystemException, ResultCodeException> {
public:
    SystemException(const char* file, std::int32_t line, const types::string16_t& message, result_t result)
        : ExceptionBase(file, line, message, result)
    {
    }
    const char* what() const noexcept override { return "SystemException"; }
};

class GetInterfaceException : public ExceptionBase<GetInterfaceException, ResultCodeException> {
public:
    GetInterfaceException(const char* file, std::int32_t line, result_t result, iid_t interfaceId)
        : ExceptionBase(file, line, result), m_interfaceId(interfaceId)
    {
    }
    const char* what() const noexcept override { return "GetInterfaceException"; }
    // The result-code description, ": ", then "iid:0x" and the id as eight hex digits.
    types::string16_t GetDescription() const override;
    iid_t GetInterfaceId() const noexcept { return m_interfaceId; }

private:
    iid_t m_interfaceId;
};

class InvalidArgumentException : public ExceptionBase<InvalidArgumentException, ResultCodeException> {
public:
    InvalidArgumentException(const char* file, std::int32_t line, const types::string16_t& message)
        : ExceptionBase(file, line, message, errors::eInvalidArgument)
    {
    }
    const char* what() const noexcept override { return "InvalidArgumentException"; }
};

class InvalidResultException : public ExceptionBase<InvalidResultException, ResultCodeException> {
public:
    InvalidResultException(const char* file, std::int32_t line, const types::string16_t& message, result_t result)
        : ExceptionBase(file, line, message, result)
    {
    }
    const char* what() const noexcept override { return "InvalidResultException"; }
};

// what() " - " description ". At " file "(" line ") ". Empty when it cannot be built.
types::string16_t GetExceptionFullText(const Exception& exception) noexcept;

namespace detail {

// The description of the result-code classes, in `message`'s allocator.
types::string16_t ResultCodeDescription(const types::string16_t& message, result_t result);

// The full text, as UTF-8 under the stream's width and fill.
TraceStream2& operator<<(TraceStream2& stream, const Exception& exception) noexcept;

// The text of a bare root exception with its properties and call stack; returns its code.
result_t TraceExceptionDetails(TraceStream2& stream, const exception& exception) noexcept;

} // namespace detail
} // namespace uvo
