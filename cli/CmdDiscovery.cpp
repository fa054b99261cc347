// discover, monitor and notifications.

#include <algorithm>
#include <deque>
#include <iostream>
#include <mutex>

#include "app/ColunasEquipamento.h"
#include "app/TextoNotificacao.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/SearchScope.h"
#include "cli/Session.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TNotificacaoVTR1.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// Combines the display texts that LinhaDe makes with the raw numbers in info. The keys double as
// the CSV header in line(), and forTable picks fields by them, so renaming one changes both
// outputs.
Record deviceRecord(const TInfoColetorVTR1& info)
{
    LinhaEquipamento linha = LinhaDe(info);
    // The COL_ constants are one higher than the index into SubItens, hence the "- 1" on each use;
    // the serial number is held apart, in NumSerie.
    const auto& s = linha.SubItens;
    // A report whose origin is the boot loader is given as model 1, whatever Info.Modelo holds.
    int modelo = info.Info.Origem == ORIGEM_BOOT_LOADER ? 1 : info.Info.Modelo;
    return {
        TextField("serial", "Nº Série", linha.NumSerie),
        NumberField("model", "Modelo", modelo),
        TextField("model_name", "Tipo", s[COL_TIPO - 1]),
        TextField("version", "Versão", s[COL_VERSAO - 1]),
        TextField("ip", "IP", info.EnderecoIP),
        NumberField("port", "Porta", info.Porta),
        TextField("mac", "MAC", s[COL_MAC - 1]),
        NumberField("hw_version", "Vs.Hw.", info.Info.VersaoHardware),
        NumberField("bl_version", "Vs.BL", info.Info.VersaoBootLoader),
        NumberField("cpu", "CPU", info.Info.CPU),
        TextField("cpu_name", "CPU", s[COL_CPU - 1]),
        TextField("server", "Servidor", s[COL_SERVIDOR - 1]),
        TextField("mask", "NetMask", s[COL_MASCARA - 1]),
        TextField("gateway", "Gateway", s[COL_GATEWAY - 1]),
        BoolField("boot_loader", "Boot loader", info.EmBootLoader),
        BoolField("secure_answer", "Seguro", info.RespondeuSeguro),
        BoolField("default_key", "Chave padrão", info.ChavePadrao),
    };
}

// The table shows the address text as the device list does, instead of the
// separate IP, port and numeric code columns of JSON and CSV.
Record forTable(const TInfoColetorVTR1& info, Record r)
{
    LinhaEquipamento linha = LinhaDe(info);
    Record out;
    for (auto& f : r) {
        // Nothing is lost for the reader: model_name and cpu_name stay, and the port gives way to
        // the address text put in the "ip" field below.
        if (f.key == "model" || f.key == "port" || f.key == "cpu") continue;
        if (f.key == "ip") {
            f.header = "IP";
            f.text = linha.SubItens[COL_IP - 1];
        }
        // Boolean fields carry the word "true" or another text up to here; only the table turns
        // them into translated words, so JSON and CSV do not vary with the language.
        if (f.boolean) f.text = Translated(f.text == "true" ? "sim" : "não");
        out.push_back(std::move(f));
    }
    return out;
}

Record present(const GlobalOptions& opts, const TInfoColetorVTR1& info)
{
    Record r = deviceRecord(info);
    return opts.format == OutputFormat::Table ? forTable(info, std::move(r)) : r;
}

// Sort order for runDiscover. Serial numbers may repeat, because duplicates are merged by address
// and port only, so address and then port break the tie.
bool serialLess(const TInfoColetorVTR1& a, const TInfoColetorVTR1& b)
{
    if (a.Info.NumSerie != b.Info.NumSerie) return a.Info.NumSerie < b.Info.NumSerie;
    Ipv4 ia = 0, ib = 0;
    TextoParaIP(a.EnderecoIP, ia);
    TextoParaIP(b.EnderecoIP, ib);
    if (ia != ib) return IPNumerico(ia) < IPNumerico(ib);
    return a.Porta < b.Porta;
}

int runDiscover(const GlobalOptions& given, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (!args.empty()) throw UsageError(Tr("discover não aceita argumentos", "discover takes no arguments"));
    const GlobalOptions opts = WithStoredSearch(given);
    TComunicadorVTR1& com = OpenCommunicator(opts);
    std::vector<TInfoColetorVTR1> found;
    try {
        // The callback changes found without a lock, so this relies on Descobrir making its calls
        // one at a time and having finished them when it returns.
        com.Descobrir([&](const TInfoColetorVTR1& info) {
            // A device may be reported again (its secured answer came later):
            // keep the latest report of each address and port.
            auto it = std::find_if(found.begin(), found.end(), [&](const TInfoColetorVTR1& f) {
                return f.EnderecoIP == info.EnderecoIP && f.Porta == info.Porta;
            });
            if (it != found.end()) {
                *it = info;
            } else {
                found.push_back(info);
            }
        });
    } catch (...) {
        // The communicator is released on failure as well, and the exception then goes on
        // unchanged to the caller.
        TComunicadorVTR1::Liberar();
        throw;
    }
    TComunicadorVTR1::Liberar();
    // Sorting waits until all reports are in, as the callback keeps arrival order and replaces
    // repeated entries in place.
    std::sort(found.begin(), found.end(), serialLess);
    WriteRecords(std::cout, opts.format, found.size(), [&](std::size_t i) { return present(opts, found[i]); });
    // The count is written for the table only; in JSON or CSV it would be a stray line among the
    // data.
    if (opts.format == OutputFormat::Table) {
        std::cout << Format(Translated("%d equipamento(s)"), {static_cast<int>(found.size())}) << "\n";
    }
    // Finding nothing is not a failure: the hint goes to stderr, standard output keeps just the
    // empty result, and the command still returns 0.
    if (found.empty()) {
        // Where it looked, so that the user can tell what to add.
        std::cerr << Tr("Nenhum equipamento respondeu. Buscado em:", "No device answered. Searched:") << "\n";
        for (const std::string& line : SearchedPlaces(opts))
            std::cerr << "  " << line << "\n";
    }
    return 0;
}

// Reports and notifications arrive on other threads; the main thread prints
// them in arrival order.
template <typename T>
class HandOver {
public:
    void Push(T item)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_items.push_back(std::move(item));
    }
    // Empties the queue in one swap, so the lock is held briefly and the caller prints without
    // blocking Push. Returns an empty deque when nothing has arrived.
    std::deque<T> Take()
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::deque<T> out;
        out.swap(m_items);
        return out;
    }

private:
    // Guards m_items; both methods hold it for their whole access.
    std::mutex m_lock;
    std::deque<T> m_items;
};

// Formats one record at a time for output that has no known end, where WriteRecords gets a
// complete set. The caller owns headerDone and must pass the same variable on every call, or the
// CSV header would be repeated.
std::string line(const GlobalOptions& opts, const Record& r, bool& headerDone)
{
    if (opts.format == OutputFormat::Json) return JsonObject(r) + "\n";
    std::string text;
    if (!headerDone && opts.format == OutputFormat::Csv) {
        for (std::size_t i = 0; i < r.size(); ++i)
            text += (i ? "," : "") + r[i].key;
        text += "\n";
    }
    headerDone = true;
    const char* sep = opts.format == OutputFormat::Csv ? "," : "  ";
    for (std::size_t i = 0; i < r.size(); ++i) {
        std::string cell = r[i].text;
        // A cell with a comma or a quote is wrapped in quotes and its own quotes are doubled: a
        // "b", c becomes "a ""b"", c".
        if (opts.format == OutputFormat::Csv && cell.find_first_of(",\"") != std::string::npos) {
            std::string q = "\"";
            for (char c : cell)
                q += (c == '"') ? std::string("\"\"") : std::string(1, c);
            cell = q + "\"";
        }
        text += (i ? sep : "") + cell;
    }
    return text + "\n";
}

// Returns 0 for "no limit" when the option is absent. That cannot clash with a typed value, since
// the accepted range is 1 to 31,536,000 (365 days).
int secondsOption(std::vector<std::string>& args)
{
    auto s = TakeOption(args, "--seconds");
    return s ? ParseInt(*s, "seconds", 1, 86400 * 365) : 0;
}

int runMonitor(const GlobalOptions& given, std::vector<std::string>& args)
{
    // Taken out of args first; otherwise RejectUnknownOptions would still find --seconds there.
    int seconds = secondsOption(args);
    RejectUnknownOptions(args);
    if (!args.empty()) {
        throw UsageError(
            Tr("monitor não aceita argumentos além de --seconds", "monitor takes no arguments besides --seconds"));
    }
    const GlobalOptions opts = WithStoredSearch(given);
    InstallStopHandler();
    TComunicadorVTR1& com = OpenCommunicator(opts);
    HandOver<TInfoColetorVTR1> queue;
    // The callback holds a reference to queue and only pushes; formatting and printing stay in the
    // loop below, on this thread.
    com.DescobrirContinuamente([&](const TInfoColetorVTR1& info) { queue.Push(info); });
    auto start = std::chrono::steady_clock::now();
    auto nextRound = start + std::chrono::milliseconds(2000);
    bool headerDone = false;
    while (!StopRequested()) {
        for (auto& info : queue.Take())
            std::cout << line(opts, present(opts, info), headerDone) << std::flush;
        auto now = std::chrono::steady_clock::now();
        if (seconds > 0 && now - start >= std::chrono::seconds(seconds)) break;
        // The next round is counted from now and not from the missed time, so a slow loop causes
        // no burst: a round due at 4 s but run at 5 s is followed by one at 7 s.
        if (now >= nextRound) {
            com.RepetirDescoberta();
            nextRound = now + std::chrono::milliseconds(2000);
        }
        // Bounds both the delay before a queued report is printed and the overshoot of the time
        // limit to about 50 ms per turn.
        SleepUnlessStopped(std::chrono::milliseconds(50));
    }
    // The empty handler replaces the one that refers to queue before the last Take, so reports
    // queued since the loop's last pass are still printed.
    com.DescobrirContinuamente({});
    for (auto& info : queue.Take())
        std::cout << line(opts, present(opts, info), headerDone);
    TComunicadorVTR1::Liberar();
    return 0;
}

// Keeps 0x20 to 0x7E and writes other bytes as \xNN, so a line feed becomes \x0A. The backslash is
// escaped too, as \x5C, so that a literal one cannot be mistaken for an escape.
std::string printable(const std::string& bytes)
{
    std::string out;
    // Must be unsigned: a negative char would give a negative index into hex.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

Record notificationRecord(const TNotificacaoVTR1& n, const OpcoesTextoNotificacao& opcoes)
{
    // The texts the tests window's notification page shows for it.
    const TextoNotificacao shown = TextoDeNotificacao(n, opcoes);
    std::string card;
    static const char* hex = "0123456789ABCDEF";
    // Two hexadecimal digits per byte, in stored order: 0x3F, 0x0A gives 3F0A. With no card bytes
    // the field is an empty text.
    for (std::uint8_t b : n.BytesCartao) {
        card += hex[b >> 4];
        card += hex[b & 15];
    }
    return {
        TextField("ip", "IP", n.IP),
        NumberField("type", "Tipo", n.Tipo),
        TextField("text", "Texto", printable(n.Texto)),
        NumberField("value", "Valor", n.Valor),
        NumberField("reader", "Leitor", n.Leitor),
        NumberField("reader_kind", "TipoLeitor", n.TipoLeitor),
        NumberField("read_status", "StatusLeitura", n.StatusLeitura),
        NumberField("code16", "Codigo16", n.Codigo16),
        NumberField("code8", "Codigo8", n.Codigo8),
        TextField("card", "Cartão", card),
        TextField("kind", "Notificação", Translated(shown.Tipo)),
        TextField("detail", "Detalhe", shown.Detalhe),
    };
}

int runNotifications(const GlobalOptions& opts, std::vector<std::string>& args)
{
    int seconds = secondsOption(args);
    OpcoesTextoNotificacao texts;
    texts.FormatoCartaoAntigo = TakeSwitch(args, "--old-card-format");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: notifications ADDR [--seconds N] [--old-card-format]");
    DeviceAddress addr = ParseDeviceAddress(args[0]);
    InstallStopHandler();
    // Declared before conector so that it is destroyed after it: the handler set below refers to
    // this queue for as long as the connector lives.
    HandOver<NotificacaoPtr> queue;
    auto conector = Connect(opts, addr);
    // Set before Sincronizar, so a notification that arrives as soon as the device has
    // synchronised is already queued.
    conector->DefinirOnNotificacao([&](TConectorVTR1&, NotificacaoPtr n) { queue.Push(std::move(n)); });
    // A device sends its notifications to the console that synchronised with
    // it last.
    WithFallbackKey(opts, *conector, [&] { conector->Sincronizar(3, 1); });
    const std::string waiting =
        Tr("Sincronizado com %s; aguardando notificações.", "Synchronised with %s; waiting for notifications.");
    // Goes to stderr, leaving standard output to the records alone.
    std::cerr << Format(waiting, {TextoEndereco(addr.ip, addr.port)}) << "\n";
    // The time limit counts from here, so connecting and synchronising do not use it up.
    auto start = std::chrono::steady_clock::now();
    bool headerDone = false;
    while (!StopRequested()) {
        for (auto& n : queue.Take())
            std::cout << line(opts, notificationRecord(*n, texts), headerDone) << std::flush;
        if (seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds)) break;
        SleepUnlessStopped(std::chrono::milliseconds(50));
    }
    // The connector is ended first and the queue emptied afterwards, so notifications that came in
    // during the last wait are printed too.
    conector->Finalizar();
    for (auto& n : queue.Take())
        std::cout << line(opts, notificationRecord(*n, texts), headerDone);
    return 0;
}

}  // namespace

// Ties each command's words, usage and description to its handler. The usage of notifications is
// also typed in runNotifications, so a new option has to be added in both places.
void RegisterDiscoveryCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"discover", "discover",
                   Tr("descoberta única de todos os equipamentos nas redes locais, nas redes e portas adicionais e "
                      "nas do arquivo de configurações",
                      "one-shot discovery of every device on the local networks, the extra networks and ports, and "
                      "those of the settings file"),
                   runDiscover});
    out.push_back({"monitor", "monitor [--seconds N]",
                   Tr("descoberta contínua: uma linha por relato até ser interrompida ou passarem N segundos",
                      "continuous discovery: a line for every report until interrupted or N seconds pass"),
                   runMonitor});
    out.push_back({"notifications", "notifications ADDR [--seconds N] [--old-card-format]",
                   Tr("sincroniza com um equipamento e mostra cada notificação que ele envia, com o tipo e o "
                      "detalhe da página de notificações (--old-card-format: bytes do cartão como número de 32 bits)",
                      "synchronise with a device and print each notification it sends, with the type and detail "
                      "of the notification page (--old-card-format: card bytes as a 32-bit number)"),
                   runNotifications});
}

}  // namespace zeda::cli
