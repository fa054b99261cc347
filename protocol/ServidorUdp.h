#pragma once

// The socket layer under the communicator. A server is a set of bound UDP
// sockets with one listener that waits on all of them and hands every datagram
// to one receive function. The system's sockets implement it here; the
// in-memory network (RedeMemoria.h) implements it for tests.
//
// A server's methods may be called from any thread, except that Iniciar and
// Parar must not be called from its own receive function.
//
// Leader/follower: a thread waiting for an answer may take the sockets from
// the listener for the length of its wait (Liderar) and receive itself, so the
// answer wakes one thread instead of the listener and then the waiter. Every
// datagram is then handled by the leader or handed to the listener, in the
// order received; the listener leads again as soon as the waiter is done.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/Adaptadores.h"
#include "protocol/wire/Codec.h"

namespace zeda {

// One received datagram. Socket is the index of the receiving socket.
struct TDatagramaUdp {
    Bytes Dados;
    Ipv4 IP = 0;
    std::uint16_t Porta = 0;
    std::size_t Socket = 0;
};

using ReceptorUdp = std::function<void(TDatagramaUdp&)>;
// Whether the leader may hand a datagram to the receive function on its own
// thread; false hands it (and everything after it) to the listener.
using FiltroLider = std::function<bool(const TDatagramaUdp&)>;

// Longest datagram the listener reads.
inline constexpr std::size_t TAMANHO_MAXIMO_DATAGRAMA = 8192;

class IServidorUdp {
public:
    virtual ~IServidorUdp() = default;

    // Creates a socket bound to (endereco, porta) with broadcast allowed and
    // the given buffer sizes (0 = the system's), and returns its index. A port
    // 0 binds any free port. Throws EPortaEmUso when the port is taken and
    // EComunicadorVTR1 for other failures; nothing is added then. Call it
    // while the listener is stopped.
    virtual std::size_t AdicionarSocket(Ipv4 endereco, std::uint16_t porta, int bufferRecepcao, int bufferEnvio) = 0;
    virtual std::size_t NumSockets() const = 0;
    virtual std::uint16_t PortaLocal(std::size_t socket) const = 0;

    // Starts the listener, which calls `receptor` for every datagram on its own
    // thread; exceptions it raises end the handling of that datagram only.
    virtual void Iniciar(ReceptorUdp receptor) = 0;
    // Stops the listener and waits until it has ended.
    virtual void Parar() = 0;

    virtual void HabilitarBroadcast() = 0;

    // Makes the calling thread the leader until `pronto` holds, the steady
    // clock reaches `ateMs` (milliseconds since its epoch) or AcordarLider is
    // called; it receives on the sockets meanwhile and gives each datagram that
    // `filtro` accepts to the receive function. False, nothing received, when
    // it cannot lead: another thread leads, the listener is stopped, the
    // calling thread is inside the receive function, or the server does not
    // support it; also when it had to hand a datagram to the listener. The
    // caller then waits for its answer the ordinary way.
    virtual bool Liderar(const std::function<bool()>& /*pronto*/, std::int64_t /*ateMs*/,
                         const FiltroLider& /*filtro*/)
    {
        return false;
    }
    // Ends the current leader's wait at once (a stopping connector); any thread.
    virtual void AcordarLider() {}

    // Sends from one socket. With `via`, the datagram leaves through that
    // adapter whatever the routing table says (used for 255.255.255.255, which
    // needs a route otherwise). Throws EComunicadorVTR1 on failure.
    virtual void Enviar(std::size_t socket, Ipv4 destino, std::uint16_t porta, ByteSpan dados,
                        const TAdaptador* via = nullptr) = 0;
};

// Where servers and the list of adapters come from.
class IRedeUdp {
public:
    virtual ~IRedeUdp() = default;
    virtual std::unique_ptr<IServidorUdp> CriarServidor() = 0;
    virtual std::vector<TAdaptador> Adaptadores() = 0;
    // The MAC address of a neighbour, 00.. when it cannot be resolved.
    virtual Mac ResolverMac(Ipv4 endereco) = 0;
};

// The system's sockets, adapters and neighbour table.
std::shared_ptr<IRedeUdp> RedeSistema();

}  // namespace zeda
