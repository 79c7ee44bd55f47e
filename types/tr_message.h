#pragma once
// Translatable messages: a message number of the localisation library with arguments,
// each a plain text, a nested message, both or neither. The service reports texts meant
// for the user this way; the localisation library turns them into text.
//
// Nesting has no fixed depth. Copies are deep; a vector copy shares the source vector's
// allocator, a copied text takes its source text's allocator.

#include <uvo/optional.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

namespace qmx {

// A message number of the localisation library.
enum Msg : std::uint32_t {};

struct TrMessage;

} // namespace qmx

namespace uvo {

// An argument holds its nested message by value while the message holds its arguments in
// a vector, and the framework vector wants its element type complete. So the argument's
// optional message is declared here, before the message is complete, with storage of the
// message's size; it behaves as every other optional_t (payload, then the engaged flag).
template <>
class optional_t<qmx::TrMessage> {
public:
    using value_type = qmx::TrMessage;

    optional_t() noexcept = default;
    optional_t(std::nullopt_t) noexcept {}
    optional_t(const qmx::TrMessage& value);
    optional_t(qmx::TrMessage&& value) noexcept;
    optional_t(const optional_t& other);
    optional_t(optional_t&& other) noexcept;
    ~optional_t() { reset(); }

    optional_t& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    optional_t& operator=(const optional_t& other);
    optional_t& operator=(optional_t&& other) noexcept;
    optional_t& operator=(const qmx::TrMessage& value);
    optional_t& operator=(qmx::TrMessage&& value) noexcept;

    template <class... Args>
    qmx::TrMessage& emplace(Args&&... args);

    void reset() noexcept;

    bool has_value() const noexcept { return m_engaged; }
    explicit operator bool() const noexcept { return m_engaged; }

    qmx::TrMessage& operator*() noexcept { return *get(); }
    const qmx::TrMessage& operator*() const noexcept { return *get(); }
    qmx::TrMessage* operator->() noexcept { return get(); }
    const qmx::TrMessage* operator->() const noexcept { return get(); }

    qmx::TrMessage& value()
    {
        if (!m_engaged)
            throw std::bad_optional_access();
        return *get();
    }
    const qmx::TrMessage& value() const
    {
        if (!m_engaged)
            throw std::bad_optional_access();
        return *get();
    }

    // The message's size and alignment, checked once it is complete.
    static constexpr std::size_t payload_size = 40;
    static constexpr std::size_t payload_alignment = 8;

private:
    qmx::TrMessage* get() noexcept { return std::launder(reinterpret_cast<qmx::TrMessage*>(m_storage)); }
    const qmx::TrMessage* get() const noexcept
    {
        return std::launder(reinterpret_cast<const qmx::TrMessage*>(m_storage));
    }
    template <class... Args>
    void construct(Args&&... args);

    alignas(payload_alignment) unsigned char m_storage[payload_size] = {};
    bool m_engaged = false;
};

} // namespace uvo

namespace qmx {

struct TrArgument {
    uvo::optional_t<uvo::types::string8_t> text;
    uvo::optional_t<TrMessage> message;

    TrArgument() noexcept = default;
    explicit TrArgument(uvo::types::string8_t argumentText) noexcept : text(std::move(argumentText)) {}
    explicit TrArgument(TrMessage nested) noexcept;
};

struct TrMessage {
    Msg msg = Msg();
    uvo::types::vector_t<TrArgument> args;

    TrMessage() noexcept = default;
    explicit TrMessage(Msg id) noexcept : msg(id) {}
};

static_assert(sizeof(TrMessage) == uvo::optional_t<TrMessage>::payload_size &&
                  alignof(TrMessage) == uvo::optional_t<TrMessage>::payload_alignment,
              "the optional message's storage fits the message");

inline TrArgument::TrArgument(TrMessage nested) noexcept : message(std::move(nested)) {}

// What the service returns with the result of a settings change.
using ValidationMessages = uvo::types::vector_t<TrMessage>;

} // namespace qmx

namespace uvo {

template <class... Args>
void optional_t<qmx::TrMessage>::construct(Args&&... args)
{
    ::new (static_cast<void*>(m_storage)) qmx::TrMessage(std::forward<Args>(args)...);
    m_engaged = true;
}

inline optional_t<qmx::TrMessage>::optional_t(const qmx::TrMessage& value)
{
    construct(value);
}

inline optional_t<qmx::TrMessage>::optional_t(qmx::TrMessage&& value) noexcept
{
    construct(std::move(value));
}

inline optional_t<qmx::TrMessage>::optional_t(const optional_t& other)
{
    if (other.m_engaged)
        construct(*other.get());
}

// The source's vector is emptied and then destroyed with the source's payload, so the
// allocator keeps the number of references it had.
inline optional_t<qmx::TrMessage>::optional_t(optional_t&& other) noexcept
{
    if (other.m_engaged) {
        construct(std::move(*other.get()));
        other.reset();
    }
}

inline optional_t<qmx::TrMessage>& optional_t<qmx::TrMessage>::operator=(const optional_t& other)
{
    if (this == &other)
        return *this;
    if (!other.m_engaged)
        reset();
    else if (m_engaged)
        *get() = *other.get();
    else
        construct(*other.get());
    return *this;
}

inline optional_t<qmx::TrMessage>& optional_t<qmx::TrMessage>::operator=(optional_t&& other) noexcept
{
    if (this == &other)
        return *this;
    if (!other.m_engaged) {
        reset();
        return *this;
    }
    if (m_engaged)
        *get() = std::move(*other.get());
    else
        construct(std::move(*other.get()));
    other.reset();
    return *this;
}

inline optional_t<qmx::TrMessage>& optional_t<qmx::TrMessage>::operator=(const qmx::TrMessage& value)
{
    if (m_engaged)
        *get() = value;
    else
        construct(value);
    return *this;
}

inline optional_t<qmx::TrMessage>& optional_t<qmx::TrMessage>::operator=(qmx::TrMessage&& value) noexcept
{
    if (m_engaged)
        *get() = std::move(value);
    else
        construct(std::move(value));
    return *this;
}

template <class... Args>
qmx::TrMessage& optional_t<qmx::TrMessage>::emplace(Args&&... args)
{
    reset();
    construct(std::forward<Args>(args)...);
    return *get();
}

inline void optional_t<qmx::TrMessage>::reset() noexcept
{
    if (m_engaged) {
        get()->~TrMessage();
        m_engaged = false;
    }
}

} // namespace uvo
