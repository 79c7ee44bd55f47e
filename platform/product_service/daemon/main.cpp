// The product service daemon: serves the service on its socket until SIGTERM or SIGINT.
//
//   zolm-product-service [--socket PATH] [--scenario FILE]

#include "scenario.h"
#include "service_core.h"
#include "socket_service.h"

#include <types/product_constants.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <pthread.h>
#include <signal.h>

namespace {

int Usage()
{
    std::cerr << "usage: zolm-product-service [--socket PATH] [--scenario FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string socketPath = qmx::paths::kServiceSocket;
    std::string scenarioPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--socket" || argument == "--scenario") && i + 1 < argc) {
            (argument == "--socket" ? socketPath : scenarioPath) = argv[++i];
        } else {
            return Usage();
        }
    }

    // Every thread inherits the mask, so the signals wait for the main thread's sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    product_service::ServiceState state;
    if (!scenarioPath.empty()) {
        std::string error;
        if (!product_service::LoadScenarioFile(scenarioPath, state, error)) {
            std::cerr << "zolm-product-service: scenario " << scenarioPath << ": " << error << "\n";
            return 1;
        }
    }

    auto core = product_service::ServiceCore::Create(std::move(state));
    product_service::SocketService service(core, socketPath,
                                           [](const std::string& text) { std::cerr << "zolm-product-service: " << text << "\n"; });
    const result_t started = service.Start();
    if (UVO_FAILED(started)) {
        std::cerr << "zolm-product-service: cannot listen on " << socketPath << ": 0x" << std::hex
                  << static_cast<std::uint32_t>(started) << " (" << uvo::result_code_message(started) << ")\n";
        core->Stop();
        return 1;
    }
    std::cout << "listening on " << socketPath << std::endl;

    int received = 0;
    while (sigwait(&stopSignals, &received) != 0) {
    }
    service.Stop();
    core->Stop();
    return 0;
}
