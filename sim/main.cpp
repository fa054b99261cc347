// zeda-devsim: a fleet of simulated devices in one process, for end-to-end
// tests and demonstrations. Run it only inside a network namespace made for
// the run; see sim/README.md.

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "sim/device/Control.h"
#include "sim/device/ControlChannels.h"
#include "sim/device/Fleet.h"
#include "sim/device/FleetServer.h"
#include "sim/device/FirmwareImage.h"
#include "sim/device/FleetSpec.h"
#include "sim/device/UniqueFd.h"

using namespace zeda;
using namespace zeda::sim;

namespace {

// The defaults quoted here are plain text. The ones that take effect are the initial values of
// Options and of the structures inside it, so a change there must be repeated here.
const char* const kUsage =
    "usage: zeda-devsim [options]\n"
    "  --fleet-file PATH     devices described one per line (see sim/README.md)\n"
    "  --fleet N             generate N devices (added after the file's)\n"
    "  --subnet A.B.C.D/N    addresses of generated devices (default 127.0.0.0/8)\n"
    "  --seed S              varies generated models and versions, faults and noise (default 1)\n"
    "  --boot-loader PCT     share of generated devices in their boot loader (default 0)\n"
    "  --protected PCT       share of generated devices keyed from --password (default 0)\n"
    "  --password TEXT       password of protected generated devices (default senha)\n"
    "  --port P              device command port (default 5546)\n"
    "  --audio-port P        the devices' audio port (default 5547, 0 = none)\n"
    "  --image-port P        port the devices send frames from (default 0 = no images; devices use 5548)\n"
    "  --tftp-port P         boot loaders' TFTP server port (default 69, 0 = none)\n"
    "  --bind A.B.C.D        address the sockets bind to (default 0.0.0.0)\n"
    "  --delay MS --drop PCT --dup PCT   faults of every device\n"
    "  --spread MS           spread answers to broadcasts over MS milliseconds (default 0)\n"
    "  --resend-ms MS        notification resend interval (default 300)\n"
    "  --resend-count N      resends before a notification is given up (default 10)\n"
    "  --stdin-control       read control commands on standard input; its end quits\n"
    "  --control PATH        read control commands on a unix socket\n"
    "  --verbose             one line per datagram on standard error\n"
    "\n"
    "       zeda-devsim make-firmware --version V [--model M] --size BYTES --out PATH\n"
    "  writes a firmware image of the simulator's own format (see sim/README.md)\n";

// Settings as the command line gave them, or their defaults. The audio, image and TFTP ports may
// be 0 to mean none, whereas parseArgs refuses 0 for the command port.
struct Options {
    std::string fleetFile;
    int generate = 0;
    std::string subnet = "127.0.0.0/8";
    std::uint64_t seed = 1;
    int bootPercent = 0;
    int protectedPercent = 0;
    std::string password = "senha";
    std::uint16_t port = PORTA_COMANDOS;
    int audioPort = PORTA_AUDIO;
    int imagePort = 0;
    int tftpPort = 69;
    std::string bind = "0.0.0.0";
    FaultSettings faults;
    int spreadMs = 0;
    DeviceTiming timing;
    bool stdinControl = false;
    std::string controlPath;
    bool verbose = false;
};

// Throws a FleetError naming the flag when the text is no number or exceeds max. The limit also
// keeps the callers' narrowing casts exact: at most 65535 goes into a 16-bit port, at most 1 << 20
// into the int of --fleet.
std::uint64_t numberArg(std::string_view flag, std::string_view text, std::uint64_t max)
{
    std::uint64_t v = 0;
    if (!parseNumber(text, v) || v > max) throw FleetError(std::string(flag) + ": bad value " + std::string(text));
    return v;
}

// Reads the options from left to right, so a repeated option keeps its last value. The empty
// result stands for --help, which main turns into exit code 0; options before it have been checked
// by then, those after it are not looked at. Bad input leaves as a FleetError.
std::optional<Options> parseArgs(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Consumes an argument, so a branch may call it only once. For "--fleet 5" with i = 1 it
        // returns "5" and leaves i at 2, and the loop's own step then goes on to 3. The view stays
        // valid because argv outlives the parsing.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw FleetError(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return std::nullopt;
        } else if (a == "--fleet-file") {
            o.fleetFile = value();
        } else if (a == "--fleet") {
            o.generate = static_cast<int>(numberArg(a, value(), 1 << 20));
        } else if (a == "--subnet") {
            o.subnet = value();
        } else if (a == "--seed") {
            o.seed = numberArg(a, value(), UINT64_MAX);
        } else if (a == "--boot-loader") {
            o.bootPercent = static_cast<int>(numberArg(a, value(), 100));
        } else if (a == "--protected") {
            o.protectedPercent = static_cast<int>(numberArg(a, value(), 100));
        } else if (a == "--password") {
            o.password = value();
        } else if (a == "--port") {
            o.port = static_cast<std::uint16_t>(numberArg(a, value(), 65535));
            // numberArg checks only an upper limit, so 0 gets through it and has to be refused
            // here.
            if (o.port == 0) throw FleetError("--port: 0 is not a port");
        } else if (a == "--audio-port") {
            o.audioPort = static_cast<int>(numberArg(a, value(), 65535));
        } else if (a == "--image-port") {
            o.imagePort = static_cast<int>(numberArg(a, value(), 65535));
        } else if (a == "--tftp-port") {
            o.tftpPort = static_cast<int>(numberArg(a, value(), 65535));
        } else if (a == "--bind") {
            o.bind = value();
        } else if (a == "--delay") {
            o.faults.delayMs = static_cast<int>(numberArg(a, value(), 600000));
        } else if (a == "--drop") {
            o.faults.dropPercent = static_cast<int>(numberArg(a, value(), 100));
        } else if (a == "--dup") {
            o.faults.dupPercent = static_cast<int>(numberArg(a, value(), 100));
        } else if (a == "--spread") {
            o.spreadMs = static_cast<int>(numberArg(a, value(), 60000));
        } else if (a == "--resend-ms") {
            o.timing.resendIntervalMs = static_cast<int>(numberArg(a, value(), 600000));
        } else if (a == "--resend-count") {
            o.timing.maxResends = static_cast<int>(numberArg(a, value(), 100000));
        } else if (a == "--stdin-control") {
            o.stdinControl = true;
        } else if (a == "--control") {
            o.controlPath = value();
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            throw FleetError("unknown option " + std::string(a) + " (see --help)");
        }
    }
    return o;
}

// Devices of the file come first and generated ones after them, then the faults of the command
// line are laid over both. An empty result is an error, so run() has at least one device to add.
std::vector<DeviceProfile> buildProfiles(const Options& o)
{
    std::vector<DeviceProfile> profiles;
    if (!o.fleetFile.empty()) {
        std::ifstream in(o.fleetFile);
        if (!in) throw FleetError("cannot read " + o.fleetFile);
        try {
            profiles = parseFleetFile(in, o.port);
        } catch (const FleetError& e) {
            // The parser sees only a stream, so the file's name has to be put in front of its
            // message here.
            throw FleetError(o.fleetFile + ": " + e.what());
        }
    }
    if (o.generate > 0) {
        GenerateOptions g;
        g.count = o.generate;
        g.subnet = parseSubnet(o.subnet);
        g.seed = o.seed;
        g.port = o.port;
        g.bootLoaderPercent = o.bootPercent;
        g.protectedPercent = o.protectedPercent;
        g.password = o.password;
        std::vector<Ipv4> taken;
        taken.reserve(profiles.size());
        for (const DeviceProfile& p : profiles)
            taken.push_back(p.ip);
        for (DeviceProfile& p : generateFleet(g, taken))
            profiles.push_back(std::move(p));
    }
    if (profiles.empty()) throw FleetError("no devices: give --fleet-file and/or --fleet (see --help)");
    for (DeviceProfile& p : profiles) {
        // Only a nonzero option replaces the device's own setting, and each of the three is
        // decided separately. With --drop 10 alone, a device that has a 50 ms delay keeps that
        // delay and gets a drop of 10 percent.
        if (o.faults.delayMs) p.faults.delayMs = o.faults.delayMs;
        if (o.faults.dropPercent) p.faults.dropPercent = o.faults.dropPercent;
        if (o.faults.dupPercent) p.faults.dupPercent = o.faults.dupPercent;
    }
    return profiles;
}

// "make-firmware": writes an image and ends; no network involved.
int makeFirmwareFile(int argc, char** argv)
{
    FirmwareRecipe recipe;
    std::string out;
    // Tells a missing --size from an explicit --size 0, which recipe.size alone could not do.
    bool sized = false;
    // argv[1] is the command word itself, so options start at 2. They are read in pairs, the flag
    // at i and its value at i + 1, as every option of this command takes a value.
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) throw FleetError(std::string(a) + " needs a value");
        const std::string_view v = argv[++i];
        if (a == "--version") {
            recipe.version = v;
        } else if (a == "--model") {
            recipe.model = v;
        } else if (a == "--size") {
            recipe.size = static_cast<std::size_t>(numberArg(a, v, FIRMWARE_MAX_SIZE));
            sized = true;
        } else if (a == "--out") {
            out = v;
        } else {
            throw FleetError("make-firmware: unknown option " + std::string(a));
        }
    }
    if (recipe.version.empty() || !sized || out.empty()) {
        throw FleetError("make-firmware needs --version, --size and --out");
    }
    Bytes image;
    try {
        image = makeFirmware(recipe);
    } catch (const std::invalid_argument& e) {
        throw FleetError(std::string("make-firmware: ") + e.what());
    }
    // Opened only once the image exists: trunc empties an existing file, and a recipe refused
    // above must not cost the user the old one.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing writes out what the stream still buffers. Testing the stream afterwards therefore
    // catches a failed open, a failed write and a failed last flush in one place.
    file.close();
    if (!file) throw FleetError("make-firmware: cannot write " + out);
    return 0;
}

// SIGINT and SIGTERM arrive as readable data on a descriptor the loop watches.
UniqueFd signalDescriptor()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // signalfd delivers only signals that are blocked; left unblocked, SIGINT would end the
    // process by its default action before the loop could read it. Threads started later inherit
    // this mask. If it cannot be set, an empty UniqueFd is returned.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return UniqueFd();
    // Non-blocking because run() reads until no signal is left, and a blocking read would then
    // hang the loop.
    return UniqueFd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

// Builds the fleet, binds the sockets, opens the control channels, reports readiness and then
// loops until the server is stopped. Each object is declared after those its constructor takes, so
// it is destroyed before them; keep that order when adding one. Setup errors leave as exceptions,
// which main prints.
int run(const Options& o)
{
    // A control client that goes away must not end the fleet.
    struct sigaction ignore {};
    // A write to a closed socket or pipe then fails with EPIPE instead of killing the process.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    SystemClock clock;
    Fleet fleet(clock, o.timing);
    for (DeviceProfile& p : buildProfiles(o))
        fleet.add(std::move(p));

    ServerOptions so;
    if (!TextoParaIP(o.bind, so.bindAddress)) throw FleetError("--bind: not an address: " + o.bind);
    so.audioPort = o.audioPort;
    so.imagePort = o.imagePort;
    so.spreadMs = o.spreadMs;
    so.seed = o.seed;
    so.verbose = o.verbose;
    FleetServer server(fleet, clock, so);
    server.bind();
    // Port 0 leaves the TFTP server out. The default, 69, is below 1024, where binding ordinarily
    // takes a privilege, so this bind can fail although server.bind() succeeded.
    if (o.tftpPort > 0) {
        try {
            server.bindTftp(static_cast<std::uint16_t>(o.tftpPort));
        } catch (const std::system_error& e) {
            // Only devices of the TFTP models need it; the rest of the fleet works without.
            bool needed = false;
            for (std::size_t i = 0; i < fleet.size(); ++i)
                needed = needed || hasTftpBootLoader(fleet.at(i).profile().model);
            if (needed) throw;
            std::fprintf(stderr, "zeda-devsim: warning: no TFTP server: %s\n", e.what());
        }
    }

    const std::vector<Ipv4> foreign = server.foreignAddresses();
    if (!foreign.empty()) {
        std::fprintf(stderr,
                     "zeda-devsim: warning: %zu device address(es) are on no local interface (first %s); "
                     "their answers cannot be sent\n",
                     foreign.size(), IPParaTexto(foreign.front()).c_str());
    }

    UniqueFd signals = signalDescriptor();
    if (signals) {
        // The callback holds signals by reference, so that object must live as long as the loop
        // runs. Reading removes a pending signal; left unread, it would keep the descriptor
        // readable. With SIGINT and SIGTERM both pending, two reads succeed and the third fails
        // with EAGAIN, which ends the inner loop.
        server.watch(signals.get(), [&] {
            signalfd_siginfo info{};
            while (::read(signals.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                server.stop();
        });
    }
    ControlInterpreter interpreter(fleet, server);
    ControlChannels channels(server, interpreter);
    // Both channels may be open at once; they share the one interpreter.
    if (!o.controlPath.empty()) channels.listen(o.controlPath);
    if (o.stdinControl) channels.enableStdin();

    std::fprintf(stderr, "zeda-devsim: %zu devices, ports", fleet.size());
    for (std::uint16_t p : fleet.ports())
        std::fprintf(stderr, " %u", p);
    std::fprintf(stderr, "\n");
    // Printed after the sockets are bound and the control channels set up, so a program that
    // started this one can wait for the line before it sends anything. The flush is needed because
    // standard output is fully buffered on a pipe, where the word would otherwise stay while the
    // loop runs.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    // The stop is tested only between calls of runOnce, so one requested during a call takes
    // effect when that call returns.
    while (!server.stopped())
        server.runOnce(1000);

    const ServerStats& s = server.stats();
    std::fprintf(stderr,
                 "zeda-devsim: received %llu, sent %llu, dropped by faults %llu, send errors %llu, waited for room "
                 "%llu\n",
                 static_cast<unsigned long long>(s.received), static_cast<unsigned long long>(s.sent),
                 static_cast<unsigned long long>(s.dropped), static_cast<unsigned long long>(s.sendErrors),
                 static_cast<unsigned long long>(s.backlogged));
    return 0;
}

}  // namespace

// The first argument alone selects make-firmware; argc is tested first because argv[1] is null
// when there are no arguments. The exit code is 0 after a normal end, --help or a written image,
// and 2 after any std::exception, whose text goes to standard error.
int main(int argc, char** argv)
{
    try {
        if (argc > 1 && std::string_view(argv[1]) == "make-firmware") return makeFirmwareFile(argc, argv);
        const std::optional<Options> o = parseArgs(argc, argv);
        if (!o) return 0;
        return run(*o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeda-devsim: %s\n", e.what());
        return 2;
    }
}
