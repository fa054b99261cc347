#include "protocol/ServidorUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>

#include "protocol/Erros.h"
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

class TServidorSistema final : public IServidorUdp {
public:
    TServidorSistema() : m_acordar(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (m_acordar.fd() < 0) throw EComunicadorVTR1(Format("eventfd: %s", {textoErro(errno)}));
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
        std::uint64_t lixo = 0;
        while (::read(m_acordar.fd(), &lixo, sizeof lixo) > 0) {
        }
        m_parar = false;
        m_receptor = std::move(receptor);
        m_escuta = std::thread([this] { escutar(); });
    }

    void Parar() override
    {
        if (!m_escuta.joinable()) return;
        m_parar = true;
        const std::uint64_t um = 1;
        [[maybe_unused]] const auto n = ::write(m_acordar.fd(), &um, sizeof um);
        m_escuta.join();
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

    void escutar()
    {
        std::vector<pollfd> fds;
        {
            std::shared_lock<std::shared_mutex> g(m_lock);
            for (const Socket& s : m_sockets)
                fds.push_back(pollfd{s.Fd.fd(), POLLIN, 0});
        }
        fds.push_back(pollfd{m_acordar.fd(), POLLIN, 0});
        std::vector<std::uint8_t> buffer(TAMANHO_MAXIMO_DATAGRAMA);

        while (!m_parar) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            for (std::size_t i = 0; i + 1 < fds.size() && !m_parar; ++i) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                // Drain the socket so a burst is handled in one wake-up.
                for (;;) {
                    sockaddr_in de{};
                    socklen_t tam = sizeof de;
                    const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                                 reinterpret_cast<sockaddr*>(&de), &tam);
                    if (n < 0) break;
                    TDatagramaUdp d;
                    d.Dados.assign(buffer.begin(), buffer.begin() + n);
                    d.IP = de.sin_addr.s_addr;
                    d.Porta = ntohs(de.sin_port);
                    d.Socket = i;
                    try {
                        m_receptor(d);
                    } catch (...) {
                        // One bad datagram must not end the listener.
                    }
                }
            }
        }
    }

    mutable std::shared_mutex m_lock;
    std::vector<Socket> m_sockets;
    Descritor m_acordar;
    std::atomic<bool> m_parar{false};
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
