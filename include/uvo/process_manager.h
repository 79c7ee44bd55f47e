#pragma once
// The framework host's process manager: information about the processes of the system.

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/types/string.h>

#include <cstdint>

namespace uvo {

struct ProcessInformation {
    std::uint32_t pid = 0;
    std::uint32_t parentPid = 0;
    std::uint64_t startTime = 0;   // seconds since 1970
    types::string16_t imagePath;
    types::string16_t commandLine;
    types::string16_t userName;
    std::uint32_t uid = 0;         // the real user id
    std::uint32_t sessionId = 0;
};

struct IProcessInformation : IObject {
    UVO_DECLARE_IID(0x2A6C1E05u);
    virtual result_t GetInformation(ProcessInformation& information) = 0;

protected:
    ~IProcessInformation() = default;
};

struct IProcessManager : IObject {
    UVO_DECLARE_IID(0x476789DBu);
    virtual result_t GetCurrentProcessId(std::uint32_t* pid) = 0;
    virtual result_t GetInformation(std::uint32_t pid, IProcessInformation** process) = 0;

protected:
    ~IProcessManager() = default;
};

} // namespace uvo
