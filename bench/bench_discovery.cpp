// Discovery of a large simulated fleet and the round trip of a sequenced
// command next to the raw UDP round trip on the same path. Run it inside a
// private network namespace (scripts/bench does): it broadcasts.
//
//   bench_discovery [DEVICES]    (default 1000)

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "tests/e2e/Process.h"
#include "tests/e2e/TestBed.h"

using namespace zeda;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Round trip of the clear version request on a plain socket, without the
// console's machinery.
std::vector<double> rawRoundTrips(const char* ip, std::uint16_t port, int count)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, ip, &to.sin_addr);
    timeval tv{1, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const std::uint8_t request[4] = {0x10, 0x00, 0x01, 0x00};
    std::vector<double> out;
    std::uint8_t buf[512];
    for (int i = 0; i < count; ++i) {
        auto t0 = Clock::now();
        sendto(s, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (recv(s, buf, sizeof buf, 0) > 0) out.push_back(ms(Clock::now() - t0));
    }
    close(s);
    return out;
}

}  // namespace

// The addresses the simulator gives a generated fleet: from base + 2,
// skipping .0 and .255.
std::vector<std::string> fleetAddresses(int count)
{
    std::vector<std::string> out;
    for (std::uint32_t host = 2; static_cast<int>(out.size()) < count; ++host) {
        if ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF) continue;
        out.push_back("10.77." + std::to_string(host >> 8) + "." + std::to_string(host & 0xFF) + "/16");
    }
    return out;
}

int main(int argc, char** argv)
{
    const int devices = argc > 1 ? std::atoi(argv[1]) : 1000;
    // The devices sit in a namespace of their own behind a veth link and
    // answer on their own port 5546, as on a technician's device network.
    e2e::DeviceNamespace ns("10.77.0.1/16", fleetAddresses(devices));
    e2e::Process sim(ns.Inside({ZEDA_DEVSIM_PATH, "--fleet", std::to_string(devices), "--subnet", "10.77.0.0/16",
                                "--seed", "5"}));
    if (!sim.WaitForLine("ready", std::chrono::seconds(20))) {
        std::fprintf(stderr, "simulator did not start: %s\n", sim.Stderr().c_str());
        return 1;
    }

    // 1. One one-shot discovery of the whole fleet.
    TComunicadorVTR1& com = TComunicadorVTR1::Obter();
    std::vector<std::string> found;
    Clock::time_point lastReport;
    auto t0 = Clock::now();
    com.Descobrir([&](const TInfoColetorVTR1& info) {
        found.push_back(info.EnderecoIP);
        lastReport = Clock::now();
    });
    auto total = Clock::now() - t0;
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // The protocol's own phases: 100 ms, phase 1 of 250 ms (more while answers
    // keep coming), phase 2 of 150 ms.
    const double floorMs = 100 + 250 + 150;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("discovery: %zu of %d devices found; last report after %.1f ms; discovery ended after %.1f ms "
                "(%.2fx the %.0f ms of the protocol's phases)\n",
                found.size(), devices, ms(lastReport - t0), ms(total), ms(total) / floorMs, floorMs);

    // 2. Median round trip of a sequenced command next to the raw one, once
    // the fleet has worked off the discovery's burst.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const char* target = "10.77.0.2";
    {
        // Raw round trips before and after the sequenced ones, so a fleet
        // still busy with the discovery shows in the comparison.
        auto raw = rawRoundTrips(target, 5546, 1000);
        TConectorVTR1 conector(target, 5546);
        conector.Iniciar();
        std::vector<double> seq;
        for (int i = 0; i < 2000; ++i) {
            auto cmd = TConectorVTR1::NovoComando(12);
            cmd->AdicionarWord(3);
            auto t = Clock::now();
            auto r = conector.EnviarComando(std::move(cmd));
            seq.push_back(ms(Clock::now() - t));
        }
        conector.Finalizar();
        auto after = rawRoundTrips(target, 5546, 1000);
        raw.insert(raw.end(), after.begin(), after.end());
        double ms5 = median(seq), msRaw = median(raw);
        std::printf("round trip: sequenced command median %.1f us, raw UDP median %.1f us (%.2fx)\n", ms5 * 1000,
                    msRaw * 1000, msRaw > 0 ? ms5 / msRaw : 0.0);
    }
    TComunicadorVTR1::Liberar();

    // 3. Peak memory of zeda-cli discover of the fleet.
    {
        e2e::CommandResult r =
            e2e::RunCommand({ZEDA_CLI_PATH, "--format", "csv", "discover"});
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        long lines = std::count(r.out.begin(), r.out.end(), '\n') - 1;
        std::printf("zeda-cli discover: exit %d, %ld devices listed, peak memory of the children %.1f MB\n",
                    r.exitCode, lines, usage.ru_maxrss / 1024.0);
    }
    return 0;
}
