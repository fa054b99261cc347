#include "protocol/ServidorUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>

#include "protocol/Erros.h"
#include "protocol/Relogio.h"
#include "protocol/Vizinhos.h"
#include "support/Format.h"

namespace zeda {

namespace {

std::string textoErro(int erro)
{
    // The GNU strerror_r: reentrant, returns the text (maybe not in `buffer`).
    std::array<char, 256> buffer{};
    return ::strerror_r(erro, buffer.data(), buffer.size());
}

// Owns one file descriptor.
class Descritor {
public:
    Descritor() = default;
    explicit Descritor(int fd) : m_fd(fd) {}
    ~Descritor() { fechar(); }
    Descritor(Descritor&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Descritor& operator=(Descritor&& o) noexcept
    {
        if (this != &o) {
            fechar();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;

    int fd() const { return m_fd; }

private:
    void fechar()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

sockaddr_in enderecoSocket(Ipv4 ip, std::uint16_t porta)
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = ip;
    sin.sin_port = htons(porta);
    return sin;
}

// Set while the thread runs a server's receive function: it may not lead then.
thread_local bool t_despachando = false;

// Marks the calling thread as inside a receive function.
struct Despachando {
    Despachando() { t_despachando = true; }
    ~Despachando() { t_despachando = false; }
    Despachando(const Despachando&) = delete;
    Despachando& operator=(const Despachando&) = delete;
};

// The epoll tag of the listener's wake-up event; sockets are tagged by index.
constexpr std::uint64_t TAG_ACORDAR = ~std::uint64_t{0};
// A leader looks at its condition at least this often, whatever wakes it.
constexpr int PASSO_LIDER_MS = 20;

void drenar(int fd)
{
    std::uint64_t lixo = 0;
    while (::read(fd, &lixo, sizeof lixo) > 0) {
    }
}

void sinalizar(int fd)
{
    const std::uint64_t um = 1;
    [[maybe_unused]] const auto n = ::write(fd, &um, sizeof um);
}

// The listener waits on an epoll set holding every socket and its wake-up
// event. A leader takes its sockets out of the set while it leads (so the
// listener is not woken by what the leader receives) and puts them back after;
// whoever reads a socket holds the dispatch lock until the datagrams it read
// are handled, which keeps them in the order received.
class TServidorSistema final : public IServidorUdp {
public:
    TServidorSistema()
        : m_acordar(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          m_acordarLider(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        if (m_acordar.fd() < 0 || m_acordarLider.fd() < 0)
            throw EComunicadorVTR1(Format("eventfd: %s", {textoErro(errno)}));
        if (m_epoll.fd() < 0) throw EComunicadorVTR1(Format("epoll: %s", {textoErro(errno)}));
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = TAG_ACORDAR;
        if (::epoll_ctl(m_epoll.fd(), EPOLL_CTL_ADD, m_acordar.fd(), &ev) != 0)
            throw EComunicadorVTR1(Format("epoll: %s", {textoErro(errno)}));
    }

    ~TServidorSistema() override { Parar(); }

    std::size_t AdicionarSocket(Ipv4 endereco, std::uint16_t porta, int bufferRecepcao, int bufferEnvio) override
    {
        Descritor s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (s.fd() < 0) throw EComunicadorVTR1(Format("socket: %s", {textoErro(errno)}));
        const int um = 1;
        ::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &um, sizeof um);
        if (bufferRecepcao > 0) ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVBUF, &bufferRecepcao, sizeof bufferRecepcao);
        if (bufferEnvio > 0) ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDBUF, &bufferEnvio, sizeof bufferEnvio);

        const sockaddr_in sin = enderecoSocket(endereco, porta);
        const auto* sa = reinterpret_cast<const sockaddr*>(&sin);
        // A failed bind is tried once more: a port released a moment ago by a
        // previous instance is often free again by then.
        int r = ::bind(s.fd(), sa, sizeof sin);
        if (r != 0) r = ::bind(s.fd(), sa, sizeof sin);
        if (r != 0) {
            const int erro = errno;
            const std::string msg = Format("Não foi possível usar a porta UDP %d (%s): %s",
                                           {unsigned{porta}, IPParaTexto(endereco), textoErro(erro)});
            if (erro == EADDRINUSE) throw EPortaEmUso(msg, porta);
            throw EComunicadorVTR1(msg);
        }
        sockaddr_in local{};
        socklen_t tam = sizeof local;
        ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&local), &tam);

        std::unique_lock<std::shared_mutex> g(m_lock);
        m_sockets.push_back(Socket{std::move(s), ntohs(local.sin_port)});
        return m_sockets.size() - 1;
    }

    std::size_t NumSockets() const override
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        return m_sockets.size();
    }

    std::uint16_t PortaLocal(std::size_t socket) const override
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        return socket < m_sockets.size() ? m_sockets[socket].Porta : 0;
    }

    void Iniciar(ReceptorUdp receptor) override
    {
        Parar();
        drenar(m_acordar.fd());
        m_parar = false;
        m_receptor = std::move(receptor);
        {
            std::shared_lock<std::shared_mutex> g(m_lock);
            for (std::size_t i = 0; i < m_sockets.size(); ++i)
                vigiar(m_sockets[i].Fd.fd(), i);
        }
        m_escuta = std::thread([this] { escutar(); });
        std::lock_guard<std::mutex> g(m_liderLock);
        m_ativo = true;
    }

    void Parar() override
    {
        if (!m_escuta.joinable()) return;
        {
            // A leader gives the sockets back before the listener goes.
            std::unique_lock<std::mutex> g(m_liderLock);
            m_ativo = false;
            if (m_temLider) {
                sinalizar(m_acordarLider.fd());
                m_liderSinalizado = true;
            }
            m_liderFim.wait(g, [this] { return !m_temLider; });
        }
        m_parar = true;
        sinalizar(m_acordar.fd());
        m_escuta.join();
    }

    bool Liderar(const std::function<bool()>& pronto, std::int64_t ateMs, const FiltroLider& filtro) override
    {
        if (t_despachando) return false;
        bool sinalizado = false;
        {
            std::lock_guard<std::mutex> g(m_liderLock);
            if (!m_ativo || m_temLider) return false;
            m_temLider = true;
            sinalizado = std::exchange(m_liderSinalizado, false);
        }
        // A wake-up meant for an earlier leader is not this one's.
        if (sinalizado) drenar(m_acordarLider.fd());
        std::vector<pollfd> fds;
        {
            std::shared_lock<std::shared_mutex> g(m_lock);
            for (const Socket& s : m_sockets)
                fds.push_back(pollfd{s.Fd.fd(), POLLIN, 0});
        }
        for (const pollfd& p : fds)
            ::epoll_ctl(m_epoll.fd(), EPOLL_CTL_DEL, p.fd, nullptr);
        fds.push_back(pollfd{m_acordarLider.fd(), POLLIN, 0});

        // The first poll does not wait when something is there already: it
        // takes the place of a read that would find the sockets empty.
        bool liderou = true;
        bool primeira = true;
        for (;;) {
            {
                std::lock_guard<std::mutex> d(m_despacho);
                // What was handed to the listener goes first: reading on
                // would overtake it.
                if (!m_repassados.empty()) {
                    liderou = false;
                    break;
                }
            }
            // Held by the listener until what it read was handled, the lock
            // above also lets an answer it delivered meanwhile be seen here.
            if (pronto()) break;
            const std::int64_t resta = ateMs - RelogioSistema()->AgoraMs();
            if (resta <= 0 && !primeira) break;
            primeira = false;
            const int espera = static_cast<int>(std::clamp<std::int64_t>(resta, 0, PASSO_LIDER_MS));
            if (::poll(fds.data(), fds.size(), espera) < 0) {
                if (errno != EINTR) break;
                continue;  // nothing it says is to be read then
            }
            if ((fds.back().revents & POLLIN) != 0) break;  // woken: the caller looks at its condition
            std::lock_guard<std::mutex> d(m_despacho);
            if (!m_repassados.empty()) {
                liderou = false;
                break;
            }
            for (std::size_t i = 0; i + 1 < fds.size() && liderou; ++i) {
                if ((fds[i].revents & (POLLIN | POLLERR)) != 0) liderou = receberDe(fds[i].fd, i, &filtro);
            }
            if (!liderou) break;
        }

        {
            std::shared_lock<std::shared_mutex> g(m_lock);
            for (std::size_t i = 0; i + 1 < fds.size(); ++i)
                vigiar(fds[i].fd, i);
        }
        if (!liderou) sinalizar(m_acordar.fd());
        {
            std::lock_guard<std::mutex> g(m_liderLock);
            m_temLider = false;
        }
        m_liderFim.notify_all();
        return liderou;
    }

    void AcordarLider() override
    {
        std::lock_guard<std::mutex> g(m_liderLock);
        if (m_temLider) {
            sinalizar(m_acordarLider.fd());
            m_liderSinalizado = true;
        }
    }

    void HabilitarBroadcast() override
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        const int um = 1;
        for (const Socket& s : m_sockets)
            ::setsockopt(s.Fd.fd(), SOL_SOCKET, SO_BROADCAST, &um, sizeof um);
    }

    void Enviar(std::size_t socket, Ipv4 destino, std::uint16_t porta, ByteSpan dados, const TAdaptador* via) override
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        if (socket >= m_sockets.size()) throw EComunicadorVTR1("Socket UDP inexistente");
        sockaddr_in sin = enderecoSocket(destino, porta);
        iovec iov{const_cast<std::uint8_t*>(dados.data()), dados.size()};
        msghdr msg{};
        msg.msg_name = &sin;
        msg.msg_namelen = sizeof sin;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> controle{};
        if (via != nullptr) {
            // IP_PKTINFO names the outgoing interface, so 255.255.255.255
            // leaves through it even where no route covers that address.
            msg.msg_control = controle.data();
            msg.msg_controllen = controle.size();
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_ifindex = static_cast<int>(via->Indice);
            info.ipi_spec_dst.s_addr = via->Endereco;
            std::memcpy(CMSG_DATA(c), &info, sizeof info);
        }
        if (::sendmsg(m_sockets[socket].Fd.fd(), &msg, MSG_NOSIGNAL) < 0) {
            const int erro = errno;
            throw EComunicadorVTR1(
                Format("Falha ao enviar para %s:%d: %s", {IPParaTexto(destino), unsigned{porta}, textoErro(erro)}));
        }
    }

private:
    struct Socket {
        Descritor Fd;
        std::uint16_t Porta;
    };

    // Puts a socket into the listener's set; one already there stays.
    void vigiar(int fd, std::size_t indice)
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = indice;
        ::epoll_ctl(m_epoll.fd(), EPOLL_CTL_ADD, fd, &ev);
    }

    // Drains one socket under the dispatch lock. With a filter (the leader),
    // a datagram it refuses and every one after it go to the listener's
    // queue; false then.
    bool receberDe(int fd, std::size_t indice, const FiltroLider* filtro)
    {
        bool aceito = true;
        for (;;) {
            sockaddr_in de{};
            socklen_t tam = sizeof de;
            const ssize_t n = ::recvfrom(fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&de), &tam);
            if (n < 0) break;
            TDatagramaUdp d;
            d.Dados.assign(m_buffer.begin(), m_buffer.begin() + n);
            d.IP = de.sin_addr.s_addr;
            d.Porta = ntohs(de.sin_port);
            d.Socket = indice;
            if (filtro != nullptr && aceito) aceito = (*filtro)(d);
            if (aceito) {
                entregar(d);
            } else {
                m_repassados.push_back(std::move(d));
            }
        }
        return aceito;
    }

    void entregar(TDatagramaUdp& d)
    {
        Despachando marca;
        try {
            m_receptor(d);
        } catch (...) {
            // One bad datagram must not end the listener.
        }
    }

    // Under the dispatch lock.
    void entregarRepassados()
    {
        while (!m_repassados.empty()) {
            TDatagramaUdp d = std::move(m_repassados.front());
            m_repassados.pop_front();
            entregar(d);
        }
    }

    void escutar()
    {
        std::array<epoll_event, 16> eventos{};
        while (!m_parar) {
            const int n = ::epoll_wait(m_epoll.fd(), eventos.data(), static_cast<int>(eventos.size()), -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            std::lock_guard<std::mutex> d(m_despacho);
            entregarRepassados();
            for (int k = 0; k < n && !m_parar; ++k) {
                const std::uint64_t tag = eventos[static_cast<std::size_t>(k)].data.u64;
                if (tag == TAG_ACORDAR) {
                    drenar(m_acordar.fd());
                    continue;
                }
                int fd = -1;
                {
                    std::shared_lock<std::shared_mutex> g(m_lock);
                    if (tag < m_sockets.size()) fd = m_sockets[tag].Fd.fd();
                }
                // Drain the socket so a burst is handled in one wake-up.
                if (fd >= 0) receberDe(fd, tag, nullptr);
            }
        }
        // Handed over while it was stopping: not lost to the next start.
        std::lock_guard<std::mutex> d(m_despacho);
        entregarRepassados();
    }

    mutable std::shared_mutex m_lock;
    std::vector<Socket> m_sockets;
    Descritor m_acordar;
    Descritor m_acordarLider;
    Descritor m_epoll;
    std::atomic<bool> m_parar{false};
    // Whoever reads the sockets (listener or leader) holds it until what it
    // read is handled; the buffer and the hand-over queue are under it too.
    std::mutex m_despacho;
    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(TAMANHO_MAXIMO_DATAGRAMA);
    std::deque<TDatagramaUdp> m_repassados;
    // Whether the listener runs and whether a thread leads.
    std::mutex m_liderLock;
    std::condition_variable m_liderFim;
    bool m_ativo = false;
    bool m_temLider = false;
    // The leader's wake-up event was signalled and may still be set.
    bool m_liderSinalizado = false;
    ReceptorUdp m_receptor;
    std::thread m_escuta;
};

class TRedeSistema final : public IRedeUdp {
public:
    std::unique_ptr<IServidorUdp> CriarServidor() override { return std::make_unique<TServidorSistema>(); }
    std::vector<TAdaptador> Adaptadores() override { return ListarAdaptadores(); }
    Mac ResolverMac(Ipv4 endereco) override { return ResolverMacVizinho(endereco); }
};

}  // namespace

std::shared_ptr<IRedeUdp> RedeSistema()
{
    static const std::shared_ptr<IRedeUdp> rede = std::make_shared<TRedeSistema>();
    return rede;
}

}  // namespace zeda
