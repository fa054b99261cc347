#include "app/TThreadAtualizacao.h"

#include "app/CodigosAtualizacao.h"
#include "protocol/TConectorBootLoader.h"
#include "support/Format.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace zeda {

namespace {

constexpr int kTentativasRestauracao = 3;
constexpr int kTentativasCaptura = 3;
constexpr int kPausasAposReset = 21;
constexpr int kPausaAposResetMs = 100;

const char* const kNaoNecessario = "Não necessário";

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
    m_respondida.wait(g, [this] { return m_resposta.has_value(); });
    return *m_resposta;
}

// ---------------------------------------------------------------- families and capture status

bool EhFamiliaTFTP(std::string_view modelo)
{
    return modelo.starts_with("VT-R3") || modelo == "VT-Gate";
}

bool EhFamiliaArquivos(std::string_view modelo)
{
    return modelo == "ORIM40" || modelo == "PAXEL" || modelo == "TIRSO" || modelo == "Helion";
}

std::uint16_t MascaraStatusCaptura(std::string_view versao)
{
    return versao < std::string_view("1.00.34") ? 0xE005 : 0xE00F;
}

bool StatusCapturaOK(bool familiaTFTP, bool familiaArquivos, std::string_view versao, std::uint16_t antes,
                     std::uint16_t depois)
{
    if (familiaTFTP || familiaArquivos) return true;
    const std::uint16_t leitores = versao < std::string_view("1.00.34") ? 0x05 : 0x0F;
    const bool leitoresMantidos = (depois & antes & leitores) == (antes & leitores);
    return leitoresMantidos && (depois >> 8) >= 0x20;
}

// ---------------------------------------------------------------- life

TThreadAtualizacao::TThreadAtualizacao(ParametrosAtualizacao parametros, IObservadorAtualizacao& observador)
    : m_parametros(std::move(parametros)), m_observador(observador)
{
}

TThreadAtualizacao::~TThreadAtualizacao()
{
    if (m_thread.joinable()) {
        Abortar();
        m_thread.join();
    }
}

void TThreadAtualizacao::Iniciar()
{
    if (m_iniciada.exchange(true)) throw std::logic_error("a firmware worker runs once");
    m_thread = std::thread([this] { executar(); });
}

void TThreadAtualizacao::Abortar()
{
    m_abortado = true;
    m_terminar = true;
    std::shared_ptr<TPergunta> pergunta;
    {
        std::lock_guard g(m_perguntaLock);
        pergunta = m_pergunta;
    }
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
        m_falhou = true;
    } catch (...) {
        if (m_mensagemFinal.empty()) m_mensagemFinal = MensagemErroAtualizacao(ERRO_DESCONHECIDO);
        m_falhou = true;
    }
    terminar();
}

void TThreadAtualizacao::terminar()
{
    const bool concluida = !m_terminar.load();
    try {
        if (m_conector) m_conector->Finalizar();
        if (concluida) {
            RegistrarRotina("<<< FIM ATUALIZAÇÃO " + m_parametros.NumSerie + ": " + m_mensagemFinal);
            m_observador.NotificarFim(m_falhou, m_mensagemFinal);
        }
    } catch (...) {
        // Whoever waits for the end must still be woken.
    }
    {
        std::lock_guard g(m_fimLock);
        m_resultado.Concluida = concluida;
        m_resultado.Falhou = m_falhou;
        m_resultado.Mensagem = m_mensagemFinal;
        m_fim = true;
    }
    m_fimCv.notify_all();
}

// ---------------------------------------------------------------- helpers

void TThreadAtualizacao::etapa(int indice, int estado, const std::string& texto)
{
    m_observador.NotificarEtapa(indice, estado, texto);
}

bool TThreadAtualizacao::perguntar(const std::string& texto)
{
    auto pergunta = std::make_shared<TPergunta>(texto);
    {
        std::lock_guard g(m_perguntaLock);
        m_pergunta = pergunta;
    }
    // An abort that came before the question was stored must still end it.
    if (DeveParar()) pergunta->Cancelar();
    m_observador.Perguntar(pergunta);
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
    if (p.Timeout > 0) m_conector->DefinirTimeout(p.Timeout);
    RegistrarRotina(">>> Iniciando atualização " + p.NumSerie + ", IP " + p.IP +
                    ", arquivo: " + nomeSemPasta(p.ArquivoFirmware));

    etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_EXECUTANDO);
    RegistrarRotina("=> Iniciar comunicação");
    try {
        m_conector->DefinirIP(p.IP);
        m_conector->DefinirPorta(p.Porta);
        iniciar();
        etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_CONCLUIDO);
        RegistrarRotina(std::string("== Iniciar comunicação: ") + "Ok");
    } catch (const std::exception&) {
        m_mensagemFinal = "Falha ao iniciar o equipamento";
        etapa(ETAPA_INICIAR_COMUNICACAO, ESTADO_FALHOU, m_mensagemFinal);
        RegistrarRotina(std::string("== Iniciar comunicação: ") + "ERRO");
    }
    parar();

    const bool emBootLoader = p.EmBootLoader && sondarEmBootLoader();
    if (DeveParar()) return;

    if (!emBootLoader) {
        etapasAplicacao();
    } else {
        RegistrarRotina("-- (modo: boot loader)");
        m_capturaAntes = 0;
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_CONCLUIDO);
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
    } catch (const std::exception& e) {
        // The TFTP boot loaders do not care about the server entry.
        if (!p.FamiliaTFTP) throw std::runtime_error(m_mensagemFinal = e.what());
    }
    if (DeveParar()) return;
    m_capturaAntes = LerStatusCaptura();
    RegistrarRotina(Format("-- (antes: status captura = %.4x)", {unsigned{m_capturaAntes}}));

    if (p.FamiliaTFTP) {
        etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_CONCLUIDO, kNaoNecessario);
    } else {
        etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_EXECUTANDO);
        RegistrarRotina("=> SalvarConfiguracoes");
        if (SalvarConfiguracoes(kTentativasRestauracao, p.FamiliaArquivos)) {
            etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_CONCLUIDO);
            m_configSalva = true;
        } else {
            m_mensagemFinal = "Falha durante a gravação do arquivo";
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
    if (zeda::InvocarBootLoader(p.IP, p.Porta, p.FamiliaTFTP)) {
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_CONCLUIDO);
    } else {
        m_mensagemFinal = "Falha ao invocar o boot loader";
        etapa(ETAPA_INVOCAR_BOOT_LOADER, ESTADO_FALHOU, m_mensagemFinal);
        parar();
    }
}

void TThreadAtualizacao::etapaFirmware()
{
    const ParametrosAtualizacao& p = m_parametros;
    etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_EXECUTANDO);
    RegistrarRotina("=> AtualizarFirmware");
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
        RegistrarRotina(std::string("== AtualizarFirmware: ") + "Ok");
    } else {
        const std::string mensagem = MensagemErroAtualizacao(codigo);
        etapa(ETAPA_ATUALIZAR_FIRMWARE, ESTADO_FALHOU, mensagem);
        RegistrarRotina(std::string("== AtualizarFirmware: ") + "ERRO: " + mensagem);
    }
    parar();
    if (DeveParar()) return;
    if (codigo != ERRO_OK) {
        m_mensagemFinal = "O firmware NÃO FOI atualizado. Verifique se o arquivo está correto para este número de "
                          "série e se não está corrompido.";
        return;
    }
    etapasReset();
}

void TThreadAtualizacao::etapasReset()
{
    const ParametrosAtualizacao& p = m_parametros;
    etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
    const ResultadoReset reset = ResetarEquipamento(p.IP, p.Porta, this);
    if (reset.Sucesso) {
        // The application needs a moment after answering before it takes
        // configuration commands.
        for (int i = 0; i < kPausasAposReset && !m_abortado; ++i)
            PausaDriver(kPausaAposResetMs);
        etapa(ETAPA_RESETAR, m_abortado ? ESTADO_FALHOU : ESTADO_CONCLUIDO);
        m_versaoReset = reset.Versao;
    } else {
        m_mensagemFinal = "Falha ao resetar o equipamento";
        etapa(ETAPA_RESETAR, ESTADO_FALHOU, m_mensagemFinal);
    }
    if (DeveParar()) {
        etapa(ETAPA_RESETAR, ESTADO_FALHOU);
        return;
    }

    etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
    AlterarIpServidor(p.NumSerie, p.IP, p.Porta, this, false);
    m_capturaDepois = LerStatusCaptura();
    try {
        for (int restantes = kTentativasCaptura; restantes > 0 && !DeveParar() && !capturaOK(); --restantes) {
            RegistrarRotina(Format("-- (status captura = %.4x): ", {unsigned{m_capturaDepois}}) + "ERRADO - " +
                            Format("mais %d tentativas", {restantes}));
            etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
            zeda::InvocarBootLoader(p.IP, p.Porta, p.FamiliaTFTP);
            ResetarEquipamento(p.IP, p.Porta, nullptr);
            m_capturaDepois = LerStatusCaptura();
        }
    } catch (...) {
        etapa(ETAPA_RESETAR, ESTADO_CONCLUIDO);
        restaurarConfiguracoes(kTentativasRestauracao);
        throw;
    }
    if (capturaOK()) RegistrarRotina(Format("-- (status captura = %.4x): ", {unsigned{m_capturaDepois}}) + "Ok");
    etapa(ETAPA_RESETAR, ESTADO_CONCLUIDO);
    if (DeveParar()) return;

    const bool restauracaoFalhou = restaurarConfiguracoes(kTentativasRestauracao);
    if (DeveParar()) return;

    const std::string mensagemRestauracao = m_mensagemFinal;
    m_mensagemFinal = m_versaoReset;
    m_falhou = false;
    if (restauracaoFalhou) {
        // The firmware went over, but the device is not as it was: that is
        // not a success.
        m_falhou = true;
        m_mensagemFinal = mensagemRestauracao;
    }
    if (!capturaOK()) {
        RegistrarRotina("** STATUS CAPTURA - não conseguiu restaurar");
        m_falhou = true;
        m_mensagemFinal = "Os leitores de impressão digital podem não estar funcionando. Favor resetar a placa.";
    }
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
        if (!perguntar("Deseja restaurar as configurações de um arquivo antigo?") || DeveParar()) {
            etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, "Você deve restaurar configurações manualmente");
            return false;
        }
    }
    RegistrarRotina("=> RestaurarConfiguracoes");
    if (RestaurarConfiguracoes(tentativas, p.IP, p.Porta, p.FamiliaArquivos, p.NumSerie)) {
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO);
        return false;
    }
    m_mensagemFinal = "Falha ao restaurar as configurações";
    etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, m_mensagemFinal);
    return true;
}

bool TThreadAtualizacao::restaurarServidorGuardado()
{
    const ParametrosAtualizacao& p = m_parametros;
    TInfoIP servidor;
    servidor.IP = m_dadosIP.IPServidor;
    servidor.MAC = m_dadosIP.MACServidor;
    RegistrarRotina("-- AlterarConfiguracaoServidor (servidor = " + IPParaTexto(servidor.IP) + ")");
    std::string erro;
    try {
        iniciar();
        for (int tentativa = 1;; ++tentativa) {
            try {
                m_conector->AlterarConfiguracaoServidor(p.NumSerie, servidor, 0);
                break;
            } catch (const EComunicadorVTR1&) {
                if (tentativa == kTentativasRestauracao) throw;
                m_chave.Aplicar(*m_conector);
            }
        }
    } catch (const std::exception& e) {
        erro = e.what();
    }
    parar();
    if (erro.empty()) {
        RegistrarRotina(std::string("== RestaurarServidor: ") + "OK");
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO, kNaoNecessario);
        return false;
    }
    RegistrarRotina(std::string("== RestaurarServidor: ") + "ERRO " + erro);
    m_mensagemFinal = erro;
    etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, erro);
    return true;
}

}  // namespace zeda
