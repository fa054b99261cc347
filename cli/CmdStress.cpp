// zeda-cli stress: loads devices with a random stream of ordinary commands
// until the time given has passed or Ctrl-C, showing the counters every
// second as progress, then the counters of every device and their total.

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/ResumoStress.h"
#include "app/TesteStress.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// Uses the steady clock, so a change of the system's date or time during a run can't distort the
// elapsed time or the rates taken from it.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both texts take the values by position, so a reworded translation must keep its placeholders in
// this order. The seconds are cut to a whole number for display only: 3.9 shows as 3s, while
// ResumirStress still gets 3.9.
std::string progressLine(const ContagemStress& c, double seconds)
{
    const ResumoStress r = ResumirStress(c, seconds);
    return Format(Tr("%ds: %d comandos, %d OK, %d com erro (%d%%), %d retransmitidos (%d%%), %s comandos/s",
                     "%ds: %d commands, %d OK, %d failed (%d%%), %d retransmitted (%d%%), %s commands/s"),
                  {static_cast<long long>(seconds), c.Total, c.OK, c.Erros, r.PctErros, c.Retransmitidos,
                   r.PctRetransmitidos, r.Taxa});
}

// Builds one row of the final table, for a device or for the total. The command count is rebuilt
// as ok + errors and retransmissions stay out of it: 90 OK, 10 errors and 5 retransmitted make 100
// commands, not 105.
Record record(const std::string& address, std::uint32_t ok, std::uint32_t errors, std::uint32_t retransmitted,
              double seconds, bool switchedOff)
{
    const ResumoStress r = ResumirStress({ok + errors, ok, errors, retransmitted}, seconds);
    // The rate comes as ready-made text, so it goes in as a text field and is then marked as
    // numeric.
    Field rate = TextField("rate", Tr("Comandos/s", "Commands/s"), r.Taxa);
    rate.number = true;
    return {TextField("address", "Endereço", address),
            NumberField("ok", "OK", ok),
            NumberField("errors", "Erro", errors),
            NumberField("retransmitted", Tr("Retransmitidos", "Retransmitted"), retransmitted),
            rate,
            BoolField("switched_off", Tr("Desligado", "Switched off"), switchedOff)};
}

int runStress(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::string usage = "usage: stress ADDR... [--seconds N] [--threads-per-device N]";
    const auto secondsText = TakeOption(args, "--seconds");
    const auto threadsText = TakeOption(args, "--threads-per-device");
    // Must follow both TakeOption calls: they take the known options out of args, so an option
    // still there is unknown and what remains are addresses.
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError(usage);
    // 0 means that no limit was given; the loop then skips its time check and runs until Ctrl-C.
    const int seconds = secondsText ? ParseInt(*secondsText, "seconds", 1, 86400 * 365) : 0;
    const int threads = threadsText ? ParseInt(*threadsText, "threads per device", 1, 16) : 1;
    std::vector<std::string> addresses;
    for (const DeviceAddress& a : ParseDeviceAddresses(args))
        addresses.push_back(AddressText(a));

    // Installed before the load starts, so that an early Ctrl-C ends the loop and still leads to
    // Parar and the final counters.
    InstallStopHandler();
    // A device that does not take the password's key either (or does not
    // answer at all) is still loaded: its failures are what the run counts.
    TTesteStress test(nullptr, [&opts](const std::string& ip, std::uint16_t port) {
        const DeviceAddress addr{ip, port};
        try {
            return Connect(opts, addr);
        } catch (const EComunicadorVTR1&) {
            // Without --password a second attempt would only repeat the first, so the failure goes
            // straight to the caller.
            if (!opts.passwordGiven) throw;
        }
        // Retries on a copy, leaving the shared options as they were for later connections. If
        // this attempt fails too, its exception leaves the lambda.
        GlobalOptions plain = opts;
        plain.passwordGiven = false;
        return Connect(plain, addr);
    });
    test.Iniciar(addresses, threads);

    const auto start = std::chrono::steady_clock::now();
    auto nextReport = start + std::chrono::seconds(1);
    while (!StopRequested()) {
        const auto now = std::chrono::steady_clock::now();
        // Checked before the report, so with --seconds 10 the loop ends at 10 s without an interim
        // line; the last progress line is printed after the table.
        if (seconds > 0 && now - start >= std::chrono::seconds(seconds)) break;
        if (now >= nextReport) {
            if (ProgressShown()) std::cerr << progressLine(test.Totais(), secondsSince(start)) << std::endl;
            // Steps from the previous due time rather than from now, so delays don't add up: a
            // report made at 1.03 s is followed by one due at 2 s, with a sleep of 970 ms.
            nextReport += std::chrono::seconds(1);
        }
        SleepUnlessStopped(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(nextReport - now),
                                    std::chrono::milliseconds(1000)));
    }
    // Taken before Parar, so the time spent stopping doesn't lower the rates.
    const double elapsed = secondsSince(start);
    test.Parar();

    std::vector<Record> records;
    bool allOff = true;
    bool everyDeviceAnswered = true;
    // Read after Parar, so the rows show the counters and the switched-off state as the stop left
    // them.
    for (const ContagemDispositivo& d : test.PorDispositivo()) {
        records.push_back(record(d.Endereco, d.OK, d.Erros, d.Retransmitidos, elapsed, d.Desligado));
        allOff = allOff && d.Desligado;
        // One success is enough: 1 OK with 500 errors passes, 0 OK with 12 errors makes the run
        // return 1.
        everyDeviceAnswered = everyDeviceAnswered && d.OK > 0;
    }
    const ContagemStress total = test.Totais();
    records.push_back(record("total", total.OK, total.Erros, total.Retransmitidos, elapsed, allOff));
    WriteRecords(std::cout, opts.format, records);
    if (ProgressShown()) std::cerr << progressLine(total, elapsed) << std::endl;
    // A device that never answered is a failure of the run; failures among
    // answers are what a stress run is there to count.
    return everyDeviceAnswered ? 0 : 1;
}

}  // namespace

void RegisterStressCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"stress", "stress ADDR... [--seconds N] [--threads-per-device N]",
                   Tr("carrega os equipamentos com comandos aleatórios até passarem N segundos ou Ctrl-C, mostrando "
                      "os contadores a cada segundo como progresso; no fim desliga as saídas e mostra sucessos, "
                      "erros e retransmissões de cada equipamento",
                      "load the devices with random commands until N seconds pass or Ctrl-C, showing the counters "
                      "every second as progress; at the end switch the outputs off and print each device's "
                      "successes, failures and retransmissions"),
                   runStress});
}

}  // namespace zeda::cli
