// The three roads by which firmware reaches a device: 128-byte blocks to the
// boot loader, a TFTP write to the boot loader, or the file "NA" uploaded to
// the running application. Each returns ERRO_OK or a negative ERRO_ code.

#include "app/TThreadAtualizacao.h"

#include "app/CodigosAtualizacao.h"
#include "app/LacoBlocos.h"
#include "protocol/TConectorBootLoader.h"

#include <condition_variable>
#include <sstream>
#include <limits>
#include <mutex>

namespace zeda {

namespace {

constexpr int kTentativasInformacoes = 7;
constexpr int kPausaInformacoesMs = 200;
constexpr int kPausaPedidoMs = 100;

// The block loop's channel: the connector's boot-loader connection.
class CanalBootLoader final : public ICanalBlocos {
public:
    explicit CanalBootLoader(TConectorBootLoader& bootLoader) : m_bootLoader(bootLoader) {}

    TResultadoBloco EnviarBloco(bool primeiro, ByteSpan bloco) override
    {
        return m_bootLoader.EnviarBloco(primeiro, bloco);
    }

    std::optional<TResultadoBloco> LerResposta() override
    {
        try {
            return m_bootLoader.LerRespostaBootLoader();
        } catch (const EComunicadorVTR1&) {
            return std::nullopt;
        }
    }

    void Encerrar() override { m_bootLoader.EncerrarBootLoader(); }

private:
    TConectorBootLoader& m_bootLoader;
};

// Removes a connector hook when the path ends, however it ends.
class GanchoResposta {
public:
    GanchoResposta(TConectorVTR1& conector, TConectorVTR1::EventoResposta evento) : m_conector(conector)
    {
        m_conector.DefinirOnResposta(std::move(evento));
    }
    ~GanchoResposta() { m_conector.DefinirOnResposta({}); }
    GanchoResposta(const GanchoResposta&) = delete;
    GanchoResposta& operator=(const GanchoResposta&) = delete;

private:
    TConectorVTR1& m_conector;
};

class GanchoProgresso {
public:
    GanchoProgresso(TConectorVTR1& conector, TConectorVTR1::EventoProgresso evento) : m_conector(conector)
    {
        m_conector.DefinirOnProgresso(std::move(evento));
    }
    ~GanchoProgresso() { m_conector.DefinirOnProgresso({}); }
    GanchoProgresso(const GanchoProgresso&) = delete;
    GanchoProgresso& operator=(const GanchoProgresso&) = delete;

private:
    TConectorVTR1& m_conector;
};

class ProgressoTFTPRegistrado {
public:
    ProgressoTFTPRegistrado(ReceptorProgressoTFTP receptor, const TThreadTerminavel* trabalhador)
    {
        RegistrarProgressoTFTP(std::move(receptor), trabalhador);
    }
    ~ProgressoTFTPRegistrado() { RegistrarProgressoTFTP({}, nullptr); }
    ProgressoTFTPRegistrado(const ProgressoTFTPRegistrado&) = delete;
    ProgressoTFTPRegistrado& operator=(const ProgressoTFTPRegistrado&) = delete;
};

int paraInt(std::uint64_t valor)
{
    return valor > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                               : static_cast<int>(valor);
}

}  // namespace

int TThreadAtualizacao::AtualizarPorBootLoader()
{
    std::istringstream arquivo(m_imagem);
    const std::uint64_t tamanho = m_imagem.size();
    m_observador.NotificarProgresso(paraInt(tamanho / TAMANHO_BLOCO_BOOT), 0);

    TConectorBootLoader& bootLoader = m_conector->BootLoader();
    for (int restantes = kTentativasInformacoes; restantes > 0 && !DeveParar();) {
        try {
            bootLoader.LerInformacoesBootLoader();
            break;
        } catch (const EComunicadorVTR1&) {
            --restantes;
        }
        try {
            m_conector->LerVersao();
            return ERRO_BOOTLOADER_INTERROMPIDO;  // the application runs instead
        } catch (const EComunicadorVTR1&) {
        }
        PausaDriver(kPausaInformacoesMs);
    }

    // The loop starts once the boot loader has answered an information
    // request. The hook stays in place while the blocks go, so that no stray
    // answer reaches the connector's ordinary dispatch meanwhile. The blocks
    // themselves go from this thread: their answers come in through the
    // communicator's listener, which must stay free to deliver them.
    struct Inicio {
        std::mutex lock;
        std::condition_variable cv;
        bool chegou = false;
    };
    auto inicio = std::make_shared<Inicio>();
    GanchoResposta gancho(*m_conector, [inicio](RespostaPtr) {
        std::lock_guard g(inicio->lock);
        inicio->chegou = true;
        inicio->cv.notify_all();
    });
    const auto chegou = [&inicio] {
        std::lock_guard g(inicio->lock);
        return inicio->chegou;
    };
    // The request is repeated every pause until the boot loader answers; the
    // answer ends the pause at once instead of at its end.
    IRelogio& relogio = RelogioDriver();
    while (!chegou() && !DeveParar()) {
        bootLoader.PedirInformacoesBootLoader();
        std::unique_lock g(inicio->lock);
        relogio.EsperarAte(inicio->cv, g, relogio.AgoraMs() + kPausaPedidoMs, [&inicio] { return inicio->chegou; });
    }
    if (!chegou()) return ERRO_DESCONHECIDO;

    CanalBootLoader canal(bootLoader);
    AcompanhamentoBlocos acompanhamento;
    acompanhamento.Progresso = [this](int maximo, int posicao) { m_observador.NotificarProgresso(maximo, posicao); };
    acompanhamento.DeveParar = [this] { return DeveParar(); };
    return LacoBlocos(canal, arquivo, tamanho, acompanhamento);
}

int TThreadAtualizacao::AtualizarPorTFTP()
{
    m_observador.NotificarProgresso(paraInt(m_imagem.size()), 0);
    ProgressoTFTPRegistrado progresso(
        [this](std::uint64_t bytes) { m_observador.NotificarProgresso(0, paraInt(bytes)); }, this);
    try {
        EnviarArquivoTFTP(m_parametros.IP, m_parametros.ArquivoFirmware);
        return ERRO_OK;
    } catch (const ETftp& e) {
        // The boot loader's own verdict on a file it checked and rejected.
        const bool corrompido =
            e.tipo() == ETftp::Tipo::Equipamento && std::string_view(e.what()) == "Arquivo corrompido";
        return corrompido ? ERRO_ARQUIVOCORROMPIDO : ERRO_DESCONHECIDO;
    } catch (const std::exception&) {
        return ERRO_DESCONHECIDO;
    }
}

int TThreadAtualizacao::AtualizarPorArquivo()
{
    std::istringstream arquivo(m_imagem);
    const std::uint64_t tamanho = m_imagem.size();
    if (tamanho > std::numeric_limits<std::uint32_t>::max()) return ERRO_DESCONHECIDO;
    m_observador.NotificarProgresso(paraInt(tamanho), 0);

    GanchoProgresso progresso(*m_conector, [this](TConectorVTR1& conector, std::uint32_t feitos, std::uint32_t total) {
        m_observador.NotificarProgresso(paraInt(total), paraInt(feitos));
        if (m_abortado && !conector.TransferenciaCancelada()) conector.CancelarTransferencia();
    });
    try {
        const auto abrirSessao = [this] {
            m_conector->MudarModo(1);  // off-line while the file goes
            m_conector->IniTrans();
        };
        try {
            abrirSessao();
        } catch (const EComunicadorVTR1&) {
            m_chave.Aplicar(*m_conector);
            abrirSessao();
        }
        try {
            m_conector->EnviarArquivo(arquivo, "NA", static_cast<std::uint32_t>(tamanho));
        } catch (...) {
            // The session is closed whatever happened to the file.
            try {
                m_conector->FimTransf();
            } catch (const std::exception&) {
            }
            throw;
        }
        m_conector->FimTransf();
        // A cancelled upload ends without an error, but the device did not
        // get the whole file.
        if (m_conector->TransferenciaCancelada()) return ERRO_DESCONHECIDO;
        return ERRO_OK;
    } catch (const std::exception& e) {
        RegistrarRotina(std::string("-- AtualizarPorArquivo: ERRO ") + e.what());
        return ERRO_DESCONHECIDO;
    }
}

}  // namespace zeda
