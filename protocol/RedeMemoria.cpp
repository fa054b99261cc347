/*
 * Carries UDP datagrams between console servers and test peers in memory. A send goes through
 * transmitir, which picks the recipients and draws loss, duplication and delay under the network's
 * lock, then schedules each copy on the virtual clock; when it is due, entregar looks the
 * recipient up again and calls its receive function. Servers are found by id through plain
 * pointers, which their destructor withdraws. A server's m_lock may be taken while the network's
 * lock is held, never the reverse, and receive functions run with neither held.
 */
#include "protocol/RedeMemoria.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "protocol/Erros.h"
#include "support/Format.h"

namespace zeda {

namespace {
constexpr Ipv4 BROADCAST_LIMITADO = 0xFFFFFFFFu;
}

// The console side of the in-memory network: the sockets of one communicator
// server. A datagram that arrives while the listener is stopped is kept and
// handed over when it starts again, as a real socket buffer would.
class TServidorMemoria final : public IServidorUdp {
public:
    TServidorMemoria(std::shared_ptr<TRedeMemoria> rede, std::uint64_t id) : m_rede(std::move(rede)), m_id(id) {}

    ~TServidorMemoria() override
    {
        // Parar alone is not enough: a delivery can still find the server until desvincular
        // removes it from the network. The last wait covers one that got in between, so the
        // members are not destroyed under it.
        Parar();
        m_rede->desvincular(m_id);
        aguardarEntregas();
    }

    std::size_t AdicionarSocket(Ipv4 endereco, std::uint16_t porta, int, int) override
    {
        // The network's lock is taken before the server's on delivery, so
        // binding happens outside the server's lock.
        std::lock_guard<std::mutex> a(m_adicao);
        // m_adicao keeps the index read here equal to the position pushed below, even with two
        // callers. A taken port throws from vincular before the push, so a failed call uses up no
        // index.
        const std::size_t indice = NumSockets();
        const std::uint16_t vinculada = m_rede->vincular(m_id, indice, endereco, porta);
        std::lock_guard<std::mutex> g(m_lock);
        m_sockets.push_back({endereco, vinculada});
        return indice;
    }

    std::size_t NumSockets() const override
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_sockets.size();
    }

    std::uint16_t PortaLocal(std::size_t socket) const override
    {
        std::lock_guard<std::mutex> g(m_lock);
        return socket < m_sockets.size() ? m_sockets[socket].second : 0;
    }

    void Iniciar(ReceptorUdp receptor) override
    {
        std::vector<TDatagramaUdp> retidos;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_receptor = std::move(receptor);
            m_ativo = true;
            retidos.swap(m_retidos);
        }
        // Held datagrams go back through the clock, so they run on the thread that moves it and in
        // the order they were kept. If the server stops again first, receber keeps them once more;
        // if it is gone, entregar drops them.
        for (TDatagramaUdp& d : retidos) {
            std::weak_ptr<TRedeMemoria> rede = m_rede;
            const std::uint64_t id = m_id;
            m_rede->Relogio().Agendar(0, [rede, id, d]() mutable {
                if (auto r = rede.lock()) r->entregar(TRedeMemoria::Destinatario{id, d.Socket, 0, 0}, d);
            });
        }
    }

    void Parar() override
    {
        std::unique_lock<std::mutex> g(m_lock);
        // Cleared before waiting, so a delivery arriving from now on is kept in m_retidos. After
        // the wait no other thread is inside the receive function; a caller must not hold a lock
        // that function needs, or the wait cannot end.
        m_ativo = false;
        m_fim.wait(g, [this] { return outrasEntregas() == 0; });
    }

    // Nothing to enable: transmitir accepts a broadcast from any socket.
    void HabilitarBroadcast() override {}

    void Enviar(std::size_t socket, Ipv4 destino, std::uint16_t porta, ByteSpan dados, const TAdaptador* via) override
    {
        Ipv4 local = 0;
        std::uint16_t portaLocal = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (socket >= m_sockets.size()) throw EComunicadorVTR1("Socket UDP inexistente");
            local = m_sockets[socket].first;
            portaLocal = m_sockets[socket].second;
        }
        // A socket bound to address 0 needs a concrete sender address for replies. m_lock is
        // already released here because origemPara and transmitir take the network's lock.
        if (local == 0) local = m_rede->origemPara(destino, via);
        m_rede->transmitir(local, portaLocal, destino, porta, dados, via);
    }

    // Called by the network with the entry already counted (entrar).
    void receber(TDatagramaUdp& d)
    {
        ReceptorUdp receptor;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_ativo) {
                m_retidos.push_back(d);
                return;
            }
            // Copied so the call runs without m_lock; the receive function may then call Parar,
            // Enviar or PortaLocal on this server, which take it themselves.
            receptor = m_receptor;
        }
        try {
            receptor(d);
        } catch (...) {
            // One bad datagram must not end the listener.
        }
    }

    void entrar()
    {
        std::lock_guard<std::mutex> g(m_lock);
        // One entry per delivery, not per thread: a receive function that moves the clock can
        // start a nested delivery on its own thread, and sair removes a single entry.
        m_entregas.push_back(std::this_thread::get_id());
    }

    void sair()
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = std::find(m_entregas.begin(), m_entregas.end(), std::this_thread::get_id());
        if (it != m_entregas.end()) m_entregas.erase(it);
        // Notified with the lock held, so a destructor waiting in aguardarEntregas cannot finish
        // and destroy m_fim before this call returns.
        m_fim.notify_all();
    }

private:
    // Deliveries running on other threads; one running on the calling thread
    // (a receive function that stops its own server) is not waited for.
    std::size_t outrasEntregas() const
    {
        return static_cast<std::size_t>(std::count_if(
            m_entregas.begin(), m_entregas.end(), [](std::thread::id t) { return t != std::this_thread::get_id(); }));
    }

    void aguardarEntregas()
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_fim.wait(g, [this] { return outrasEntregas() == 0; });
    }

    std::shared_ptr<TRedeMemoria> m_rede;
    std::uint64_t m_id;
    std::mutex m_adicao;
    mutable std::mutex m_lock;
    std::condition_variable m_fim;
    std::vector<std::pair<Ipv4, std::uint16_t>> m_sockets;
    ReceptorUdp m_receptor;
    bool m_ativo = false;
    std::vector<TDatagramaUdp> m_retidos;
    std::vector<std::thread::id> m_entregas;
};

TRedeMemoria::TRedeMemoria(std::shared_ptr<TRelogioVirtual> relogio, std::uint32_t semente)
    : m_relogio(std::move(relogio)), m_semente(semente), m_gerador(semente)
{
}

TRedeMemoria::~TRedeMemoria() = default;

// Affects only later sends: a datagram already scheduled had its loss, copies and delay drawn in
// transmitir.
void TRedeMemoria::DefinirFalhas(const Falhas& falhas)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_falhas = falhas;
}

void TRedeMemoria::AdicionarAdaptador(Ipv4 endereco, Ipv4 mascara)
{
    std::lock_guard<std::mutex> g(m_lock);
    TAdaptador a;
    a.Nome = Format("mem%d", {static_cast<unsigned>(m_adaptadores.size())});
    a.Indice = static_cast<unsigned>(m_adaptadores.size() + 1);
    a.Endereco = endereco;
    a.Mascara = mascara;
    a.Broadcast = BroadcastDirigido(endereco, mascara);
    a.PermiteBroadcast = true;
    m_adaptadores.push_back(a);
}

void TRedeMemoria::Conectar(Ipv4 ip, std::uint16_t porta, ReceptorPar receptor)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pares.count({ip, porta}) != 0) throw EPortaEmUso(Format("Porta %d em uso", {unsigned{porta}}), porta);
    m_pares[{ip, porta}] = std::move(receptor);
}

void TRedeMemoria::Desconectar(Ipv4 ip, std::uint16_t porta)
{
    std::unique_lock<std::mutex> g(m_lock);
    // Erased first so no new delivery can start, then the running ones are awaited. Datagrams
    // still scheduled for this address are dropped by entregar, unless another peer has taken it
    // by then.
    m_pares.erase({ip, porta});
    const auto chave = std::make_pair(ip, porta);
    m_entregasFim.wait(g, [&] {
        return std::none_of(m_entregasPares.begin(), m_entregasPares.end(),
                            [&](const auto& e) { return e.first == chave && e.second != std::this_thread::get_id(); });
    });
}

void TRedeMemoria::EnviarDe(Ipv4 ip, std::uint16_t porta, Ipv4 destino, std::uint16_t portaDestino, Bytes dados)
{
    transmitir(ip, porta, destino, portaDestino, dados, nullptr);
}

void TRedeMemoria::DefinirMac(Ipv4 endereco, const Mac& mac)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_macs[endereco] = mac;
}

std::unique_ptr<IServidorUdp> TRedeMemoria::CriarServidor()
{
    std::lock_guard<std::mutex> g(m_lock);
    const std::uint64_t id = m_proximoServidor++;
    // shared_from_this requires the network itself to be held by a shared_ptr. Ids start at 1
    // because entregar reads 0 as a peer.
    auto servidor = std::make_unique<TServidorMemoria>(shared_from_this(), id);
    m_servidores[id] = servidor.get();
    return servidor;
}

std::vector<TAdaptador> TRedeMemoria::Adaptadores()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_adaptadores;
}

Mac TRedeMemoria::ResolverMac(Ipv4 endereco)
{
    std::lock_guard<std::mutex> g(m_lock);
    const auto it = m_macs.find(endereco);
    return it != m_macs.end() ? it->second : Mac{};
}

std::uint16_t TRedeMemoria::vincular(std::uint64_t servidor, std::size_t indice, Ipv4 local, std::uint16_t porta)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (porta == 0) {
        // A chosen port is free again once its list is empty, but an automatic one skips every
        // number already in the table. The first is 40000; if 40001 was bound explicitly, the next
        // is 40002.
        while (m_console.count(m_proximaEfemera) != 0)
            ++m_proximaEfemera;
        porta = m_proximaEfemera++;
    } else if (m_console.count(porta) != 0 && !m_console[porta].empty()) {
        throw EPortaEmUso(Format("Porta %d em uso", {unsigned{porta}}), porta);
    }
    m_console[porta].push_back({servidor, indice, local});
    return porta;
}

void TRedeMemoria::desvincular(std::uint64_t servidor)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_servidores.erase(servidor);
    for (auto& [porta, lista] : m_console) {
        lista.erase(
            std::remove_if(lista.begin(), lista.end(), [&](const SocketConsole& s) { return s.Servidor == servidor; }),
            lista.end());
    }
}

bool TRedeMemoria::ehConsole(Ipv4 endereco) const
{
    // Takes no lock: the caller must already hold m_lock, which is not recursive.
    return std::any_of(m_adaptadores.begin(), m_adaptadores.end(),
                       [&](const TAdaptador& a) { return a.Endereco == endereco; });
}

Ipv4 TRedeMemoria::origemPara(Ipv4 destino, const TAdaptador* via) const
{
    if (via != nullptr) return via->Endereco;
    std::lock_guard<std::mutex> g(m_lock);
    // The first adapter on the destination's network wins; a destination on none of them gets the
    // first adapter's address, and without adapters the result is 0.
    for (const TAdaptador& a : m_adaptadores) {
        if ((a.Endereco & a.Mascara) == (destino & a.Mascara)) return a.Endereco;
    }
    return m_adaptadores.empty() ? 0 : m_adaptadores.front().Endereco;
}

void TRedeMemoria::transmitir(Ipv4 origem, std::uint16_t portaOrigem, Ipv4 destino, std::uint16_t portaDestino,
                              ByteSpan dados, const TAdaptador* via)
{
    std::vector<Destinatario> destinos;
    std::vector<std::int64_t> atrasos;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The networks a broadcast reaches: the adapter it leaves by, the
        // network of the sender, or the network whose directed broadcast it is.
        std::vector<const TAdaptador*> redes;
        for (const TAdaptador& a : m_adaptadores) {
            bool alcanca = destino == a.Broadcast;
            if (destino == BROADCAST_LIMITADO) {
                alcanca =
                    via != nullptr ? via->Endereco == a.Endereco : (a.Endereco & a.Mascara) == (origem & a.Mascara);
            }
            if (alcanca) redes.push_back(&a);
        }
        // A sender on none of the networks still broadcasts, through the first adapter, matching
        // the fallback in origemPara.
        if (destino == BROADCAST_LIMITADO && via == nullptr && redes.empty() && !m_adaptadores.empty()) {
            redes.push_back(&m_adaptadores.front());
        }
        const bool broadcast = !redes.empty();
        if (broadcast) {
            for (const auto& [chave, receptor] : m_pares) {
                if (chave.second != portaDestino) continue;
                const bool naRede =
                    std::any_of(redes.begin(), redes.end(), [&, &ip = chave.first](const TAdaptador* a) {
                        return (ip & a->Mascara) == (a->Endereco & a->Mascara);
                    });
                if (naRede) destinos.push_back({0, 0, chave.first, chave.second});
            }
        } else if (m_pares.count({destino, portaDestino}) != 0) {
            destinos.push_back({0, 0, destino, portaDestino});
        }
        if (broadcast || ehConsole(destino)) {
            // Nothing excludes the sender: a console socket on address 0 that broadcasts to its
            // own port is also a recipient.
            const auto it = m_console.find(portaDestino);
            if (it != m_console.end()) {
                // Sockets bound to one address receive no broadcasts.
                for (const SocketConsole& s : it->second) {
                    if (s.Local == 0 || (!broadcast && s.Local == destino))
                        destinos.push_back({s.Servidor, s.Indice, 0, 0});
                }
            }
        }

        std::vector<Destinatario> comFalhas;
        std::uniform_int_distribution<unsigned> pct(0, 99);
        for (const Destinatario& d : destinos) {
            // pct yields 0 to 99: with PerdaPct 30 the draws 0 to 29 are lost, 0 loses nothing and
            // 100 everything. Changing the order of the draws (loss, duplication, a delay per
            // copy) changes what a seed replays.
            if (pct(m_gerador) < m_falhas.PerdaPct) continue;
            const int copias = pct(m_gerador) < m_falhas.DuplicacaoPct ? 2 : 1;
            for (int i = 0; i < copias; ++i) {
                // Raising the upper bound keeps the range valid: a minimum of 50 with a maximum
                // left at 0 gives a fixed 50 ms. Two copies draw separately and may arrive apart.
                std::uniform_int_distribution<std::int64_t> atraso(
                    m_falhas.AtrasoMinMs, std::max(m_falhas.AtrasoMinMs, m_falhas.AtrasoMaxMs));
                comFalhas.push_back(d);
                atrasos.push_back(atraso(m_gerador));
            }
        }
        destinos.swap(comFalhas);
    }

    for (std::size_t i = 0; i < destinos.size(); ++i) {
        TDatagramaUdp d;
        d.Dados.assign(dados.begin(), dados.end());
        d.IP = origem;
        d.Porta = portaOrigem;
        d.Socket = destinos[i].Indice;
        // Weak, because the network shares ownership of the clock and the clock holds this action;
        // a strong pointer would form a cycle while it is pending. Even a delay of 0 only queues
        // the datagram, so no receive function runs inside a send.
        std::weak_ptr<TRedeMemoria> rede = weak_from_this();
        m_relogio->Agendar(atrasos[i], [rede, alvo = destinos[i], d]() {
            if (auto r = rede.lock()) r->entregar(alvo, d);
        });
    }
}

void TRedeMemoria::entregar(const Destinatario& alvo, const TDatagramaUdp& datagrama)
{
    TDatagramaUdp d = datagrama;
    if (alvo.Servidor == 0) {
        const auto chave = std::make_pair(alvo.IP, alvo.Porta);
        const auto entrega = std::make_pair(chave, std::this_thread::get_id());
        ReceptorPar receptor;
        {
            std::lock_guard<std::mutex> g(m_lock);
            const auto it = m_pares.find(chave);
            if (it == m_pares.end()) return;
            // Copied and recorded under the same lock as the lookup: Desconectar either comes
            // first and the delivery ends above, or waits for it. The copy also outlives an erase
            // made by the receive function itself.
            receptor = it->second;
            m_entregasPares.push_back(entrega);
        }
        receptor(d);
        std::lock_guard<std::mutex> g(m_lock);
        m_entregasPares.erase(std::find(m_entregasPares.begin(), m_entregasPares.end(), entrega));
        m_entregasFim.notify_all();
        return;
    }
    TServidorMemoria* servidor = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = m_servidores.find(alvo.Servidor);
        if (it == m_servidores.end()) return;
        servidor = it->second;
        // Counted before the network's lock is released: the destructor needs that lock in
        // desvincular, so it cannot pass until this entry exists, and then waits for sair.
        servidor->entrar();
    }
    servidor->receber(d);
    servidor->sair();
}

}  // namespace zeda
