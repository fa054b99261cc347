/*
 * Exercises the single communicator that connectors share, first on an in-memory network and then
 * on real loopback sockets. Connectors join it with Iniciar and leave with Finalizar; incoming
 * datagrams are routed by address to the one registered last, and the communicator goes away with
 * its last capture. Options and monitor are static and are read when Obter creates the instance,
 * so tests set them beforehand. The broadcast tests slip a recording network between the
 * communicator and the in-memory one to see each destination tried.
 */
#include "protocol/TComunicadorVTR1.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "Ambiente.h"
#include "protocol/Erros.h"
#include "protocol/TConectorVTR1.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::ComandoRecebido;
using teste::DispositivoFalso;
using teste::IP;
using teste::LogMemoria;

// ---- Registries and lifetime (in-memory network) ----

TEST(Comunicador, ConectorRegistradoPorUltimoRecebe)
{
    // Two connectors share one address. The later one hides the earlier, and finishing it must
    // bring the earlier one back rather than leave the address without a receiver.
    AmbienteRede amb;
    DispositivoFalso d(amb.rede, "10.1.0.20");
    TConectorVTR1 a("10.1.0.20");
    TConectorVTR1 b("10.1.0.20");
    for (TConectorVTR1* c : {&a, &b}) {
        c->DefinirEsvaziarFila(false);
        c->Iniciar();
    }
    TComunicadorVTR1& com = TComunicadorVTR1::Obter();
    EXPECT_EQ(com.ProcurarConector("10.1.0.20", 0), &b);
    EXPECT_EQ(com.ProcurarConector("10.1.0.20", 5546), &b);
    EXPECT_EQ(com.ProcurarConector("10.1.0.20", 5547), nullptr);
    EXPECT_EQ(com.ProcurarConector("10.1.0.2", 0), nullptr);
    EXPECT_NE(com.ProcurarCaptura("10.1.0.20"), nullptr);

    d.EnviarNotificacao(1, 1, 5, {});
    amb.relogio->Processar();
    EXPECT_EQ(a.NotificacoesPendentes(), 0u);
    EXPECT_EQ(b.NotificacoesPendentes(), 1u);

    b.Finalizar();
    EXPECT_EQ(com.ProcurarConector("10.1.0.20", 0), &a);
    // Sent under new numbers, so it cannot be taken for a repetition of the first notification.
    d.EnviarNotificacao(2, 2, 5, {});
    amb.relogio->Processar();
    EXPECT_EQ(a.NotificacoesPendentes(), 1u);
}

// The communicator lives as long as a capture is registered: Liberar has no effect before that,
// and the last Finalizar destroys it without a call to Liberar.
TEST(Comunicador, UltimaCapturaLiberaOComunicador)
{
    AmbienteRede amb;
    TConectorVTR1 a("10.1.0.20");
    TConectorVTR1 b("10.1.0.21");
    a.Iniciar();
    b.Iniciar();
    a.Finalizar();
    EXPECT_TRUE(TComunicadorVTR1::Existe());
    TComunicadorVTR1::Liberar();  // a capture is still registered
    EXPECT_TRUE(TComunicadorVTR1::Existe());
    b.Finalizar();
    EXPECT_FALSE(TComunicadorVTR1::Existe());

    // The next user gets a fresh one that works.
    DispositivoFalso d(amb.rede, "10.1.0.20");
    // The same connector object is started again after Finalizar, so it must look the communicator
    // up anew and not keep the destroyed one.
    a.Iniciar();
    EXPECT_EQ(a.LerVersao(), "1.00.40");
    a.Finalizar();
    EXPECT_FALSE(TComunicadorVTR1::Existe());

    // With no capture registered, an instance made by Obter alone stays until Liberar removes it.
    TComunicadorVTR1::Obter();
    TComunicadorVTR1::Liberar();
    EXPECT_FALSE(TComunicadorVTR1::Existe());
}

TEST(Comunicador, ConectorEmOutraPortaGanhaSocketProprio)
{
    AmbienteRede amb;
    DispositivoFalso d(amb.rede, "10.1.0.20", 6000);
    TConectorVTR1 c("10.1.0.20", 6000);
    c.DefinirEsvaziarFila(false);
    c.Iniciar();
    EXPECT_EQ(c.LerVersao(), "1.00.40");
    // The device sees the command come from port 6000, which shows that the connector sends from a
    // socket bound to its own port and not from the one for the default command port.
    EXPECT_EQ(d.Recebidos().at(0).PortaDe, 6000);
    c.Finalizar();
}

TEST(Comunicador, PortaOcupadaEmMemoria)
{
    AmbienteRede amb;
    // Obter has to come first, since creating the communicator is what binds the ports.
    TComunicadorVTR1::Obter();
    // A second communicator on the same network finds the ports taken.
    std::unique_ptr<IServidorUdp> outro = amb.rede->CriarServidor();
    try {
        outro->AdicionarSocket(0, PORTA_COMANDOS, 0, 0);
        FAIL() << "bound a port in use";
    } catch (const EPortaEmUso& e) {
        // The exception carries the port, so the caller can tell which one was taken.
        EXPECT_EQ(e.Porta(), PORTA_COMANDOS);
    }
}

// ---- Broadcast destinations ----

// Records every send of the servers it creates and fails the chosen
// destinations, as an unreachable network would.
class RedeGravadora final : public IRedeUdp {
public:
    // One attempted send. Via is the adapter name, or empty when no adapter was chosen. The order
    // and equality below cover the same three fields, so a std::set keeps sends apart that differ
    // only in the adapter.
    struct Envio {
        std::string Destino;
        std::uint16_t Porta;
        std::string Via;
        bool operator<(const Envio& o) const
        {
            return std::tie(Destino, Porta, Via) < std::tie(o.Destino, o.Porta, o.Via);
        }
        bool operator==(const Envio& o) const
        {
            return std::tie(Destino, Porta, Via) == std::tie(o.Destino, o.Porta, o.Via);
        }
    };

    explicit RedeGravadora(std::shared_ptr<TRedeMemoria> base) : m_base(std::move(base)) {}

    // The server keeps a reference to this network for its log and failure list, so it must not
    // outlive it.
    std::unique_ptr<IServidorUdp> CriarServidor() override
    {
        return std::make_unique<Servidor>(*this, m_base->CriarServidor());
    }
    std::vector<TAdaptador> Adaptadores() override
    {
        std::vector<TAdaptador> a = m_base->Adaptadores();
        TAdaptador lo;
        lo.Nome = "lo";
        lo.Indice = 99;
        lo.Endereco = IP("127.0.0.1");
        lo.Mascara = IP("255.0.0.0");
        lo.Broadcast = BroadcastDirigido(lo.Endereco, lo.Mascara);
        lo.Loopback = true;
        a.push_back(lo);
        return a;
    }
    Mac ResolverMac(Ipv4 endereco) override { return m_base->ResolverMac(endereco); }

    std::vector<Envio> Envios()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_envios;
    }
    void Limpar()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_envios.clear();
    }
    // Destinations whose sends throw. It is not covered by m_lock, so change it only between
    // rounds.
    std::set<Ipv4> Falhar;

private:
    class Servidor final : public IServidorUdp {
    public:
        Servidor(RedeGravadora& rede, std::unique_ptr<IServidorUdp> base) : m_rede(rede), m_base(std::move(base)) {}
        std::size_t AdicionarSocket(Ipv4 e, std::uint16_t p, int r, int s) override
        {
            return m_base->AdicionarSocket(e, p, r, s);
        }
        std::size_t NumSockets() const override { return m_base->NumSockets(); }
        std::uint16_t PortaLocal(std::size_t s) const override { return m_base->PortaLocal(s); }
        void Iniciar(ReceptorUdp r) override { m_base->Iniciar(std::move(r)); }
        void Parar() override { m_base->Parar(); }
        void HabilitarBroadcast() override {}
        void Enviar(std::size_t socket, Ipv4 destino, std::uint16_t porta, ByteSpan dados,
                    const TAdaptador* via) override
        {
            {
                // Recorded before the failure check, so Envios() also lists destinations that
                // could not be reached. The inner block frees the lock before the base network is
                // called.
                std::lock_guard<std::mutex> g(m_rede.m_lock);
                m_rede.m_envios.push_back({IPParaTexto(destino), porta, via ? via->Nome : ""});
            }
            if (m_rede.Falhar.count(destino) != 0) throw EComunicadorVTR1("Network is unreachable");
            m_base->Enviar(socket, destino, porta, dados, via);
        }

    private:
        RedeGravadora& m_rede;
        std::unique_ptr<IServidorUdp> m_base;
    };

    std::shared_ptr<TRedeMemoria> m_base;
    std::mutex m_lock;
    std::vector<Envio> m_envios;
};

class Broadcast : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second adapter, the options and the network are all in place before Obter, because
        // the communicator is built from them. Starting from the current options keeps the ones
        // not replaced here.
        amb.rede->AdicionarAdaptador(IP("10.2.0.1"), IP("255.255.0.0"));
        gravadora = std::make_shared<RedeGravadora>(amb.rede);
        TOpcoesComunicador opcoes = TComunicadorVTR1::Opcoes();
        opcoes.Rede = gravadora;
        TComunicadorVTR1::DefinirOpcoes(opcoes);
        com = &TComunicadorVTR1::Obter();
        com->DefinirPortasExtras({5600});
        com->DefinirRedesExtras({{IP("192.168.50.0"), IP("255.255.255.0")}});
    }

    // For each of the two ports: the limited broadcast once through each of three adapters, plus
    // four directed broadcasts without an adapter, the last one from the extra network. That is 7
    // per port and 14 in all.
    static std::set<RedeGravadora::Envio> esperados()
    {
        std::set<RedeGravadora::Envio> e;
        for (std::uint16_t p : {5546, 5600}) {
            for (const char* via : {"mem0", "mem1", "lo"})
                e.insert({"255.255.255.255", p, via});
            for (const char* d : {"10.1.0.255", "10.2.255.255", "127.255.255.255", "192.168.50.255"})
                e.insert({d, p, ""});
        }
        return e;
    }

    AmbienteRede amb;
    std::shared_ptr<RedeGravadora> gravadora;
    TComunicadorVTR1* com = nullptr;
};

// An empty address means broadcast. Comparing the count as well as the set matters, since a set
// alone would hide a destination sent twice.
TEST_F(Broadcast, CadaRedeUmaVezPorPorta)
{
    std::vector<std::string> monitor;
    TComunicadorVTR1::DefinirMonitor([&](const std::string& ip, std::uint16_t porta, ByteSpan, bool enviado) {
        if (enviado) monitor.push_back(ip + ":" + std::to_string(porta));
    });
    com->DespacharComando(com->ChavePadrao(), "", TComandoVTR1(1, 1), PORTA_COMANDOS);
    const auto envios = gravadora->Envios();
    EXPECT_EQ(envios.size(), esperados().size());  // nothing twice
    EXPECT_EQ(std::set<RedeGravadora::Envio>(envios.begin(), envios.end()), esperados());
    // The monitor reports the command once, with the empty address and the main port, not once for
    // each of the 14 datagrams.
    EXPECT_EQ(monitor, (std::vector<std::string>{":5546"}));
}

TEST_F(Broadcast, DestinoQueFalhaEhPulado)
{
    gravadora->Falhar = {IP("10.2.255.255"), IP("255.255.255.255")};
    com->DespacharComando(com->ChavePadrao(), "", TComandoVTR1(1, 1), PORTA_COMANDOS);
    // The failures do not cut the round short: all 14 destinations are still tried.
    EXPECT_EQ(gravadora->Envios().size(), esperados().size());
    int falhas = 0;
    for (const std::string& l : amb.log->Linhas())
        falhas += l.find("Network is unreachable") != std::string::npos;
    // For each of the two ports, the directed address fails once and the limited broadcast fails
    // on three adapters: 2 * (1 + 3) = 8 logged lines.
    EXPECT_EQ(falhas, 2 * 4);

    // Nothing reachable at all is an error of the round.
    for (const auto& e : esperados())
        gravadora->Falhar.insert(IP(e.Destino.c_str()));
    EXPECT_THROW(com->DespacharComando(com->ChavePadrao(), "", TComandoVTR1(1, 1), PORTA_COMANDOS), EComunicadorVTR1);
}

// ---- Real sockets, loopback unicast on free ports ----

struct SocketTeste {
    // Binds with port 0, so the system picks a free one, and getsockname then reads back which.
    // The address from IP() goes into s_addr unconverted, as it is already in network order.
    SocketTeste()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = IP("127.0.0.1");
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
        socklen_t tam = sizeof sin;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &tam);
        porta = ntohs(sin.sin_port);
    }
    ~SocketTeste() { ::close(fd); }
    int fd = -1;
    std::uint16_t porta = 0;
};

// Port 0 asks for free ports, so these tests do not collide with a running program or with each
// other. Rede is not set, which leaves the default network in use.
TOpcoesComunicador opcoesLoopback(const std::shared_ptr<LogMemoria>& log)
{
    TOpcoesComunicador o;
    o.EnderecoLocal = IP("127.0.0.1");
    o.PortaComandos = 0;
    o.PortaImagem = 0;
    o.LogImagem = log;
    return o;
}

// Options and monitor are static and would leak into the next test. Undoing them in a destructor
// also covers an early return from a failed assertion. Tests declare it first so that it runs
// last, after their connectors are gone.
struct RestaurarOpcoes {
    ~RestaurarOpcoes()
    {
        TComunicadorVTR1::Liberar();
        TComunicadorVTR1::DefinirOpcoes({});
        TComunicadorVTR1::DefinirMonitor({});
    }
};

TEST(ComunicadorReal, ComandoEResposta)
{
    RestaurarOpcoes restaurar;
    auto log = std::make_shared<LogMemoria>();
    TComunicadorVTR1::DefinirOpcoes(opcoesLoopback(log));
    std::mutex lock;
    int enviados = 0;
    int recebidos = 0;
    // Counts under a lock because sends and receptions may be reported from different threads.
    TComunicadorVTR1::DefinirMonitor([&](const std::string&, std::uint16_t, ByteSpan, bool enviado) {
        std::lock_guard<std::mutex> g(lock);
        ++(enviado ? enviados : recebidos);
    });

    SocketTeste dispositivo;
    std::thread resposta([&] {
        pollfd p{dispositivo.fd, POLLIN, 0};
        // The wait is bounded, so the join below returns even if no command arrives.
        if (::poll(&p, 1, 5000) != 1) return;
        std::uint8_t buf[64];
        sockaddr_in de{};
        socklen_t tam = sizeof de;
        const ssize_t n = ::recvfrom(dispositivo.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&de), &tam);
        // Accepts only a four-byte request with the expected first byte and command number.
        // Anything else gets no reply, and the version read then has no answer to return.
        if (n != 4 || buf[0] != 0x10 || buf[2] != 1) return;
        // The reply repeats the command number in its third byte and carries the version as text
        // ending in zero.
        const std::uint8_t r[] = {0x11, 0x00, 0x01, 0x00, '1', '.', '0', '0', '.', '5', '0', 0};
        ::sendto(dispositivo.fd, r, sizeof r, 0, reinterpret_cast<sockaddr*>(&de), tam);
    });

    TConectorVTR1 c("127.0.0.1", dispositivo.porta);
    // A long first wait (one attempt of about two seconds) keeps a loaded
    // machine from adding a retransmission to the count below.
    c.DefinirTempoResposta(2000);
    c.Iniciar();
    // Port 0 was requested, so a nonzero value shows that the port really bound is reported.
    EXPECT_NE(TComunicadorVTR1::Obter().PortaComandos(), 0);
    EXPECT_EQ(c.LerVersao(), "1.00.50");
    resposta.join();
    c.Finalizar();
    EXPECT_FALSE(TComunicadorVTR1::Existe());
    std::lock_guard<std::mutex> g(lock);
    // One command and one reply, each reported once.
    EXPECT_EQ(enviados, 1);
    EXPECT_EQ(recebidos, 1);
}

TEST(ComunicadorReal, PortaEmUsoEhErroProprio)
{
    RestaurarOpcoes restaurar;
    auto log = std::make_shared<LogMemoria>();
    SocketTeste ocupante;
    // Occupies the command port in the first round and the image port in the second. Either
    // failure must surface as the same exception type with the right number.
    for (bool imagem : {false, true}) {
        TOpcoesComunicador o = opcoesLoopback(log);
        (imagem ? o.PortaImagem : o.PortaComandos) = ocupante.porta;
        TComunicadorVTR1::DefinirOpcoes(o);
        try {
            TComunicadorVTR1::Obter();
            ADD_FAILURE() << "port in use was bound";
        } catch (const EPortaEmUso& e) {
            EXPECT_EQ(e.Porta(), ocupante.porta);
        }
        // A failed creation must leave no half-built instance behind, or the next Obter would
        // return it.
        EXPECT_FALSE(TComunicadorVTR1::Existe());
    }
    TComunicadorVTR1::DefinirOpcoes(opcoesLoopback(log));
    // After two failures, usable options must be enough to create the communicator in the same
    // process.
    EXPECT_NO_THROW(TComunicadorVTR1::Obter());
}

}  // namespace
}  // namespace zeda
