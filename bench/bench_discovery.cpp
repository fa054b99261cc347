// Discovery of large simulated fleets, the round trip of a sequenced command
// next to the raw UDP round trip on the same path, and the memory of
// zeda-cli discover. Run it inside a private network namespace (scripts/bench
// does): it broadcasts.
//
//   bench_discovery [DEVICES [RUNS [LARGE]]]    (defaults 1000, 20, 5000)
//
// DEVICES devices are discovered RUNS times; then one discovery of LARGE
// devices on a /16 (0 skips it).

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

// The addresses the simulator gives a generated fleet on A.B.0.0/16: from
// base + 2, skipping .0 and .255.
std::vector<std::string> fleetAddresses(const std::string& prefix, int count)
{
    std::vector<std::string> out;
    for (std::uint32_t host = 2; static_cast<int>(out.size()) < count; ++host) {
        if ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF) continue;
        out.push_back(prefix + std::to_string(host >> 8) + "." + std::to_string(host & 0xFF) + "/16");
    }
    return out;
}

struct Discovery {
    std::size_t found = 0;
    double totalMs = 0;
    double lastReportMs = 0;
    std::size_t withoutProbe = 0;  // reports of devices whose probe answer never came
};

// One one-shot discovery in this process; distinct addresses reported.
Discovery discoverOnce()
{
    TComunicadorVTR1& com = TComunicadorVTR1::Obter();
    std::vector<std::string> found;
    Clock::time_point lastReport;
    const auto t0 = Clock::now();
    lastReport = t0;
    std::size_t withoutProbe = 0;
    com.Descobrir([&](const TInfoColetorVTR1& info) {
        found.push_back(info.EnderecoIP);
        if (TManipuladorDescoberta::SemRespostaSegura(info)) ++withoutProbe;
        lastReport = Clock::now();
    });
    const auto total = Clock::now() - t0;
    TComunicadorVTR1::Liberar();
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return {found.size(), ms(total), ms(lastReport - t0), withoutProbe};
}

// A child's lines of output and its own peak resident memory (not that of
// other children, such as the simulator).
struct ChildRun {
    int exitCode = -1;
    long lines = 0;
    double peakMb = 0;
};

ChildRun runMeasured(const std::vector<std::string>& argv)
{
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    ChildRun r;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        r.lines += std::count(buf, buf + n, '\n');
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakMb = usage.ru_maxrss / 1024.0;
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const int devices = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const int large = argc > 3 ? std::atoi(argv[3]) : 5000;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The protocol's own phases: 100 ms, phase 1 of 250 ms, phase 2 of 150 ms.
    const double phasesMs = 100 + 250 + 150;
    {
        // The devices sit in a namespace of their own behind a veth link and
        // answer on their own port 5546, as on a technician's device network.
        e2e::DeviceNamespace ns("10.77.0.1/16", fleetAddresses("10.77.", devices));
        e2e::Process sim(ns.Inside({ZEDA_DEVSIM_PATH, "--fleet", std::to_string(devices), "--subnet",
                                    "10.77.0.0/16", "--seed", "5"}));
        if (!sim.WaitForLine("ready", std::chrono::seconds(20))) {
            std::fprintf(stderr, "simulator did not start: %s\n", sim.Stderr().c_str());
            return 1;
        }

        // 1. Repeated one-shot discoveries of the whole fleet, a second apart
        // as a user's Reloads are at the quickest.
        int complete = 0;
        std::vector<double> ratios;
        for (int run = 1; run <= runs; ++run) {
            const Discovery d = discoverOnce();
            if (static_cast<int>(d.found) == devices) ++complete;
            ratios.push_back(d.totalMs / phasesMs);
            std::printf("discovery %d: %zu of %d devices found (%zu without a probe answer); last report after "
                        "%.1f ms; ended after %.1f ms (%.2fx the phases)\n",
                        run, d.found, devices, d.withoutProbe, d.lastReportMs, d.totalMs, d.totalMs / phasesMs);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::sort(ratios.begin(), ratios.end());
        if (!ratios.empty()) {
            std::printf("discovery of %d devices: all found in %d of %d runs (goal: %d of %d); time %.2fx-%.2fx "
                        "(median %.2fx) the %.0f ms of the protocol's phases (goal: each <= 1.10x)\n",
                        devices, complete, runs, runs, runs, ratios.front(), ratios.back(), median(ratios),
                        phasesMs);
        }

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
            std::printf("round trip: sequenced command median %.1f us, raw UDP median %.1f us "
                        "(%.2fx; goal: <= 1.50x)\n",
                        ms5 * 1000, msRaw * 1000, msRaw > 0 ? ms5 / msRaw : 0.0);
        }
        TComunicadorVTR1::Liberar();

        // 3. Memory of zeda-cli discover: the same command where no device
        // answers (a namespace of its own with only loopback) gives what the
        // program needs before any device, its start; the run on the fleet
        // gives the peak.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const ChildRun start = runMeasured(
            {"/usr/bin/unshare", "--net", "/bin/sh", "-c",
             std::string("ip link set lo up && exec ") + ZEDA_CLI_PATH + " --no-settings --format csv discover"});
        const ChildRun peak = runMeasured({ZEDA_CLI_PATH, "--no-settings", "--format", "csv", "discover"});
        std::printf("zeda-cli discover: exit %d, %ld devices listed; RSS at start %.1f MB (no device answering), "
                    "peak %.1f MB with the fleet, +%.1f MB (goal: <= start + 2 MB)\n",
                    peak.exitCode, peak.lines - 1, start.peakMb, peak.peakMb, peak.peakMb - start.peakMb);
    }

    // 4. One discovery of a large fleet spread over a /16.
    if (large > 0) {
        // The first bed's link goes with its namespace, a moment after.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        e2e::DeviceNamespace ns("10.79.0.1/16", fleetAddresses("10.79.", large));
        e2e::Process sim(ns.Inside({ZEDA_DEVSIM_PATH, "--fleet", std::to_string(large), "--subnet", "10.79.0.0/16",
                                    "--seed", "6"}));
        if (!sim.WaitForLine("ready", std::chrono::seconds(60))) {
            std::fprintf(stderr, "simulator did not start: %s\n", sim.Stderr().c_str());
            return 1;
        }
        const Discovery d = discoverOnce();
        std::printf("discovery of %d devices on a /16: %zu found (goal: all; %zu without a probe answer) in %.1f ms; "
                    "last report after %.1f ms\n",
                    large, d.found, d.withoutProbe, d.totalMs, d.lastReportMs);
    }
    return 0;
}
