// files ls, get, put, rm, mv, rebuild and lc: the file system of the devices
// that keep one, through the file-transfer session (IniTrans ... FimTransf).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "cli/Commands.h"
#include "app/ColunasEquipamento.h"
#include "cli/Language.h"
#include "app/ListagemDiretorio.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "app/SessaoTransferencia.h"
#include "protocol/TReceptorVXS.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// How long a base update may take, and how often Ctrl-C is looked at.
constexpr int REBUILD_LIMIT_MS = 10 * 60 * 1000;
// Each wait in runRebuild lasts at most this long, so Ctrl-C is noticed within about half a
// second. The whole limit of 600000 ms is then spent in some 1200 waits.
constexpr int REBUILD_STEP_MS = 500;

// The models with a file system: VT-R3, ORIM40, PAXEL, TIRSO and Helion.
bool hasFileSystem(int model)
{
    // The numbers are what ModeloEquipamento() returns. They are not one range: 6 lies between two
    // accepted models and is refused, so a test such as 3 to 8 would let a wrong model through.
    return model == 3 || model == 4 || model == 5 || model == 7 || model == 8;
}

// Every subcommand here gets its connector this way, so the model check runs before any transfer
// session is opened. The caller owns the result; when the model is refused, the exception destroys
// the connector on its way out.
std::unique_ptr<TConectorVTR1> connectFiles(const GlobalOptions& opts, const DeviceAddress& addr)
{
    // Ctrl-C cancels a transfer at its next piece instead of ending the
    // process in the middle of a session.
    InstallStopHandler();
    // The model is asked of the connector, so a device without a file system can only be refused
    // after connecting to it.
    auto c = Connect(opts, addr);
    const int model = c->ModeloEquipamento();
    if (!hasFileSystem(model)) {
        throw EComunicadorVTR1(
            Format(Tr("o %s não tem sistema de arquivos", "the %s has no file system"), {NomeModelo(model)}));
    }
    return c;
}

// The lambdas passed here capture the caller's locals by reference and leave their results there,
// and the callers read those as soon as this returns. op must therefore have run to its end by
// then. runRebuild is the one command that does not come through here.
template <typename Op> void inSession(TConectorVTR1& c, Op op)
{
    EmSessaoTransferencia(c, op);
}

// Shows the transfer's progress and turns Ctrl-C into a cancelled transfer.
class TransferProgress {
public:
    // Lives inside the session's lambda, around a single transfer. The connector must outlive it,
    // because the destructor uses the connector again.
    TransferProgress(TConectorVTR1& c, const std::string& caption) : m_line(std::cout)
    {
        m_line.Start(caption);
        // The callback holds this object's address, so it must be removed before the object dies.
        // Ctrl-C is looked at only when progress is reported, not between reports.
        c.DefinirOnProgresso([this](TConectorVTR1& sender, std::uint32_t done, std::uint32_t total) {
            m_line.Update(done, total);
            // m_cancelled lets the cancel request go out once, even if more progress arrives after
            // it.
            if (StopRequested() && !m_cancelled) {
                m_cancelled = true;
                sender.CancelarTransferencia();
            }
        });
        m_conector = &c;
    }
    // Runs on an exception too, so a failed transfer leaves no callback behind. The callback goes
    // first: an update after Finish would draw on a line already closed.
    ~TransferProgress()
    {
        m_conector->DefinirOnProgresso({});
        m_line.Finish();
    }
    // A copy would leave the connector's callback pointing at the first object. Deleting the copy
    // operations also keeps the class from being moved.
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    // Tells that a cancel was asked for through this object. It has to be read before the object
    // goes out of scope.
    bool Cancelled() const { return m_cancelled; }

private:
    ProgressLine m_line;
    TConectorVTR1* m_conector = nullptr;
    bool m_cancelled = false;
};

// The listing is gathered in memory during the session and parsed after it has ended, so the
// device is not held while the output is built.
int runLs(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: files ls ADDR");
    auto c = connectFiles(opts, ParseDeviceAddress(args[0]));
    std::ostringstream raw;
    inSession(*c, [&] { c->ListarDir(raw); });
    const std::string bytes = raw.str();
    // The span only points into bytes, which is why the stream's content is kept in a named string
    // while it is parsed.
    const DirectoryListing listing =
        ParseDirectoryListing(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<Record> records;
    for (const auto& e : listing.entries) {
        Record r = {TextField("name", "Nome", e.name), NumberField("size", "Tamanho", e.size)};
        // An entry without a date gets no such field at all, so records of one listing can have
        // two fields or three.
        if (e.modified) r.push_back(TextField("modified", "Data/hora", ModifiedText(*e.modified)));
        records.push_back(std::move(r));
    }
    WriteRecords(std::cout, opts.format, records);
    // The count is for people reading the table; in the other formats it would be stray text among
    // the records.
    if (opts.format == OutputFormat::Table) std::cout << records.size() << Tr(" arquivo(s)", " file(s)") << "\n";
    return 0;
}

int runGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2 && args.size() != 3) throw UsageError("usage: files get ADDR REMOTE [LOCAL]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string remote = args[1];
    // Without LOCAL the remote name is used unchanged as the local path, so a plain name lands in
    // the current directory.
    const std::string local = args.size() == 3 ? args[2] : remote;
    auto c = connectFiles(opts, addr);
    std::uint32_t received = 0;
    ResultadoDownload result = ResultadoDownload::Concluido;
    try {
        inSession(*c, [&] {
            TransferProgress progress(*c, "  " + remote);
            result = BaixarParaArquivo(*c, remote, local, received);
        });
    } catch (const EArquivoLocal& e) {
        // A local file that cannot be written is reported as a usage error, apart from the
        // communication errors of the device, which pass through here untouched.
        throw UsageError(Tr("não é possível gravar: ", "cannot write: ") + e.what());
    }
    // Anything that is neither complete nor absent is reported as cancelled. A new value of
    // ResultadoDownload would fall under that message too.
    if (result != ResultadoDownload::Concluido) {
        std::cerr << AddressText(addr) << ": "
                  << (result == ResultadoDownload::Ausente
                          ? Tr("o equipamento não tem o arquivo \"", "the device has no file \"") + remote + "\""
                          : Tr("cancelado", "cancelled"))
                  << "\n";
        return 1;
    }
    std::cout << AddressText(addr) << ": \"" << remote << "\" -> " << local << " (" << received << " bytes)\n";
    return 0;
}

int runPut(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2 && args.size() != 3) throw UsageError("usage: files put ADDR LOCAL [REMOTE]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string local = args[1];
    // Only the last part of the path is sent as the name: data/base.bin becomes base.bin.
    const std::string remote = args.size() == 3 ? args[2] : std::filesystem::path(local).filename().string();
    std::ifstream in(local, std::ios::binary);
    std::error_code ec;
    // The error_code form does not throw, so a missing file and a failed open end in the same
    // message below. Both are checked before connecting, so a bad path never reaches the device.
    const auto size = std::filesystem::file_size(local, ec);
    if (!in || ec) throw UsageError(Tr("não é possível ler \"", "cannot read \"") + local + "\"");
    // The size is passed on as 32 bits. 4294967295 bytes still fit; one more would turn into 0 in
    // the cast below.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw UsageError("\"" + local + Tr("\" é grande demais", "\" is too large"));
    }
    auto c = connectFiles(opts, addr);
    bool cancelled = false;
    inSession(*c, [&] {
        TransferProgress progress(*c, "  " + remote);
        c->EnviarArquivo(in, remote, static_cast<std::uint32_t>(size));
        // progress is destroyed at the end of this lambda, so its answer is copied out here for
        // the check after the session.
        cancelled = progress.Cancelled();
    });
    if (cancelled) {
        std::cerr << AddressText(addr) << ": " << Tr("cancelado", "cancelled") << "\n";
        return 1;
    }
    std::cout << AddressText(addr) << ": " << local << " -> \"" << remote << "\" (" << size << " bytes)\n";
    return 0;
}

int runRm(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: files rm ADDR NAME");
    auto c = connectFiles(opts, ParseDeviceAddress(args[0]));
    // No question is asked before deleting. The line below is reached only when nothing in the
    // session threw.
    inSession(*c, [&] { c->ApagArq(args[1]); });
    std::cout << Format(Tr("Arquivo \"%s\" excluído.", "File \"%s\" deleted."), {args[1]}) << "\n";
    return 0;
}

int runMv(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 3) throw UsageError("usage: files mv ADDR OLD NEW");
    auto c = connectFiles(opts, ParseDeviceAddress(args[0]));
    inSession(*c, [&] { c->RenArq(args[1], args[2]); });
    std::cout << "\"" << args[1] << "\" -> \"" << args[2] << "\"\n";
    return 0;
}

int runRebuild(const GlobalOptions& opts, std::vector<std::string>& args)
{
    // Taken out first, because RejectUnknownOptions would otherwise refuse it and the count of
    // arguments would be wrong.
    const bool incremental = TakeSwitch(args, "--incremental");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: files rebuild ADDR [--incremental]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    auto c = connectFiles(opts, addr);
    // The base update ends the session itself, as in the tests window: no
    // FimTransf after it.
    c->IniTrans();
    if (incremental) {
        c->AtuBaseInc();
    } else {
        c->AtuBase();
    }
    std::cout << AddressText(addr) << ": "
              << (incremental ? Tr("atualização incremental da base iniciada", "incremental base update started")
                              : Tr("atualização da base iniciada", "base update started"))
              << "\n"
              << std::flush;
    // The device is busy until it announces the end: a command sent before
    // that would have its new session closed under it by the end of this one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REBUILD_LIMIT_MS);
    // steady_clock keeps the limit right even if the system's time is changed during the wait.
    while (!StopRequested() && std::chrono::steady_clock::now() < deadline) {
        try {
            // The first argument is a mask with one bit for each kind of notification. An
            // exception here means not yet, and the loop waits again until the deadline.
            c->Receptor().AguardarNotificacao(1u << VXS_FIM_ATUALIZACAO, REBUILD_STEP_MS, "FimAtualizacao");
            std::cout << AddressText(addr) << ": " << Tr("atualização da base concluída", "base update finished")
                      << "\n";
            return 0;
        } catch (const EComunicadorVTR1&) {
        }
    }
    // Reached by Ctrl-C as well as by the time limit; the exit code is 1 for both.
    std::cerr << AddressText(addr) << ": "
              << Tr("o equipamento não anunciou o fim da atualização da base",
                    "the device did not announce the end of the base update")
              << "\n";
    return 1;
}

// Reads the counters the connector holds at that moment. runLc uses it for the progress lines and
// again for the result.
std::string lcCounters(TConectorVTR1& c)
{
    return Format(Tr("%d templates, %d erros (%d%%)", "%d templates, %d errors (%d%%)"),
                  {c.TemplatesAceitos(), c.TemplatesRecusados(), c.PercentualLC()});
}

int runLc(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto format = TakeOption(args, "--lc-format");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: files lc ADDR [--lc-format 0|1]");
    // Format 0 is the default, and the range 0 to 1 keeps the cast to 16 bits from losing
    // anything.
    const int lcFormat = format ? ParseInt(*format, "LC format", 0, 1) : 0;
    auto c = connectFiles(opts, ParseDeviceAddress(args[0]));
    bool finished = false;
    inSession(*c, [&] {
        c->GerarLC(static_cast<std::uint16_t>(lcFormat));
        // The counters while it runs are progress; the last ones the result.
        if (ProgressShown()) std::cerr << Tr("Gerando arquivo...", "Generating file...") << "\n" << std::flush;
        // A stop request is tested first, so finished stays false and the command ends with 1.
        // When the poll reports the end, the body is skipped and the final counters appear only in
        // the result.
        while (!StopRequested() && !(finished = c->FimGerarLC(1000))) {
            if (ProgressShown()) std::cerr << lcCounters(*c) << "\n" << std::flush;
        }
    });
    // Printed after a cancel too, to show how far the generation got.
    std::cout << lcCounters(*c) << "\n";
    if (!finished) {
        std::cerr << AddressText(ParseDeviceAddress(args[0])) << ": " << Tr("cancelado", "cancelled") << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// The help texts go through Tr while the entries are built, so the language has to be chosen
// before this is called. Each usage string is repeated in its command's UsageError, and the two
// must be changed together.
void RegisterFileCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"files ls", "files ls ADDR",
                   Tr("lista os arquivos de um equipamento com sistema de arquivos (VT-R3, ORIM40, PAXEL, TIRSO, "
                      "Helion)",
                      "list the files of a device with a file system (VT-R3, ORIM40, PAXEL, TIRSO, Helion)"),
                   runLs});
    out.push_back({"files get", "files get ADDR REMOTE [LOCAL]",
                   Tr("baixa um arquivo do equipamento", "download a file of the device"), runGet});
    out.push_back({"files put", "files put ADDR LOCAL [REMOTE]",
                   Tr("envia um arquivo ao equipamento", "upload a file to the device"), runPut});
    out.push_back({"files rm", "files rm ADDR NAME",
                   Tr("exclui um arquivo do equipamento", "delete a file of the device"), runRm});
    out.push_back({"files mv", "files mv ADDR OLD NEW",
                   Tr("renomeia um arquivo do equipamento", "rename a file of the device"), runMv});
    out.push_back({"files rebuild", "files rebuild ADDR [--incremental]",
                   Tr("reconstrói a base de digitais a partir dos arquivos de base enviados",
                      "rebuild the fingerprint base from the base files uploaded"),
                   runRebuild});
    out.push_back({"files lc", "files lc ADDR [--lc-format 0|1]",
                   Tr("gera o arquivo LC, mostrando os contadores de templates até terminar",
                      "generate the LC file, showing the template counters until it is done"),
                   runLc});
}

}  // namespace zeda::cli
