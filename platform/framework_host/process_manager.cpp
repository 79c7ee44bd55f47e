/*
 * Answers questions about processes from the Linux /proc file system. The manager's GetInformation
 * reads the process's status file once through ReadProcess and wraps the result in an object, so
 * what that object tells is a snapshot and does not follow the process.
 */
#include "process_manager.h"

#include "host_object.h"

#include <uvo/text/cast.h>

#include <fstream>
#include <sstream>
#include <string>

namespace uvo::host {
namespace {

class ProcessInformationObject final : public HostObject<IProcessInformation> {
public:
    explicit ProcessInformationObject(ProcessInformation information) : m_information(std::move(information)) {}
    result_t GetInformation(ProcessInformation& information) override
    {
        try {
            // The record holds a string, so copying it may throw.
            information = m_information;
            return sOk;
        } catch (...) {
            return errors::eOutOfMemory;
        }
    }

private:
    ProcessInformation m_information;
};

// What /proc tells of one process: its real user id and parent, its command name.
bool ReadProcess(std::uint32_t pid, ProcessInformation& information)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status)
        return false;
    information.pid = pid;
    bool haveUid = false;
    std::string line;
    // The first word of a line is the key, the next one the value. The Uid line carries four ids,
    // the real one first, and a single extraction takes just that.
    while (std::getline(status, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "Uid:")
            haveUid = static_cast<bool>(words >> information.uid);
        else if (key == "PPid:")
            words >> information.parentPid;
        else if (key == "Name:") {
            std::string name;
            words >> name;
            information.imagePath = text::Cast<types::string16_t>(name);
        }
    }
    // Only the user id is required; a missing parent or name leaves that member as the caller's
    // record had it.
    return haveUid;
}

class ProcessManagerObject final : public HostObject<IProcessManager> {
public:
    result_t GetCurrentProcessId(std::uint32_t* pid) override
    {
        if (!pid)
            return errors::eInvalidArgument;
        *pid = static_cast<std::uint32_t>(::getpid());
        return sOk;
    }
    result_t GetInformation(std::uint32_t pid, IProcessInformation** process) override
    {
        if (!process)
            return errors::eInvalidArgument;
        try {
            ProcessInformation information;
            // A pid without a status file, such as that of a process already gone, gives
            // eNotFound.
            if (!ReadProcess(pid, information))
                return errors::eNotFound;
            *process = new ProcessInformationObject(std::move(information));
            return sOk;
        } catch (...) {
            return errors::eUnexpected;
        }
    }
};

} // namespace

IProcessManager* CreateProcessManager() { return new ProcessManagerObject(); }

} // namespace uvo::host
