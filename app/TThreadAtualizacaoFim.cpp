// The end of a firmware run, however it ended: bring the device back into its
// application when the run sent it to (or found it in) its boot loader, give
// it back its server entry and configurations when the run had blanked them,
// read the version it shows now, and tell in the result what was and was not
// done, with the commands that finish the job when the worker could not.

#include "app/TThreadAtualizacao.h"

#include "app/FormasTexto.h"
#include "support/Format.h"

#include <atomic>
#include <limits>

namespace zeda {

namespace {

constexpr int kTentativasDevolucao = 3;
constexpr int kTentativasVersao = 3;
constexpr std::int64_t kPrazoAposAbortoMs = 15000;
constexpr int kPausaAposResetMs = 2100;

// Lets the reset of the device run its full course on an ordinary failure,
// but only a short while once the user has asked to stop: the device is
// given its chance to come back without keeping the user waiting long.
class PrazoDevolucao final : public TThreadTerminavel {
public:
    explicit PrazoDevolucao(const TThreadTerminavel& dono) : m_dono(dono)
    {
        if (m_dono.DeveParar()) m_prazo = RelogioDriver().AgoraMs() + kPrazoAposAbortoMs;
    }

    bool DeveParar() const override
    {
        const std::int64_t agora = RelogioDriver().AgoraMs();
        std::int64_t prazo = m_prazo.load();
        if (prazo == kSemPrazo && m_dono.DeveParar()) {
            prazo = agora + kPrazoAposAbortoMs;
            m_prazo = prazo;
        }
        return agora > prazo;
    }

private:
    static constexpr std::int64_t kSemPrazo = std::numeric_limits<std::int64_t>::max();
    const TThreadTerminavel& m_dono;
    mutable std::atomic<std::int64_t> m_prazo{kSemPrazo};
};

}  // namespace

void TThreadAtualizacao::devolverEquipamento(bool relatarEtapas)
{
    const bool servidorPendente = m_servidorRetirado && !m_servidorDevolvido;
    if (!m_talvezNoBootLoader && !servidorPendente) return;
    RegistrarRotina("=> DevolverEquipamento");
    if (m_conector) parar();
    if (m_talvezNoBootLoader && !m_foraDaAplicacao) voltarAplicacao(relatarEtapas);
    if (!m_foraDaAplicacao && m_servidorRetirado && !m_servidorDevolvido) devolverServidor(relatarEtapas);
    prepararRecuperacao();
}

bool TThreadAtualizacao::voltarAplicacao(bool relatarEtapas)
{
    const ParametrosAtualizacao& p = m_parametros;
    if (relatarEtapas) etapa(ETAPA_RESETAR, ESTADO_EXECUTANDO);
    const PrazoDevolucao prazo(*this);
    const ResultadoReset reset = ResetarEquipamento(p.IP, p.Porta, &prazo);
    if (!reset.Sucesso) {
        m_foraDaAplicacao = true;
        RegistrarRotina("== DevolverEquipamento: aplicação não voltou");
        if (relatarEtapas) etapa(ETAPA_RESETAR, ESTADO_FALHOU, "Falha ao resetar o equipamento");
        return false;
    }
    m_talvezNoBootLoader = false;
    m_reiniciou = true;
    m_versaoDepois = reset.Versao;
    if (relatarEtapas) etapa(ETAPA_RESETAR, ESTADO_CONCLUIDO);
    // As after an update: the application takes configuration commands a
    // moment after it first answers.
    PausaDriver(kPausaAposResetMs);
    return true;
}

void TThreadAtualizacao::devolverServidor(bool relatarEtapas)
{
    const ParametrosAtualizacao& p = m_parametros;
    const bool doArquivo = !p.FamiliaTFTP && m_configSalva && m_reiniciou;
    if (!doArquivo && !m_configIPGuardada) {
        // Found in its boot loader, the device never told its server; the
        // restore step has already said what to do.
        RegistrarRotina("== DevolverEquipamento: servidor anterior desconhecido");
        return;
    }
    if (relatarEtapas) etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_EXECUTANDO);
    std::string erro;
    if (doArquivo) {
        // The restart put the configurations back to their permanent values:
        // the file saved at the start of this run gives them back with the server.
        RegistrarRotina("=> RestaurarConfiguracoes");
        if (!RestaurarConfiguracoes(kTentativasDevolucao, p.IP, p.Porta, p.FamiliaArquivos, p.NumSerie))
            erro = "Falha ao restaurar as configurações";
    } else {
        erro = gravarServidor(m_dadosIP);
    }
    if (erro.empty()) {
        m_servidorDevolvido = true;
        m_devolvidoNoFim = true;
        if (relatarEtapas) etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_CONCLUIDO);
    } else if (relatarEtapas) {
        etapa(ETAPA_RESTAURAR_CONFIGURACOES, ESTADO_FALHOU, erro);
    }
}

std::string TThreadAtualizacao::gravarServidor(const DadosIP& dados)
{
    const ParametrosAtualizacao& p = m_parametros;
    TInfoIP servidor;
    servidor.IP = dados.IPServidor;
    servidor.MAC = dados.MACServidor;
    RegistrarRotina("-- AlterarConfiguracaoServidor (servidor = " + IPParaTexto(servidor.IP) + ")");
    std::string erro;
    try {
        iniciar();
        for (int tentativa = 1;; ++tentativa) {
            try {
                m_conector->AlterarConfiguracaoServidor(p.NumSerie, servidor, 0);
                break;
            } catch (const EComunicadorVTR1&) {
                if (tentativa == kTentativasDevolucao) throw;
                m_chave.Aplicar(*m_conector);
            }
        }
    } catch (const std::exception& e) {
        erro = e.what();
    }
    parar();
    RegistrarRotina(std::string("== RestaurarServidor: ") + (erro.empty() ? "OK" : "ERRO " + erro));
    return erro;
}

void TThreadAtualizacao::lerVersaoFinal()
{
    // Read afresh: a device that installs an uploaded file restarts on its
    // own, after the version the reset step saw.
    iniciar();
    for (int tentativa = 0; tentativa < kTentativasVersao; ++tentativa) {
        try {
            m_versaoDepois = m_conector->LerVersao();
            break;
        } catch (const EComunicadorVTR1&) {
            m_chave.Aplicar(*m_conector);
        }
    }
    parar();
}

void TThreadAtualizacao::prepararRecuperacao()
{
    const ParametrosAtualizacao& p = m_parametros;
    const std::string endereco = FormatarEnderecoPorta(p.IP, p.Porta);
    m_recuperacao.clear();
    if (m_foraDaAplicacao) m_recuperacao.push_back("zeda-cli bootloader leave " + endereco);
    if (m_foraDaAplicacao || (m_servidorRetirado && !m_servidorDevolvido))
        m_recuperacao.push_back("zeda-cli restore " + endereco);
    if (m_recuperacao.empty() || !p.FamiliaTFTP || !m_configIPGuardada) return;
    // The TFTP family saves no file during the update, but the restore
    // command works from one: it gets the server read at the start.
    const std::string caminho = CaminhoArquivoConfigEquipamento(p.NumSerie);
    try {
        const ConteudoConfigEquipamento antigo = LerArquivoConfigEquipamento(caminho);
        GravarArquivoConfigEquipamento(caminho, m_dadosIP, antigo.Configuracoes);
    } catch (const std::exception& e) {
        RegistrarRotina(std::string("-- arquivo de restauração: ERRO ") + e.what());
    }
}

void TThreadAtualizacao::concluirResultado()
{
    ResultadoAtualizacao r;
    r.Concluida = !m_terminar.load();
    r.VersaoAntes = m_versaoAntes;
    r.VersaoDepois = m_versaoDepois;
    r.ServidorRetirado = m_servidorRetirado;
    r.ServidorDevolvido = m_servidorDevolvido;
    r.ForaDaAplicacao = m_foraDaAplicacao;
    r.Recuperacao = m_recuperacao;
    r.Etapa = m_etapaFalha >= 0 ? m_etapaFalha : m_etapaAtual;

    if (!r.Concluida) {
        r.Desfecho = DesfechoAtualizacao::Abortado;
        r.Etapa = m_etapaAtual;
        m_mensagemFinal = "Atualização interrompida pelo usuário.";
        m_falhou = true;
    } else if (m_falhou) {
        r.Desfecho = DesfechoAtualizacao::Falhou;
    } else if (!m_versaoAntes.empty() && m_versaoDepois == m_versaoAntes) {
        // The device took the file and came back with what it had: a file it
        // could not use, or the same version again (a legitimate repair).
        r.Desfecho = DesfechoAtualizacao::Inalterado;
        m_falhou = true;
        m_mensagemFinal =
            Format("O firmware não foi alterado: o equipamento continua com a versão %s.", {m_versaoDepois});
    } else {
        r.Desfecho = DesfechoAtualizacao::Atualizado;
        r.Etapa = ETAPA_RESTAURAR_CONFIGURACOES;
        if (!m_versaoDepois.empty()) m_mensagemFinal = m_versaoDepois;
    }

    std::string mensagem = m_mensagemFinal;
    const auto acrescentar = [&mensagem](const std::string& frase) {
        if (!mensagem.empty()) mensagem += "\n";
        mensagem += frase;
    };
    if (r.Desfecho == DesfechoAtualizacao::Falhou || r.Desfecho == DesfechoAtualizacao::Abortado) {
        if (m_devolvidoNoFim) acrescentar("O servidor do equipamento foi restaurado.");
    }
    std::string comandos;
    for (const std::string& c : m_recuperacao)
        comandos += (comandos.empty() ? "" : " e depois ") + c;
    if (m_foraDaAplicacao) {
        acrescentar("O equipamento ficou no boot loader, sem a aplicação. Para trazê-lo de volta: " + comandos);
    } else if (!comandos.empty()) {
        acrescentar("O servidor do equipamento não foi restaurado. Para restaurá-lo: " + comandos);
    }
    r.Falhou = m_falhou;
    r.Mensagem = mensagem;
    std::lock_guard g(m_fimLock);
    m_resultado = r;
}

}  // namespace zeda
