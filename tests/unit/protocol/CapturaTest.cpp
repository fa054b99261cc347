// The image port end to end on the in-memory network: a device's header and
// pieces reach the capture through the communicator, the acknowledgements
// come back to the device, and finished frames reach the receiver.

#include "protocol/TCapturadorVTR1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Ambiente.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/wire/ImagemVTR1.h"
#include "support/Caminhos.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::DispositivoFalso;
using teste::IP;

// One object serves as both the grey and the colour receiver. The lock covers the vectors because
// the capture calls in while a test may be reading, so tests that read them take it too. tipos is
// shared: both callbacks append to it in arrival order.
class Receptor final : public IReceptorImagem, public IReceptorVideo {
public:
    void ImagemRecebida(GrayImagePtr imagem, std::int32_t tipo) override
    {
        std::lock_guard<std::mutex> g(lock);
        cinzas.push_back(std::move(imagem));
        tipos.push_back(tipo);
    }
    void QuadroRecebido(Bytes buffer, std::int32_t largura, std::int32_t tipo, std::int32_t tamanho,
                        std::int32_t altura) override
    {
        std::lock_guard<std::mutex> g(lock);
        cores.push_back(std::move(buffer));
        tipos.push_back(tipo);
        // The size is read from cores.back() because buffer was moved from two lines above.
        EXPECT_EQ(tamanho, static_cast<std::int32_t>(cores.back().size()));
        (void)largura;
        (void)altura;
    }
    std::mutex lock;
    std::vector<GrayImagePtr> cinzas;
    std::vector<Bytes> cores;
    std::vector<std::int32_t> tipos;
};

// A device that sends image datagrams from its port 5548 and keeps the
// acknowledgements it gets back.
class Camera {
public:
    // The handler captures this, so the destructor has to disconnect it before the members go
    // away. amb is held by reference and must outlive the camera.
    Camera(AmbienteRede& amb, const char* ip) : m_amb(amb), m_ip(IP(ip))
    {
        m_amb.rede->Conectar(m_ip, PORTA_IMAGEM, [this](const TDatagramaUdp& d) {
            std::lock_guard<std::mutex> g(m_lock);
            // A datagram that does not open as an acknowledgement is dropped without a trace, so
            // quantas() counts only well-formed ones.
            if (auto c = AbrirConfirmacaoImagem(d.Dados, m_chave)) confirmacoes.push_back({*c, d.Porta});
        });
    }
    ~Camera() { m_amb.rede->Desconectar(m_ip, PORTA_IMAGEM); }

    // Processar runs the queued delivery before returning, so a test can compare quantas() right
    // after a send without moving the clock.
    void enviar(Bytes d)
    {
        m_amb.rede->EnviarDe(m_ip, PORTA_IMAGEM, IP("10.1.0.1"), PORTA_IMAGEM, std::move(d));
        m_amb.relogio->Processar();
    }
    void cabecalho(const TCabecalhoImagemVTR1& c) { enviar(SelarCabecalhoImagem(c, m_chave)); }
    // An offset of 0xFFFFFFFF leaves the position to the piece number: q = 1 lands at byte 512.
    // Other offsets are given in bytes from the start of the frame.
    void pedaco(std::uint64_t quadro, std::uint16_t q, std::uint32_t offset, ByteSpan carga, std::uint16_t valorC = 0)
    {
        enviar(SelarPedacoImagem(7, quadro, valorC, q, offset, carga, m_chave));
    }
    std::size_t quantas()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return confirmacoes.size();
    }
    // Needs at least one acknowledgement, since back() on an empty vector is undefined; tests
    // assert quantas() first where that is in doubt. Returns a copy, so it stays valid when more
    // arrive.
    TConfirmacaoImagemVTR1 ultima()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return confirmacoes.back().first;
    }

    struct Recebida {
        TConfirmacaoImagemVTR1 first;
        std::uint16_t porta;
    };
    std::vector<Recebida> confirmacoes;

private:
    AmbienteRede& m_amb;
    Ipv4 m_ip;
    TDateFormatBuilder m_chave;
    std::mutex m_lock;
};

// Builds a grey header and leaves the other fields at their defaults. With pedacos at 0 the
// capture works out the count from the geometry, one byte per pixel in pieces of 512: 5 x 300 =
// 1500 bytes gives 3 pieces.
TCabecalhoImagemVTR1 cinza(std::uint64_t quadro, std::uint16_t largura, std::uint16_t altura,
                           std::uint16_t pedacos = 0)
{
    TCabecalhoImagemVTR1 c;
    c.Quadro = quadro;
    c.ValorA = 0x1122;
    c.Largura = largura;
    c.Altura = altura;
    c.Pedacos = pedacos;
    c.Tipo = 3;
    return c;
}

// Shared fixture: a simulated device answers commands, a camera on the same address plays its
// image port, and a connector with its capture sits on the other side. The version passed to
// iniciar() decides which acknowledgement form the capture uses, so tests pick it on purpose.
class Captura : public ::testing::Test {
protected:
    // A started connector to 10.1.0.20 whose device reports `versao` and model 1.
    void iniciar(const std::string& versao)
    {
        // The device has to be on the network before LerVersao and ModeloEquipamento ask it. Both
        // answers are fetched before the first image datagram because the acknowledgement rules
        // depend on them.
        dispositivo = std::make_unique<DispositivoFalso>(amb.rede, "10.1.0.20");
        dispositivo->Versao = versao;
        camera = std::make_unique<Camera>(amb, "10.1.0.20");
        conector = std::make_unique<TConectorVTR1>("10.1.0.20");
        conector->DefinirEsvaziarFila(false);
        conector->Iniciar();
        conector->LerVersao();
        conector->ModeloEquipamento();
        receptor = std::make_shared<Receptor>();
        conector->Captura()->DefinirReceptorImagem(receptor);
    }
    // The connector goes first, while the endpoints it talks to still exist. QuadroParado also
    // relies on this to have the connector gone before its folder is deleted.
    void TearDown() override
    {
        conector.reset();
        camera.reset();
        dispositivo.reset();
    }
    TEstadoCaptura estado() { return conector->Captura()->Estado(); }

    AmbienteRede amb{1};
    std::unique_ptr<DispositivoFalso> dispositivo;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<TConectorVTR1> conector;
    std::shared_ptr<Receptor> receptor;
};

// ---- Acknowledgements ----

TEST_F(Captura, FormaSimplesConfirmaCadaCabecalhoEPedacoNaHora)
{
    iniciar("1.00.30");
    // 4 x 256 = 1024 pixels, so the frame has two pieces and the single one sent below leaves it
    // unfinished.
    camera->cabecalho(cinza(5, 4, 512 * 2 / 4));
    ASSERT_EQ(camera->quantas(), 1u);
    TConfirmacaoImagemVTR1 c = camera->ultima();
    EXPECT_EQ(c.Subtipo, SUB_IMG_CONFIRMACAO);
    EXPECT_EQ(c.Quadro, 5u);
    EXPECT_EQ(c.QuadroAtual, 5u);
    const Bytes carga(512, 9);
    // The 0xBEEF given here must come back in ValorC, which ties the acknowledgement to this piece
    // rather than to the header.
    camera->pedaco(5, 0, 0xFFFFFFFF, carga, 0xBEEF);
    ASSERT_EQ(camera->quantas(), 2u);
    c = camera->ultima();
    EXPECT_EQ(c.Subtipo, SUB_IMG_CONFIRMACAO);
    EXPECT_EQ(c.ValorC, 0xBEEF);
    // The image acknowledgement counter numbers them from 0.
    EXPECT_EQ(camera->confirmacoes[0].first.Sequencia, 0u);
    EXPECT_EQ(c.Sequencia, 1u);
    EXPECT_EQ(camera->confirmacoes[0].porta, PORTA_IMAGEM);
}

// (what happened before, the datagram) -> (sent now or held back, missing
// count and first missing piece of the map).
struct CasoMapa {
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* nome;
    int pedacosAntes;          // pieces 0.. taken before, 1 ms apart
    std::int64_t pausaMs;      // before the datagram under test
    int pedaco;                // -1: a header of the next frame
    bool agora;
    // Checked together with primeiro only when agora is true; a held acknowledgement leaves
    // nothing to inspect, hence the zeros in those cases.
    int faltando;
    int primeiro;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CasoMapa& caso, std::ostream* os)
{
    *os << caso.nome;
}

class ConfirmacaoMapa : public Captura, public ::testing::WithParamInterface<CasoMapa> {};

// From version 1.00.31 on, one acknowledgement can answer for many pieces with a map of what is
// missing. Each case brings the frame to a given point, sends one more datagram and checks whether
// that one triggers the map or leaves it pending.
TEST_P(ConfirmacaoMapa, EnviaOuGuarda)
{
    const CasoMapa caso = GetParam();
    iniciar("1.00.31");
    const Bytes carga(512, 1);
    // 512 x 100 pixels make exactly 100 pieces, matching the explicit count, so the missing
    // numbers in the table are 100 minus the distinct pieces taken.
    camera->cabecalho(cinza(5, 512, 100, 100));
    for (int q = 0; q < caso.pedacosAntes; ++q) {
        camera->pedaco(5, static_cast<std::uint16_t>(q), 0xFFFFFFFF, carga);
        amb.relogio->Avancar(1);
    }
    // The loop has already moved the clock 1 ms past the last piece, so the gap before the tested
    // datagram is pausaMs + 1: 19 gives 20 ms and is held, 21 gives 22 ms and is sent.
    amb.relogio->Avancar(caso.pausaMs);
    // Counted only now because the earlier pieces may have caused acknowledgements of their own,
    // as in the case with 99 pieces before.
    const std::size_t antes = camera->quantas();
    if (caso.pedaco < 0) {
        camera->cabecalho(cinza(6, 512, 100, 100));
    } else {
        camera->pedaco(5, static_cast<std::uint16_t>(caso.pedaco), 0xFFFFFFFF, carga);
    }
    EXPECT_EQ(camera->quantas(), antes + (caso.agora ? 1 : 0));
    EXPECT_EQ(estado().ConfirmacaoPendente, !caso.agora);
    if (!caso.agora) return;
    const TConfirmacaoImagemVTR1 c = camera->ultima();
    EXPECT_EQ(c.Subtipo, SUB_IMG_CONFIRMACAO_MAPA);
    EXPECT_EQ(c.Faltando, caso.faltando);
    EXPECT_EQ(c.Primeiro, caso.primeiro);
}

// Four things send the map at once: a new header, the 61st piece of a burst, a piece after a long
// enough pause, and the piece with the last number. For Pedaco61DaRajada, pieces 0 to 60 are in,
// so 39 are missing and 61 is the first. For UltimoNumero, 0 to 9 and 99 are in, so 89 are missing
// from 10 on. With nothing missing, the first missing piece equals the total, 100.
INSTANTIATE_TEST_SUITE_P(
    Regras, ConfirmacaoMapa,
    ::testing::Values(CasoMapa{"Cabecalho", 3, 0, -1, true, 100, 0},
                      CasoMapa{"PrimeiroPedacoGuardado", 0, 0, 0, false, 0, 0},
                      CasoMapa{"MeioDaRajadaGuardado", 10, 0, 10, false, 0, 0},
                      CasoMapa{"Pedaco61DaRajada", 60, 0, 60, true, 39, 61},
                      CasoMapa{"PausaDe21ms", 10, 21, 10, true, 89, 11},
                      CasoMapa{"PausaDe20msNao", 10, 19, 10, false, 0, 0},
                      CasoMapa{"UltimoNumero", 10, 0, 99, true, 89, 10},
                      CasoMapa{"UltimoQueFaltava", 99, 0, 99, true, 0, 100}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Captura, PedacoDeQuadroAntigoEVersao2SaoDescartadosSemConfirmacao)
{
    iniciar("1.00.40");
    camera->cabecalho(cinza(6, 512, 10, 10));
    const std::size_t antes = camera->quantas();
    camera->pedaco(5, 0, 0xFFFFFFFF, Bytes(512, 1));
    // Frame 7 is newer than the current 6, so an ordinary header would start it; the version alone
    // is the reason to refuse this one. The mixed header below uses the same trick.
    TCabecalhoImagemVTR1 v2 = cinza(7, 512, 10, 10);
    v2.Versao = 2;
    camera->cabecalho(v2);
    TCabecalhoImagemVTR1 mistura = cinza(7, 512, 10, 10);
    mistura.Bits = 24;  // grey with 24 bits is no combination a device sends
    camera->cabecalho(mistura);
    camera->enviar(Bytes{0x10, 0x00, 0x05, 0x00});  // keep-alive
    EXPECT_EQ(camera->quantas(), antes);
    // None of the refused datagrams may move the capture: it stays on frame 6 with no piece
    // counted.
    EXPECT_EQ(estado().QuadroAtual, 6u);
    EXPECT_EQ(estado().PedacosRecebidos, 0u);
}

// A held acknowledgement has no timer of its own here: moving the clock does not send it. It goes
// out when a datagram from another device arrives late enough.
TEST_F(Captura, ConfirmacaoGuardadaSaiQuandoOutroEquipamentoFalaDepoisDe74ms)
{
    iniciar("1.00.40");
    DispositivoFalso outro(amb.rede, "10.1.0.21");
    Camera outraCamera(amb, "10.1.0.21");
    // The second address gets a started connector of its own, so its datagrams come from a
    // registered device.
    TConectorVTR1 outroConector("10.1.0.21");
    outroConector.DefinirEsvaziarFila(false);
    outroConector.Iniciar();

    camera->cabecalho(cinza(5, 512, 10, 10));
    camera->pedaco(5, 0, 0xFFFFFFFF, Bytes(512, 1));
    ASSERT_TRUE(estado().ConfirmacaoPendente);
    const std::size_t antes = camera->quantas();
    // Too soon: still held.
    amb.relogio->Avancar(50);
    outraCamera.enviar(Bytes{0x10, 0x00, 0x05, 0x00});
    EXPECT_EQ(camera->quantas(), antes);
    // The device itself talking again does not send it either.
    amb.relogio->Avancar(30);
    // The clock is now 50 + 30 = 80 ms past the piece, beyond the 74 ms limit, so what holds the
    // acknowledgement back is that its own device is the one talking.
    camera->enviar(Bytes{0x10, 0x00, 0x05, 0x00});
    EXPECT_EQ(camera->quantas(), antes);
    outraCamera.enviar(Bytes{0x10, 0x00, 0x05, 0x00});
    ASSERT_EQ(camera->quantas(), antes + 1);
    EXPECT_EQ(camera->confirmacoes.back().porta, PORTA_IMAGEM);
    // 512 x 10 pixels make 10 pieces and one has arrived.
    EXPECT_EQ(camera->ultima().Faltando, 9);
    EXPECT_FALSE(estado().ConfirmacaoPendente);
    outroConector.Finalizar();
}

// Below 1.00.30 this model expects acknowledgements numbered from the session's packet counter,
// not from the image counter that starts at 0. The header takes the first number after
// synchronising and the piece the next.
TEST_F(Captura, Modelo1AntigoNumeraComOsPacotesDaSessao)
{
    iniciar("1.00.29");
    camera->cabecalho(cinza(5, 512, 10, 10));
    ASSERT_EQ(camera->quantas(), 1u);
    // Synchronised first: the device's packet counter (1000) plus one.
    EXPECT_TRUE(conector->Sincronizado());
    EXPECT_EQ(camera->ultima().Sequencia, dispositivo->SeqPacote + 1);
    camera->pedaco(5, 0, 0xFFFFFFFF, Bytes(512, 1));
    EXPECT_EQ(camera->ultima().Sequencia, dispositivo->SeqPacote + 2);
}

// ---- Frames ----

TEST_F(Captura, QuadroCinzaCifradoForaDeOrdemComUltimoCurtoChegaInteiro)
{
    iniciar("1.00.40");
    // 5 x 300 = 1500 bytes: pieces of 512, 512 and 476.
    Bytes pixels(1500);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 + 7);
    TCabecalhoImagemVTR1 c = cinza(9, 5, 300);
    // Set before SementesImagem is called, so the seeds are derived from the same header that is
    // sent later.
    c.ModoCifra = IMAGEM_CIFRA_CINZA;
    TDateFormatBuilder chave;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    SementesImagem(c, chave, a, b);
    Bytes cifrado = pixels;
    TDateTimeFormatter fluxo;
    // The cipher runs once over all 1500 bytes before the frame is cut. The length does not
    // change, so offsets in the encrypted and the clear frame match.
    fluxo.Semear(a, b);
    fluxo.Aplicar(cifrado.data(), cifrado.size());
    auto parte = [&](std::size_t de, std::size_t n) { return ByteSpan(cifrado.data() + de, n); };

    camera->cabecalho(c);
    // The short last piece first, then the middle one, then the first.
    camera->pedaco(9, 2, 1024, parte(1024, 476));
    // Placed by its number, 1 x 512, while its neighbours carry explicit offsets; both ways must
    // agree inside one frame.
    camera->pedaco(9, 1, 0xFFFFFFFF, parte(512, 512));
    camera->pedaco(9, 0, 0, parte(0, 512));

    std::lock_guard<std::mutex> g(receptor->lock);
    // The third piece completes the frame, so it is delivered without any advance of the clock,
    // and exactly once.
    ASSERT_EQ(receptor->cinzas.size(), 1u);
    const TGrayImage& img = *receptor->cinzas[0];
    // 5 x 300 is no sensor of the table and taller than wide: copied.
    ASSERT_EQ(img.Width, 5);
    ASSERT_EQ(img.Height, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(img.Rows[y][x], pixels[y * 5 + x]) << y << "," << x;
    EXPECT_EQ(receptor->tipos[0], 3);
}

// Both frames hold 1000 bytes, so a buffer chosen by size alone could be reused for the wrong
// kind; the second header has to switch it.
TEST_F(Captura, QuadroColoridoEDepoisCinzaDoMesmoTamanho)
{
    iniciar("1.00.40");
    TCabecalhoImagemVTR1 cor;
    cor.Quadro = 3;
    cor.Colorido = 1;
    cor.ModoCifra = IMAGEM_CLARA_COR;
    cor.Bits = 24;
    cor.Bits2 = 24;
    cor.Largura = 20;
    cor.Altura = 50;
    cor.Tamanho = 1000;
    camera->cabecalho(cor);
    EXPECT_EQ(estado().TotalPedacos, 2u);
    // The map keeps one bit per piece, so two pieces fit in one byte.
    EXPECT_EQ(estado().MapaPedacos.size(), 1u);
    // A counting pattern, not a real JPEG: the colour path hands the bytes over as received,
    // without decoding them.
    Bytes jpeg(1000);
    for (std::size_t i = 0; i < jpeg.size(); ++i)
        jpeg[i] = static_cast<std::uint8_t>(i);
    camera->pedaco(3, 0, 0, ByteSpan(jpeg.data(), 512));
    camera->pedaco(3, 1, 512, ByteSpan(jpeg.data() + 512, 488));

    // A grey frame of 1000 pixels gets a buffer of its own kind.
    camera->cabecalho(cinza(4, 20, 50));
    EXPECT_EQ(estado().Colorido, 0);
    camera->pedaco(4, 0, 0, Bytes(512, 40));
    camera->pedaco(4, 1, 512, Bytes(488, 40));

    std::lock_guard<std::mutex> g(receptor->lock);
    ASSERT_EQ(receptor->cores.size(), 1u);
    EXPECT_EQ(receptor->cores[0], jpeg);
    ASSERT_EQ(receptor->cinzas.size(), 1u);
    EXPECT_EQ(receptor->cinzas[0]->Width, 20);
    // The last pixel, byte 49 * 20 + 19 = 999, comes from the short second piece, so this also
    // shows that the tail was copied.
    EXPECT_EQ(receptor->cinzas[0]->Rows[49][19], 40);
}

TEST_F(Captura, RegrasDeInicioERepeticao)
{
    iniciar("1.00.40");
    camera->cabecalho(cinza(5, 416, 302));
    // 416 x 302 = 125632 bytes; 245 full pieces cover 125440 and the remaining 192 need one more.
    // 246 bits take 31 bytes.
    EXPECT_EQ(estado().TotalPedacos, 246u);
    EXPECT_EQ(estado().MapaPedacos.size(), 31u);
    camera->pedaco(5, 3, 0xFFFFFFFF, Bytes(512, 1));
    camera->pedaco(5, 3, 0xFFFFFFFF, Bytes(512, 1));
    TEstadoCaptura e = estado();
    // A repeated piece still counts as received but fills no new place: two received, one
    // repeated, 246 - 1 = 245 missing.
    EXPECT_EQ(e.PedacosRecebidos, 2u);
    EXPECT_EQ(e.PedacosRepetidos, 1u);
    EXPECT_EQ(e.PedacosFaltando, 245);
    EXPECT_EQ(e.MaiorPedaco, 3);
    // The same header again changes nothing.
    camera->cabecalho(cinza(5, 416, 302));
    EXPECT_EQ(estado().PedacosRecebidos, 2u);
    // A piece of a newer frame before its header starts it with the old
    // geometry, image type and default piece count.
    camera->pedaco(8, 0, 0xFFFFFFFF, Bytes(512, 1));
    e = estado();
    EXPECT_EQ(e.QuadroAtual, 8u);
    EXPECT_EQ(e.Largura, 416);
    EXPECT_EQ(e.TipoImagem, 3);
    EXPECT_EQ(e.TotalPedacos, 246u);
    // The counters restart with the new frame, so only the piece that started it is counted.
    EXPECT_EQ(e.PedacosRecebidos, 1u);
}

// A frame that stops with `faltando` of its 100 pieces missing is saved and,
// below 80 missing, delivered by the connector's background worker.
// Each case keeps its files in a folder of its own: the cases may run side
// by side, and the frames are saved beside the executable.
class QuadroParado : public Captura, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string. The
        // executable path is then pointed into the new folder before any connector exists, because
        // the folder for saved frames is worked out from it.
        std::string modelo = (std::filesystem::temp_directory_path() / "zeda-captura-XXXXXX").string();
        ASSERT_NE(mkdtemp(modelo.data()), nullptr);
        raiz = modelo;
        std::filesystem::create_directory(raiz / "bin");
        setExecutablePathForTesting((raiz / "bin" / "unit_protocol").string());
    }
    // The base TearDown runs first so that the connector is gone before the folder is removed. The
    // error_code form keeps a failed removal from throwing out of the teardown.
    void TearDown() override
    {
        Captura::TearDown();
        setExecutablePathForTesting("");
        std::error_code ec;
        std::filesystem::remove_all(raiz, ec);
    }

    std::filesystem::path raiz;
};

// Drives the stalled-frame steps by hand: detect once, then save, log and perhaps deliver. The
// parameter is the number of missing pieces.
TEST_P(QuadroParado, SalvaEEntregaAbaixoDe80)
{
    const int faltando = GetParam();
    iniciar("1.00.40");
    const std::string pasta = CaminhoLogs("imagem-vtr");
    std::filesystem::remove_all(pasta);
    camera->cabecalho(cinza(5, 512, 100, 100));
    // Sends the first 21 or 20 of the 100 pieces and then stops.
    for (int q = 0; q < 100 - faltando; ++q)
        camera->pedaco(5, static_cast<std::uint16_t>(q), 0xFFFFFFFF, Bytes(512, 0));
    EXPECT_FALSE(conector->Captura()->VerificarQuadroParado(2));
    // The limit passed below is in seconds, so 2001 ms is just past it.
    amb.relogio->Avancar(2001);
    const std::optional<TQuadroParado> parado = conector->Captura()->VerificarQuadroParado(2);
    ASSERT_TRUE(parado);
    EXPECT_EQ(parado->Faltando, faltando);
    // Reported once.
    EXPECT_FALSE(conector->Captura()->VerificarQuadroParado(2));
    conector->Captura()->EntregarIncompleto(parado->Faltando);

    std::size_t arquivos = 0;
    for (const auto& f : std::filesystem::directory_iterator(pasta)) {
        ++arquivos;
        // 100 x 512 turned: 100 wide, 512 high, 1078 + 100 * 512 bytes.
        EXPECT_EQ(std::filesystem::file_size(f.path()), 1078u + 100u * 512u);
    }
    EXPECT_EQ(arquivos, 1u);
    std::filesystem::remove_all(pasta);
    const auto linhas = amb.log->Linhas();
    ASSERT_FALSE(linhas.empty());
    // The log line holds address, frame number and missing count separated by tabs; the tabs
    // around the count keep 79 from matching inside a longer number.
    EXPECT_NE(linhas.back().find("10.1.0.20\t5\t" + std::to_string(faltando) + "\t"), std::string::npos);
    std::lock_guard<std::mutex> g(receptor->lock);
    // The file and the log line are expected in both cases; only delivery to the receiver depends
    // on the limit.
    EXPECT_EQ(receptor->cinzas.size(), faltando < 80 ? 1u : 0u);
}

// 79 and 80 sit on either side of the delivery limit.
INSTANTIATE_TEST_SUITE_P(Faltando, QuadroParado, ::testing::Values(79, 80),
                         [](const auto& info) { return "Faltando" + std::to_string(info.param); });

}  // namespace
}  // namespace zeda
