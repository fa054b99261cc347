#pragma once

// The console's session with one device (IP address and UDP port): its key,
// its sequence counters, the commands waiting for answers, the notifications
// received, and the send-and-wait engine that transmits a command, waits for
// the matching answer, retransmits on a doubling schedule, re-synchronises the
// counters when a sequenced command goes unanswered and turns time-outs and
// device status codes into EComunicadorVTR1 errors.
//
// Threads: the owner (a window or worker) calls Iniciar, Finalizar, the
// setters and the sends; several threads may send at once (sequenced commands
// take turns). ReceberDatagrama and AbrirComChaveAtual run on the
// communicator's listener thread. OnNotificacao runs on the background worker.
// Finalizar must not be called from OnNotificacao or OnResposta.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>

#include "protocol/InfoColetor.h"
#include "protocol/Relogio.h"
#include "protocol/TFilaComandosEspera.h"
#include "protocol/TNotificacaoVTR1.h"
#include "protocol/TRetransmissor.h"
#include "protocol/wire/Cipher.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

class TCapturadorVTR1;
class TComunicadorVTR1;
class TThreadGenerica;

// Option bits of Opcoes.
inline constexpr int OPCAO_IMAGEM_PERDIDA = 0;      // report lost images
inline constexpr int OPCAO_ENTREGAR_REPETIDAS = 1;  // deliver repeated notifications
inline constexpr int OPCAO_SEM_CONFIRMACAO = 2;     // do not acknowledge notifications

// Re-synchronisations allowed to one sequenced command after its schedule has
// run out.
inline constexpr int MAX_RESSINCRONIZACOES = 3;

class TConectorVTR1 {
public:
    using EventoNotificacao = std::function<void(TConectorVTR1& conector, NotificacaoPtr notificacao)>;
    using EventoResposta = std::function<void(RespostaPtr resposta)>;
    using ReceptorRespostas = std::function<void(RespostaPtr resposta)>;

    TConectorVTR1();
    explicit TConectorVTR1(std::string ip, std::uint16_t porta = PORTA_COMANDOS);
    ~TConectorVTR1();
    TConectorVTR1(const TConectorVTR1&) = delete;
    TConectorVTR1& operator=(const TConectorVTR1&) = delete;

    // ---- Identity ----
    std::string IP() const;
    // Also moves the capture to the new address.
    void DefinirIP(std::string ip);
    std::uint16_t Porta() const { return m_porta.load(); }
    void DefinirPorta(std::uint16_t porta) { m_porta.store(porta); }

    // ---- Life ----
    // Attaches to the communicator (creating it: EPortaEmUso when a port is
    // taken), registers, creates the capture and starts the background worker.
    void Iniciar();
    // Ends every wait ("Comunicação interrompida."), stops the workers and
    // detaches; may free the communicator.
    void Finalizar();
    bool Iniciado() const { return m_iniciado.load(); }
    // "Comunicação não iniciada." when stopped.
    void ExigirIniciado() const;

    // ---- Keys ----
    // On a started connector: a 16-byte key gives it a private key object; an
    // empty key returns it to the shared default key.
    void DefinirChaveConector(ByteSpan chave);
    Chave ChaveAtual() const;
    // A key the device switches to with the next command: installed right
    // after that command has been transmitted once.
    void DefinirChavePendente(const Chave& chave);
    bool TemChavePendente() const;

    // ---- Commands ----
    // A format-5 command with that code.
    static ComandoPtr NovoComando(int codigo);
    // Sends and waits. "*" is the device's own IP; an empty destination
    // broadcasts and awaits nothing. Returns the answer, or null when none is
    // awaited. Throws EComunicadorVTR1 with the session's fixed messages.
    RespostaPtr EnviarComando(ComandoPtr cmd, const std::string& destino = "*");
    void Executar(ComandoPtr cmd, const std::string& destino = "*");
    // The direct exchange of boot-loader commands: two transmissions, each
    // waiting up to `segundos` on the direct receive.
    RespostaPtr EnviarComandoInterno(ComandoPtr cmd, const std::string& destino, int segundos);
    // Agrees the sequence counters with the device; (formato, codigo) names
    // the command that asked for it in the time-out message.
    void Sincronizar(int formato, int codigo);

    // ---- Sequence numbers ----
    // Take the command or packet lock into `trava` (kept until the caller
    // releases it) and return the next number.
    std::uint64_t ProximoComando(std::unique_lock<std::recursive_mutex>& trava);
    std::uint64_t ProximoPacote(std::unique_lock<std::recursive_mutex>& trava);
    std::uint64_t Renumerar();
    std::unique_lock<std::recursive_mutex> TravaComando()
    {
        return std::unique_lock<std::recursive_mutex>(m_lockComando, std::defer_lock);
    }
    std::unique_lock<std::recursive_mutex> TravaPacote()
    {
        return std::unique_lock<std::recursive_mutex>(m_lockPacote, std::defer_lock);
    }
    bool Sincronizado() const { return m_sincronizado.load(); }
    std::uint64_t SequenciaPacote() const;
    std::uint64_t SequenciaComando() const;

    // ---- Receive entry (communicator's listener thread) ----
    // Opens a secured datagram in place with the current key; false when the
    // connector has no key (stopped).
    bool AbrirComChaveAtual(Bytes& datagrama) const;
    void ReceberDatagrama(Bytes dados);
    // Whether anything came from the device since the mark was cleared.
    bool Recebido() const { return m_recebido.load(); }
    void LimparRecebido() { m_recebido.store(false); }

    // ---- Settings ----
    void DefinirOpcao(int bit, bool ligado);
    bool Opcao(int bit) const;
    std::uint32_t Opcoes() const { return m_opcoes.load(); }
    bool EsvaziarFila() const { return m_esvaziarFila.load(); }
    // On a started connector this starts or stops the background worker.
    void DefinirEsvaziarFila(bool esvaziar);
    int Timeout() const { return m_timeout.load(); }  // ms; 0 means 1000
    void DefinirTimeout(int ms) { m_timeout.store(ms); }
    int TempoResposta() const { return m_tempoResposta.load(); }
    void DefinirTempoResposta(int ms) { m_tempoResposta.store(ms); }
    int Falhas() const { return m_falhas.load(); }

    // ---- Events ----
    void DefinirOnNotificacao(EventoNotificacao evento);
    // When set, receives every datagram from the device instead of the normal
    // dispatch (listener thread; exceptions are swallowed).
    void DefinirOnResposta(EventoResposta evento);
    // Hand-overs for the file-transfer receiver (type-10 notifications), the
    // boot-loader connection (boot-loader answers no command took) and the
    // audio queue (audio requests). Empty: such datagrams are dropped.
    void DefinirReceptorVXS(ReceptorRespostas receptor);
    void DefinirReceptorBootLoader(ReceptorRespostas receptor);
    void DefinirReceptorAudio(ReceptorRespostas receptor);

    // ---- Notifications ----
    void ReceberNotificacao(RespostaPtr r);
    void ConfirmarNotificacao(const TRespostaVTR1& r);
    void EsvaziarNotificacoes();
    NotificacaoPtr Converter(TRespostaVTR1& r);
    void NotificarImagemPerdida(int faltando, std::uint16_t valorC);
    std::size_t NotificacoesPendentes() const { return m_filaNotificacoes.Tamanho(); }

    // ---- Device queries with caches (cleared by Iniciar) ----
    // Clear command 1; the answer's text is cached.
    std::string LerVersao();
    // Clear command 3.
    InfoEquipamento LerInformacoes();
    // The cached model code 1..8, read by identification when unknown; 0 for
    // a code outside 1..8 (not cached).
    std::uint8_t ModeloEquipamento();
    // The cached version text, read from the device when unknown.
    std::string Versao();

    TCapturadorVTR1* Captura() const { return m_captura.get(); }
    IRelogio& Relogio() const { return *m_relogio; }

private:
    void iniciarTrabalhador();
    void pararTrabalhador();
    void atualizarTrabalhador();
    void servico();
    void recuperarImagem();
    void iniciarSincronizador();

    std::uint64_t idAleatorio();
    static std::uint64_t idEsperado(const TComandoVTR1& cmd);
    // Seals and sends with the current key; "Comunicação interrompida." when
    // the connector is stopped or stopping.
    void despachar(const std::string& destino, const TComandoVTR1& cmd);
    bool aguardarResposta(const TItemEspera& item, std::int64_t ate);
    void aplicarChavePendente();
    void sinalizarResposta();
    [[noreturn]] static void erroTimeout(int formato, int codigo, int gatilhoFormato, int gatilhoCodigo);
    static void verificarStatus(RespostaPtr& r, int formato, int codigo);

    // Identity.
    mutable std::mutex m_identidadeLock;
    std::string m_ip;
    std::atomic<std::uint16_t> m_porta{PORTA_COMANDOS};

    // Attachment and key: shared while sending or opening, exclusive while
    // changing.
    mutable std::shared_mutex m_chaveLock;
    TComunicadorVTR1* m_comunicador = nullptr;
    const TDateFormatBuilder* m_chaveAtual = nullptr;
    std::unique_ptr<TDateFormatBuilder> m_chavePrivada;
    std::optional<Chave> m_chavePendente;

    std::shared_ptr<IRelogio> m_relogio;
    std::unique_ptr<TCapturadorVTR1> m_captura;
    std::atomic<bool> m_iniciado{false};
    std::atomic<bool> m_parando{false};

    // The command lock serialises sequenced exchanges; the packet lock makes
    // taking a packet number and sending it one step. Lock order: command,
    // packet, key, the communicator's send lock.
    mutable std::recursive_mutex m_lockComando;
    mutable std::recursive_mutex m_lockPacote;
    std::uint64_t m_seqComando = 0;  // under m_lockComando
    std::uint64_t m_seqPacote = 0;   // under m_lockPacote
    std::atomic<bool> m_sincronizado{false};
    std::atomic<std::uint64_t> m_contadorAudio{0};
    std::atomic<int> m_gatilhoFormato{0};
    std::atomic<int> m_gatilhoCodigo{0};

    TFilaComandosEspera m_fila;
    // The answer event.
    std::mutex m_esperaLock;
    std::condition_variable m_esperaCv;

    std::atomic<int> m_timeout{0};
    std::atomic<int> m_tempoResposta{0};
    std::atomic<int> m_falhas{0};
    std::atomic<std::uint32_t> m_opcoes{0};
    std::atomic<bool> m_esvaziarFila{true};
    std::atomic<bool> m_recebido{false};

    std::mutex m_aleatorioLock;
    std::mt19937_64 m_aleatorio;

    // Events and hand-overs.
    mutable std::mutex m_eventosLock;
    EventoNotificacao m_onNotificacao;
    EventoResposta m_onResposta;
    ReceptorRespostas m_receptorVXS;
    ReceptorRespostas m_receptorBoot;
    ReceptorRespostas m_receptorAudio;

    // Notification state.
    std::mutex m_notificacaoLock;
    std::uint64_t m_ultimaNotificacao = 0;
    bool m_lacuna = false;
    std::optional<std::int64_t> m_ultimoTipo12;
    TFilaNotificacoes m_filaNotificacoes;

    // Workers.
    std::mutex m_trabalhadoresLock;
    std::unique_ptr<TThreadGenerica> m_trabalhador;
    std::unique_ptr<TThreadGenerica> m_sincronizador;
    std::atomic<std::thread::id> m_trabalhadorThread{};

    // Caches.
    mutable std::mutex m_cacheLock;
    std::string m_versao;
    std::optional<std::uint8_t> m_modelo;
};

}  // namespace zeda
