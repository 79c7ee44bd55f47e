#pragma once
// Command objects sent to the product's service: one operation runs the command.

#include <types/command_result.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>

namespace qmx::remote_actions {

struct IAction : uvo::IObject {
    UVO_DECLARE_IID(0xBF4341D0u);
    // `remoteSl` is the service's locator. The command's failures are exceptions.
    virtual qmx::CommandResult Exec(uvo::IServiceLocator* remoteSl) = 0;
    // Kept for the interface's layout; no caller here.
    virtual result_t Reserved0() { return 0; }
    virtual result_t Reserved1() { return 1; }

protected:
    ~IAction() = default;
};

} // namespace qmx::remote_actions
