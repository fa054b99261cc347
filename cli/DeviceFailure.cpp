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

// What one discovery learnt of the device at this address, one entry per
// port it answered on.
std::vector<TInfoColetorVTR1> discovered(const GlobalOptions& opts, const DeviceAddress& addr)
{
    std::vector<TInfoColetorVTR1> found;
    try {
        TComunicadorVTR1& com = OpenCommunicator(WithStoredSearch(opts));
        com.Descobrir([&](const TInfoColetorVTR1& info) {
            if (info.EnderecoIP != addr.ip) return;
            auto same = std::find_if(found.begin(), found.end(),
                                     [&](const TInfoColetorVTR1& f) { return f.Porta == info.Porta; });
            if (same == found.end()) {
                found.push_back(info);
            } else {
                *same = info;  // a later report of a device knows more of it
            }
        });
    } catch (const std::exception&) {
        // The hint is a courtesy: a discovery that cannot run gives none.
    }
    return found;
}

// Whether a sealed request (the clock, a sequenced command under the key a
// command would use) is answered now: after a time-out of the same request, an answer means
// datagrams were lost rather than a key refused.
bool answersSealedNow(const GlobalOptions& opts, const DeviceAddress& addr)
{
    GlobalOptions quick = opts;
    quick.timeoutMs = opts.timeoutMs > 0 ? std::min(opts.timeoutMs, PROBE_TIMEOUT_MS) : PROBE_TIMEOUT_MS;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto c = Connect(quick, addr);
            c->LerRelogio();
            c->Finalizar();
            return true;
        } catch (const EComunicadorVTR1&) {
        }
    }
    return false;
}

// A device that answers clear requests but not this command.
std::string sealedReason(const GlobalOptions& opts, const DeviceAddress& addr)
{
    if (answersSealedNow(opts, addr)) {
        return Tr("não respondeu a tempo, mas responde agora: datagramas se perderam no caminho (tente de novo, ou "
                  "aumente --retries / --timeout)",
                  "did not answer in time, but answers now: datagrams were lost on the way (try again, or raise "
                  "--retries / --timeout)");
    }
    const std::vector<TInfoColetorVTR1> found = discovered(opts, addr);
    auto here = std::find_if(found.begin(), found.end(),
                             [&](const TInfoColetorVTR1& f) { return f.Porta == addr.port && !f.EmBootLoader; });
    // A device that cannot open a sealed request still answers it, with a
    // notice; no answer at all is a path that loses sealed datagrams.
    const bool lostSealed = here != found.end() && !here->RespondeuSeguro;
    const bool keyTaken = here != found.end() && here->ChavePadrao && !opts.passwordGiven;
    if (lostSealed || keyTaken) {
        return Tr("responde a pedidos em claro, mas as respostas cifradas não chegam: os datagramas cifrados se "
                  "perdem no caminho (não é a chave: um equipamento que recusa a chave responde com um aviso)",
                  "answers plain requests, but its sealed answers do not arrive: sealed datagrams are lost on the "
                  "way (not the key: a device that refuses a key answers with a notice)");
    }
    if (opts.passwordGiven) {
        return Tr("o equipamento recusou a chave da senha de --password (senha errada?)",
                  "the device refused the key of the --password given (wrong password?)");
    }
    return Tr("o equipamento recusou a chave padrão: está protegido por senha; informe-a com --password",
              "the device refused the default key: it is protected by a password; give it with --password");
}

std::string silentReason(const GlobalOptions& opts, const DeviceAddress& addr)
{
    std::string text = Format(Tr("não respondeu na porta %d", "did not answer on port %d"), {addr.port});
    std::vector<std::uint16_t> ports;
    std::vector<std::uint16_t> others;
    for (const TInfoColetorVTR1& f : discovered(opts, addr)) {
        ports.push_back(f.Porta);
        if (f.Porta != addr.port) others.push_back(f.Porta);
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
        return sealedReason(opts, addr);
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
