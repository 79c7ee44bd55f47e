#pragma once
// The product's application settings. Member order and widths are the layout the service
// serializes (serialization id 0x6009A125); the members named `Field...` belong to the
// service and are only carried. All texts and lists start on the process heap.

#include <types/product_constants.h>
#include <types/secure_wipe.h>

#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx::settings {

namespace detail {
struct AppSettingsFields {
    uvo::types::string8_t SambaConfigFile{"/etc/samba/smb.conf"};
    uvo::types::string8_t NfsExportsFile{"/etc/exports"};
    uvo::types::string16_t TraceFolder{qmx::paths::kTraceDirectory16};
    std::uint32_t TraceLevel = 0;           // 0 off, 1 to 3 on
    std::uint32_t TraceMaxFileCount = 5;
    std::uint64_t TraceMaxFileSize = 500;   // megabytes
    std::uint32_t Field7 = 16384;
    bool Field8 = false;
    std::uint32_t WunUsage = 0;             // a types::WunUsage::Type value
    bool Field10 = false;
    bool Field11 = false;
    uvo::types::string16_t SensitiveText;   // never left behind in freed memory
    uvo::types::string8_t EventsDatabaseFile{qmx::paths::kEventsDatabaseFile};
    std::uint32_t MaxEventsNumber = 500000;
    std::uint32_t Field15 = 0;
    bool Field16 = false;
    uvo::types::vector_t<uvo::types::string8_t> Field17;
    std::uint32_t Field18 = 0;
    bool Field19 = true;
    uvo::types::vector_t<uvo::types::string8_t> Field20;
};
} // namespace detail

struct AppSettings : detail::AppSettingsFields {
    static constexpr uvo::types::serid_t kSerId = 0x6009A125u;

    AppSettings() = default;
    AppSettings(const AppSettings&) = default;
    AppSettings(AppSettings&&) noexcept = default;

    // The sensitive text being replaced is wiped first: its old storage may be freed or
    // outlive the new, shorter text.
    AppSettings& operator=(const AppSettings& other)
    {
        if (this != &other) {
            WipeSensitive();
            AppSettingsFields::operator=(other);
        }
        return *this;
    }
    AppSettings& operator=(AppSettings&& other) noexcept
    {
        if (this != &other) {
            WipeSensitive();
            AppSettingsFields::operator=(std::move(other));
        }
        return *this;
    }

    ~AppSettings() { WipeSensitive(); }

private:
    void WipeSensitive() noexcept
    {
        qmx::detail::WipeString(SensitiveText);
        SensitiveText.clear();
    }
};

} // namespace qmx::settings

#include <uvo/serialization/descriptor_record.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

namespace qmx::settings {

// The one record of the application settings, with their full field table: described
// copies carry it, and the meta information provider lists it.
extern const uvo::SerObjDescriptorRecord kAppSettingsRecord;

// A described copy of `settings` in `target`, on the process heap; std::bad_alloc when it
// cannot be made.
void CopyToDescribed(const AppSettings& settings, uvo::any_struct_t& target);

} // namespace qmx::settings

namespace uvo {
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::settings::AppSettings>::descr;
} // namespace uvo
