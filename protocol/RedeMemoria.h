#pragma once

// An in-memory IPv4/UDP network for tests, driven by a virtual clock: the
// console's servers (the communicator's sockets) and peers played by the test
// (fake devices) exchange datagrams that arrive when the clock reaches their
// delivery time. Loss, duplication and delay come from a seeded generator, so
// a failing run replays with its seed; random delays also reorder datagrams.
//
// Any thread may call every operation. Receive functions run on the thread
// that moves the clock, without the network's lock held.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <condition_variable>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/RelogioVirtual.h"
#include "protocol/ServidorUdp.h"

namespace zeda {

class TServidorMemoria;

class TRedeMemoria final : public IRedeUdp, public std::enable_shared_from_this<TRedeMemoria> {
public:
    struct Falhas {
        unsigned PerdaPct = 0;         // datagrams lost, in percent
        unsigned DuplicacaoPct = 0;    // datagrams delivered twice, in percent
        std::int64_t AtrasoMinMs = 0;  // delivery delay range
        std::int64_t AtrasoMaxMs = 0;
    };
    using ReceptorPar = std::function<void(const TDatagramaUdp&)>;

    TRedeMemoria(std::shared_ptr<TRelogioVirtual> relogio, std::uint32_t semente);
    ~TRedeMemoria() override;

    std::uint32_t Semente() const { return m_semente; }
    TRelogioVirtual& Relogio() { return *m_relogio; }
    void DefinirFalhas(const Falhas& falhas);

    // The console's adapters (the addresses its servers are reached at).
    void AdicionarAdaptador(Ipv4 endereco, Ipv4 mascara);

    // A peer bound to (ip, porta); `receptor` gets every datagram for it (the
    // datagram's IP and Porta are the sender's). Throws EPortaEmUso when taken.
    void Conectar(Ipv4 ip, std::uint16_t porta, ReceptorPar receptor);
    // Unbinds a peer; waits until a delivery to it running on another thread
    // has ended, so its receive function may be destroyed afterwards.
    void Desconectar(Ipv4 ip, std::uint16_t porta);
    // Sends a datagram from a peer.
    void EnviarDe(Ipv4 ip, std::uint16_t porta, Ipv4 destino, std::uint16_t portaDestino, Bytes dados);
    void DefinirMac(Ipv4 endereco, const Mac& mac);

    std::unique_ptr<IServidorUdp> CriarServidor() override;
    std::vector<TAdaptador> Adaptadores() override;
    Mac ResolverMac(Ipv4 endereco) override;

private:
    friend class TServidorMemoria;

    struct SocketConsole {
        std::uint64_t Servidor;
        std::size_t Indice;
        Ipv4 Local;
    };
    // Where one datagram goes: a peer (Servidor 0) or a console socket.
    struct Destinatario {
        std::uint64_t Servidor = 0;
        std::size_t Indice = 0;
        Ipv4 IP = 0;
        std::uint16_t Porta = 0;
    };

    std::uint16_t vincular(std::uint64_t servidor, std::size_t indice, Ipv4 local, std::uint16_t porta);
    void desvincular(std::uint64_t servidor);
    void transmitir(Ipv4 origem, std::uint16_t portaOrigem, Ipv4 destino, std::uint16_t portaDestino, ByteSpan dados,
                    const TAdaptador* via);
    void entregar(const Destinatario& d, const TDatagramaUdp& datagrama);
    Ipv4 origemPara(Ipv4 destino, const TAdaptador* via) const;
    bool ehConsole(Ipv4 endereco) const;

    std::shared_ptr<TRelogioVirtual> m_relogio;
    std::uint32_t m_semente;
    mutable std::mutex m_lock;
    std::mt19937 m_gerador;
    Falhas m_falhas;
    std::vector<TAdaptador> m_adaptadores;
    std::map<std::pair<Ipv4, std::uint16_t>, ReceptorPar> m_pares;
    std::map<std::uint16_t, std::vector<SocketConsole>> m_console;
    std::map<Ipv4, Mac> m_macs;
    std::map<std::uint64_t, TServidorMemoria*> m_servidores;
    // Deliveries to peers in progress, by peer and thread.
    std::vector<std::pair<std::pair<Ipv4, std::uint16_t>, std::thread::id>> m_entregasPares;
    std::condition_variable m_entregasFim;
    std::uint64_t m_proximoServidor = 1;
    std::uint16_t m_proximaEfemera = 40000;
};

}  // namespace zeda
