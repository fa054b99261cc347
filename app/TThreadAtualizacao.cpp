/*
 * Drives one firmware update from start to end on a worker thread or on the caller's. The file is
 * checked first, then the device is prepared, sent the firmware, reset and restored, with a stop
 * check between the stages. Errors travel as exceptions or as the message and step kept by falhar,
 * and both meet in executar, which then brings the device back, builds the result and reports it.
 * An abort sets two atomic flags and cancels the pending question; the sequence notices at its
 * next check. Waiters are released last, after the observer has heard everything.
 */
#include "app/TThreadAtualizacao.h"

#include "app/CodigosAtualizacao.h"
#include "app/ConferenciaFirmware.h"
#include "protocol/TConectorBootLoader.h"
#include "support/Format.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace zeda {

namespace {

constexpr int kTentativasRestauracao = 3;
constexpr int kTentativasCaptura = 3;
// Waited in short slices so that an abort can cut it: 21 pauses of 100 ms are about 2.1 s.
constexpr int kPausasAposReset = 21;
constexpr int kPausaAposResetMs = 100;

const char* const kNaoNecessario = "Não necessário";
const char* const kInterrompido = "Interrompido pelo usuário";

std::string nomeSemPasta(const std::string& caminho)
{
    return std::filesystem::path(caminho).filename().string();
}

}  // namespace

// ---------------------------------------------------------------- TPergunta

TPergunta::TPergunta(std::string texto) : m_texto(std::move(texto))
{
}

void TPergunta::Responder(bool sim)
{
    {
        std::lock_guard g(m_lock);
        // The first answer stays, so a late click after an abort cannot turn the "no" into a
        // "yes".
        if (m_resposta) return;
        m_resposta = sim;
    }
    m_respondida.notify_all();
}

void TPergunta::Cancelar()
{
    Responder(false);
}

bool TPergunta::Aguardar()
{
    std::unique_lock g(m_lock);
    // The predicate also covers an answer given before the wait began: it then returns at once
    // instead of missing the notification.
    m_respondida.wait(g, [this] { return m_resposta.has_value(); });
    return *m_resposta;
}

// ---------------------------------------------------------------- families and capture status

bool EhFamiliaTFTP(std::string_view modelo)
{
    // The first test takes any model that begins with the prefix, while "VT-Gate" must match
    // whole. A model that matches neither family function goes by boot-loader blocks.
    return modelo.starts_with("VT-R3") || modelo == "VT-Gate";
}

bool EhFamiliaArquivos(std::string_view modelo)
{
    return modelo == "ORIM40" || modelo == "PAXEL" || modelo == "TIRSO" || modelo == "Helion";
}

std::uint16_t MascaraStatusCaptura(std::string_view versao)
{
    // The versions are compared as text, character by character, which follows their order as long
    // as the fields keep the same width: "1.00.33" gets 0xE005 and "1.00.34" gets 0xE00F. An empty
    // version sorts first and gets 0xE005.
    return versao < std::string_view("1.00.34") ? 0xE005 : 0xE00F;
}

bool StatusCapturaOK(bool familiaTFTP, bool familiaArquivos, std::string_view versao, std::uint16_t antes,
                     std::uint16_t depois)
{
    if (familiaTFTP || familiaArquivos) return true;
    const std::uint16_t leitores = versao < std::string_view("1.00.34") ? 0x05 : 0x0F;
    // Only readers that worked before are required now. For an old version, 0x2005 before and
    // 0x2001 after gives 1 against 5, a lost reader; 0x2001 before and 0x2005 after passes.
    const bool leitoresMantidos = (depois & antes & leitores) == (antes & leitores);
    // The high byte reaches 0x20 exactly when bit 13, 14 or 15 is set: 0x2005 passes, 0x1F05 does
    // not.
    return leitoresMantidos && (depois >> 8) >= 0x20;
}

std::string_view NomeDesfecho(DesfechoAtualizacao desfecho)
{
    switch (desfecho) {
    case DesfechoAtualizacao::Atualizado:
        return "updated";
    case DesfechoAtualizacao::Inalterado:
        return "unchanged";
    case DesfechoAtualizacao::Falhou:
        return "failed";
    case DesfechoAtualizacao::Abortado:
        return "aborted";
    }
    return "failed";
}

// ---------------------------------------------------------------- life

TThreadAtualizacao::TThreadAtualizacao(ParametrosAtualizacao parametros, IObservadorAtualizacao& observador)
    : m_parametros(std::move(parametros)), m_observador(observador)
{
}

TThreadAtualizacao::~TThreadAtualizacao()
{
    // A std::thread destroyed while joinable terminates the program, so the run is told to stop
    // and joined. After Executar there is no thread and nothing to wait for.
    if (m_thread.joinable()) {
        Abortar();
        m_thread.join();
    }
}

void TThreadAtualizacao::Iniciar()
{
    // The exchange tests and sets in one step, and Executar uses the same flag, so of two
    // concurrent starts just one goes through and the other throws.
    if (m_iniciada.exchange(true)) throw std::logic_error("a firmware worker runs once");
    m_thread = std::thread([this] { executar(); });
}

void TThreadAtualizacao::Abortar()
{
    // The flags go up before m_pergunta is read, while perguntar stores the question before it
    // tests the flags. Whichever order the threads run in, one of them sees the other and the
    // question is cancelled.
    m_abortado = true;
    m_terminar = true;
    std::shared_ptr<TPergunta> pergunta;
    {
        std::lock_guard g(m_perguntaLock);
        pergunta = m_pergunta;
    }
    // Cancelled outside m_perguntaLock, on a shared copy that keeps the question alive even if
    // perguntar lets go of it meanwhile.
    if (pergunta) pergunta->Cancelar();
}

bool TThreadAtualizacao::DeveParar() const
{
    return m_terminar.load() || m_abortado.load();
}

void TThreadAtualizacao::AguardarFim()
{
    std::unique_lock g(m_fimLock);
    m_fimCv.wait(g, [this] { return m_fim; });
}

bool TThreadAtualizacao::AguardarFim(std::chrono::milliseconds limite)
{
    std::unique_lock g(m_fimLock);
    // Returns false when the limit passes with the run still going; the run itself is not touched.
    return m_fimCv.wait_for(g, limite, [this] { return m_fim; });
}

ResultadoAtualizacao TThreadAtualizacao::Resultado() const
{
    std::lock_guard g(m_fimLock);
    return m_resultado;
}

ResultadoAtualizacao TThreadAtualizacao::Executar()
{
    if (m_iniciada.exchange(true)) throw std::logic_error("a firmware worker runs once");
    // executar lets no exception out, so a failed update comes back in the result and not as a
    // throw.
    executar();
    return Resultado();
}

void TThreadAtualizacao::executar() noexcept
{
    try {
        sequencia();
    } catch (const std::exception& e) {
        RegistrarRotina(std::string("** ERRO: ") + e.what());
        // The run's own message says more when it has one; otherwise the
        // error is all there is to show.
        if (m_mensagemFinal.empty()) m_mensagemFinal = e.what();
        // A step already named by falhar is kept; otherwise the blame goes to the step last
        // reported through etapa.
        if (m_etapaFalha < 0) m_etapaFalha = m_etapaAtual;
        m_falhou = true;
    } catch (...) {
        if (m_mensagemFinal.empty()) m_mensagemFinal = MensagemErroAtualizacao(ERRO_DESCONHECIDO);
        if (m_etapaFalha < 0) m_etapaFalha = m_etapaAtual;
        m_falhou = true;
    }
    try {
        // Whatever ended the run, the device is not left half-done.
        devolverEquipamento(!m_terminar.load());
    } catch (const std::exception& e) {
        RegistrarRotina(std::string("** ERRO ao devolver o equipamento: ") + e.what());
    } catch (...) {
    }
    // Built after the attempt to bring the device back, so that its outcome can be counted, and
    // before terminar, which copies m_resultado.
    concluirResultado();
    terminar();
}

void TThreadAtualizacao::terminar()
{
    ResultadoAtualizacao resultado;
    {
        std::lock_guard g(m_fimLock);
        // The observer is called with a copy and without the lock, so it may call Resultado from
        // inside its notification without blocking on itself.
        resultado = m_resultado;
    }
    try {
        if (m_conector) m_conector->Finalizar();
        if (resultado.Concluida) {
            RegistrarRotina("<<< FIM ATUALIZAÇÃO " + m_parametros.NumSerie + ": " + resultado.Mensagem);
            m_observador.NotificarFim(resultado.Falhou, resultado.Mensagem);
        } else {
            RegistrarRotina("<<< ATUALIZAÇÃO INTERROMPIDA " + m_parametros.NumSerie + ": " + resultado.Mensagem);
        }
        m_observador.NotificarResultado(resultado);
    } catch (...) {
        // Whoever waits for the end must still be woken.
    }
    {
        std::lock_guard g(m_fimLock);
        // Set after the notifications: whoever returns from AguardarFim knows that the observer
        // has already been called.
        m_fim = true;
    }
    m_fimCv.notify_all();
}

// ---------------------------------------------------------------- helpers

void TThreadAtualizacao::etapa(int indice, int estado, const std::string& texto)
{
    // Recorded before the observer is called, so an exception from here on is attributed to this
    // step.
    m_etapaAtual = indice;
    m_observador.NotificarEtapa(indice, estado, texto);
}

// Just records the text and the step; it neither tells the observer nor stops the run. Callers
// report the state through etapa and return, throw or go on themselves. A later call replaces the
// earlier one.
void TThreadAtualizacao::falhar(int indice, const std::string& mensagem)
{
    m_mensagemFinal = mensagem;
    m_etapaFalha = indice;
}

bool TThreadAtualizacao::perguntar(const std::string& texto)
{
    // Shared with the observer, which may keep the question and answer it after this function has
    // gone.
    auto pergunta = std::make_shared<TPergunta>(texto);
    {
        std::lock_guard g(m_perguntaLock);
        m_pergunta = pergunta;
    }
    // An abort that came before the question was stored must still end it.
    if (DeveParar()) pergunta->Cancelar();
    m_observador.Perguntar(pergunta);
    // Blocks the run until the observer's side answers or Abortar cancels, so an observer that
    // drops the question leaves the run waiting for an abort.
    const bool sim = pergunta->Aguardar();
    {
        std::lock_guard g(m_perguntaLock);
        m_pergunta.reset();
    }
    return sim;
}

void TThreadAtualizacao::iniciar()
{
    m_chave.Iniciar(*m_conector);
}

void TThreadAtualizacao::parar()
{
    m_conector->Finalizar();
}

// ---------------------------------------------------------------- the main sequence

void TThreadAtualizacao::sequencia()
{
    const ParametrosAtualizacao& p = m_parametros;
    m_conector = std::make_unique<TConectorVTR1>(p.IP, p.Porta);
    m_conector->DefinirEsvaziarFila(false);
    // Zero or a negative value leaves the connector's default in place.
    if (p.Timeout > 0) m_conector->DefinirTimeout(p.Timeout);
    RegistrarRotina(">>> Iniciando atualização " + p.NumSerie + ", IP " + p.IP +
                    ", arquivo: " + nomeSemPasta(p.ArquivoFirmware));

    // The file is read and judged before anything reaches the device: a
    // device sent to its boot loader for a file that cannot go is left there.
    ArquivoFirmware arquivo =
        LerArquivoFirmware(p.ArquivoFirmware, CaminhoFirmwarePorFamilia(p.FamiliaTFTP, p.FamiliaArquivos));
    if (arquivo.Erro) {
        RegistrarRotina("** " + *arquivo.Erro);
        etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_FALHOU, *arquivo.Erro);
        falhar(ETAPA_ATUALIZAR_FIRMWARE, *arquivo.Erro);
        // Nothing was sent yet. m_falhou is still true from its initial value, so a plain return
        // ends as a failure with the message above.
        return;
    }
    m_imagem = std::move(arquivo.Conteudo);

    etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_EXECUTANDO);
    RegistrarRotina("=> Iniciar comunicação");
    try {
        m_conector->DefinirIP(p.IP);
        m_conector->DefinirPorta(p.Porta);
        iniciar();
        etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_CONCLUIDO);
        RegistrarRotina("== Iniciar comunicação: Ok");
    } catch (const std::exception&) {
        // The failure is kept and shown, but the sequence goes on; later steps open their own
        // sessions with iniciar, and an exception there ends the run.
        falhar(ETAPA_INICIAR_COMUNICACAO, "Falha ao iniciar o equipamento");
        etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_FALHOU, m_mensagemFinal);
        RegistrarRotina("== Iniciar comunicação: ERRO");
    }
    parar();

    // The device is probed only when the list said it was in its boot loader. An aborted probe
    // returns true without any answer, so the stop check must come before the value is used.
    const bool emBootLoader = p.EmBootLoader && sondarEmBootLoader();
    if (DeveParar()) return;

    if (!emBootLoader) {
        etapasAplicacao();
    } else {
        RegistrarRotina("-- (modo: boot loader)");
        // With no earlier reading, 0 makes StatusCapturaOK require no particular reader, just one
        // of the high bits afterwards.
        m_capturaAntes = 0;
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_CONCLUIDO);
        // Shown as failed without calling falhar, so the run continues. m_configSalva stays false,
        // which later makes the restore step ask about an older file.
        etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_FALHOU, "Sem aplicação - não é possível ler as configurações");
    }
    if (DeveParar()) return;

    etapaFirmware();
}

bool TThreadAtualizacao::sondarEmBootLoader()
{
    // The device list may have seen the device in its boot loader a while
    // ago: whichever side answers now decides.
    iniciar();
    bool emBootLoader = true;
    // Asks the application and then the boot loader in turn, with no limit of attempts: a device
    // that answers neither keeps the loop going until an abort. Exceptions other than
    // EComunicadorVTR1 leave the loop and end the run.
    while (!DeveParar()) {
        try {
            m_conector->LerVersao();
            emBootLoader = false;
            break;
        } catch (const EComunicadorVTR1&) {
        }
        try {
            m_conector->BootLoader().LerInformacoesBootLoader();
            break;
        } catch (const EComunicadorVTR1&) {
        }
    }
    parar();
    return emBootLoader;
}

void TThreadAtualizacao::etapasAplicacao()
{
    const ParametrosAtualizacao& p = m_parametros;
    RegistrarRotina("-- (modo: aplicação)");
    GuardarConfigIP();
    try {
        AlterarIpServidor(p.NumSerie, p.IP, p.Porta, nullptr, false);
        // Set once the call has returned, so it stays false when the entry could not be blanked
        // and a TFTP device goes on anyway.
        m_servidorRetirado = true;
    } catch (const std::exception& e) {
        // The TFTP boot loaders do not care about the server entry.
        if (!p.FamiliaTFTP) {
            // Names the communication step before throwing, because executar keeps a step and
            // message that are already set.
            falhar(ETAPA_INICIAR_COMUNICACAO, e.what());
            throw std::runtime_error(m_mensagemFinal);
        }
    }
    if (DeveParar()) return;
    m_capturaAntes = LerStatusCaptura();
    // The version of before, to tell afterwards whether the firmware changed.
    m_versaoAntes = m_versao;
    RegistrarRotina(Format("-- (antes: status captura = %.4x)", {unsigned{m_capturaAntes}}));

    if (p.FamiliaTFTP) {
        etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_CONCLUIDO, kNaoNecessario);
    } else {
        etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_EXECUTANDO);
        RegistrarRotina("=> SalvarConfiguracoes");
        // A failed save does not end the run: m_configSalva stays false and restaurarConfiguracoes
        // will ask before it restores from an older file.
        if (SalvarConfiguracoes(kTentativasRestauracao, p.FamiliaArquivos)) {
            etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_CONCLUIDO);
            m_configSalva = true;
        } else {
            falhar(ETAPA_SALVAR_CONFIGURACOES, "Falha durante a gravação do arquivo");
            etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_FALHOU, m_mensagemFinal);
            parar();
        }
    }
    if (DeveParar()) return;

    if (p.FamiliaArquivos) {
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_CONCLUIDO, kNaoNecessario);
        return;
    }
    etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_EXECUTANDO);
    RegistrarRotina("=> InvocarBootLoader");
    // From here on the device may restart into its boot loader, which puts
    // its configurations back to their permanent values.
    m_talvezNoBootLoader = true;
    // Both flags are raised before the call, so they hold even if it throws halfway.
    m_reiniciou = true;
    if (zeda::InvocarBootLoader(p.IP, p.Porta, p.FamiliaTFTP)) {
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_CONCLUIDO);
    } else {
        falhar(ETAPA_INVOCAR_BOOT_LOADER, "Falha ao invocar o boot loader");
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_FALHOU, m_mensagemFinal);
        parar();
    }
}

void TThreadAtualizacao::etapaFirmware()
{
    const ParametrosAtualizacao& p = m_parametros;
    etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_EXECUTANDO);
    RegistrarRotina("=> AtualizarFirmware");
    if (!p.FamiliaArquivos) {
        // Found there or sent there: the device is in its boot loader now
        // and the transfer changes what it will start.
        m_talvezNoBootLoader = true;
        m_reiniciou = true;
    }
    iniciar();
    int codigo = ERRO_DESCONHECIDO;
    if (p.FamiliaTFTP) {
        codigo = AtualizarPorTFTP();
    } else if (p.FamiliaArquivos) {
        codigo = AtualizarPorArquivo();
    } else {
        codigo = AtualizarPorBootLoader();
    }
    if (codigo == ERRO_OK) {
        etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_CONCLUIDO);
        RegistrarRotina("== AtualizarFirmware: Ok");
    } else {
        // A transfer cut short by the user is not a fault of the file or device.
        const std::string mensagem = DeveParar() ? kInterrompido : MensagemErroAtualizacao(codigo);
        etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_FALHOU, mensagem);
        RegistrarRotina(std::string("== AtualizarFirmware: ERRO: ") + mensagem);
    }
    parar();
    // An abort leaves before falhar, so the run is not blamed on a wrong or corrupted file.
    if (DeveParar()) return;
    if (codigo != ERRO_OK) {
        falhar(ETAPA_ATUALIZAR_FIRMWARE, "O firmware NÃO FOI atualizado. Verifique se o arquivo está correto para "
                                         "este número de série e se não está corrompido.");
        return;  // the end brings the device back and restores it
    }
    etapasReset();
}

void TThreadAtualizacao::etapasReset()
{
    const ParametrosAtualizacao& p = m_parametros;
    etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
    const ResultadoReset reset = ResetarEquipamento(p.IP, p.Porta, this);
    if (reset.Sucesso) {
        m_talvezNoBootLoader = false;
        m_versaoReset = reset.Versao;
        m_versaoDepois = reset.Versao;
        // The application needs a moment after answering before it takes
        // configuration commands.
        for (int i = 0; i < kPausasAposReset && !m_abortado; ++i)
            PausaDriver(kPausaAposResetMs);
    } else if (!DeveParar()) {
        // Three cycles without the application: nothing later can reach it.
        m_foraDaAplicacao = true;
        falhar(ETAPA_RESETAR, "Falha ao resetar o equipamento");
        etapa(ETAPA_RESETAR, ESTADO_FALHOU, m_mensagemFinal);
        return;
    }
    // Also reached when the reset failed because of an abort: the branch above skips that case so
    // that it is not recorded as a device fault.
    if (DeveParar()) {
        etapa(ETAPA_RESETAR, ESTADO_FALHOU);
        return;
    }

    // The step stays running through the server blank and the capture check,
    // so it is reported done once.
    AlterarIpServidor(p.NumSerie, p.IP, p.Porta, this, false);
    m_servidorRetirado = true;
    m_capturaDepois = LerStatusCaptura();
    try {
        // Up to three more passes through the boot loader, with restantes at 3, 2 and 1. The
        // status is tested before each pass, so good readers at the start mean no pass at all.
        for (int restantes = kTentativasCaptura; restantes > 0 && !DeveParar() && !capturaOK(); --restantes) {
            RegistrarRotina(Format("-- (status captura = %.4x): ", {unsigned{m_capturaDepois}}) + "ERRADO - " +
                            Format("mais %d tentativas", {restantes}));
            etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
            // Raised before the device is sent away and cleared only by a successful reset, so an
            // exception in between still tells the clean-up where the device may be.
            m_talvezNoBootLoader = true;
            zeda::InvocarBootLoader(p.IP, p.Porta, p.FamiliaTFTP);
            const ResultadoReset novo = ResetarEquipamento(p.IP, p.Porta, nullptr);
            if (novo.Sucesso) {
                m_talvezNoBootLoader = false;
                m_versaoDepois = novo.Versao;
            }
            m_capturaDepois = LerStatusCaptura();
        }
    } catch (...) {
        // The firmware is already in place, so the step is closed and the configurations are put
        // back before the error goes on to executar.
        etapa(ETAPA_RESETAR, ESTADO_CONCLUIDO);
        restaurarConfiguracoes(kTentativasRestauracao);
        throw;
    }
    if (capturaOK()) RegistrarRotina(Format("-- (status captura = %.4x): ", {unsigned{m_capturaDepois}}) + "Ok");
    // Reported done even when the readers are still wrong; that is judged below, after the
    // configurations had their chance to be restored.
    etapa(ETAPA_RESETAR, ESTADO_CONCLUIDO);
    if (DeveParar()) return;

    const bool restauracaoFalhou = restaurarConfiguracoes(kTentativasRestauracao);
    if (DeveParar()) return;

    // Saved first, because the next line replaces the message with the version, which is the text
    // shown on success.
    const std::string mensagemRestauracao = m_mensagemFinal;
    m_mensagemFinal = m_versaoReset;
    // m_falhou starts true and this is where the sequence clears it, so any earlier return or
    // exception counts as a failure.
    m_falhou = false;
    if (restauracaoFalhou) {
        // The firmware went over, but the device is not as it was: that is
        // not a success.
        m_falhou = true;
        falhar(ETAPA_RESTAURAR_CONFIGURACOES, mensagemRestauracao);
    }
    // Tested last on purpose of order: if the restore failed too, this message and step replace
    // those of the restore.
    if (!capturaOK()) {
        RegistrarRotina("** STATUS CAPTURA - não conseguiu restaurar");
        m_falhou = true;
        falhar(ETAPA_RESETAR, "Os leitores de impressão digital podem não estar funcionando. Favor resetar a placa.");
    }
    lerVersaoFinal();
}

// Step 5. Returns true when the restore failed (a refusal by the user is no
// failure of the run).
bool TThreadAtualizacao::restaurarConfiguracoes(int tentativas)
{
    const ParametrosAtualizacao& p = m_parametros;
    if (p.FamiliaTFTP) {
        // Nothing was saved to a file, but the server entry was blanked:
        // it goes back from what GuardarConfigIP kept.
        if (!m_configIPGuardada) {
            etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO, kNaoNecessario);
            return false;
        }
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_EXECUTANDO);
        return restaurarServidorGuardado();
    }
    etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_EXECUTANDO);
    if (!m_configSalva) {
        // An abort during the question arrives as "no"; the second test catches one that came just
        // after a "yes".
        if (!perguntar("Deseja restaurar as configurações de um arquivo antigo?") || DeveParar()) {
            etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, "Você deve restaurar configurações manualmente");
            return false;
        }
    }
    RegistrarRotina("=> RestaurarConfiguracoes");
    // The senses are opposite: this call returns true on success, while the function around it
    // returns true on failure.
    if (RestaurarConfiguracoes(tentativas, p.IP, p.Porta, p.FamiliaArquivos, p.NumSerie)) {
        // A successful restore counts as putting the server entry back, but only if this run had
        // blanked it.
        if (m_servidorRetirado) m_servidorDevolvido = true;
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO);
        return false;
    }
    m_mensagemFinal = "Falha ao restaurar as configurações";
    etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, m_mensagemFinal);
    return true;
}

bool TThreadAtualizacao::restaurarServidorGuardado()
{
    // An empty text means the entry was written; anything else is the error to show.
    const std::string erro = gravarServidor(m_dadosIP);
    if (erro.empty()) {
        m_servidorDevolvido = true;
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO, kNaoNecessario);
        return false;
    }
    // The message is left here for etapasReset, which passes it to falhar when this returns true.
    m_mensagemFinal = erro;
    etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, erro);
    return true;
}

}  // namespace zeda
