// Time to send a firmware image by each path, each next to the floor the
// protocol allows on the same link, measured in the same run:
//   - boot-loader blocks: the engine's firmware step against the same blocks
//     sent by a bare UDP client (one 128-byte block per round trip);
//   - TFTP: the engine's firmware step against Debian's atftp writing the
//     same file to the same simulated boot loader;
//   - file upload: the engine's firmware step against pieces x the raw UDP
//     round trip to the device of a datagram as large as a piece.
// The devices sit in a namespace of their own behind a veth link. Run it
// inside a private network namespace (scripts/bench does).
//
//   bench_firmware [SIZE_KIB] [RUNS] [LIMIT_S]    (default 512 KiB, 3 runs, 120 s)
//
// ZEDA_BENCH_SIM_CPUS=LIST (a taskset CPU list) runs the simulator on those
// cores only, so that console and devices need not share theirs; run the bench
// itself under taskset on the others.
//
// A run still going at the limit is stopped; its pace up to then stands for
// the whole transfer.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CodigosAtualizacao.h"
#include "app/TThreadAtualizacao.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TReceptorVXS.h"
#include "protocol/wire/TComandoVTR1.h"
#include "support/Caminhos.h"
#include "tests/e2e/Fleet.h"
#include "tests/e2e/Process.h"
#include "tests/e2e/TestBed.h"

using namespace zeda;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kBlocksDevice = "10.78.1.1";
const char* const kTftpDevice = "10.78.1.2";
const char* const kUploadDevice = "10.78.1.3";
const char* const kRawBlocksDevice = "10.78.1.4";

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// When the firmware step ran, and the first and last progress reports of
// the transfer inside it.
class StepClock final : public IObservadorAtualizacao {
public:
    void NotificarEtapa(int etapa, int estado, const std::string&) override
    {
        if (etapa != ETAPA_ATUALIZAR_FIRMWARE) return;
        std::lock_guard<std::mutex> g(m_lock);
        if (estado == ESTADO_EXECUTANDO) m_start = Clock::now();
        if (estado != ESTADO_EXECUTANDO) {
            m_end = Clock::now();
            m_ok = estado == ESTADO_CONCLUIDO;
        }
    }
    void NotificarProgresso(int maximo, int posicao) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_firstProgress == Clock::time_point{}) m_firstProgress = Clock::now();
        m_lastProgress = Clock::now();
        if (maximo > 0) m_total = maximo;
        m_done = posicao;
    }
    void Perguntar(std::shared_ptr<TPergunta> pergunta) override { pergunta->Responder(true); }
    void NotificarFim(bool, const std::string&) override {}

    bool Ok() const { return m_ok; }
    double StepMs() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return ms((m_end == Clock::time_point{} ? Clock::now() : m_end) - m_start);
    }
    double TransferMs() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return ms(m_lastProgress - m_firstProgress);
    }
    int Done() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_done;
    }
    int Total() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_total;
    }

private:
    mutable std::mutex m_lock;
    Clock::time_point m_start, m_end, m_firstProgress, m_lastProgress;
    bool m_ok = false;
    int m_done = 0;
    int m_total = 0;
};

struct EngineRun {
    bool ok = false;
    bool finished = false;  // false: stopped at the time limit
    double stepMs = 0;
    double transferMs = 0;
    int done = 0;  // progress reached, in the path's own units
    int total = 0;
};

// Runs one update; a run still going after `limit` is aborted, and what it
// reached by then is reported.
EngineRun runEngine(const std::string& ip, const std::string& serial, const std::string& model, const std::string& file,
                    std::chrono::seconds limit)
{
    ParametrosAtualizacao p;
    p.NumSerie = serial;
    p.IP = ip;
    p.ArquivoFirmware = file;
    p.FamiliaTFTP = EhFamiliaTFTP(model);
    p.FamiliaArquivos = EhFamiliaArquivos(model);
    StepClock clock;
    TThreadAtualizacao worker(p, clock);
    worker.Iniciar();
    EngineRun run;
    run.finished = worker.AguardarFim(limit);
    if (!run.finished) {
        worker.Abortar();
        worker.AguardarFim();
    }
    const ResultadoAtualizacao r = worker.Resultado();
    // Every run after the first sends the version the device already has: the
    // engine calls that unchanged, and the transfer is measured all the same.
    run.ok = run.finished && clock.Ok() && (!r.Falhou || r.Desfecho == DesfechoAtualizacao::Inalterado);
    run.stepMs = clock.StepMs();
    run.transferMs = clock.TransferMs();
    run.done = clock.Done();
    run.total = clock.Total();
    return run;
}

class RawSocket {
public:
    RawSocket(const char* ip, std::uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, ip, &to.sin_addr);
        connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        timeval tv{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawSocket() { close(m_fd); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    // Sends and waits for one answer; its length, or -1.
    long Exchange(const Bytes& request, std::uint8_t* answer, std::size_t room)
    {
        send(m_fd, request.data(), request.size(), 0);
        return recv(m_fd, answer, room, 0);
    }

private:
    int m_fd = -1;
};

struct RawBlocks {
    bool ok = false;
    double totalMs = 0;
    std::vector<double> roundTrips;
};

// The block transfer with nothing but a socket: each block goes as soon as
// the boot loader names it.
RawBlocks rawBlockTransfer(const std::string& image)
{
    const std::size_t blocks = image.size() / 128;
    RawSocket s(kRawBlocksDevice, 5546);
    RawBlocks out;
    std::uint8_t answer[64];
    std::size_t k = 0;
    const auto t0 = Clock::now();
    while (k < blocks) {
        TComandoVTR1 cmd(k == 0 ? 1 : 3, 10);
        cmd.AdicionarBytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(image.data()) + k * 128, 128));
        const auto t = Clock::now();
        const long n = s.Exchange(cmd.Serializar(), answer, sizeof answer);
        if (n < 4) return out;
        out.roundTrips.push_back(ms(Clock::now() - t));
        if (answer[2] == 4) break;  // the image is complete
        if (answer[2] != 2 || n < 6) return out;
        k = static_cast<std::size_t>(answer[4] | (answer[5] << 8));
    }
    out.totalMs = ms(Clock::now() - t0);
    out.ok = true;
    return out;
}

// Round trips of a datagram of `size` bytes: the clear version request, its
// room after the header filled with zeros (the device reads no parameters).
std::vector<double> rawRoundTrips(const char* ip, int count, std::size_t size)
{
    RawSocket s(ip, 5546);
    Bytes request = {0x10, 0x00, 0x01, 0x00};
    request.resize(std::max(request.size(), size), 0);
    std::vector<double> out;
    std::uint8_t answer[512];
    for (int i = 0; i < count; ++i) {
        const auto t = Clock::now();
        if (s.Exchange(request, answer, sizeof answer) > 0) out.push_back(ms(Clock::now() - t));
    }
    return out;
}

std::uint32_t pieceSize(const char* ip)
{
    TConectorVTR1 c(ip, 5546);
    c.Iniciar();
    c.IniTrans();
    const std::uint32_t p = c.Receptor().TamanhoPedaco();
    c.FimTransf();
    c.Finalizar();
    return p;
}

// `runFloors`, when given, holds the floor measured right after each run:
// each run is shown against its own as well. `goal` follows the median.
void report(const char* path, const std::vector<EngineRun>& runs, double floorMs, const char* floorText,
            const char* goal, const std::vector<double>& runFloors = {})
{
    std::vector<double> step, transfer;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const EngineRun& r = runs[i];
        if (r.ok && i < runFloors.size() && runFloors[i] > 0) {
            std::printf("%-7s run %zu: step %8.1f ms, %s %8.1f ms: %.2fx\n", path, i + 1, r.stepMs, floorText,
                        runFloors[i], r.stepMs / runFloors[i]);
        }
        if (r.ok) {
            step.push_back(r.stepMs);
            transfer.push_back(r.transferMs);
        } else if (!r.finished && r.done > 0) {
            // Stopped at the limit: the whole transfer at the pace it kept.
            std::printf("%-7s run stopped at the time limit after %.1f s, %d of %d sent: %.1f ms for the whole "
                        "at that pace\n",
                        path, r.transferMs / 1000, r.done, r.total, r.transferMs * r.total / r.done);
            step.push_back(r.transferMs * r.total / r.done);
            transfer.push_back(step.back());
        } else {
            std::printf("%-7s run FAILED\n", path);
        }
    }
    std::printf("%-7s firmware step median %8.1f ms (transfer %8.1f ms), %s %8.1f ms: %.2fx%s\n", path,
                median(step), median(transfer), floorText, floorMs, floorMs > 0 ? median(step) / floorMs : 0.0, goal);
}

// The simulator with control on its standard input; its messages are shown
// when a control command fails.
class Simulator {
public:
    Simulator(const e2e::DeviceNamespace& ns, const std::string& fleetFile)
        : m_process(ns.Inside(command(fleetFile)))
    {
        if (!m_process.WaitForLine("ready", std::chrono::seconds(20)))
            throw std::runtime_error("simulator did not start: " + m_process.Stderr());
    }
    void Control(const std::string& command)
    {
        m_process.WriteLine(command);
        auto answer = m_process.ReadLine(std::chrono::seconds(5));
        if (!answer || answer->rfind("ok", 0) != 0)
            throw std::runtime_error("simulator: " + command + ": " + answer.value_or("no answer") + "\n" +
                                     m_process.Stderr());
    }

private:
    static std::vector<std::string> command(const std::string& fleetFile)
    {
        std::vector<std::string> argv;
        if (const char* cpus = std::getenv("ZEDA_BENCH_SIM_CPUS"); cpus && *cpus)
            argv = {"/usr/bin/taskset", "-c", cpus};
        argv.insert(argv.end(), {ZEDA_DEVSIM_PATH, "--fleet-file", fleetFile, "--stdin-control"});
        return argv;
    }

    e2e::Process m_process;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t sizeKiB = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 512;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::chrono::seconds limit(argc > 3 ? std::atoi(argv[3]) : 120);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    e2e::ScratchFolder folder;
    // The engine's per-device files and the driver log go to the scratch folder.
    std::filesystem::create_directories(folder.Path("config"));
    std::filesystem::create_directories(folder.Path("logs"));
    setExecutablePathForTesting(folder.Path("bin/bench_firmware"));

    e2e::DeviceNamespace ns("10.78.0.1/16", {"10.78.1.1/16", "10.78.1.2/16", "10.78.1.3/16", "10.78.1.4/16"});
    const std::string fleetFile = folder.Path("fleet.txt");
    std::ofstream(fleetFile) << "ip=10.78.1.1 serial=9:0:0:1 model=VT-R1 version=1.00.31\n"
                                "ip=10.78.1.2 serial=9:0:0:2 model=VT-R3 version=1.00.31\n"
                                "ip=10.78.1.3 serial=9:0:0:3 model=ORIM40 version=1.00.31\n"
                                "ip=10.78.1.4 serial=9:0:0:4 model=VT-R1 version=1.00.31 mode=boot\n";
    Simulator fleet(ns, fleetFile);
    const std::size_t size = sizeKiB * 1024;
    const std::string image = folder.Path("fw.bin");
    e2e::MakeFirmware(image, "1.00.50", "", size);
    const std::string bytes = e2e::ReadWholeFile(image);
    std::printf("image %zu bytes; %d runs of each path\n", size, runs);

    // Boot-loader blocks.
    std::vector<EngineRun> blocks;
    std::vector<double> rawTotal, rawRtt, blockFloors;
    const std::size_t blockCount = size / 128;
    for (int i = 0; i < runs; ++i) {
        blocks.push_back(runEngine(kBlocksDevice, "9:0:0:1", "VT-R1", image, limit));
        // A run stopped at the limit leaves the device in its boot loader.
        if (!blocks.back().ok) fleet.Control(std::string("mode ") + kBlocksDevice + " app");
        RawBlocks raw = rawBlockTransfer(bytes);
        if (!raw.ok) std::printf("raw block transfer %d failed\n", i + 1);
        rawTotal.push_back(raw.totalMs);
        rawRtt.insert(rawRtt.end(), raw.roundTrips.begin(), raw.roundTrips.end());
        blockFloors.push_back(blockCount * median(raw.roundTrips));
    }
    std::printf("blocks: %zu blocks; raw client: transfer median %.1f ms, 128-byte round trip median %.1f us\n",
                blockCount, median(rawTotal), median(rawRtt) * 1000);
    report("blocks", blocks, blockCount * median(rawRtt), "blocks x raw round trip", " (goal: <= 1.20x)", blockFloors);

    // TFTP, against atftp on the same device in its boot loader.
    std::vector<EngineRun> tftp;
    std::vector<double> atftp;
    for (int i = 0; i < runs; ++i) {
        tftp.push_back(runEngine(kTftpDevice, "9:0:0:2", "VT-R3", image, limit));
        if (!tftp.back().ok) fleet.Control(std::string("mode ") + kTftpDevice + " app");
        fleet.Control(std::string("mode ") + kTftpDevice + " boot");
        const auto t = Clock::now();
        e2e::CommandResult r = e2e::RunCommand(
            {"/usr/bin/atftp", "--option", "blksize 512", "--put", "-l", image, "-r", "fw.bin", kTftpDevice, "69"});
        const double took = ms(Clock::now() - t);
        if (r.exitCode == 0) {
            atftp.push_back(took);
        } else {
            std::printf("atftp run %d failed (%d): %s\n", i + 1, r.exitCode, r.err.c_str());
        }
        fleet.Control(std::string("mode ") + kTftpDevice + " app");
    }
    std::vector<double> tftpStep;
    for (const auto& r : tftp)
        if (r.ok) tftpStep.push_back(r.stepMs);
    report("tftp", tftp, median(atftp), "atftp", "");
    if (median(tftpStep) > 0 && median(atftp) > 0) {
        std::printf("tftp    throughput %.0f kB/s, atftp %.0f kB/s: %.2fx atftp's (goal: >= 1.20x)\n",
                    size / median(tftpStep), size / median(atftp), median(atftp) / median(tftpStep));
    }

    // File upload. The floor, one round trip per piece of a datagram as
    // large as a piece, is measured after each run, as the blocks' is.
    const std::uint32_t piece = pieceSize(kUploadDevice);
    const std::size_t pieces = piece ? (size + piece - 1) / piece : 0;
    std::vector<EngineRun> upload;
    std::vector<double> rtt, rttSmall, uploadFloors;
    for (int i = 0; i < runs; ++i) {
        upload.push_back(runEngine(kUploadDevice, "9:0:0:3", "ORIM40", image, limit));
        if (!upload.back().ok) fleet.Control(std::string("restart ") + kUploadDevice);
        const std::vector<double> run = rawRoundTrips(kUploadDevice, 1000, piece);
        const std::vector<double> small = rawRoundTrips(kUploadDevice, 1000, 4);
        rtt.insert(rtt.end(), run.begin(), run.end());
        rttSmall.insert(rttSmall.end(), small.begin(), small.end());
        uploadFloors.push_back(pieces * median(run));
    }
    std::printf("upload: %zu pieces of %u bytes; raw round trip median %.1f us (%u-byte datagram), %.1f us (4-byte)\n",
                pieces, piece, median(rtt) * 1000, piece, median(rttSmall) * 1000);
    report("upload", upload, pieces * median(rtt), "pieces x raw round trip", " (goal: <= 1.20x)", uploadFloors);
    setExecutablePathForTesting("");
    return 0;
}
