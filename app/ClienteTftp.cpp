#include "app/ClienteTftp.h"

#include "support/Format.h"
#include "support/Texto.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zeda {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint16_t OP_RRQ = 1;
constexpr std::uint16_t OP_WRQ = 2;
constexpr std::uint16_t OP_DATA = 3;
constexpr std::uint16_t OP_ACK = 4;
constexpr std::uint16_t OP_ERROR = 5;
constexpr std::uint16_t OP_OACK = 6;
constexpr std::uint16_t ERR_UNDEFINED = 0;
constexpr std::uint16_t ERR_DISK_FULL = 3;
constexpr std::uint16_t ERR_UNKNOWN_TID = 5;

// TFTP's own block size, asked for explicitly; a device may answer smaller.
constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kMinBlockSize = 8;
// The last packet goes again after this long without its answer: a device on
// the local network answers in milliseconds, so a lost datagram should cost
// little, and a device still busy with the previous block only answers twice.
constexpr milliseconds kResend{500};
// How often the wait wakes up to poll the cancel callback and the limits.
constexpr milliseconds kPoll{50};

std::uint16_t be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

void putBe16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes shortPacket(std::uint16_t opcode, std::uint16_t number)
{
    Bytes b;
    putBe16(b, opcode);
    putBe16(b, number);
    return b;
}

Bytes errorPacket(std::uint16_t code, std::string_view text)
{
    Bytes b = shortPacket(OP_ERROR, code);
    putText(b, text);
    return b;
}

// The text of an ERROR packet, up to its terminator (or the end when a device
// leaves it out).
std::string errorText(ByteSpan packet)
{
    std::string_view text(reinterpret_cast<const char*>(packet.data()) + 4, packet.size() - 4);
    text = text.substr(0, text.find('\0'));
    return Latin1ParaUtf8(text);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ETftp::ETftp(Tipo tipo, const std::string& mensagem) : std::runtime_error(mensagem), m_tipo(tipo)
{
}

// One transfer's socket, peer and limits. The peer's address is the host's;
// its port is the request port until the first answer names the transfer's
// own port (its TID), which every later packet must come from.
struct ClienteTftp::Transfer {
    struct FdCloser {
        int fd = -1;
        ~FdCloser()
        {
            if (fd >= 0) ::close(fd);
        }
    };

    const ClienteTftp& client;
    Limits limits;
    FdCloser socket;
    sockaddr_in peer{};
    bool pinned = false;
    Bytes last;  // sent again when its answer is overdue
    Clock::time_point start = Clock::now();
    Clock::time_point resendAt;
    Clock::time_point lastChange = start;
    std::uint64_t bytes = 0;
    sockaddr_in from{};  // of the packet received last

    Transfer(const ClienteTftp& c, Limits l) : client(c), limits(l) {}

    void send(Bytes packet)
    {
        last = std::move(packet);
        sendLast();
    }
    void sendLast()
    {
        ::sendto(socket.fd, last.data(), last.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer);
        resendAt = Clock::now() + kResend;
    }
    void sendTo(const sockaddr_in& to, const Bytes& packet) const
    {
        ::sendto(socket.fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }

    void progress(std::uint64_t now)
    {
        if (now == bytes) return;
        bytes = now;
        lastChange = Clock::now();
        if (client.m_progresso) client.m_progresso(bytes);
    }

    // The next packet of this transfer into `buffer`, its length; resends the
    // last packet while waiting and throws when a limit passes or the caller
    // cancels. A packet from another port of the device gets the error that
    // says so and changes nothing.
    std::size_t receive(Bytes& buffer)
    {
        for (;;) {
            if (client.m_cancelar && client.m_cancelar()) {
                if (pinned) sendTo(peer, errorPacket(ERR_UNDEFINED, "Cancelado"));
                throw ETftp(ETftp::Tipo::Cancelado, "Transferência TFTP cancelada");
            }
            const auto now = Clock::now();
            const milliseconds quiet = bytes == 0 && !pinned ? limits.answer : limits.stall;
            if (now - start > limits.total || now - lastChange > quiet)
                throw ETftp(ETftp::Tipo::TempoEsgotado, "Tempo esgotado esperando resposta TFTP do equipamento");
            if (now >= resendAt) sendLast();
            const auto wait = std::clamp(std::chrono::duration_cast<milliseconds>(resendAt - now), milliseconds(1),
                                         kPoll);
            pollfd p{socket.fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) continue;
            from = {};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(socket.fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 4 || from.sin_addr.s_addr != peer.sin_addr.s_addr) continue;
            if (pinned && from.sin_port != peer.sin_port) {
                sendTo(from, errorPacket(ERR_UNKNOWN_TID, "Unknown transfer ID"));
                continue;
            }
            const ByteSpan packet(buffer.data(), static_cast<std::size_t>(n));
            if (be16(packet.data()) == OP_ERROR) throw ETftp(ETftp::Tipo::Equipamento, errorText(packet));
            return static_cast<std::size_t>(n);
        }
    }

    // The packet received last opened the transfer: its port is the TID.
    void pin()
    {
        peer.sin_port = from.sin_port;
        pinned = true;
        lastChange = Clock::now();
    }
};

ClienteTftp::ClienteTftp() = default;

namespace {

// The block size an option acknowledgement settles on: ours unless the device
// asks for a smaller one; nothing for an answer we cannot follow.
std::optional<std::size_t> negotiatedBlockSize(ByteSpan oack)
{
    std::size_t size = kBlockSize;
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 2; i < oack.size(); ++i) {
        if (oack[i] == 0) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field.push_back(static_cast<char>(std::tolower(oack[i])));
        }
    }
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i] != "blksize") continue;
        const std::string& v = fields[i + 1];
        if (v.empty() || v.size() > 5 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        size = static_cast<std::size_t>(std::stoul(v));
        if (size < kMinBlockSize || size > kBlockSize) return std::nullopt;
    }
    return size;
}

}  // namespace

std::unique_ptr<ClienteTftp::Transfer> ClienteTftp::open(const std::string& nomeRemoto, Limits limits) const
{
    if (m_host.empty()) throw ETftp(ETftp::Tipo::Comunicacao, "Endereço do equipamento não informado");
    if (nomeRemoto.empty()) throw ETftp(ETftp::Tipo::Comunicacao, "Nome do arquivo remoto não informado");
    if (nomeRemoto.find('\0') != std::string::npos)
        throw ETftp(ETftp::Tipo::Comunicacao, "Nome do arquivo remoto inválido");

    auto t = std::make_unique<Transfer>(*this, limits);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(m_host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        throw ETftp(ETftp::Tipo::Comunicacao, "Endereço do equipamento inválido: " + m_host);
    std::memcpy(&t->peer, found->ai_addr, sizeof t->peer);
    ::freeaddrinfo(found);
    t->peer.sin_port = htons(m_porta);

    t->socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (t->socket.fd < 0)
        throw ETftp(ETftp::Tipo::Comunicacao, std::string("Erro de comunicação TFTP: ") + std::strerror(errno));
    return t;
}

void ClienteTftp::Enviar(const std::string& arquivoLocal, const std::string& nomeRemoto)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(arquivoLocal.c_str(), "rb"));
    struct stat info {};
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw ETftp(ETftp::Tipo::Arquivo, Format("Não foi possível abrir o arquivo %s", {arquivoLocal}));

    std::unique_ptr<Transfer> t = open(nomeRemoto, {m_tempoLimite, m_tempoResposta, m_tempoSemProgresso});
    Bytes wrq;
    putBe16(wrq, OP_WRQ);
    putText(wrq, nomeRemoto);
    putText(wrq, "octet");
    putText(wrq, "blksize");
    putText(wrq, std::to_string(kBlockSize));
    putText(wrq, "tsize");
    putText(wrq, std::to_string(info.st_size));
    t->send(std::move(wrq));

    Bytes buffer(kBlockSize + 4 + 512);
    std::size_t blockSize = kBlockSize;
    // The block in flight, its number and the bytes acknowledged before it.
    Bytes block;
    std::uint16_t number = 0;
    std::uint64_t acknowledged = 0;
    bool lastSent = false;
    const auto sendNext = [&] {
        block.assign(4 + blockSize, 0);
        block[0] = 0;
        block[1] = OP_DATA;
        ++number;
        block[2] = static_cast<std::uint8_t>(number >> 8);
        block[3] = static_cast<std::uint8_t>(number & 0xFF);
        const std::size_t n = std::fread(block.data() + 4, 1, blockSize, file.get());
        if (n < blockSize && std::ferror(file.get()) != 0) {
            t->sendTo(t->peer, errorPacket(ERR_UNDEFINED, "Erro de leitura"));
            throw ETftp(ETftp::Tipo::Arquivo, "Erro ao ler o arquivo enviado por TFTP");
        }
        block.resize(4 + n);
        lastSent = n < blockSize;  // a file filling its last block exactly ends with an empty one
        t->send(block);
    };

    for (;;) {
        const std::size_t n = t->receive(buffer);
        const ByteSpan packet(buffer.data(), n);
        const std::uint16_t opcode = be16(packet.data());
        if (!t->pinned) {
            // The first answer: ACK 0 from a device that ignores options, or
            // the option acknowledgement. Anything later of either kind is a
            // repeat and is ignored, so no block is ever skipped.
            if (opcode == OP_OACK) {
                const std::optional<std::size_t> size = negotiatedBlockSize(packet);
                if (!size) {
                    t->sendTo(t->peer, errorPacket(8, "Opção recusada"));
                    throw ETftp(ETftp::Tipo::Comunicacao, "Erro de comunicação TFTP: opções recusadas pelo equipamento");
                }
                blockSize = *size;
            } else if (!(opcode == OP_ACK && be16(packet.data() + 2) == 0)) {
                continue;
            }
            t->pin();
            sendNext();
            continue;
        }
        if (opcode != OP_ACK || be16(packet.data() + 2) != number) continue;
        acknowledged += block.size() - 4;
        t->progress(acknowledged);
        if (lastSent) return;
        sendNext();
    }
}

Bytes ClienteTftp::Receber(const std::string& nomeRemoto, std::chrono::milliseconds limite)
{
    std::unique_ptr<Transfer> t = open(nomeRemoto, {limite, std::min(limite, m_tempoResposta), limite});
    Bytes rrq;
    putBe16(rrq, OP_RRQ);
    putText(rrq, nomeRemoto);
    putText(rrq, "octet");
    t->send(std::move(rrq));

    Bytes data;
    Bytes buffer(kBlockSize + 4 + 512);
    std::uint16_t expected = 1;
    for (;;) {
        const std::size_t n = t->receive(buffer);
        if (be16(buffer.data()) != OP_DATA || n > kBlockSize + 4) continue;
        const std::uint16_t number = be16(buffer.data() + 2);
        if (t->pinned && number == static_cast<std::uint16_t>(expected - 1)) {
            t->sendLast();  // our acknowledgement was lost
            continue;
        }
        if (number != expected) continue;
        if (!t->pinned) t->pin();
        if (data.size() + (n - 4) > LimiteLeitura) {
            t->sendTo(t->peer, errorPacket(ERR_DISK_FULL, "Arquivo grande demais"));
            throw ETftp(ETftp::Tipo::Comunicacao, "Arquivo recebido por TFTP grande demais");
        }
        data.insert(data.end(), buffer.begin() + 4, buffer.begin() + static_cast<std::ptrdiff_t>(n));
        t->send(shortPacket(OP_ACK, number));
        t->progress(data.size());
        ++expected;
        if (n - 4 < kBlockSize) return data;
    }
}

bool AguardarRespostaBootLoaderTftp(ClienteTftp& cliente, const std::string& ip, std::chrono::milliseconds limite)
{
    cliente.setHost(ip);
    try {
        cliente.Receber("$$$", limite);
    } catch (const ETftp& e) {
        return e.tipo() == ETftp::Tipo::Equipamento && std::string_view(e.what()).starts_with("Unsupported");
    }
    return false;
}

}  // namespace zeda
