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
// take turns). The device operations run on the caller's thread and block it
// for the round trip. ReceberDatagrama, AbrirComChaveAtual and
// AtenderPedidoAudio run on the communicator's listener thread. OnNotificacao
// runs on the background worker.
// Finalizar must not be called from OnNotificacao or OnResposta.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>

#include "protocol/InfoColetor.h"
#include "protocol/RegistrosComando.h"
#include "protocol/Relogio.h"
#include "protocol/TFilaAudio.h"
#include "protocol/TFilaComandosEspera.h"
#include "protocol/TNotificacaoVTR1.h"
#include "protocol/TRetransmissor.h"
#include "protocol/wire/Cipher.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"
#include "support/DataHora.h"

namespace zeda {

class TCapturadorVTR1;
class TComunicadorVTR1;
class TConectorBootLoader;
class TReceptorVXS;
class TThreadGenerica;

// Option bits of Opcoes.
inline constexpr int OPCAO_IMAGEM_PERDIDA = 0;      // report lost images
inline constexpr int OPCAO_ENTREGAR_REPETIDAS = 1;  // deliver repeated notifications
inline constexpr int OPCAO_SEM_CONFIRMACAO = 2;     // do not acknowledge notifications

// What was sent of the sound in the audio queue (EstadoAudio).
struct EstadoSom {
    std::uint32_t Numero = 0;           // its audio number; 0 before the first sound
    std::size_t Tamanho = 0;            // its bytes, the first piece included
    std::uint32_t PedacosEnviados = 0;  // audio start and piece commands sent, repeats included
    std::uint64_t BytesEnviados = 0;    // sound bytes they carried
    bool FimEnviado = false;            // the device was sent the audio end
};

// Re-synchronisations allowed to one sequenced command after its schedule has
// run out.
inline constexpr int MAX_RESSINCRONIZACOES = 3;

class TConectorVTR1 {
public:
    using EventoNotificacao = std::function<void(TConectorVTR1& conector, NotificacaoPtr notificacao)>;
    using EventoResposta = std::function<void(RespostaPtr resposta)>;
    using ReceptorRespostas = std::function<void(RespostaPtr resposta)>;
    // Progress of a file transfer: bytes done of bytes total (transferring
    // thread).
    using EventoProgresso = std::function<void(TConectorVTR1& Sender, std::uint32_t feitos, std::uint32_t total)>;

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
    // The tests window's stress test counts retransmissions command by command.
    void ZerarFalhas() { m_falhas.store(0); }
    // While set, every exchange of this connector ends at once with
    // "Comunicação interrompida.", those already waiting included, without
    // stopping the connector (a stress run's stop uses it on a device that no
    // longer answers). Any thread.
    void DefinirInterrompido(bool interrompido);
    bool Interrompido() const { return m_interrompido.load(); }

    // ---- Events ----
    void DefinirOnNotificacao(EventoNotificacao evento);
    // When set, receives every datagram from the device instead of the normal
    // dispatch (listener thread; exceptions are swallowed).
    void DefinirOnResposta(EventoResposta evento);
    // Whether an OnResposta hook is set (any thread).
    bool TemOnResposta() const { return m_temOnResposta.load(); }
    // Hand-overs for the file-transfer receiver (type-10 notifications), the
    // boot-loader connection (boot-loader answers no command took) and the
    // audio queue (audio requests). Empty: such datagrams are dropped, except
    // audio requests, which AtenderPedidoAudio serves.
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

    // ---- Device operations ----
    // Each builds one command, sends it to the device's own address and reads
    // the answer's fields in order; failures are EComunicadorVTR1 (the send's
    // messages pass through unchanged). Operations marked "started" raise
    // "Comunicação não iniciada." on a stopped connector before anything else.

    // Clear command 1 (started); the text is cached.
    std::string LerVersao();
    // Clear command 2 (started): the serial number in its colon form.
    std::string LerNumSerie();
    // Clear command 3.
    InfoEquipamento LerInformacoes();
    // Clear command 4; the gateway only when the device sends it.
    ConfigIP LerConfigIP();
    // Format 4 code 1. `destino` is "IP[/MASK[/GATEWAY]]", GATEWAY "#" for no
    // gateway. The connector (and its capture) moves to the new IP before the
    // command leaves for the old one, and moves back on failure; a stopped
    // connector is started for the call.
    void ConfigurarIP(const std::string& numSerie, const std::string& destino);
    // Format 4 code 2: server `indice` (0..2); no `info`: IP 0, MAC all zero.
    void AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info,
                                     std::uint16_t indice);
    // Format 4 code 2 with 255.255.255.255 and FF..FF; "comando inválido"
    // below firmware "1.00.27".
    void LimparServidor(const std::string& numSerie, std::uint16_t indice);
    // Format 4 code 3 (started); a non-empty text is cached.
    std::string LerVersaoPorNumSerie(const std::string& numSerie);

    // Format 5 code 3 (started). `texto` is UTF-8; displays other than kind 3
    // get it as Latin-1 without accents. A text starting 0x1B 0x01 names an
    // image file and goes unchanged.
    void MostrarMensagem(std::uint8_t coluna, std::uint8_t linha, std::uint16_t tempo, const std::string& texto);
    // Format 5 code 4 (started).
    void LimparMensagens();
    // Format 5 code 5 (started); years 2000..2099, milliseconds dropped.
    void AjustarRelogio(const DataHora& dataHora);
    // Format 5 code 6 (started); a second above 60 gives the zero value.
    DataHora LerRelogio();
    // Format 5 code 7 (started); times in hundredths of a second.
    void Acionar(std::uint8_t dispositivo, bool ligar, std::uint16_t tempo1, std::uint16_t tempo2,
                 std::uint16_t ciclos);
    // Format 5 code 8 (started).
    LeituraSensores LerSensores();
    // Format 5 code 9 (started).
    void DefinirCampoEdicao(std::uint8_t coluna, std::uint8_t linha, std::uint8_t tamanho, std::uint16_t tempo1,
                            std::uint16_t tempo2, std::uint16_t flags, const std::string& valorInicial);
    // Format 5 code 10 (started); `zerar` takes ZERAR_* bits. Model 4 has no
    // turnstile: an all-zero report, nothing sent.
    RelatorioCatraca LerRelatorioCatraca(std::uint16_t zerar = 0);
    // Format 5 code 11 (started); FLAG_PERMANENTE or FLAG_ATE_REINICIAR.
    void AlterarConfiguracao(std::uint16_t numero, std::uint16_t valor, std::uint16_t flags);
    // Format 5 code 12 (started).
    ValorConfiguracao LerConfiguracao(std::uint16_t numero);
    // Format 5 code 13 (started): as if typed on the keypad.
    void EnviarPin(const std::string& texto);
    // Format 5 code 14; kind 0..3.
    void ProgramarPin(std::uint16_t tipo, const std::string& pin);
    // Format 5 code 15; status 1..4, the mask passed through.
    std::uint16_t LerStatus(std::uint16_t numero, std::uint16_t mascara = 0);
    // Format 5 code 17: the device restarts into its boot loader.
    void InvocarBootLoader();
    // Format 5 code 19.
    std::string LerPin(std::uint16_t tipo);
    // Format 5 code 20; data holding a 0 byte is refused.
    void EnviarComandoSerial(std::uint16_t portaSerial, const std::string& dados);
    // Format 5 code 21: read `bloco` (0..15) of the card; tipoChave 0 = A, 1 = B.
    void EnviarComandoMiFARE(std::uint16_t portaSerial, std::uint8_t bloco, std::uint32_t serieCartao,
                             std::uint8_t tipoChave, const ChaveMiFARE& chave);
    // Format 5 code 21: cancel the pending card read.
    void EnviarComandoMiFARE(std::uint16_t portaSerial);
    // Format 5 code 22: the whole file in one command.
    void AlterarTabela(std::uint16_t tabela, ByteSpan arquivo);
    // Format 5 code 23 with a 16-byte key ("Invalid key" otherwise); the
    // device's answer already comes under the new key, and the old key is put
    // back when the exchange fails. A VT-R3 gets it through
    // AlterarChaveTransferencia.
    void AlterarChave(ByteSpan chave);
    // Format 5 code 23 with the key the connector currently uses (VT-R3:
    // through AlterarChaveTransferencia).
    void ConfirmarChave();
    // Format 5 code 24 (MODO_* values).
    void AlterarModo(std::uint16_t valor);
    // Format 5 code 32 (VIDEO_* actions); true when the device's word is non-zero
    // (for VIDEO_ESTADO: continuous video is on).
    bool CapturarVideo(std::uint16_t acao);
    // Format 5 code 33; returns OPCAO_ACEITA, OPCAO_VALOR_PADRAO or OPCAO_DESCONHECIDA.
    std::uint16_t GravarOpcao(const std::string& nome, const std::string& valor, std::uint16_t flags);
    // Format 5 code 34. For the names "*" and "#" the bytes come as they are
    // ("#" with OPCAO_LISTAR_NOMES: every name, separated by 0 bytes);
    // otherwise the text up to its first 0 byte.
    std::string LerOpcao(const std::string& nome, std::uint16_t flags);
    // Format 5 codes 35, 36 and 37.
    void RedetectarLeitores();
    void ResetDisplay();
    void ReiniciarEquipamento();
    // Format 5 codes 43 and 44.
    void AlterarPWM(std::uint16_t canal, const ParametrosPWM& pwm);
    ParametrosPWM LerPWM(std::uint16_t canal);

    // ---- Derived queries (caches cleared by Iniciar) ----
    // The cached model code 1..8, read by identification when unknown; 0 for
    // a code outside 1..8 (not cached).
    std::uint8_t ModeloEquipamento();
    // The cached version text, read from the device when unknown.
    std::string Versao();
    // 0 no display control (firmware below "1.00.05"), else 1..3 from status
    // word 2, read once per start.
    int TipoDisplay();
    // 0 on-line, 1 off-line, 2 and 3 the other modes, from status word 1;
    // "Unknown mode" for any other value.
    int ModoOperacao();
    // Asks for mode `indice` (0..3) and polls ModoOperacao for up to 500 ms;
    // not reaching it is no error.
    void MudarModo(int indice);
    bool PodeRedetectarLeitores();
    bool PodeResetDisplay();
    // Status word 2 as last read (-1 unknown) and status word 3's low and high
    // bytes (read with status 2 on firmware from "1.00.37f1").
    std::int32_t Status2Cache() const;
    std::array<std::uint8_t, 2> Status3Cache() const;

    // ---- File transfer (format 5 code 25, confirmed by type-10 notifications) ----
    // Callers bracket their work: IniTrans, the operations, then FimTransf
    // whatever happens. Each raises EComunicadorVTR1 on failure.

    // The transfer notification receiver, created on first use (it then takes
    // the type-10 notifications over); its extra time becomes Timeout().
    TReceptorVXS& Receptor();
    void DefinirOnProgresso(EventoProgresso evento);
    // Set by CancelarTransferencia, cleared when an upload or download starts.
    bool TransferenciaCancelada() const { return m_cancelado.load(); }
    // Opens a session (mode 1); the device announces the piece size.
    void IniTrans();
    // Closes the session; sends nothing when the device already announced it.
    void FimTransf();
    // Uploads the first `tamanho` bytes of `origem` (seekable: it is
    // positioned for every piece) as `nome`. A cancelled upload returns
    // normally.
    void EnviarArquivo(std::istream& origem, const std::string& nome, std::uint32_t tamanho);
    // Downloads `nome` into `destino`: the bytes written, 0 when the device
    // has no such file; a cancelled download returns what it wrote so far.
    std::uint32_t ReceberArquivo(std::ostream& destino, const std::string& nome);
    // Writes the raw directory listing into `destino`; the bytes written.
    std::uint32_t ListarDir(std::ostream& destino);
    void ApagArq(const std::string& nome);
    void RenArq(const std::string& antigo, const std::string& novo);
    // Rebuild the fingerprint base, fully or incrementally, from the files
    // just uploaded.
    void AtuBase();
    void AtuBaseInc();
    // Starts generating an LC file of `formato` (0 or 1).
    void GerarLC(std::uint16_t formato);
    // Follows the generation for about `tempoMs` (300 when 0); true once the
    // device has finished.
    bool FimGerarLC(int tempoMs);
    // Marks the running transfer cancelled and tells the device.
    void CancelarTransferencia();
    // Sets the device's key through the transfer channel (VT-R3), opening and
    // closing a session around it when none is open.
    void AlterarChaveTransferencia(ByteSpan chave);
    // LC generation progress: 0 while no receiver exists.
    std::uint32_t TemplatesAceitos() const;
    std::uint32_t TemplatesRecusados() const;
    // (accepted + refused) * 100 / announced total; 0 when the total is 0.
    int PercentualLC() const;

    // ---- Sound (device port 5547) ----
    // Starts streaming an 8-bit mono 11025 Hz sound (the bytes from the
    // stream's position to its end): the first 512 bytes travel in the audio
    // start command under the next audio number, the rest waits in the audio
    // queue for the device to ask for it piece by piece. The new sound
    // replaces the previous one at once. Callers take turns; a send failure
    // raises here.
    void EnviarSom(std::istream& origem);
    void EnviarSom(ByteSpan som);
    // Serves one piece request of the device (listener thread): the piece, or
    // the audio end when it lies outside the sound. A request that is not
    // code 1 or is cut short is dropped; send failures are swallowed.
    void AtenderPedidoAudio(RespostaPtr pedido);
    EstadoSom EstadoAudio() const;
    // Waits up to `ms` (on the connector's clock) until the device has been
    // sent the audio end of the current sound.
    bool AguardarFimSom(int ms);

    // ---- Boot loader ----
    // The boot-loader connection, created on first use (it then takes the
    // boot-loader answers no command took).
    TConectorBootLoader& BootLoader();

    TCapturadorVTR1* Captura() const { return m_captura.get(); }

    // ---- Image port (image listener thread) ----
    // Runs `f` with the current key object under the key lock; false (nothing
    // run) when the connector is stopped.
    bool ComChaveAtual(const std::function<void(const TDateFormatBuilder&)>& f) const;
    // The cached version text and model code, never read from the device.
    std::string VersaoEmCache() const;
    std::optional<std::uint8_t> ModeloEmCache() const;
    // The image acknowledgement counter before adding 1; synchronisation
    // leaves it alone.
    std::uint64_t ProximaConfirmacaoImagem() { return m_contadorImagem.fetch_add(1); }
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
    // `alternar`: during a key change not yet proven, every other
    // transmission goes under the former key.
    void despachar(const std::string& destino, const TComandoVTR1& cmd, bool alternar = false);
    bool aguardarResposta(const TItemEspera& item, std::int64_t ate);
    // Waits until `pronto` holds or `ate`, receiving on the communicator's
    // sockets itself where it can lead them (TComunicadorVTR1::Conduzir);
    // false when it could not lead, and the caller waits on its own event.
    bool conduzir(const std::function<bool()>& pronto, std::int64_t ate);
    void acordarConducao();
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
    // A key change whose outcome no answer has proven yet: the key the
    // device held before it. While set, sends alternate between the former
    // and the new key (m_envioIncerto counts them) and answers are opened
    // under both; m_chaveProvada tells which key opened the last answer a
    // command took (0 none, 1 the new one, 2 the former one).
    std::unique_ptr<TDateFormatBuilder> m_chaveAnterior;
    std::atomic<unsigned> m_envioIncerto{0};
    mutable std::atomic<int> m_chaveProvada{0};
    // A direct reception opened on the communicator by EnviarComandoInterno;
    // Finalizar closes one left open by an exchange still running.
    bool m_recepcaoDireta = false;

    std::shared_ptr<IRelogio> m_relogio;
    std::unique_ptr<TCapturadorVTR1> m_captura;
    std::atomic<bool> m_iniciado{false};
    std::atomic<bool> m_parando{false};
    std::atomic<bool> m_interrompido{false};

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
    std::atomic<bool> m_temOnResposta{false};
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

    // The version text and the status words read on its account (they give
    // the display kind, which depends on the firmware): forgotten together
    // when Iniciar clears the version.
    struct CacheFirmware {
        std::string texto;
        std::int32_t status2 = -1;
        std::array<std::uint8_t, 2> status3{};
        void clear()
        {
            texto.clear();
            status2 = -1;
            status3 = {};
        }
    };

    // Key change helpers: the exchange of AlterarChave and the way back when
    // it fails.
    struct ChaveGuardada {
        Chave chave{};
        bool privada = false;
    };
    ChaveGuardada guardarChave() const;
    void restaurarChave(const ChaveGuardada& guardada);
    // The key change's exchange under both keys, and its ending: `nova` true
    // keeps the new key, false puts `guardada` back.
    void iniciarChaveIncerta(const Chave& nova);
    void encerrarChaveIncerta(bool nova, const ChaveGuardada& guardada);
    // Opens `datagrama` under both keys of an unproven key change, keeping
    // the opening a waiting command takes (under m_chaveLock, shared).
    void abrirComAsDuasChaves(Bytes& datagrama) const;
    // VT-R3 takes its keys through the file-transfer channel.
    bool chavePorTransferencia();

    // File transfer.
    void IniArq(const std::string& nome);
    std::uint32_t ReceberPedacos(std::ostream& destino);
    void operacaoCurta(const TComandoVTR1& modelo, std::uint16_t conjunto, const std::string& rotulo);
    // Sends a copy of the sub-operation with a new command number, which it
    // returns.
    std::uint64_t enviarSubOperacao(const TComandoVTR1& modelo);
    // Sends it again under the number it got, so a device that already has
    // it takes it as a repeat and does not run it twice.
    void repetirSubOperacao(const TComandoVTR1& modelo, std::uint64_t numero);
    // A transfer's schedule from the connector's budget and last round trip,
    // whose waits add up to at least a whole schedule.
    void configurarAgenda(TRetransmissor& agenda);
    // Sends the sub-operation and waits for a notification of `conjunto`
    // until `aceito` holds (a notification that does not satisfy it ends one
    // wait only), repeating the sub-operation each time a wait of the
    // schedule runs out; the last wait's error when the schedule is used up.
    void enviarEAguardar(const TComandoVTR1& modelo, std::uint16_t conjunto, const std::string& rotulo,
                         TRetransmissor& agenda, const std::function<bool()>& aceito = {});
    void enviarFimArquivo();
    void notificarProgresso(std::uint32_t feitos, std::uint32_t total);
    TReceptorVXS* receptorExistente() const;

    mutable std::mutex m_companheirosLock;
    std::unique_ptr<TReceptorVXS> m_receptor;
    std::unique_ptr<TConectorBootLoader> m_bootLoader;
    std::atomic<bool> m_cancelado{false};
    EventoProgresso m_onProgresso;  // under m_eventosLock

    // Sound. m_audioLock guards the queue, the audio number and what was sent
    // of the sound; it is held only while they are read or changed, never
    // across a send, so the listener thread serving a request cannot wait on
    // a caller's send. m_somLock makes callers of EnviarSom take turns, so
    // audio numbers leave in order.
    mutable std::mutex m_audioLock;
    std::condition_variable m_audioCv;
    std::mutex m_somLock;
    TFilaAudio m_filaAudio;
    EstadoSom m_estadoSom;

    // Caches.
    mutable std::mutex m_cacheLock;
    CacheFirmware m_versao;
    std::optional<std::uint8_t> m_modelo;

    std::atomic<std::uint64_t> m_contadorImagem{0};
};

}  // namespace zeda
