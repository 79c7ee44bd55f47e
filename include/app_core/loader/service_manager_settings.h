/*
 * Plain data for two calls of IApplicationInfrastructureLoader: ServiceManagerSettings goes to
 * StartServiceManager and OstrelStartRecord to StartLegacyComponents, both by pointer. The records
 * have no behaviour of their own; they are built from framework strings, vectors and optional_t,
 * whose sizes are therefore part of the layout too. The assertions at the end turn a shifted
 * member into a compile error, so a change to a record must be matched there and in the loader
 * that reads it.
 */
#pragma once
// Records handed by address to the application loader's service manager and to the older
// component system's start. The loader reads them in this exact layout, so every offset
// is fixed and checked below; reserved fields keep their defaults.

#include <uvo/optional.h>
#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstddef>
#include <cstdint>

namespace app_core {
namespace loader {

struct ManifestEntry {
    uvo::types::string16_t path;
    std::uint32_t value = 0;
};

namespace service_manager_flags {
// Bits 0 and 1. Adding kBits2And3 gives 0xF, while clearing kBit0 from the default leaves 2.
constexpr std::uint32_t kDefault = 3;
constexpr std::uint32_t kBit0 = 0x1;
// Both set together by the initializer's switch.
constexpr std::uint32_t kBits2And3 = 0xC;
} // namespace service_manager_flags

struct ServiceManagerSettings {
    uvo::types::string16_t servicesModulePath;
    uvo::types::string16_t storageModulePath;
    // Four bytes at 96, followed by four of padding, because reserved2 needs eight-byte alignment
    // and so starts at 104.
    std::uint32_t reserved1 = 1;
    std::uint64_t reserved2 = 0;
    std::uint64_t reserved3 = 0;
    uvo::types::vector_t<std::uint64_t> reservedList;
    std::uint64_t reserved4 = 0;
    uvo::types::string16_t cacheDirectory;
    uvo::types::string16_t basesDirectory;
    uvo::types::string16_t reservedText1;
    uvo::types::string16_t settingsDbPath;
    // One byte at 352; the seven after it are padding up to dataDbPath at 360.
    bool saveSettings = true;
    uvo::types::string16_t dataDbPath;
    bool saveData = true;
    uvo::types::vector_t<ManifestEntry> manifests;
    std::uint32_t flags = service_manager_flags::kDefault;
    std::uint64_t reserved5[3] = {0, 0, 0};
    uvo::types::string16_t reservedText2;
    std::uint64_t reserved6 = 0;
};

// The optional group of the older system's start record.
struct OstrelStartGroup {
    uvo::types::string16_t text1;
    uvo::types::string16_t text2;
    uvo::types::string16_t text3;
    std::uint64_t reserved = 0;
};

struct OstrelStartRecord {
    uvo::types::string16_t loaderModulePath;
    uvo::types::string16_t parametersModule;
    std::uint32_t reserved = 0;
    // Absent by default. The payload then holds no live strings, so a reader has to check the flag
    // behind it before touching the texts.
    uvo::optional_t<OstrelStartGroup> group;
};

// 48 bytes of string, 4 of value and 4 of tail padding. This is also the stride between elements
// of the manifests vector.
static_assert(sizeof(ManifestEntry) == 56, "manifest entry layout");
static_assert(offsetof(ServiceManagerSettings, servicesModulePath) == 0, "layout");
static_assert(offsetof(ServiceManagerSettings, storageModulePath) == 48, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved1) == 96, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved2) == 104, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved3) == 112, "layout");
static_assert(offsetof(ServiceManagerSettings, reservedList) == 120, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved4) == 152, "layout");
static_assert(offsetof(ServiceManagerSettings, cacheDirectory) == 160, "layout");
static_assert(offsetof(ServiceManagerSettings, basesDirectory) == 208, "layout");
static_assert(offsetof(ServiceManagerSettings, reservedText1) == 256, "layout");
static_assert(offsetof(ServiceManagerSettings, settingsDbPath) == 304, "layout");
static_assert(offsetof(ServiceManagerSettings, saveSettings) == 352, "layout");
static_assert(offsetof(ServiceManagerSettings, dataDbPath) == 360, "layout");
static_assert(offsetof(ServiceManagerSettings, saveData) == 408, "layout");
static_assert(offsetof(ServiceManagerSettings, manifests) == 416, "layout");
static_assert(offsetof(ServiceManagerSettings, flags) == 448, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved5) == 456, "layout");
static_assert(offsetof(ServiceManagerSettings, reservedText2) == 480, "layout");
static_assert(offsetof(ServiceManagerSettings, reserved6) == 528, "layout");
// The last member ends at 528 + 8 = 536. The total catches a member appended at the end, which the
// offset checks alone would not notice.
static_assert(sizeof(ServiceManagerSettings) == 536, "layout");

static_assert(offsetof(OstrelStartRecord, loaderModulePath) == 0, "layout");
static_assert(offsetof(OstrelStartRecord, parametersModule) == 48, "layout");
static_assert(offsetof(OstrelStartRecord, reserved) == 96, "layout");
static_assert(offsetof(OstrelStartRecord, group) == 104, "layout");
// The payload member of optional_t is private, so offsets are added instead: 104 for the group
// plus 48 for text2 gives 152. This holds only while optional_t keeps its payload at offset 0.
static_assert(offsetof(OstrelStartRecord, group) + offsetof(OstrelStartGroup, text2) == 152, "layout");
static_assert(offsetof(OstrelStartRecord, group) + offsetof(OstrelStartGroup, text3) == 200, "layout");
// Three strings and the reserved word make 3 * 48 + 8 = 152 bytes, and 104 + 152 = 256 is where
// the flag byte follows. Rounding 257 up to eight-byte alignment gives the 264 below.
static_assert(offsetof(OstrelStartRecord, group) + sizeof(OstrelStartGroup) == 256, "presence flag at 256");
static_assert(sizeof(OstrelStartRecord) == 264, "layout");

} // namespace loader
} // namespace app_core
