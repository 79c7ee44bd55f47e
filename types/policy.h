#pragma once
// The product's policy record: the kind of policy in force and the whole set of product
// settings it carries. This program builds one with the product defaults, lets the
// service's policy manager fill it and reads only `policyType`.
//
// Member order, widths and kinds are the layout the remoting serializes; do not reorder.
// Members named by kind and position (`flag1`, `number5`, `texts15`, `list21`, ...) belong
// to the service; this program only carries them.
//
// The proxy password and `sensitiveText` never stay behind in freed memory: they are wiped
// before they are destroyed or replaced.

#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <string>

namespace qmx {

namespace detail {

using TextList = uvo::types::vector_t<uvo::types::string8_t>;
using ValueList = uvo::types::vector_t<std::uint32_t>;

struct PolicyScope {
    uvo::types::string16_t name{u"All objects"};
    bool enabled = true;
    uvo::types::string8_t path{"/"};
    TextList masks;
    std::uint32_t value = 0;

    // One mask, "*".
    PolicyScope();
    PolicyScope(const char16_t* scopeName, const char* scopePath);
};

struct PolicyEntry {
    uvo::types::string16_t name;
    uvo::types::string16_t text;
    // One bit mask of hours per day of the week.
    ValueList hours;
};

struct PolicyAccessRule {
    bool enabled = false;
    uvo::types::string16_t schedule;
    std::uint32_t value = 0;
};

struct PolicyStringList {
    uvo::types::string16_t principal;
    uvo::types::vector_t<PolicyAccessRule> rules;
};

struct PolicyPort {
    uvo::types::string8_t description;
    std::uint32_t port = 0;
};

struct PolicyPortW {
    uvo::types::string16_t description;
    std::uint32_t port = 0;
};

// The further list elements, named by the order in which they appear; only their owned
// members are modelled.
struct PolicyElementA {
    uvo::types::string16_t name;
    uvo::types::string8_t text;
    TextList texts;
};

struct PolicyElementB {
    uvo::types::string8_t text1;
    uvo::types::string16_t name;
    uvo::types::string8_t text2;
    TextList texts;
};

struct PolicyElementC {
    uvo::types::string16_t texts[7];
};

struct PolicyElementD {
    uvo::types::string16_t texts[4];
};

struct PolicyElementE {
    uvo::types::string16_t name;
    ValueList values;
    TextList lists[8];
};

struct PolicyElementF {
    uvo::types::string16_t name;
    uvo::types::string16_t text;
    ValueList values;
    uvo::types::vector_t<PolicyPortW> ports;
};

struct PolicyElementG {
    uvo::types::string8_t text;
    uvo::types::string16_t name;
};

struct PolicyElementH {
    uvo::types::string8_t texts[4];
    ValueList values;
};

struct PolicySettingsFields {
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    std::uint64_t number5 = 60;
    std::uint64_t number6 = 0;
    std::uint32_t number7 = 2;
    std::uint32_t number8 = 4;
    bool flag9 = false;
    bool flag10 = false;
    bool flag11 = false;
    bool flag12 = true;
    std::uint32_t number13 = 1;
    bool flag14 = false;
    TextList texts15;
    bool flag16 = false;
    TextList texts17;
    bool flag18 = true;
    std::uint32_t number19 = 3;
    uvo::types::vector_t<PolicyScope> scanScopes;
    uvo::types::vector_t<PolicyElementA> list21;
    uvo::types::vector_t<PolicyElementB> list22;
    std::uint32_t number23 = 0;
    bool flag24 = false;
    uvo::types::vector_t<PolicyScope> exclusions;
    uvo::types::vector_t<PolicyElementA> list26;
    bool flag27 = false;
    TextList texts28;
    uvo::types::string8_t uniqueId;
    bool flag30 = false;
    TextList texts31;
    uvo::types::vector_t<PolicyScope> sharedFolders;
    uvo::types::vector_t<PolicyElementA> list33;
    bool flag34 = true;
    std::uint32_t number35 = 30;
    std::uint32_t number36 = 0;
    std::uint32_t number37 = 0;
    bool flag38 = true;
    uvo::types::vector_t<PolicyElementC> list39;
    TextList texts40;
    TextList texts41;
    TextList texts42;
    TextList texts43;
    bool flag44 = true;
    std::uint32_t number45 = 1;
    bool flag46 = true;
    bool flag47 = true;
    bool flag48 = true;
    bool flag49 = false;
    bool flag50 = false;
    std::uint32_t number51 = 1;
    std::uint32_t number52 = 2;
    std::uint32_t number53 = 2;
    std::uint32_t number54 = 2;
    std::uint32_t number55 = 2;
    std::uint32_t number56 = 2;
    std::uint32_t number57 = 2;
    std::uint32_t number58 = 2;
    std::uint32_t number59 = 2;
    std::uint32_t number60 = 2;
    std::uint32_t number61 = 2;
    std::uint32_t number62 = 2;
    std::uint32_t number63 = 2;
    std::uint32_t number64 = 2;
    std::uint32_t number65 = 2;
    std::uint32_t number66 = 2;
    std::uint32_t number67 = 2;
    std::uint32_t number68 = 2;
    std::uint32_t number69 = 2;
    std::uint32_t number70 = 0;
    std::uint32_t number71 = 0;
    uvo::types::vector_t<PolicyElementD> list72;
    uvo::types::vector_t<PolicyEntry> schedules;
    uvo::types::vector_t<PolicyStringList> accessRules1;
    uvo::types::vector_t<PolicyStringList> accessRules2;
    uvo::types::vector_t<PolicyStringList> accessRules3;
    uvo::types::vector_t<PolicyStringList> accessRules4;
    std::uint32_t number78 = 0;
    std::uint32_t number79 = 0;
    bool flag80 = false;
    std::uint32_t number81 = 1;
    bool flag82 = true;
    std::uint32_t number83 = 60;
    bool flag84 = false;
    TextList texts85;
    std::uint32_t number86 = 1;
    std::uint32_t number87 = 1;
    uvo::types::vector_t<PolicyElementE> list88;
    uvo::types::vector_t<PolicyElementF> list89;
    uvo::types::vector_t<PolicyElementF> list90;
    bool flag91 = true;
    std::uint32_t number92 = 0;
    bool flag93 = false;
    TextList texts94;
    std::uint32_t number95 = 0;
    std::uint32_t number96 = 1;
    std::uint32_t number97 = 0;
    uvo::types::vector_t<PolicyPort> monitoredPorts;
    std::uint32_t number99 = 0;
    bool flag100 = false;
    bool flag101 = false;
    uvo::types::string16_t proxyAddress;
    std::uint16_t proxyPort = 3128;
    bool flag104 = false;
    uvo::types::string16_t proxyUserName;
    uvo::types::string16_t proxyPassword;
    ValueList values107;
    std::uint64_t number108 = 90;
    TextList texts109;
    std::uint32_t number110 = 2;
    bool flag111 = true;
    uvo::types::string8_t containerEngineSocket{"/var/run/docker.sock"};
    bool flag113 = true;
    uvo::types::string8_t containerRuntimeConfig{"/etc/crio/crio.conf"};
    bool flag115 = true;
    uvo::types::string8_t containerTool{"/usr/bin/podman"};
    uvo::types::string8_t containerStorage{"/var/lib/containers/storage"};
    bool flag118 = true;
    uvo::types::string8_t lowLevelRuntime{"/usr/bin/runc"};
    uvo::types::string8_t lowLevelRuntimeState{"/run/runc-ctrs"};
    std::uint32_t number121 = 0;
    ValueList values122;
    TextList texts123;
    uvo::types::vector_t<PolicyElementG> list124;
    bool flag125 = false;
    std::uint32_t number126 = 0;
    uvo::types::vector_t<PolicyElementH> list127;
    uvo::types::vector_t<PolicyPortW> encryptedPorts;
    bool flag129 = false;
    std::uint32_t number130 = 5;
    std::uint32_t number131 = 10;
    std::uint32_t number132 = 10;
    bool flag133 = true;
    std::uint32_t number134 = 30;
    bool flag135 = true;
    std::uint32_t number136 = 3000;
    std::uint32_t number137 = 15;
    ValueList values138;
    ValueList values139;
    uvo::types::string8_t sensitiveText;
    bool flag141 = true;
    bool flag142 = false;
    bool flag143 = false;
    bool flag144 = false;
    bool flag145 = false;
    bool flag146 = true;
    bool flag147 = false;
    bool flag148 = true;
    bool flag149 = true;
    bool flag150 = false;
    bool flag151 = true;
    bool flag152 = true;
    bool flag153 = true;
    bool flag154 = false;
    bool flag155 = false;
    bool flag156 = false;
    bool flag157 = false;
    bool flag158 = true;
    bool flag159 = false;
    bool flag160 = false;
};

// The text form of a fresh version-4 random UUID: 36 characters, lower-case hexadecimal
// in groups of 8, 4, 4, 4 and 12 joined by "-". When the random source cannot be opened
// or read (its end counts as a failed read): boost::uuids::entropy_error with "open "
// and the path, or "read".
std::string MakeRandomUuidText(const char* randomSource = "/dev/urandom");

class PolicySettings : public PolicySettingsFields {
public:
    // The product defaults. Throws when memory runs out or the random source fails.
    PolicySettings();
    PolicySettings(const PolicySettings&) = default;
    PolicySettings(PolicySettings&&) noexcept = default;
    PolicySettings& operator=(const PolicySettings& other);
    PolicySettings& operator=(PolicySettings&& other) noexcept;
    ~PolicySettings();

private:
    void WipeSecrets() noexcept;
};

} // namespace detail

struct QmxPolicy {
    // 0: no policy in force.
    using PolicyType = std::uint32_t;

    PolicyType policyType = 0;
    detail::PolicySettings settings;
    detail::TextList extraStrings;
};

} // namespace qmx
