/*
 * Runs the device routines over one process-wide state that holds the connector, the TFTP client,
 * the clock, the log listener and the fallback key. A routine first points the connector at a
 * device with PrepararConectorDriver, then starts it, exchanges messages and stops it. Helpers
 * without an address parameter act on whichever device was prepared last, so that order matters.
 * The kept key survives restarts of the connector and is given again at each start, until another
 * device is prepared. The state's lock covers lookups and replacements, not the exchanges
 * themselves.
 */
#include "app/DriverEquipamento.h"

#include "app/RegistroDriver.h"
#include "protocol/TConectorBootLoader.h"
#include "support/Format.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace zeda {

namespace {

constexpr int kTentativasServidor = 10;
constexpr int kPausaServidorMs = 50;
constexpr int kCiclosInvocacao = 3;
// The limit holds for each cycle, so a device that stays silent through all three cycles costs up
// to 3 * 5000 = 15000 ms of waiting.
constexpr int kEsperaBootLoaderMs = 5000;
constexpr int kCiclosReset = 3;
constexpr int kEncerramentosPorCiclo = 6;
// With the 50 ms pause, one cycle of unanswered polls pauses 20 * 50 = 1000 ms in total, on top of
// the time each poll itself takes.
constexpr int kConsultasPorCiclo = 20;
constexpr int kPausaConsultaMs = 50;

// Everything the routines share. Set-up calls and routines take turns, so the
// lock only guards against a window reading while a worker prepares.
struct EstadoDriver {
    std::mutex lock;
    std::shared_ptr<IRelogio> relogio;
    std::function<void(const std::string&)> ouvinte;
    std::unique_ptr<TConectorVTR1> conector;
    // Has its own mutex, which PrepararConectorDriver takes while holding `lock`. Keep that order:
    // taking them the other way round elsewhere could deadlock.
    ChaveReserva chave;
    // With ultimaPorta, identifies the device prepared last; empty and 0 until the first
    // PrepararConectorDriver.
    std::string ultimoIP;
    std::uint16_t ultimaPorta = 0;
    std::unique_ptr<ClienteTftp> tftp;
};

EstadoDriver& estado()
{
    // A local static is built on first use, and the language makes that first construction safe
    // between threads.
    static EstadoDriver instancia;
    return instancia;
}

// Stops the driver connector when the routine leaves, however it leaves.
class ParadaDriver {
public:
    // With `ativa` false the guard does nothing, for a routine whose caller started the connector
    // and still needs it.
    explicit ParadaDriver(bool ativa = true) : m_ativa(ativa) {}
    ~ParadaDriver()
    {
        if (m_ativa) FinalizarConectorDriver();
    }
    ParadaDriver(const ParadaDriver&) = delete;
    ParadaDriver& operator=(const ParadaDriver&) = delete;

private:
    bool m_ativa;
};

// Sends the boot-loader invitation; a failure only brings in the fallback key
// (the device may have restarted before answering).
void convidarBootLoader()
{
    // Only communication errors are absorbed; any other exception goes on to the caller.
    try {
        ConectorDriver().InvocarBootLoader();
    } catch (const EComunicadorVTR1&) {
        AplicarChaveReservaDriver();
    }
}

}  // namespace

// ---------------------------------------------------------------- clock and log

void DefinirRelogioDriver(std::shared_ptr<IRelogio> relogio)
{
    EstadoDriver& e = estado();
    std::lock_guard g(e.lock);
    e.relogio = std::move(relogio);
}

IRelogio& RelogioDriver()
{
    EstadoDriver& e = estado();
    std::lock_guard g(e.lock);
    // A null clock is filled in here rather than in DefinirRelogioDriver, so setting null takes
    // effect at the next use.
    if (!e.relogio) e.relogio = RelogioSistema();
    // The reference is used after the lock is released. Replacing the clock meanwhile could
    // destroy it, which is why the clock is set before the routines run.
    return *e.relogio;
}

void PausaDriver(int ms)
{
    // RelogioDriver has already released the state's lock when Dormir begins, so a pause does not
    // block other users of the state.
    RelogioDriver().Dormir(ms);
}

void RegistrarRotina(std::string_view linha)
{
    RegistrarDriver(linha);
    // The listener is copied under the lock and called outside it. The mutex is not recursive, so
    // a listener that itself called OuvirRegistroDriver or RelogioDriver would otherwise deadlock.
    std::function<void(const std::string&)> ouvinte;
    {
        EstadoDriver& e = estado();
        std::lock_guard g(e.lock);
        ouvinte = e.ouvinte;
    }
    if (ouvinte) ouvinte(std::string(linha));
}

void OuvirRegistroDriver(std::function<void(const std::string& linha)> ouvinte)
{
    EstadoDriver& e = estado();
    std::lock_guard g(e.lock);
    e.ouvinte = std::move(ouvinte);
}

// ---------------------------------------------------------------- fallback key

bool ChaveReserva::Aplicar(TConectorVTR1& conector)
{
    const std::optional<Chave> chave = ChaveSenhaEquipamento();
    // Without a password a key kept earlier stays in place, and false only says that nothing was
    // given now.
    if (!chave) return false;
    {
        std::lock_guard g(m_lock);
        m_chave = chave;
    }
    // A stopped connector gets nothing here, but the key is already stored and Iniciar hands it
    // over at the next start.
    if (conector.Iniciado()) conector.DefinirChaveConector(ByteSpan(chave->data(), chave->size()));
    return true;
}

void ChaveReserva::Iniciar(TConectorVTR1& conector) const
{
    // The start comes first because the key is given only to a running connector. If starting
    // throws, the stored key is untouched and serves the next attempt.
    conector.Iniciar();
    std::optional<Chave> chave;
    {
        std::lock_guard g(m_lock);
        chave = m_chave;
    }
    if (chave) conector.DefinirChaveConector(ByteSpan(chave->data(), chave->size()));
}

void ChaveReserva::Esquecer()
{
    std::lock_guard g(m_lock);
    m_chave.reset();
}

bool ChaveReserva::TemChave() const
{
    std::lock_guard g(m_lock);
    return m_chave.has_value();
}

// ---------------------------------------------------------------- process-wide objects

TConectorVTR1& ConectorDriver()
{
    EstadoDriver& e = estado();
    std::lock_guard g(e.lock);
    if (!e.conector) {
        e.conector = std::make_unique<TConectorVTR1>();
        e.conector->DefinirEsvaziarFila(false);
    }
    return *e.conector;
}

void PrepararConectorDriver(const std::string& ip, std::uint16_t porta)
{
    // Fetched before the lock below is taken, because ConectorDriver locks the same non-recursive
    // mutex.
    TConectorVTR1& conector = ConectorDriver();
    EstadoDriver& e = estado();
    {
        std::lock_guard g(e.lock);
        if (ip != e.ultimoIP || porta != e.ultimaPorta) e.chave.Esquecer();
        e.ultimoIP = ip;
        e.ultimaPorta = porta;
    }
    conector.DefinirIP(ip);
    conector.DefinirPorta(porta);
}

void IniciarConectorDriver()
{
    estado().chave.Iniciar(ConectorDriver());
}

void FinalizarConectorDriver()
{
    ConectorDriver().Finalizar();
}

bool AplicarChaveReservaDriver()
{
    return estado().chave.Aplicar(ConectorDriver());
}

ClienteTftp& TFTPDriver()
{
    EstadoDriver& e = estado();
    std::lock_guard g(e.lock);
    if (!e.tftp) e.tftp = std::make_unique<ClienteTftp>();
    return *e.tftp;
}

void DefinirPortaTFTP(std::uint16_t porta)
{
    TFTPDriver().setPorta(porta);
}

void RegistrarProgressoTFTP(ReceptorProgressoTFTP receptor, const TThreadTerminavel* trabalhador)
{
    ClienteTftp& cliente = TFTPDriver();
    // Both callbacks are replaced on every call, so passing an empty receiver and null clears what
    // an earlier transfer registered.
    cliente.setProgresso(std::move(receptor));
    if (trabalhador != nullptr) {
        // The lambda holds a bare pointer: the worker must outlive this registration, or a call
        // with null must replace it first.
        cliente.setCancelar([trabalhador] { return trabalhador->DeveParar(); });
    } else {
        cliente.setCancelar({});
    }
}

// ---------------------------------------------------------------- routines

bool TentarLerVersao()
{
    try {
        // The version text is discarded; only whether an answer came matters. Exceptions other
        // than EComunicadorVTR1 are not turned into false.
        ConectorDriver().LerVersao();
        return true;
    } catch (const EComunicadorVTR1&) {
        return false;
    }
}

bool AguardarRespostaBootLoader(int limiteMs, bool familiaTFTP)
{
    if (familiaTFTP) {
        ClienteTftp& cliente = TFTPDriver();
        const std::chrono::milliseconds limite(limiteMs);
        cliente.setTempoResposta(limite);
        // The probe goes to the connector's address, so PrepararConectorDriver must have run even
        // though the connector itself does not carry this exchange.
        return AguardarRespostaBootLoaderTftp(cliente, ConectorDriver().IP(), limite);
    }
    return ConectorDriver().BootLoader().AguardarBootLoader(limiteMs);
}

bool InvocarBootLoader(const std::string& ip, std::uint16_t porta, bool familiaTFTP)
{
    PrepararConectorDriver(ip, porta);
    // Declared outside the try block, so the connector stops on return, after a failure has been
    // logged.
    ParadaDriver parada;
    try {
        IniciarConectorDriver();
        convidarBootLoader();
        RegistrarRotina("-- aguardando resposta boot loader");
        for (int ciclo = 1; ciclo <= kCiclosInvocacao; ++ciclo) {
            // An answer to the version request means the application is still running. The
            // boot-loader wait is then skipped, saving up to 5 s, and the invitation is sent again
            // below. If the application is silent, the cycle waits for the boot loader without a
            // new invitation.
            const bool aplicacaoResponde = TentarLerVersao();
            if (!aplicacaoResponde && AguardarRespostaBootLoader(kEsperaBootLoaderMs, familiaTFTP)) {
                RegistrarRotina("-- AguardarRespostaBootLoader: OK");
                return true;
            }
            // The count shows the cycles left: 2 after the first, 0 after the last.
            RegistrarRotina(std::string("-- AguardarRespostaBootLoader: ") +
                            Format("SEM RESPOSTA, tentativas = %d", {kCiclosInvocacao - ciclo}));
            if (aplicacaoResponde) convidarBootLoader();
        }
    } catch (const std::exception& e) {
        // Starting the connector is the only step that can still fail here.
        RegistrarRotina(std::string("-- InvocarBootLoader: ERRO ") + e.what());
    }
    RegistrarRotina("== InvocarBootLoader: FALHOU");
    return false;
}

void AlterarIpServidor(const std::string& numSerie, const std::string& ip, std::uint16_t porta,
                       const TThreadTerminavel* trabalhador, bool jaIniciado)
{
    PrepararConectorDriver(ip, porta);
    if (!jaIniciado) IniciarConectorDriver();
    // When the caller started the connector, as LerArquivoIni requires, it must stay up for the
    // writes that follow, so the guard is inactive.
    ParadaDriver parada(!jaIniciado);
    // A stop request ends the loop with a normal return, so returning without an exception does
    // not by itself prove that the server entry was blanked.
    for (int tentativa = 1; tentativa <= kTentativasServidor && !DeveParar(trabalhador); ++tentativa) {
        try {
            ConectorDriver().AlterarConfiguracaoServidor(numSerie, TInfoIP{}, 0);
            RegistrarRotina("-- AlterarIpServidor: OK");
            return;
        } catch (const EComunicadorVTR1&) {
            // Applied before the rethrow too, so even after the tenth failure the key is kept for
            // the connector's next start.
            AplicarChaveReservaDriver();
            // The last failure leaves at once, without the log line or the pause. Earlier ones log
            // what remains, 9 after the first attempt.
            if (tentativa == kTentativasServidor) throw;
            RegistrarRotina(std::string("-- AlterarIpServidor: ") +
                            Format("ERRO - mais %d tentativas", {kTentativasServidor - tentativa}));
            PausaDriver(kPausaServidorMs);
        }
    }
}

DadosIP LerArquivoIni(const std::string& caminho, const std::string& numSerie, bool somenteIP)
{
    RegistrarRotina("-- arquivo: " + caminho);
    // Read before anything is sent, so if reading throws, the device still has its server entry.
    const ConteudoConfigEquipamento conteudo = LerArquivoConfigEquipamento(caminho);
    RegistrarRotina("-> LerArquivoIni");
    TConectorVTR1& conector = ConectorDriver();
    // Passing the connector's own address and port makes PrepararConectorDriver see the same
    // device and keep its key. The null worker means that no stop request is polled here.
    AlterarIpServidor(numSerie, conector.IP(), conector.Porta(), nullptr, true);
    if (!somenteIP) {
        for (std::size_t i = 0; i < conteudo.Configuracoes.size(); ++i) {
            // Configuration numbers start at 1, so the element at index 0 is written as number 1.
            const auto numero = static_cast<std::uint16_t>(i + 1);
            const ConfiguracaoSalva& salva = conteudo.Configuracoes[i];
            try {
                conector.AlterarConfiguracao(numero, salva.Padrao, FLAG_PERMANENTE);
                conector.AlterarConfiguracao(numero, salva.Valor, FLAG_ATE_REINICIAR);
            } catch (const EComunicadorVTR1& e) {
                RegistrarRotina(Format("-- LerArquivoIni - AlterarConfiguracao(%d): ", {unsigned{numero}}) + "ERRO " +
                                e.what());
                // The remaining configurations are left unwritten. RestaurarConfiguracoes retries
                // by running the whole list again from number 1.
                throw;
            }
        }
    }
    return conteudo.Dados;
}

bool RestaurarConfiguracoes(int tentativas, const std::string& ip, std::uint16_t porta, bool somenteIP,
                            const std::string& numSerie)
{
    PrepararConectorDriver(ip, porta);
    const std::string caminho = CaminhoArquivoConfigEquipamento(numSerie);
    // Without the device's file every key would read as empty: the device
    // would get server 0.0.0.0 and the restore would still count as done.
    std::error_code erro;
    // The error_code form reports a missing or inaccessible path as false instead of throwing.
    if (!std::filesystem::is_regular_file(caminho, erro)) {
        RegistrarRotina(std::string("== RestaurarConfiguracoes: ERRO - arquivo não encontrado: ") + caminho);
        return false;
    }
    int restantes = tentativas;
    // With `tentativas` zero or negative the loop is skipped and the result is false, with nothing
    // sent to the device.
    while (restantes > 0) {
        bool ok = true;
        std::optional<DadosIP> dados;
        try {
            IniciarConectorDriver();
            dados = LerArquivoIni(caminho, numSerie, somenteIP);
        } catch (const std::exception&) {
            ok = false;
        }
        // The server goes back even after a failed configuration write, so the
        // device is not left without one while the restore is retried.
        RegistrarRotina("-- AlterarConfiguracaoServidor");
        try {
            // Empty when the first block threw before returning the file's data, in which case the
            // file is read again just for the server address.
            if (!dados) dados = LerArquivoConfigEquipamento(caminho).Dados;
            TInfoIP servidor;
            servidor.IP = dados->IPServidor;
            servidor.MAC = dados->MACServidor;
            ConectorDriver().AlterarConfiguracaoServidor(numSerie, servidor, 0);
        } catch (const std::exception&) {
            // Both blocks must succeed in the same round: a server write that works does not clear
            // an earlier failure.
            ok = false;
        }
        // Stopping here lets the next round begin with a fresh start, which also gives the kept
        // key again.
        FinalizarConectorDriver();
        if (ok) {
            RegistrarRotina("== RestaurarConfiguracoes: OK");
            return true;
        }
        --restantes;
        RegistrarRotina(std::string("== RestaurarConfiguracoes: ") + Format("ERRO - mais %d tentativas", {restantes}));
    }
    return false;
}

ResultadoReset ResetarEquipamento(const std::string& ip, std::uint16_t porta, const TThreadTerminavel* trabalhador)
{
    PrepararConectorDriver(ip, porta);
    RegistrarRotina("== ResetarEquipamento " + ip);
    TConectorVTR1& conector = ConectorDriver();
    ResultadoReset resultado;
    for (int ciclo = 0; ciclo < kCiclosReset && !DeveParar(trabalhador); ++ciclo) {
        // Each end command gets its own start and stop of the connector. Errors are ignored
        // because only the version polls below decide whether the reset worked.
        for (int i = 0; i < kEncerramentosPorCiclo; ++i) {
            ParadaDriver parada;
            try {
                IniciarConectorDriver();
                conector.BootLoader().EncerrarBootLoader();
            } catch (const std::exception&) {
                // The device may already be on its way into its application.
            }
        }
        RegistrarRotina("-- aguardando resposta aplicação");
        // Counts the polls that failed before the answer: 0 when the first poll succeeds, 3 when
        // the fourth does.
        int falhas = 0;
        bool respondeu = false;
        for (int consulta = 0; consulta < kConsultasPorCiclo && !DeveParar(trabalhador); ++consulta) {
            {
                // The inner block ends the guard before the pause, so the connector is stopped
                // while waiting and starts anew for each poll.
                ParadaDriver parada;
                try {
                    IniciarConectorDriver();
                    resultado.Versao = conector.LerVersao();
                    respondeu = true;
                } catch (const std::exception&) {
                    respondeu = false;
                }
            }
            if (respondeu) break;
            ++falhas;
            PausaDriver(kPausaConsultaMs);
        }
        if (respondeu) {
            RegistrarRotina(Format("-- -- OK após %d tentativas: v = %s", {falhas, resultado.Versao}));
            resultado.Sucesso = true;
            return resultado;
        }
        RegistrarRotina(Format("-- -- falhou após %d tentativas", {kConsultasPorCiclo}));
    }
    // Reached after all cycles stay silent or on a stop request; the result does not tell the two
    // apart.
    resultado.Versao.clear();
    return resultado;
}

void EnviarArquivoTFTP(const std::string& ip, const std::string& arquivo)
{
    ClienteTftp& cliente = TFTPDriver();
    // Only the host is set here. The port, progress receiver and cancel check are those left in
    // the shared client by DefinirPortaTFTP and RegistrarProgressoTFTP.
    cliente.setHost(ip);
    cliente.Enviar(arquivo, arquivo);
}

}  // namespace zeda
