#pragma once

// The one object of the process that owns the UDP sockets: the command server
// (commands, answers, notifications, discovery) and the image server. It sends
// every datagram the console emits, receives every datagram that comes back,
// opens secured ones with the key of the connector they belong to and hands
// them over; it also runs discovery.
//
// Threads: Obter, Liberar and the static setters from any thread; every other
// method from any thread, except that Descobrir runs its handler and its
// report event on the calling thread, and the receive paths run on the
// servers' listener threads. Obter/Liberar must not be called from a receive
// path or a report event.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/InfoColetor.h"
#include "protocol/ManipuladorDescoberta.h"
#include "protocol/Relogio.h"
#include "protocol/ServidorUdp.h"
#include "protocol/wire/Cipher.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

class TConectorVTR1;
class TCapturadorVTR1;
class TLog;

// A further network searched by directed broadcast.
struct TRedeVTR1 {
    Ipv4 Endereco = 0;
    Ipv4 Mascara = 0;
};
using TDynArrayRedeVTR1 = std::vector<TRedeVTR1>;
using TDynArrayPorts = std::vector<std::uint16_t>;

// Called for each discovered device; the record is a copy.
using EventoDescoberta = std::function<void(const TInfoColetorVTR1&)>;

// Sees every datagram sent (after sealing, enviado true) and received on the
// command port (before opening). An empty IP text is a broadcast.
using MonitorDatagramas = std::function<void(const std::string& ip, std::uint16_t porta, ByteSpan dados, bool enviado)>;

// How the next communicator is created. Defaults: the system's sockets on
// 0.0.0.0 ports 5546 and 5548, the system clock, the "imagem-vtr.log" file.
struct TOpcoesComunicador {
    Ipv4 EnderecoLocal = 0;
    std::uint16_t PortaComandos = PORTA_COMANDOS;  // 0: any free port
    std::uint16_t PortaImagem = PORTA_IMAGEM;      // 0: any free port
    std::shared_ptr<IRedeUdp> Rede;                // null: the system's sockets
    std::shared_ptr<IRelogio> Relogio;             // null: the system clock
    std::shared_ptr<TLog> LogImagem;               // null: the image log file
};

class TComunicadorVTR1 {
public:
    // Socket buffer sizes.
    static constexpr int BUFFER_RECEPCAO_IMAGEM = 0xF7800;
    static constexpr int BUFFER_ENVIO_IMAGEM = 0x154E0;
    // Discovery of thousands of devices brings tens of thousands of answers
    // in a burst; at 512 KB the kernel dropped about a fifth of a 5000-device
    // fleet's. The system caps the size at net.core.rmem_max.
    static constexpr int BUFFER_RECEPCAO_COMANDOS = 0x400000;

    // The communicator, created and started on first use. A port that cannot
    // be bound throws EPortaEmUso (other failures EComunicadorVTR1) and leaves
    // no communicator behind.
    static TComunicadorVTR1& Obter();
    // Frees the communicator when no capture is registered.
    static void Liberar();
    static bool Existe();
    // Take effect when the next communicator is created.
    static void DefinirOpcoes(TOpcoesComunicador opcoes);
    static TOpcoesComunicador Opcoes();
    static void DefinirMonitor(MonitorDatagramas monitor);

    ~TComunicadorVTR1();
    TComunicadorVTR1(const TComunicadorVTR1&) = delete;
    TComunicadorVTR1& operator=(const TComunicadorVTR1&) = delete;

    // Registries. Registering a connector whose port is not 5546 makes sure
    // the command server also listens on that local port. RemoverConector waits
    // until no receive path is handing it a datagram.
    void RegistrarConector(TConectorVTR1& conector);
    void RemoverConector(TConectorVTR1& conector);
    void RegistrarCaptura(TCapturadorVTR1& captura);
    // Removing the last capture frees the communicator: nothing may use it
    // afterwards.
    void RemoverCaptura(TCapturadorVTR1& captura);
    // Port 0 matches any port; the connector registered last wins.
    TConectorVTR1* ProcurarConector(const std::string& ip, std::uint16_t porta);
    TCapturadorVTR1* ProcurarCaptura(const std::string& ip);

    // Serialises, seals (with `chave`, or the default key for audio) and sends
    // one command. An empty destination broadcasts, once per port: `porta` and
    // every extra port.
    void DespacharComando(const TDateFormatBuilder& chave, const std::string& destino, const TComandoVTR1& cmd,
                          std::uint16_t porta);
    // Sends bytes as they are; an empty destination broadcasts.
    void Enviar(const std::string& destino, std::uint16_t porta, ByteSpan dados);
    // Sends from the image server (image acknowledgements).
    void EnviarImagem(const std::string& destino, std::uint16_t porta, ByteSpan dados);
    // Waits up to `ms` for a datagram from `ip` on the command port (at most
    // 128 bytes kept) and parses it without opening. False on time-out.
    bool ReceberDireto(const std::string& ip, int ms, RespostaPtr& resposta);
    // Keeps datagrams from `ip` for ReceberDireto between the reads: opened
    // before a command is sent, so an answer that arrives before the read
    // starts is not handed to the normal dispatch. Opening clears what an
    // earlier reader left; every open needs its close.
    void AbrirRecepcaoDireta(const std::string& ip);
    void FecharRecepcaoDireta();

    // Leader/follower (IServidorUdp::Liderar): the calling thread receives on
    // the command sockets itself until `pronto` holds or the clock reaches
    // `ateMs`, handling what arrives as the listener would, except what must
    // stay on the listener's thread (the debug monitor, OnResposta hooks,
    // continuous discovery), which goes to the listener. False when it could
    // not lead (another thread leads, a clock other than the system's, ...):
    // the caller waits on its own event then. `pronto` must not block on the
    // receive paths. Conduzir needs the caller to keep the communicator alive;
    // ConduzirPor keeps `conector` (registered) in use instead, so it releases
    // the caller's `chave` lock on the connector's key that kept it so far.
    bool Conduzir(const std::function<bool()>& pronto, std::int64_t ateMs);
    bool ConduzirPor(TConectorVTR1& conector, std::shared_lock<std::shared_mutex>& chave,
                     const std::function<bool()>& pronto, std::int64_t ateMs);
    // Ends a leader's wait at once (a connector stopping or interrupted).
    void AcordarConducao();

    // Discovery. Descobrir and DescobrirContinuamente throw EComunicadorVTR1
    // "Já está em processo de descoberta" while one runs; DescobrirContinuamente
    // with an empty event switches continuous mode off.
    void Descobrir(EventoDescoberta evento);
    void DescobrirContinuamente(EventoDescoberta evento);
    void RepetirDescoberta();
    bool Descobrindo() const;
    bool Escutando() const;
    std::vector<TInfoColetorVTR1> ResultadosDescoberta() const;
    void DefinirPortasExtras(TDynArrayPorts portas);
    TDynArrayPorts PortasExtras() const;
    void DefinirRedesExtras(TDynArrayRedeVTR1 redes);
    TDynArrayRedeVTR1 RedesExtras() const;

    // The shared key object, keyed with the default key; connectors without a
    // key of their own use it. Its key never changes.
    const TDateFormatBuilder& ChavePadrao() const { return m_chavePadrao; }
    // Local ports actually bound (useful when 0 was asked for).
    std::uint16_t PortaComandos() const;
    std::uint16_t PortaImagem() const;
    IRelogio& Relogio() const { return *m_relogio; }
    std::shared_ptr<IRelogio> RelogioCompartilhado() const { return m_relogio; }
    TLog& LogImagem() const { return *m_logImagem; }
    bool LogImagemAtivo() const;

private:
    explicit TComunicadorVTR1(const TOpcoesComunicador& opcoes);
    void iniciar();

    // Receive paths (listener threads, or the caller of Descobrir).
    void receberComando(TDatagramaUdp& d);
    void entregarAoConector(TDatagramaUdp& d);
    void receberImagem(TDatagramaUdp& d);
    // Whether a leader may handle `d` on its own thread.
    bool podeTratarNoLider(const TDatagramaUdp& d);

    // Makes the command server hold a socket bound to each port; one that
    // cannot be bound is left out. Stops and restarts the listener when needed.
    void garantirPortas(const std::vector<std::uint16_t>& portas);
    std::size_t socketPara(std::uint16_t porta) const;
    // Enviar without the send lock (the caller holds it).
    void enviar(const std::string& destino, std::uint16_t porta, ByteSpan dados);
    void enviarUm(IServidorUdp& servidor, std::size_t socket, Ipv4 destino, std::uint16_t porta, ByteSpan dados);
    void broadcast(std::uint16_t porta, ByteSpan dados);
    void reportarMonitor(const std::string& ip, std::uint16_t porta, ByteSpan dados, bool enviado);

    // Discovery helpers (caller of Descobrir).
    void rodadaDescoberta();
    // Handles what is queued, waiting up to esperaMs for something; false
    // when nothing came.
    bool processarFilaDescoberta(std::int64_t esperaMs);
    bool filaDescobertaVazia();
    void tratarDescoberta(const TDatagramaUdp& d);
    void relatar(const std::vector<TInfoColetorVTR1>& registros);
    void enviarSonda(const std::string& ip, std::uint16_t porta, const std::array<std::uint8_t, 8>& serie);

    // A receive path keeps what it hands a datagram to registered until it is
    // done; removal waits for it.
    class Uso;
    void aguardarUsos(const void* objeto, std::unique_lock<std::mutex>& g);

    TOpcoesComunicador m_opcoes;
    std::shared_ptr<IRedeUdp> m_rede;
    std::shared_ptr<IRelogio> m_relogio;
    std::shared_ptr<TLog> m_logImagem;
    TDateFormatBuilder m_chavePadrao;

    std::unique_ptr<IServidorUdp> m_servidorComandos;
    std::unique_ptr<IServidorUdp> m_servidorImagem;
    std::mutex m_servidoresLock;  // adding sockets, stopping and starting listeners
    std::mutex m_envioLock;       // the send lock

    // Registries, guarded by m_registroLock.
    mutable std::mutex m_registroLock;
    std::condition_variable m_usosFim;
    std::vector<TConectorVTR1*> m_conectores;
    std::vector<TCapturadorVTR1*> m_capturas;
    std::vector<std::pair<const void*, std::thread::id>> m_usos;
    TCapturadorVTR1* m_ultimaCaptura = nullptr;

    // Direct receive (boot-loader exchanges).
    std::mutex m_diretoLock;
    std::condition_variable m_diretoCv;
    std::string m_diretoIP;
    int m_diretoAtivos = 0;
    std::deque<TDatagramaUdp> m_diretoFila;

    // Discovery, guarded by m_descobertaLock.
    mutable std::mutex m_descobertaLock;
    std::condition_variable m_descobertaCv;
    bool m_descobrindo = false;
    bool m_escutando = false;
    EventoDescoberta m_evento;
    TManipuladorDescoberta m_descoberta;
    std::deque<TDatagramaUdp> m_filaDescoberta;

    // Extra ports and networks; own lock, as sends read them under the
    // discovery lock.
    mutable std::mutex m_extrasLock;
    TDynArrayPorts m_portasExtras;
    TDynArrayRedeVTR1 m_redesExtras;
};

}  // namespace zeda
