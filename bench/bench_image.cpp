// Image streams from many devices into one console, next to a raw UDP receive
// loop on the same path. Run it inside a private network namespace
// (scripts/bench does).
//
//   bench_image [DEVICES] [SECONDS]    (default 50 devices, 10 s)
//
// Raw: the devices are asked for frames nobody acknowledges, so they send a
// first pass and then resend on every silence; a plain socket on port 5548
// counts what reaches it. Console: every device streams 420 x 312 grey frames
// in continuous video with 1% of all datagrams lost, each connector's
// capture assembles them and acknowledges with the map; the run counts frames
// delivered whole, frames delivered incomplete or lost, the datagram rate and
// the console's resident memory over time.

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/TCapturadorVTR1.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "tests/e2e/Fleet.h"
#include "tests/e2e/TestBed.h"

using namespace zeda;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPiecesPerFrame = (420 * 312 + 511) / 512 + 1;  // with the header

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// CPU seconds this process has used, user and system.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// CPU seconds the whole machine has been busy (every core), from /proc/stat.
double machineBusySeconds()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
    return static_cast<double>(user + nice + system + irq + softirq) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Cores busy since the meter was made: this process's, and the whole
// machine's (the simulator and the kernel's softirqs too).
struct Carga {
    double processo = 0;
    double maquina = 0;
};

class MedidorCarga {
public:
    Carga Ler() const
    {
        const double decorrido = seconds(Clock::now() - m_inicio);
        return {(cpuSeconds() - m_processo) / decorrido, (machineBusySeconds() - m_maquina) / decorrido};
    }

private:
    Clock::time_point m_inicio = Clock::now();
    double m_processo = cpuSeconds();
    double m_maquina = machineBusySeconds();
};

std::vector<std::string> addresses(int count)
{
    std::vector<std::string> out;
    for (const std::string& a : e2e::AddressRange("10.78.1.1", count))
        out.push_back(a);
    return out;
}

std::vector<std::string> fleetLines(const std::vector<std::string>& ips, int dropPercent)
{
    std::vector<std::string> lines;
    int k = 1;
    for (const std::string& ip : ips) {
        lines.push_back("ip=" + ip + " serial=1:0:78:" + std::to_string(k++) +
                        " model=ORIM40 version=1.00.40 image=grey:420x312 drop=" + std::to_string(dropPercent));
    }
    return lines;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& ips)
{
    std::vector<std::string> out;
    for (const std::string& ip : ips)
        out.push_back(ip + "/16");
    return out;
}

class Contador final : public IReceptorImagem, public IReceptorVideo {
public:
    void ImagemRecebida(GrayImagePtr imagem, std::int32_t) override
    {
        if (imagem && imagem->Width == 312 && imagem->Height == 420) ++inteiros;
    }
    void QuadroRecebido(Bytes, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    std::atomic<long> inteiros{0};
};

// Datagrams that reach a plain socket on port 5548 in `duration`; `carga`
// receives the cores busy meanwhile.
double rawRate(const std::vector<std::string>& ips, e2e::SimulatedFleet& fleet, double duration, Carga& carga)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    // The console's own receive buffer, so both loops read the same path.
    int tamanho = TComunicadorVTR1::BUFFER_RECEPCAO_IMAGEM;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &tamanho, sizeof tamanho);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(PORTA_IMAGEM);
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // A clear version request tells each device where the console is.
    const std::uint8_t request[4] = {0x10, 0x00, 0x01, 0x00};
    for (const std::string& ip : ips) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(PORTA_COMANDOS);
        inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
        sendto(s, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fleet.Control("image all 1000");
    timeval tv{0, 100000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<std::uint8_t> buf(8192);
    long count = 0;
    const MedidorCarga medidor;
    const auto t0 = Clock::now();
    while (seconds(Clock::now() - t0) < duration) {
        if (recv(s, buf.data(), buf.size(), 0) > 0) ++count;
    }
    const double rate = count / seconds(Clock::now() - t0);
    carga = medidor.Ler();
    close(s);
    return rate;
}

}  // namespace

int main(int argc, char** argv)
{
    const int devices = argc > 1 ? std::atoi(argv[1]) : 50;
    const double duration = argc > 2 ? std::atof(argv[2]) : 10;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> ips = addresses(devices);
    e2e::DeviceNamespace ns("10.78.0.1/16", withPrefix(ips));

    double raw = 0;
    Carga cargaRaw;
    {
        e2e::SimulatedFleet fleet(fleetLines(ips, 0), {"--image-port", "5548"}, &ns);
        raw = rawRate(ips, fleet, duration, cargaRaw);
    }
    std::printf("raw receive loop: %.0f datagrams/s; cores busy: receiver %.2f, whole machine %.2f; receiver CPU "
                "%.1f us per datagram\n",
                raw, cargaRaw.processo, cargaRaw.maquina, raw > 0 ? cargaRaw.processo / raw * 1e6 : 0.0);

    e2e::SimulatedFleet fleet(fleetLines(ips, 1), {"--image-port", "5548"}, &ns);
    auto contador = std::make_shared<Contador>();
    std::vector<std::unique_ptr<TConectorVTR1>> conectores;
    for (const std::string& ip : ips) {
        auto c = std::make_unique<TConectorVTR1>(ip);
        c->DefinirTimeout(3000);
        c->Iniciar();
        c->LerVersao();
        c->Captura()->DefinirReceptorImagem(contador);
        conectores.push_back(std::move(c));
    }
    const long memoriaInicio = residentKb();
    // Devices already streaming keep the simulator busy: a start that times
    // out is asked again.
    int semVideo = 0;
    for (auto& c : conectores) {
        bool ligado = false;
        for (int tentativa = 0; tentativa < 3 && !ligado; ++tentativa) {
            try {
                c->CapturarVideo(VIDEO_CONTINUO_LIGAR);
                ligado = true;
            } catch (const std::exception&) {
            }
        }
        if (!ligado) ++semVideo;
    }
    if (semVideo > 0) std::printf("%d devices did not start their video\n", semVideo);
    const MedidorCarga medidor;
    const auto t0 = Clock::now();
    long memoriaMeio = 0;
    while (seconds(Clock::now() - t0) < duration) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (memoriaMeio == 0 && seconds(Clock::now() - t0) >= duration / 2) memoriaMeio = residentKb();
    }
    const double elapsed = seconds(Clock::now() - t0);
    const Carga carga = medidor.Ler();
    const long frames = contador->inteiros.load();
    const long memoriaFim = residentKb();
    for (auto& c : conectores) {
        try {
            c->CapturarVideo(VIDEO_CONTINUO_DESLIGAR);
        } catch (const std::exception&) {
        }
    }
    // Frames the devices started but never saw acknowledged whole (the one
    // in flight when video stopped aside).
    long started = 0;
    long completed = 0;
    for (const std::string& ip : ips) {
        const std::string shown = fleet.Control("show " + ip);
        auto field = [&](const std::string& key) {
            const auto at = shown.find(key + "=");
            return at == std::string::npos ? 0L : std::atol(shown.c_str() + at + key.size() + 1);
        };
        started += field("frames_started");
        completed += field("frames_completed");
    }
    for (auto& c : conectores)
        c->Finalizar();
    const double datagramRate = static_cast<double>(frames) * kPiecesPerFrame / elapsed;
    std::printf("console: %d devices, %.1f s, %ld frames whole (%.1f frames/s), about %.0f datagrams/s = %.2fx "
                "the raw rate (goal >= 0.9x)\n",
                devices, elapsed, frames, frames / elapsed, datagramRate, raw > 0 ? datagramRate / raw : 0.0);
    std::printf("cores busy: console %.2f, whole machine %.2f (of %ld); console CPU %.1f us per datagram\n",
                carga.processo, carga.maquina, sysconf(_SC_NPROCESSORS_ONLN),
                datagramRate > 0 ? carga.processo / datagramRate * 1e6 : 0.0);
    std::printf("frames started by the devices %ld, acknowledged whole %ld, not completed %ld (at most one in "
                "flight per device when video stopped; goal: no frame lost at 1%% loss)\n",
                started, completed, started - completed);
    std::printf("console resident memory: %ld kB at start, %ld kB halfway, %ld kB at the end (goal: flat)\n",
                memoriaInicio, memoriaMeio, memoriaFim);
    return 0;
}
