#pragma once
// What a command object answers: a message for the user and the service's code.

#include <uvo/result.h>

#include <string>

namespace qmx {

struct CommandResult {
    std::string message;   // UTF-8
    result_t code = 0;
};

} // namespace qmx
