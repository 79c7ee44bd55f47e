#pragma once
// The host's process manager, reading /proc.

#include <uvo/process_manager.h>

#include <unistd.h>

namespace uvo::host {

// One reference for the caller.
IProcessManager* CreateProcessManager();

} // namespace uvo::host
