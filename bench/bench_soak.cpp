// Soak of the main window's monitoring: a simulated fleet (1000 devices by
// default) watched for ZEDA_SOAK_MINUTES minutes (default 10) with the
// window's own ageing. Every minute a different tenth of the fleet falls
// silent (its rows grey and then go) and the tenth silenced before comes
// back, so rows keep being removed and added. The window's resident memory
// and row count are printed every minute; the growth after the first minute
// must stay within noise. The run is bounded and ends by itself. Run it
// inside a private network namespace (scripts/bench does): it broadcasts.
//
//   ZEDA_SOAK_MINUTES=2 ZEDA_SOAK_DEVICES=200 bench_soak

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/Fleet.h"
#include "tests/e2e/TestBed.h"
#include "ui/main/TFormZEDAPrincipal.h"
#include "ui/main/TListaEquipamentos.h"

using namespace zeda;

namespace {

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

// Resident set size of this process, in MB.
double rssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

std::vector<std::string> fleetAddresses(int count)
{
    std::vector<std::string> out;
    for (std::uint32_t host = 2; static_cast<int>(out.size()) < count; ++host) {
        if ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF) continue;
        out.push_back("10.78." + std::to_string(host >> 8) + "." + std::to_string(host & 0xFF));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int minutes = envInt("ZEDA_SOAK_MINUTES", 10);
    const int devices = envInt("ZEDA_SOAK_DEVICES", 1000);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const std::vector<std::string> addresses = fleetAddresses(devices);
    std::vector<std::string> withMask;
    for (const std::string& a : addresses)
        withMask.push_back(a + "/16");
    e2e::DeviceNamespace ns("10.78.0.1/16", withMask);
    e2e::SimulatedFleet fleet({}, {"--fleet", std::to_string(devices), "--subnet", "10.78.0.0/16", "--seed", "7"},
                              &ns);

    QTemporaryDir folder;
    OpcoesZEDA options;
    options.ArquivoConfig = folder.filePath(QStringLiteral("ZEDA.ini")).toStdString();
    options.PastaIdioma = folder.path();
    options.Localidade = QStringLiteral("pt_BR");
    TFormZEDAPrincipal window(options);
    window.show();
    if (!QTest::qWaitFor([&] { return window.recargas() >= 1; }, 60000)) {
        std::fprintf(stderr, "the window's first reload did not end\n");
        return 1;
    }
    auto* list = window.findChild<TListaEquipamentos*>(QStringLiteral("lstEquipamentos"));
    window.alternarMonitoramento();
    if (!window.monitorando()) {
        std::fprintf(stderr, "monitoring did not start\n");
        return 1;
    }

    std::printf("soak: %d devices, %d minute(s) of monitoring with ageing\n", devices, minutes);
    std::printf("minute 0: RSS %.1f MB, %d rows\n", rssMb(), list->topLevelItemCount());
    const int tenth = std::max(1, devices / 10);
    double first = 0;
    double highest = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        // The tenth silenced a minute ago answers again; the next falls silent.
        const int back = (minute - 2) * tenth;
        const int quiet = (minute - 1) * tenth;
        for (int i = 0; i < tenth; ++i) {
            if (back >= 0) fleet.Control("silent " + addresses[(back + i) % devices] + " off");
            fleet.Control("silent " + addresses[(quiet + i) % devices] + " on");
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000)
            QTest::qWait(100);
        const double rss = rssMb();
        if (minute == 1) first = rss;
        highest = std::max(highest, rss);
        std::printf("minute %d: RSS %.1f MB, %d rows\n", minute, rss, list->topLevelItemCount());
    }
    window.alternarMonitoramento();
    std::printf("soak: RSS after the first minute %.1f MB, highest %.1f MB, growth %.1f MB (goal: flat, within "
                "2 MB of noise; at most 60 MB)\n",
                first, highest, highest - first);
    return 0;
}
