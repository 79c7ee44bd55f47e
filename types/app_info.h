#pragma once
// The product's general state as the service's application-information provider reports
// it. Member order and widths are the layout the remoting serializes; do not reorder. The
// members named `carried...` belong to the service and are only copied.

#include <types/product_constants.h>
#include <types/tr_message.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace qmx {

namespace bases_state {
constexpr std::uint32_t kNotLoaded = 0;
constexpr std::uint32_t kUpToDate = 1;
constexpr std::uint32_t kOutOfDate = 2;
constexpr std::uint32_t kTotallyOutOfDate = 3;
} // namespace bases_state

struct BasesInfo {
    std::uint32_t state = bases_state::kNotLoaded;
    std::uint64_t time = 0;   // release date, 100-ns ticks since 1601-01-01 UTC
};

inline bool IsBasesLoaded(const BasesInfo& info) noexcept
{
    return info.state != bases_state::kNotLoaded;
}

struct ComponentState {
    std::uint32_t availability = 0;
    bool enabled = false;
};

struct AppInfo {
    // The first component is the file threat protection.
    static constexpr std::size_t kComponentCount = 13;

    std::uint32_t carried1 = 0;
    uvo::types::vector_t<TrMessage> carried2;
    uvo::types::string8_t version{qmx::product::kVersion};
    std::uint64_t lastUpdateTime = 0;        // 100-ns ticks since 1601-01-01 UTC; 0: unknown
    std::uint64_t lastMyCompScanTime = 0;    // seconds since 1970-01-01 UTC; 0: never
    std::uint32_t carried6 = 0;
    std::uint32_t carried7 = 0;
    uvo::types::string8_t carried8;
    std::uint64_t carried9 = 0;
    std::uint64_t carried10 = 0;
    bool rollbackAvailable = false;
    // Its time stands for the last update when lastUpdateTime is 0.
    BasesInfo basesInfo;
    std::uint64_t carried14 = 0;
    std::uint32_t carried15 = 0;
    std::uint32_t patchState = 0;            // 2 ready to install; 3, 4 system restart; 5 app restart
    uvo::types::string8_t carried17;
    bool carried18 = false;
    std::uint64_t carried19 = 0;
    uvo::types::string8_t carried20;
    std::uint32_t carried21 = 0;
    uvo::types::vector_t<std::uint32_t> carried22;
    std::uint32_t carried23 = 0;
    uvo::types::vector_t<std::uint32_t> carried24;
    std::uint32_t carried25 = 0;
    std::uint32_t carried26 = 0;
    std::uint64_t carried27 = 0;
    std::uint32_t carried28 = 1;
    std::uint32_t carried29 = 0;
    std::uint32_t carried30 = 1;
    std::uint64_t carried31 = 0;
    std::uint8_t carried32 = 1;
    std::array<ComponentState, kComponentCount> components{};

    // The file threat protection task is enabled.
    bool isOASEnabled() const noexcept { return components[0].enabled; }
};

// The service's application-information provider.
struct IAppInfoProvider : uvo::IObject {
    UVO_DECLARE_IID(0x679B17DCu);
    virtual result_t GetAppInfo(AppInfo& info) = 0;

protected:
    ~IAppInfoProvider() = default;
};

} // namespace qmx
