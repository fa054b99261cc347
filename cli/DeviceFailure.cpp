#include "cli/DeviceFailure.h"

#include <algorithm>
#include <memory>

#include "cli/Language.h"
#include "cli/SearchScope.h"
#include "cli/Session.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorBootLoader.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// A look-up after a time-out should not double the wait: one short schedule.
constexpr int PROBE_TIMEOUT_MS = 1000;

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The session layer's time-outs of a command or of the synchronisation.
bool isTimeout(const std::string& text)
{
    return text == "Timeout" || startsWith(text, "Timeout (cmd") || startsWith(text, "Timeout Sync") ||
           startsWith(text, "Timeout (Sync)");
}

enum class Probe { Application, BootLoader, Silent };

// Asks the device a clear request, which needs no key, and failing that its
// boot loader.
Probe probe(const GlobalOptions& opts, const DeviceAddress& addr)
{
    // A broadcast brings no answer back to wait for.
    if (addr.ip.empty()) return Probe::Silent;
    try {
        OpenCommunicator(opts);
        TConectorVTR1 c(addr.ip, addr.port);
        c.DefinirTimeout(opts.timeoutMs > 0 ? std::min(opts.timeoutMs, PROBE_TIMEOUT_MS) : PROBE_TIMEOUT_MS);
        c.Iniciar();
        Probe result = Probe::Silent;
        try {
            c.LerVersao();
            result = Probe::Application;
        } catch (const EComunicadorVTR1&) {
            try {
                c.BootLoader().LerInformacoesBootLoader();
                result = Probe::BootLoader;
            } catch (const EComunicadorVTR1&) {
            }
        }
        c.Finalizar();
        return result;
    } catch (const EComunicadorVTR1&) {
        return Probe::Silent;
    }
}

// The ports on which a discovery found a device at this address.
std::vector<std::uint16_t> discoveredPorts(const GlobalOptions& opts, const DeviceAddress& addr)
{
    std::vector<std::uint16_t> ports;
    try {
        TComunicadorVTR1& com = OpenCommunicator(WithStoredSearch(opts));
        com.Descobrir([&](const TInfoColetorVTR1& info) {
            if (info.EnderecoIP == addr.ip && std::find(ports.begin(), ports.end(), info.Porta) == ports.end())
                ports.push_back(info.Porta);
        });
    } catch (const std::exception&) {
        // The hint is a courtesy: a discovery that cannot run gives none.
    }
    return ports;
}

std::string silentReason(const GlobalOptions& opts, const DeviceAddress& addr)
{
    std::string text = Format(Tr("não respondeu na porta %d", "did not answer on port %d"), {addr.port});
    const std::vector<std::uint16_t> ports = discoveredPorts(opts, addr);
    std::vector<std::uint16_t> others;
    for (std::uint16_t p : ports) {
        if (p != addr.port) others.push_back(p);
    }
    if (!others.empty()) {
        const std::string other = addr.ip + ":" + std::to_string(others.front());
        return text +
               Format(Tr("; a descoberta o encontrou na porta %d: use %s", "; discovery found it on port %d: use %s"),
                      {others.front(), other});
    }
    if (ports.empty()) {
        return text + Tr("; a descoberta também não o encontrou: confira o endereço e, se o equipamento usa outra "
                         "porta, informe-a como IP:PORTA (e --port PORTA para a descoberta)",
                         "; discovery did not find it either: check the address and, if the device uses another port, "
                         "give it as IP:PORT (and --port PORT to discovery)");
    }
    // Discovery found it on this very port: it answers broadcasts but not
    // this command.
    return text + Tr(" (a descoberta o encontra nesta porta)", " (discovery finds it on this port)");
}

}  // namespace

std::string RefusalReason(const std::exception& e)
{
    const std::string text = e.what();
    // The status of a command, and that of a file-transfer operation.
    if (startsWith(text, "Status ") || startsWith(text, "Command status ")) {
        return Tr("o equipamento recusou o comando (", "the device refused the command (") + text + ")";
    }
    return Translated(text);
}

std::string FailureReason(const GlobalOptions& opts, const DeviceAddress& addr, const std::exception& e)
{
    const std::string text = e.what();
    if (!isTimeout(text)) return RefusalReason(e);
    switch (probe(opts, addr)) {
    case Probe::Application:
        // It answers clear requests but not sealed ones: the key is wrong.
        if (opts.passwordGiven) {
            return Tr("o equipamento recusou a chave da senha de --password (senha errada?)",
                      "the device refused the key of the --password given (wrong password?)");
        }
        return Tr("o equipamento recusou a chave padrão: está protegido por senha; informe-a com --password",
                  "the device refused the default key: it is protected by a password; give it with --password");
    case Probe::BootLoader:
        return Format(Tr("o equipamento está no boot loader e não atende comandos (zeda-cli bootloader leave %s)",
                         "the device is in its boot loader and takes no commands (zeda-cli bootloader leave %s)"),
                      {AddressText(addr)});
    case Probe::Silent:
        break;
    }
    return silentReason(opts, addr);
}

std::string DescribeFailure(const GlobalOptions& opts, const DeviceAddress& addr, const std::exception& e)
{
    return AddressText(addr) + ": " + FailureReason(opts, addr, e);
}

}  // namespace zeda::cli
