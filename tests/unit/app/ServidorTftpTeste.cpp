/*
 * Plays the server side of TFTP over a loopback UDP socket for one client at a time. The
 * constructor binds the socket and starts the thread running laco, which handles one datagram per
 * pass and answers its sender through enviar. A write request empties the stored bytes, and data
 * blocks then fill them in order. The getters may be called from the test's thread, so they share
 * m_lock with laco; m_par and m_esperado are used by laco's thread alone and need no lock.
 */
#include "ServidorTftpTeste.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zeda::teste {

namespace {

constexpr std::uint16_t RRQ = 1;
constexpr std::uint16_t WRQ = 2;
constexpr std::uint16_t DATA = 3;
constexpr std::uint16_t ACK = 4;
constexpr std::uint16_t ERROR = 5;

std::uint16_t be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// `numero` is the block number in an ACK and the error code in an ERROR; ACK of block 1 is 00 04
// 00 01. Only an ERROR carries `texto`, ended by a zero byte.
Bytes pacote(std::uint16_t opcode, std::uint16_t numero, const std::string& texto = {})
{
    Bytes b;
    b.reserve(5 + texto.size());
    for (const std::uint16_t campo : {opcode, numero}) {
        b.push_back(static_cast<std::uint8_t>(campo >> 8));
        b.push_back(static_cast<std::uint8_t>(campo & 0xFF));
    }
    if (opcode == ERROR) {
        for (const char c : texto)
            b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

}  // namespace

ServidorTftpTeste::ServidorTftpTeste(std::string recusaEscrita) : m_recusaEscrita(std::move(recusaEscrita))
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) throw std::runtime_error("socket");
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // The port was left at 0, so getsockname is what tells which one the system picked.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        ::close(m_fd);
        throw std::runtime_error("bind");
    }
    m_porta = ntohs(endereco.sin_port);
    m_thread = std::thread([this] { laco(); });
}

ServidorTftpTeste::~ServidorTftpTeste()
{
    // The loop sees the flag within one 20 ms poll, and the socket must stay open until the join
    // returns.
    m_parar = true;
    m_thread.join();
    ::close(m_fd);
}

Bytes ServidorTftpTeste::Recebido() const
{
    std::lock_guard g(m_lock);
    return m_recebido;
}

bool ServidorTftpTeste::Completo() const
{
    std::lock_guard g(m_lock);
    return m_completo;
}

int ServidorTftpTeste::Leituras() const
{
    std::lock_guard g(m_lock);
    return m_leituras;
}

void ServidorTftpTeste::enviar(const Bytes& dados)
{
    ::sendto(m_fd, dados.data(), dados.size(), 0, reinterpret_cast<const sockaddr*>(&m_par), sizeof m_par);
}

void ServidorTftpTeste::laco()
{
    std::uint8_t buffer[2048];
    while (!m_parar) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        socklen_t tamanho = sizeof m_par;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&m_par), &tamanho);
        if (n < 4) continue;
        const std::uint16_t opcode = be16(buffer);
        if (opcode == RRQ) {
            std::lock_guard g(m_lock);
            ++m_leituras;
            enviar(pacote(ERROR, 4, "Unsupported request"));
        } else if (opcode == WRQ) {
            if (!m_recusaEscrita.empty()) {
                enviar(pacote(ERROR, 0, m_recusaEscrita));
                continue;
            }
            {
                std::lock_guard g(m_lock);
                m_recebido.clear();
                m_completo = false;
            }
            m_esperado = 1;
            enviar(pacote(ACK, 0));  // options ignored: the client falls back to 512-byte blocks
        } else if (opcode == DATA) {
            const std::uint16_t bloco = be16(buffer + 2);
            if (bloco == m_esperado) {
                std::lock_guard g(m_lock);
                m_recebido.insert(m_recebido.end(), buffer + 4, buffer + n);
                // A block under 512 bytes ends the transfer: 1024 bytes arrive as 512, 512 and 0.
                m_completo = n - 4 < 512;
                ++m_esperado;
            }
            // Once block 1 is stored, 2 is expected: a repeated 1 is acknowledged again without
            // being stored twice, and an early 3 gets no answer.
            if (bloco < m_esperado) enviar(pacote(ACK, bloco));
        }
    }
}

}  // namespace zeda::teste
