#pragma once

// The firmware update of one device: save its network data and
// configurations, put it in its boot loader, send the firmware by the path
// its family needs (128-byte blocks to the boot loader, TFTP to the boot
// loader, or the file "NA" uploaded to the running application), bring it
// back, check its fingerprint readers and restore what was saved. Six steps,
// each reported as running, done or failed through IObservadorAtualizacao, so
// the firmware window and the command line are two views of one engine.
//
// The run's result is what the device really shows afterwards: the versions
// read before and after (the same version means the firmware did not change),
// and whatever ends a run once the server entry was blanked or the device sent
// to its boot loader, the device is brought back and its server put back, or
// the result says it was not and which commands do it.
//
// Threads: the owner creates the worker and calls Iniciar (the update runs on
// the worker's own thread) or Executar (it runs on the caller's thread);
// Abortar, DeveParar, AguardarFim and Resultado may be called from any
// thread. The observer is called on the thread that runs the update.

#include "app/ArquivoConfigEquipamento.h"
#include "app/CodigosAtualizacao.h"
#include "app/DriverEquipamento.h"
#include "app/TThreadTerminavel.h"
#include "protocol/TConectorVTR1.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zeda {

// A yes/no question the worker puts to the user. The observer shows it and
// calls Responder, now or later, from any thread; an abort cancels it, which
// counts as "no".
class TPergunta {
public:
    explicit TPergunta(std::string texto);

    const std::string& Texto() const { return m_texto; }
    // The first answer (or cancellation) counts; later ones are ignored.
    void Responder(bool sim);
    void Cancelar();
    // Blocks until answered or cancelled; true only for "yes".
    bool Aguardar();

private:
    const std::string m_texto;
    std::mutex m_lock;
    std::condition_variable m_respondida;
    std::optional<bool> m_resposta;
};

// How a run ended.
enum class DesfechoAtualizacao {
    Atualizado,  // the device came back with another version
    Inalterado,  // the device came back with the version it had before
    Falhou,
    Abortado,
};

// "updated", "unchanged", "failed", "aborted".
std::string_view NomeDesfecho(DesfechoAtualizacao desfecho);

struct ResultadoAtualizacao {
    bool Concluida = false;  // false when the run was aborted (no end reported)
    bool Falhou = true;      // also for a firmware that did not change
    std::string Mensagem;    // the whole text to show, recovery included

    DesfechoAtualizacao Desfecho = DesfechoAtualizacao::Falhou;
    // The step the result is about: the one that failed, the one running when
    // the abort came, the last one on success.
    int Etapa = ETAPA_INICIAR_COMUNICACAO;
    std::string VersaoAntes;         // empty when unknown (the device was in its boot loader)
    std::string VersaoDepois;        // empty when the application was not seen afterwards
    bool ServidorRetirado = false;   // the server entry was blanked for the update
    bool ServidorDevolvido = false;  // and was put back
    // The device did not come back into its application (it stays in its boot
    // loader, or no longer answers).
    bool ForaDaAplicacao = false;
    // Commands that bring the device back, in order; empty when none is needed.
    std::vector<std::string> Recuperacao;
};

// What the worker tells its viewer. Called on the worker's thread; a window
// passes the calls to its own thread.
class IObservadorAtualizacao {
public:
    virtual ~IObservadorAtualizacao() = default;

    // Step ETAPA_* entered state ESTADO_* with an optional text.
    virtual void NotificarEtapa(int etapa, int estado, const std::string& texto) = 0;
    // Progress of the firmware transfer; a maximum of 0 keeps the current one.
    virtual void NotificarProgresso(int maximo, int posicao) = 0;
    // Puts the question to the user; the worker waits for its answer.
    virtual void Perguntar(std::shared_ptr<TPergunta> pergunta) = 0;
    // The end of a run that was not aborted: failed or not, and the text to
    // show (on success the version the device reported after the update).
    virtual void NotificarFim(bool falhou, const std::string& texto) = 0;
    // The whole result, at the end of every run, aborted ones included, once
    // the device was brought back as far as it could be. Called after
    // NotificarFim.
    virtual void NotificarResultado(const ResultadoAtualizacao& resultado) { (void)resultado; }

protected:
    IObservadorAtualizacao() = default;
    IObservadorAtualizacao(const IObservadorAtualizacao&) = default;
    IObservadorAtualizacao& operator=(const IObservadorAtualizacao&) = default;
};

struct ParametrosAtualizacao {
    std::string NumSerie;
    std::string IP;
    std::uint16_t Porta = PORTA_COMANDOS;
    std::string ArquivoFirmware;   // full path
    bool FamiliaTFTP = false;      // firmware by TFTP to the boot loader
    bool FamiliaArquivos = false;  // firmware uploaded as "NA", no boot loader
    bool EmBootLoader = false;     // the device list found it in its boot loader
    bool MostrarSucesso = true;    // the viewer shows the success text (single device)
    int Timeout = 0;               // ms budget of each command's schedule; 0: the connector's default
};

// The families by the model text of the device list: "VT-R3..." and
// "VT-Gate" take their firmware by TFTP; "ORIM40", "PAXEL", "TIRSO" and
// "Helion" by file upload; every other model by boot-loader blocks.
bool EhFamiliaTFTP(std::string_view modelo);
bool EhFamiliaArquivos(std::string_view modelo);

// The fingerprint capture bits of status word 4: 0xE005 before firmware
// "1.00.34", 0xE00F from it on.
std::uint16_t MascaraStatusCaptura(std::string_view versao);
// Whether the readers work as well after the update as before: always for
// the TFTP and file families; otherwise every reader bit set before is still
// set and one of bits 13 to 15 is set after.
bool StatusCapturaOK(bool familiaTFTP, bool familiaArquivos, std::string_view versao, std::uint16_t antes,
                     std::uint16_t depois);

class TThreadAtualizacao final : public TThreadTerminavel {
public:
    TThreadAtualizacao(ParametrosAtualizacao parametros, IObservadorAtualizacao& observador);
    // Aborts a run still going and waits for its thread.
    ~TThreadAtualizacao() override;
    TThreadAtualizacao(const TThreadAtualizacao&) = delete;
    TThreadAtualizacao& operator=(const TThreadAtualizacao&) = delete;

    // Runs the update on a thread of its own. A worker runs once.
    void Iniciar();
    // Runs the update on the calling thread and returns its result.
    ResultadoAtualizacao Executar();

    // Ends the run at its next check and cancels a pending question. The run
    // then still brings the device back as far as it can (waiting at most
    // about 15 s for its application) before its end is reported.
    void Abortar();
    bool Abortado() const { return m_abortado.load(); }
    bool DeveParar() const override;

    // Waits for the end of the run (the worker-finished event).
    void AguardarFim();
    bool AguardarFim(std::chrono::milliseconds limite);
    // The result once the run has ended.
    ResultadoAtualizacao Resultado() const;

    const ParametrosAtualizacao& Parametros() const { return m_parametros; }

private:
    // The main sequence and its parts (TThreadAtualizacao.cpp).
    void executar() noexcept;
    void sequencia();
    bool sondarEmBootLoader();
    void etapasAplicacao();
    void etapaFirmware();
    void etapasReset();
    bool restaurarConfiguracoes(int tentativas);
    bool restaurarServidorGuardado();
    void manterServidorDoArquivo();
    void etapa(int indice, int estado, const std::string& texto = {});
    void falhar(int indice, const std::string& mensagem);
    bool perguntar(const std::string& texto);
    void terminar();

    // Bringing the device back whatever ended the run (TThreadAtualizacaoFim.cpp).
    void devolverEquipamento(bool relatarEtapas);
    bool voltarAplicacao(bool relatarEtapas);
    void devolverServidor(bool relatarEtapas);
    std::string gravarServidor(const DadosIP& dados);
    void lerVersaoFinal();
    void prepararRecuperacao();
    void concluirResultado();

    // Connector sessions.
    void iniciar();
    void parar();

    // Configurations and capture status (TThreadAtualizacaoConfig.cpp).
    void GuardarConfigIP();
    std::uint16_t LerStatusCaptura();
    bool SalvarConfiguracoes(int tentativas, bool somenteIP);
    void GravarArquivoIni(const std::string& caminho, bool somenteIP);
    bool capturaOK() const;

    // The three firmware paths (TThreadAtualizacaoCaminhos.cpp).
    int AtualizarPorBootLoader();
    int AtualizarPorTFTP();
    int AtualizarPorArquivo();

    const ParametrosAtualizacao m_parametros;
    IObservadorAtualizacao& m_observador;

    std::string m_imagem;  // the firmware file, read whole before anything is sent
    std::unique_ptr<TConectorVTR1> m_conector;
    ChaveReserva m_chave;
    DadosIP m_dadosIP;
    bool m_configIPGuardada = false;
    std::string m_versao;       // last version text read
    std::string m_versaoReset;  // the version the device reported after the reset
    bool m_configSalva = false;
    std::string m_mensagemFinal;
    bool m_falhou = true;
    std::uint16_t m_capturaAntes = 0;
    std::uint16_t m_capturaDepois = 0;

    // What the run did to the device, for bringing it back.
    std::string m_versaoAntes;
    std::string m_versaoDepois;
    bool m_servidorRetirado = false;
    bool m_servidorDevolvido = false;
    bool m_devolvidoNoFim = false;      // by the clean-up, not by the restore step
    bool m_talvezNoBootLoader = false;  // sent to (or found in) its boot loader, not seen back
    bool m_reiniciou = false;           // went through its boot loader: configurations at their defaults
    bool m_foraDaAplicacao = false;
    int m_etapaAtual = ETAPA_INICIAR_COMUNICACAO;
    int m_etapaFalha = -1;
    std::vector<std::string> m_recuperacao;

    std::atomic<bool> m_abortado{false};
    std::atomic<bool> m_terminar{false};
    std::atomic<bool> m_iniciada{false};
    std::mutex m_perguntaLock;
    std::shared_ptr<TPergunta> m_pergunta;

    mutable std::mutex m_fimLock;
    std::condition_variable m_fimCv;
    bool m_fim = false;
    ResultadoAtualizacao m_resultado;

    std::thread m_thread;  // last: started after everything else exists
};

}  // namespace zeda
