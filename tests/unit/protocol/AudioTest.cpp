// The connector's sound transfer against a device played by the test on the
// in-memory network: what the start, piece and end commands carry, the
// answers to every kind of piece request (the edges of the buffer included),
// consecutive audio numbers, and a new sound loaded while the listener thread
// is serving requests.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

#include "Ambiente.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/wire/ComandosAudio.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::IP;

const char* const kEquipamento = "10.1.0.20";

// Byte i of sound `semente`: every piece tells which sound and which offset it came from.
std::uint8_t amostra(std::uint32_t semente, std::size_t i)
{
    return static_cast<std::uint8_t>((i * 7 + semente * 31 + i / 251) & 0xFF);
}

Bytes som(std::size_t tamanho, std::uint32_t semente = 1)
{
    Bytes b(tamanho);
    for (std::size_t i = 0; i < tamanho; ++i)
        b[i] = amostra(semente, i);
    return b;
}

Bytes trecho(const Bytes& b, std::size_t de, std::size_t ate)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(de), b.begin() + static_cast<std::ptrdiff_t>(ate));
}

// The device's audio port: keeps every audio command it opens, and asks for
// pieces from its command port as a device does.
class EquipamentoSom {
public:
    // `tempoReal`: the network runs on a thread of its own (UsarRelogioReal),
    // so a request is not followed by moving the virtual clock here.
    explicit EquipamentoSom(AmbienteRede& amb, bool tempoReal = false)
        : m_amb(amb), m_ip(IP(kEquipamento)), m_tempoReal(tempoReal)
    {
        m_amb.rede->Conectar(m_ip, PORTA_AUDIO, [this](const TDatagramaUdp& d) {
            std::optional<ComandoAudio> c = AbrirComandoAudio(d.Dados, m_chave);
            std::lock_guard<std::mutex> g(m_lock);
            if (c) {
                m_recebidos.push_back(std::move(*c));
            } else {
                ++m_ilegiveis;
            }
        });
    }
    ~EquipamentoSom() { m_amb.rede->Desconectar(m_ip, PORTA_AUDIO); }

    void DefinirChave(const Chave& chave) { m_chave.DefinirChave(chave); }

    void Pedir(std::uint32_t pedaco, std::uint32_t numero = 0)
    {
        enviar(PedidoAudio(++m_identificador, numero, pedaco, m_chave, 3));
    }
    // A request as the device sends it, with a code of our choosing and as
    // many payload bytes as given.
    void PedirCru(std::uint16_t codigo, const Bytes& carga)
    {
        Writer w;
        w.EscreverU16(PACOTE_SEGURO);
        w.EscreverU16(SUB_AUDIO_PEDIDO);
        w.EscreverU64(++m_identificador);
        w.EscreverU64(m_identificador);
        w.EscreverU16(codigo);
        w.EscreverBytes(carga);
        Bytes b = w.Extrair();
        SelarNoEquipamento(b, m_chave);
        enviar(std::move(b));
    }

    std::vector<ComandoAudio> Recebidos()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_recebidos;
    }
    ComandoAudio Ultimo()
    {
        std::lock_guard<std::mutex> g(m_lock);
        EXPECT_FALSE(m_recebidos.empty());
        return m_recebidos.empty() ? ComandoAudio{} : m_recebidos.back();
    }
    int Ilegiveis()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_ilegiveis;
    }

private:
    void enviar(Bytes b)
    {
        m_amb.rede->EnviarDe(m_ip, PORTA_COMANDOS, IP("10.1.0.1"), TComunicadorVTR1::Obter().PortaComandos(),
                             std::move(b));
        if (!m_tempoReal) m_amb.relogio->Processar();
    }

    AmbienteRede& m_amb;
    Ipv4 m_ip;
    bool m_tempoReal;
    TDateFormatBuilder m_chave;
    std::atomic<std::uint64_t> m_identificador{0};
    std::mutex m_lock;
    std::vector<ComandoAudio> m_recebidos;
    int m_ilegiveis = 0;
};

class Audio : public ::testing::Test {
protected:
    void SetUp() override
    {
        conector = std::make_unique<TConectorVTR1>(kEquipamento);
        conector->DefinirEsvaziarFila(false);
        conector->Iniciar();
    }
    void TearDown() override { conector.reset(); }

    void enviarSom(const Bytes& b)
    {
        conector->EnviarSom(ByteSpan(b));
        amb.relogio->Processar();
    }

    AmbienteRede amb;
    EquipamentoSom equipamento{amb};
    std::unique_ptr<TConectorVTR1> conector;
};

void esperarFim(const ComandoAudio& c)
{
    EXPECT_EQ(c.Subtipo, SUB_AUDIO_FIM);
    EXPECT_EQ(c.Codigo, CODIGO_AUDIO_FIM);
}

TEST_F(Audio, SomDeMilBytesVaiEmDoisPedacosEDepoisOFim)
{
    // The end travels under the connector's own key, start and pieces under the default key.
    const Chave chave = DerivarChave("segredo");
    conector->DefinirChaveConector(ByteSpan(chave));
    equipamento.DefinirChave(chave);
    const Bytes b = som(1000);
    std::istringstream origem(std::string(b.begin(), b.end()));
    conector->EnviarSom(origem);
    amb.relogio->Processar();

    ComandoAudio inicio = equipamento.Ultimo();
    EXPECT_EQ(inicio.Subtipo, SUB_AUDIO_INICIO);
    EXPECT_EQ(inicio.Codigo, CODIGO_AUDIO);
    EXPECT_EQ(inicio.Numero, 1u);
    EXPECT_EQ(inicio.Taxa, 11025);
    EXPECT_EQ(inicio.Canais, 1);
    EXPECT_EQ(inicio.Bits, 8);
    EXPECT_EQ(inicio.TamanhoPedaco, 512);
    EXPECT_EQ(inicio.Dados, trecho(b, 0, 512));
    EXPECT_FALSE(conector->AguardarFimSom(0));

    equipamento.Pedir(1, 1);
    const ComandoAudio p1 = equipamento.Ultimo();
    EXPECT_EQ(p1.Subtipo, SUB_AUDIO_PEDACO);
    EXPECT_EQ(p1.Numero, 1u);
    EXPECT_EQ(p1.Pedaco, 1u);
    EXPECT_EQ(p1.Dados, trecho(b, 512, 1000));

    equipamento.Pedir(2, 1);
    esperarFim(equipamento.Ultimo());
    EXPECT_EQ(equipamento.Recebidos().size(), 3u);
    EXPECT_EQ(equipamento.Ilegiveis(), 0);
    EXPECT_TRUE(conector->AguardarFimSom(0));
    const EstadoSom e = conector->EstadoAudio();
    EXPECT_EQ(e.Numero, 1u);
    EXPECT_EQ(e.Tamanho, 1000u);
    EXPECT_EQ(e.PedacosEnviados, 2u);
    EXPECT_EQ(e.BytesEnviados, 1000u);
}

// One request on a fresh sound of `tamanho` bytes: the bytes of the piece
// that answers it, or the end command when `de` is negative.
struct CasoPedido {
    const char* nome;
    std::size_t tamanho;
    std::uint32_t pedaco;
    long de;
    std::size_t ate;
};

void PrintTo(const CasoPedido& caso, std::ostream* os)
{
    *os << caso.nome;
}

class PedidosAudio : public Audio, public ::testing::WithParamInterface<CasoPedido> {};

TEST_P(PedidosAudio, RespondeComOPedacoOuComOFim)
{
    const CasoPedido& c = GetParam();
    const Bytes b = som(c.tamanho);
    enviarSom(b);
    equipamento.Pedir(c.pedaco);
    ASSERT_EQ(equipamento.Recebidos().size(), 2u);
    const ComandoAudio r = equipamento.Ultimo();
    if (c.de < 0) {
        esperarFim(r);
        EXPECT_TRUE(conector->EstadoAudio().FimEnviado);
        return;
    }
    EXPECT_EQ(r.Subtipo, SUB_AUDIO_PEDACO);
    EXPECT_EQ(r.Pedaco, c.pedaco);
    EXPECT_EQ(r.Dados, trecho(b, static_cast<std::size_t>(c.de), c.ate));
    EXPECT_FALSE(conector->EstadoAudio().FimEnviado);
}

INSTANTIATE_TEST_SUITE_P(Casos, PedidosAudio,
                         ::testing::Values(CasoPedido{"UltimoPedacoCurto", 1000, 1, 512, 1000},
                                           CasoPedido{"PedacoDoMeio", 3000, 3, 1536, 2048},
                                           CasoPedido{"UltimoPedacoCheio", 1536, 2, 1024, 1536},
                                           CasoPedido{"LogoAposOFimExato", 1536, 3, -1, 0},
                                           CasoPedido{"AlemDoFim", 1000, 2, -1, 0},
                                           CasoPedido{"SomQueCabeNoInicio", 512, 1, -1, 0},
                                           CasoPedido{"SomMenorQueUmPedaco", 10, 1, -1, 0},
                                           CasoPedido{"SomVazio", 0, 1, -1, 0},
                                           // Piece 0 would lie before the buffer.
                                           CasoPedido{"PedacoZero", 3000, 0, -1, 0},
                                           // (n - 1) * 512 must not wrap to an offset inside the buffer.
                                           CasoPedido{"NumeroMaximo", 3000, 0xFFFFFFFFu, -1, 0},
                                           CasoPedido{"NumeroQueDaVoltaEm32Bits", 3000, 0x00800001u, -1, 0}),
                         [](const ::testing::TestParamInfo<CasoPedido>& info) { return std::string(info.param.nome); });

TEST_F(Audio, PedacoPerdidoEPedidoDeNovoVemIgual)
{
    const Bytes b = som(2000);
    enviarSom(b);
    equipamento.Pedir(2);
    equipamento.Pedir(2);
    const std::vector<ComandoAudio> r = equipamento.Recebidos();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].Dados, trecho(b, 1024, 1536));
    EXPECT_EQ(r[2].Dados, r[1].Dados);
    EXPECT_EQ(conector->EstadoAudio().PedacosEnviados, 3u);
    EXPECT_EQ(conector->EstadoAudio().BytesEnviados, 512u + 1024u);
}

TEST_F(Audio, PedidoDeOutroCodigoNaoTemResposta)
{
    enviarSom(som(2000));
    Writer w;
    w.EscreverU32(0);
    w.EscreverU32(1);
    equipamento.PedirCru(2, w.Buffer());
    equipamento.PedirCru(0, w.Buffer());
    EXPECT_EQ(equipamento.Recebidos().size(), 1u);
    // The queue is untouched: the next good request is served.
    equipamento.Pedir(1);
    EXPECT_EQ(equipamento.Ultimo().Pedaco, 1u);
}

TEST_F(Audio, SomSeguinteTemNumeroUmAcimaESubstituiOAnterior)
{
    const Bytes primeiro = som(3000, 1);
    const Bytes segundo = som(1500, 2);
    enviarSom(primeiro);
    equipamento.Pedir(1);
    enviarSom(segundo);
    // A late request meant for the first sound is served from the second.
    equipamento.Pedir(2);
    const std::vector<ComandoAudio> r = equipamento.Recebidos();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Numero, 1u);
    EXPECT_EQ(r[2].Subtipo, SUB_AUDIO_INICIO);
    EXPECT_EQ(r[2].Numero, 2u);
    EXPECT_EQ(r[2].Dados, trecho(segundo, 0, 512));
    EXPECT_EQ(r[3].Numero, 2u);
    EXPECT_EQ(r[3].Dados, trecho(segundo, 1024, 1500));
    EXPECT_EQ(conector->EstadoAudio().Tamanho, 1500u);
}

TEST_F(Audio, ConectorParadoRecusaOSom)
{
    conector->Finalizar();
    EXPECT_THROW(conector->EnviarSom(ByteSpan(som(100))), EComunicadorVTR1);
}

// New sounds start while the listener thread answers requests: every piece
// must carry the bytes of the sound whose number it names.
TEST(AudioConcorrente, PedacoENumeroSempreDoMesmoSom)
{
    AmbienteRede amb;
    amb.UsarRelogioReal();
    EquipamentoSom equipamento(amb, true);
    TConectorVTR1 conector(kEquipamento);
    conector.DefinirEsvaziarFila(false);
    conector.Iniciar();

    std::atomic<bool> fim{false};
    std::thread pedidos([&] {
        std::uint32_t n = 1;
        while (!fim) {
            equipamento.Pedir(n);
            n = n % 6 + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto contarPedacos = [&] {
        int n = 0;
        for (const ComandoAudio& c : equipamento.Recebidos())
            n += c.Subtipo == SUB_AUDIO_PEDACO ? 1 : 0;
        return n;
    };
    // Sounds keep coming until many pieces were served among them, however
    // slowly a loaded machine runs the network.
    std::uint32_t sons = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((sons < 20 || contarPedacos() < 200) && std::chrono::steady_clock::now() < limite) {
        ++sons;
        conector.EnviarSom(ByteSpan(som(512 * 6 + sons, sons)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fim = true;
    pedidos.join();
    conector.Finalizar();

    int pedacos = 0;
    for (const ComandoAudio& c : equipamento.Recebidos()) {
        if (c.Subtipo != SUB_AUDIO_PEDACO) continue;
        ++pedacos;
        ASSERT_GE(c.Numero, 1u);
        ASSERT_LE(c.Numero, sons);
        const Bytes esperado = som(512 * 6 + c.Numero, c.Numero);
        const std::size_t de = std::size_t{c.Pedaco} * 512;
        ASSERT_EQ(c.Dados, trecho(esperado, de, std::min(de + 512, esperado.size())))
            << "sound " << c.Numero << " piece " << c.Pedaco;
    }
    EXPECT_GE(pedacos, 200);
}

}  // namespace
}  // namespace zeda
