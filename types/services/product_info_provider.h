#pragma once

#include <types/services/service_ids.h>

#include <uvo/object.h>
#include <uvo/result.h>

#include <cstdint>

namespace qmx {

struct IProductInfoProvider : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kProductInfoProvider);
    // The calling user's role for the product: 0 none, 1 admin, 2 user, 4 auditor.
    virtual result_t GetCurrentUserRole(std::uint32_t& role) = 0;

protected:
    ~IProductInfoProvider() = default;
};

} // namespace qmx
