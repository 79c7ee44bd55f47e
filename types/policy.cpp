/*
 * Fills the policy record's defaults and keeps its two secret strings from outliving their use.
 * The settings constructor adds to the member initialisers what needs code: scopes, a random
 * identifier, copies of two tables built once per process, and a port. The identifier comes
 * straight from the random source, so a failure there ends construction with an exception. Both
 * assignments and the destructor wipe the secrets before the old values go.
 */
#include <types/policy.h>

#include <types/product_constants.h>
#include <types/secure_wipe.h>

#include <uvo/posix/file_descriptor.h>
#include <uvo/text/hex.h>

#include <boost/uuid/entropy_error.hpp>

#include <cerrno>
#include <cstddef>
#include <utility>

#include <fcntl.h>

namespace qmx::detail {

namespace {

// The low 24 bits set, one for each hour of a day.
constexpr std::uint32_t kEveryHour = 0x00FFFFFFu;

void ReadRandomBytes(const char* source, unsigned char* out, std::size_t size)
{
    int fd;
    do {
        fd = ::open(source, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved first, because building the message may allocate and change errno.
        const int error = errno;
        throw boost::uuids::entropy_error(error, std::string("open ") + source);
    }
    const uvo::posix::FileDescriptor file(fd);
    const ssize_t n = uvo::posix::ReadAll(file.get(), out, size);
    if (n < 0) {
        const int error = errno;
        throw boost::uuids::entropy_error(error, "read");
    }
    // A source that ends before the identifier's bytes are in cannot give one.
    if (static_cast<std::size_t>(n) < size)
        throw boost::uuids::entropy_error(0, "read");
}

// Built once, at first use, and only read afterwards.
const uvo::types::vector_t<PolicyEntry>& DefaultSchedules()
{
    // Initialised once even when threads race here; if building throws, the next call tries again.
    static const uvo::types::vector_t<PolicyEntry> schedules = [] {
        uvo::types::vector_t<PolicyEntry> list;
        PolicyEntry entry;
        entry.name = u"Default";
        entry.text = u"All";
        for (int day = 0; day < 7; ++day)
            entry.hours.push_back(kEveryHour);
        list.push_back(std::move(entry));
        return list;
    }();
    return schedules;
}

const uvo::types::vector_t<PolicyStringList>& DefaultAccessRules()
{
    static const uvo::types::vector_t<PolicyStringList> rules = [] {
        uvo::types::vector_t<PolicyStringList> list;
        PolicyStringList everyone;
        everyone.principal = u"\\Everyone";
        PolicyAccessRule rule;
        rule.enabled = true;
        // Same text as the entry name in DefaultSchedules; change both together.
        rule.schedule = u"Default";
        rule.value = 1;
        everyone.rules.push_back(std::move(rule));
        list.push_back(std::move(everyone));
        return list;
    }();
    return rules;
}

} // namespace

PolicyScope::PolicyScope()
{
    masks.emplace_back("*");
}

// Delegation leaves the scope enabled with the mask "*" before name and path are replaced.
PolicyScope::PolicyScope(const char16_t* scopeName, const char* scopePath) : PolicyScope()
{
    name = scopeName;
    path = scopePath;
}

std::string MakeRandomUuidText(const char* randomSource)
{
    unsigned char bytes[16];
    ReadRandomBytes(randomSource, bytes, sizeof bytes);
    // These two bytes give up random bits to fixed ones: 0xFF becomes 0xBF here and 0x4F below,
    // leaving 122 of 128 bits random.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);   // variant 10
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);   // version 4
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Breaks after 4, 6, 8 and 10 bytes; 32 digits and 4 dashes fill the 36 characters
        // reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        uvo::text::AppendHex(text, bytes + i, 1);
    }
    return text;
}

PolicySettings::PolicySettings()
{
    scanScopes.emplace_back();
    const std::string id = MakeRandomUuidText();
    uniqueId.assign_by_traits(id.data(), id.size());
    exclusions.emplace_back(u"Morvantis internal objects", paths::kProductDirectory);
    sharedFolders.emplace_back(u"All shared folders", "AllShared");
    schedules = DefaultSchedules();
    accessRules1 = DefaultAccessRules();
    accessRules2 = DefaultAccessRules();
    accessRules3 = DefaultAccessRules();
    accessRules4 = DefaultAccessRules();
    PolicyPortW https;
    https.port = 443;
    encryptedPorts.push_back(std::move(https));
}

PolicySettings& PolicySettings::operator=(const PolicySettings& other)
{
    // Without this test, self-assignment would wipe the very secrets it has to copy.
    if (this != &other) {
        WipeSecrets();
        PolicySettingsFields::operator=(other);
    }
    return *this;
}

PolicySettings& PolicySettings::operator=(PolicySettings&& other) noexcept
{
    if (this != &other) {
        WipeSecrets();
        PolicySettingsFields::operator=(std::move(other));
    }
    return *this;
}

PolicySettings::~PolicySettings()
{
    WipeSecrets();
}

void PolicySettings::WipeSecrets() noexcept
{
    // Wiped before clear(), since an emptied string no longer tells how many characters it held.
    WipeString(proxyPassword);
    proxyPassword.clear();
    WipeString(sensitiveText);
    sensitiveText.clear();
}

} // namespace qmx::detail
