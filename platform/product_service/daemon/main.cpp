// The product service daemon: serves the service on its socket until SIGTERM or SIGINT.
//
//   zolm-product-service [--socket PATH] [--scenario FILE] [--flood COUNT:FIRST_DATE]
//
// With --flood, each SIGUSR2 records COUNT events at full speed, stored and pushed as the
// product's own are: the journal's and the notifications' types in turn, dated FIRST_DATE
// onwards one second apart, so that a reader can tell each one.
//
// Each SIGUSR1 records the scenario's next batch of cued events once a subscriber takes all
// of them, and says on standard output what became of it.

#include "scenario.h"
#include "service_core.h"
#include "socket_service.h"

#include "codec/event_codec.h"
#include "codec/json_io.h"

#include <types/product_constants.h>

#include <chrono>
#include <cstdint>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

namespace {

int Usage()
{
    std::cerr << "usage: zolm-product-service [--socket PATH] [--scenario FILE] [--flood COUNT:FIRST_DATE]\n";
    return 2;
}

struct Flood {
    std::uint64_t count = 0;
    std::int64_t firstDate = 0;
};

bool ParseFlood(const std::string& text, Flood& flood)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    try {
        flood.count = std::stoull(text.substr(0, colon));
        flood.firstDate = std::stoll(text.substr(colon + 1));
    } catch (const std::exception&) {
        return false;
    }
    return flood.count > 0;
}

void RunFlood(product_service::ServiceCore& core, const Flood& flood)
{
    namespace codec = uvo::remoting::codec;
    // Task state changes, detections, processed, saved to the storage, started, not started,
    // update errors, disinfected. The file and the detection (name, type) let the detections
    // and the disinfections become notifications, as the product's own do.
    static const std::uint32_t kTypes[] = {1, 6, 12, 17, 22, 24, 30, 9};
    codec::JsonParser parser;
    Json::Value value;
    std::string error;
    parser.Parse(R"({"id": 0, "type": 1, "severity": 4, "date": 0,
                     "fields": [[5, [15, "Scan_My_Computer"]], [8, [10, 2]], [12, [15, "ODS"]],
                                [0, [15, "/home/user/Downloads/flood.bin"]], [11, [15, "EICAR-Test-File"]],
                                [19, [9, 1]]]})",
                 value, error);
    const qmx::Event pattern = codec::DecodeEvent(value);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < flood.count; ++i) {
        qmx::Event event = pattern;
        event.type = kTypes[i % (sizeof(kTypes) / sizeof(kTypes[0]))];
        event.severity = event.type == 6 ? 1 : 4;
        event.date = flood.firstDate + static_cast<std::int64_t>(i);
        core.RecordEvent(std::move(event));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "flooded " << flood.count << " events in " << ms.count() << " ms" << std::endl;
}

void PushCuedBatch(product_service::ServiceCore& core)
{
    using Outcome = product_service::ServiceCore::CuedBatch;
    std::size_t number = 0;
    std::size_t size = 0;
    switch (core.PushNextCuedBatch(number, size)) {
    case Outcome::Pushed:
        std::cout << "cued batch " << number << " pushed: " << size << " events" << std::endl;
        break;
    case Outcome::NoSubscriber:
        std::cout << "cued batch " << number << " waits: no subscriber takes all of its " << size << " events"
                  << std::endl;
        break;
    case Outcome::NoneLeft:
        std::cout << "no cued batch left" << std::endl;
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string socketPath = qmx::paths::kServiceSocket;
    std::string scenarioPath;
    Flood flood;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--socket" || argument == "--scenario") && i + 1 < argc) {
            (argument == "--socket" ? socketPath : scenarioPath) = argv[++i];
        } else if (argument == "--flood" && i + 1 < argc && ParseFlood(argv[i + 1], flood)) {
            ++i;
        } else {
            return Usage();
        }
    }

    // Blocks of a megabyte and more (a large message's room, a large reply) are mapped one
    // by one and go back to the system when freed. By default the allocator moves that
    // bound up past the first such block freed, and then keeps them in its per-thread
    // arenas: a few users' large messages would leave their room behind for good.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);

    // Every thread inherits the mask, so the signals wait for the main thread's sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);
    if (flood.count)
        sigaddset(&stopSignals, SIGUSR2);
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
    for (;;) {
        if (sigwait(&stopSignals, &received) != 0)
            continue;
        if (received == SIGUSR1)
            PushCuedBatch(*core);
        else if (received == SIGUSR2)
            RunFlood(*core, flood);
        else
            break;
    }
    service.Stop();
    core->Stop();
    return 0;
}
