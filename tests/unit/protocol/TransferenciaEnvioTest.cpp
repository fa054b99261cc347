// Transfer sessions, uploads and the VT-R3 key change against a fake device
// file system.

#include <gtest/gtest.h>

#include <sstream>

#include "BancadaComandos.h"
#include "EquipamentoTransferencia.h"
#include "protocol/TReceptorVXS.h"

namespace zeda {
namespace {

using teste::BancadaComandos;
using teste::Campos;
using teste::EquipamentoTransferencia;
using teste::mensagemDe;
using teste::ParametrosIguais;
using teste::SubOperacao;

const std::string CONTEUDO = "0123456789";  // three pieces of 4, 4 and 2 bytes

class Transferencia : public ::testing::Test {
protected:
    TConectorVTR1& conector() { return *b.conector; }

    // Uploads `conteudo` as "NA" inside a session.
    void enviar(const std::string& conteudo)
    {
        conector().IniTrans();
        std::istringstream origem(conteudo);
        conector().EnviarArquivo(origem, "NA", static_cast<std::uint32_t>(conteudo.size()));
    }

    // Index and data length of every piece sent.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> pedacosEnviados() const
    {
        std::vector<std::pair<std::uint32_t, std::uint16_t>> p;
        for (const SubOperacao& s : eq.Recebidas()) {
            if (s.Numero == 2) p.emplace_back(LerU32LE(s.Campos.data() + 2), LerU16LE(s.Campos.data() + 6));
        }
        return p;
    }

    BancadaComandos b;
    EquipamentoTransferencia eq{b};
};

// ---- Session ----

TEST_F(Transferencia, SessaoAbertaComModoUmEFechada)
{
    conector().IniTrans();
    // A session left open is closed first; the opening announces the piece size.
    EXPECT_EQ(eq.Numeros(), (std::vector<std::uint16_t>{4}));
    EXPECT_TRUE(ParametrosIguais(b.Ultimo(5, 24).Parametros, Campos().u16(1).b));
    EXPECT_EQ(conector().Receptor().TamanhoPedaco(), 4u);

    conector().FimTransf();
    EXPECT_EQ(eq.Numeros(), (std::vector<std::uint16_t>{4, 4}));
    EXPECT_FALSE(eq.SessaoAberta);
}

TEST_F(Transferencia, FimTransfNadaEnviaQuandoOEquipamentoJaEncerrou)
{
    conector().IniTrans();
    eq.Notificar(Campos().u16(VXS_FIM_TRANSFERENCIA).b);
    conector().FimTransf();
    EXPECT_EQ(eq.Numeros(), (std::vector<std::uint16_t>{4}));
}

TEST_F(Transferencia, FimDaSessaoSemEsperaQueSobrouDoEnvio)
{
    // A long budget is extra time of the upload's waits; the closing check
    // afterwards is only a look, and the closing itself ends once confirmed.
    conector().DefinirTimeout(5000);
    enviar(CONTEUDO);
    const std::int64_t antes = b.amb.relogio->AgoraMs();
    conector().FimTransf();
    EXPECT_LT(b.amb.relogio->AgoraMs() - antes, 100);
    EXPECT_EQ(eq.Contar(4), 2u);
}

TEST_F(Transferencia, SessaoNaoAnunciadaEsgotaOTempo)
{
    eq.AnunciarSessao = false;
    EXPECT_EQ(mensagemDe([&] { conector().IniTrans(); }), "Timeout (VXS 1300 0002) IniTrans");
}

// ---- Upload ----

TEST_F(Transferencia, EnvioEmPedacosComProgresso)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progresso;
    conector().DefinirOnProgresso([&](TConectorVTR1& sender, std::uint32_t feitos, std::uint32_t total) {
        EXPECT_EQ(&sender, &conector());
        progresso.emplace_back(feitos, total);
    });
    enviar(CONTEUDO);

    EXPECT_EQ(eq.NomeEnvio, "NA");
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
    const SubOperacao inicio = eq.Recebidas().at(1);
    ASSERT_EQ(inicio.Numero, 1);
    EXPECT_TRUE(ParametrosIguais(inicio.Campos, Campos().u32(10).u32(10).u16(0).zstr("NA").u8(0).b));
    using Pedacos = std::vector<std::pair<std::uint32_t, std::uint16_t>>;
    EXPECT_EQ(pedacosEnviados(), (Pedacos{{0, 4}, {1, 4}, {2, 2}}));
    for (const SubOperacao& s : eq.Recebidas()) {
        if (s.Numero == 2) {
            EXPECT_EQ(LerU16LE(s.Campos.data()), eq.Sequencia);
        }
    }

    ASSERT_FALSE(progresso.empty());
    EXPECT_EQ(progresso.front(), std::make_pair(0u, 10u));
    EXPECT_EQ(progresso.back(), std::make_pair(10u, 10u));
    EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end()));
}

TEST_F(Transferencia, PedidoRepetidoDoPedacoAnteriorReenviaOInteiro)
{
    // The device loses piece 1 once and asks for it again after the short
    // last piece has been read ahead.
    bool repetiu = false;
    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero != 2 || LerU32LE(s.Campos.data() + 2) != 1 || repetiu) return false;
        repetiu = true;
        eq.Notificar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(eq.Sequencia).u32(1).b);
        return true;
    });
    enviar(CONTEUDO);
    using Pedacos = std::vector<std::pair<std::uint32_t, std::uint16_t>>;
    EXPECT_EQ(pedacosEnviados(), (Pedacos{{0, 4}, {1, 4}, {1, 4}, {2, 2}}));
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
}

TEST_F(Transferencia, ArquivoVazioTerminaComFimArquivo)
{
    enviar("");
    EXPECT_EQ(eq.Contar(1), 1u);
    EXPECT_EQ(eq.Contar(2), 0u);
}

// Each case has a bench of its own; one network per process at a time.
TEST(TransferenciaErros, ErrosDoEnvio)
{
    struct Caso {
        const char* nome;
        std::string conteudo;
        // The device's answer to the start, and to the first piece.
        Bytes respostaInicio;
        Bytes respostaPedaco0;
        std::string mensagem;
    };
    const std::uint16_t seq = 7;
    const Caso casos[] = {
        {"erro do equipamento", CONTEUDO, Campos().u16(VXS_ERRO_ARQUIVO).u16(3).b, {}, "Erro enviando arquivo: 3"},
        {"sequencial trocado", CONTEUDO, Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(seq).u32(0).b,
         Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(8).u32(1).b,
         "Erro de transferência no arquivo 'NA': sequencial 8 não confere com 7."},
        {"pedaço além do arquivo",
         CONTEUDO,
         Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(seq).u32(3).b,
         {},
         "Erro upload arquivo 'NA': pediu pedaço 3."},
        {"arquivo vazio",
         "",
         Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(seq).u32(0).b,
         {},
         "Erro upload arquivo 'NA': pediu pedaço 0."},
        {"pedaço ainda não lido",
         CONTEUDO,
         Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(seq).u32(1).b,
         {},
         "Erro upload arquivo 'NA' pedaço 1 (esperado 0)."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancadaComandos bancada;
        EquipamentoTransferencia equipamento(bancada);
        // One attempt per schedule: the first error is the last.
        bancada.conector->DefinirTimeout(50);
        equipamento.DefinirRoteiro([&](const SubOperacao& s) {
            if (s.Numero == 1) equipamento.Notificar(caso.respostaInicio);
            if (s.Numero == 2 && !caso.respostaPedaco0.empty()) equipamento.Notificar(caso.respostaPedaco0);
            return s.Numero == 1 || s.Numero == 2;
        });
        bancada.conector->IniTrans();
        std::istringstream origem(caso.conteudo);
        EXPECT_EQ(mensagemDe([&] {
                      bancada.conector->EnviarArquivo(origem, "NA", static_cast<std::uint32_t>(caso.conteudo.size()));
                  }),
                  caso.mensagem);
    }
}

// The sub-operations that reached the device with their command numbers, of
// one kind.
std::vector<SubOperacao> doTipo(const EquipamentoTransferencia& eq, std::uint16_t numero)
{
    std::vector<SubOperacao> r;
    for (const SubOperacao& s : eq.Recebidas())
        if (s.Numero == numero) r.push_back(s);
    return r;
}

TEST_F(Transferencia, InicioPerdidoEReenviadoComoRepeticao)
{
    int perdas = 0;
    eq.DefinirPerda([&](const SubOperacao& s) { return s.Numero == 1 && perdas++ == 0; });
    enviar(CONTEUDO);
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
    // The device saw only the repeat, under the number of the lost start.
    const std::vector<SubOperacao> inicios = doTipo(eq, 1);
    ASSERT_EQ(inicios.size(), 1u);
    EXPECT_EQ(b.dispositivo->Recebidos(5, 25).size(), eq.Recebidas().size() + 1);
}

TEST_F(Transferencia, InicioSemRespostaRepetidoAteOFimDaAgenda)
{
    eq.DefinirRoteiro([](const SubOperacao& s) { return s.Numero == 1; });
    conector().IniTrans();
    std::istringstream origem(CONTEUDO);
    const std::int64_t antes = b.amb.relogio->AgoraMs();
    // Four waits of 50, 100, 200 and 400 ms, the start sent before each.
    EXPECT_EQ(mensagemDe([&] { conector().EnviarArquivo(origem, "NA", 10); }), "Timeout (VXS 400 002C) piece 0");
    EXPECT_GE(b.amb.relogio->AgoraMs() - antes, 750);
    const std::vector<SubOperacao> inicios = doTipo(eq, 1);
    ASSERT_EQ(inicios.size(), 4u);
    for (const SubOperacao& s : inicios)
        EXPECT_EQ(s.Comando, inicios[0].Comando);
}

TEST_F(Transferencia, PedidoPerdidoPedacoRepetidoSemRodarDuasVezes)
{
    // The device takes piece 0 but its request for piece 1 is lost; it asks
    // again later. The console meanwhile repeats piece 0 as a repeat.
    bool perdeu = false;
    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero != 2 || LerU32LE(s.Campos.data() + 2) != 0 || perdeu) return false;
        perdeu = true;
        eq.Envio.assign(s.Campos.begin() + 8, s.Campos.begin() + 12);
        b.amb.relogio->Agendar(
            120, [&] { eq.Notificar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(eq.Sequencia).u32(1).b); });
        return true;
    });
    enviar(CONTEUDO);
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
    std::vector<std::pair<std::uint32_t, bool>> pedacos;
    for (const SubOperacao& s : doTipo(eq, 2))
        pedacos.emplace_back(LerU32LE(s.Campos.data() + 2), s.Repeticao);
    ASSERT_GE(pedacos.size(), 4u);
    EXPECT_EQ(pedacos[0], std::make_pair(0u, false));
    EXPECT_EQ(pedacos[1], std::make_pair(0u, true));
    EXPECT_EQ(pedacos[pedacos.size() - 2], std::make_pair(1u, false));
    EXPECT_EQ(pedacos.back(), std::make_pair(2u, false));
}

TEST_F(Transferencia, PedacoPerdidoChegaNaRepeticao)
{
    int perdas = 0;
    eq.DefinirPerda([&](const SubOperacao& s) { return s.Numero == 2 && LerU32LE(s.Campos.data() + 2) == 1 && perdas++ < 2; });
    enviar(CONTEUDO);
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
    EXPECT_EQ(perdas, 3);  // two lost, the third through
}

TEST_F(Transferencia, EsperaDepoisDeUmPassoLentoNaoEncolhe)
{
    // The start is answered 300 ms late, which makes the next schedule start
    // at 200 ms with two waits (600 ms in all); the request for piece 1 then
    // takes 700 ms and still arrives within the waits.
    eq.Atraso = [&](const Bytes& carga) -> std::int64_t {
        if (LerU16LE(carga.data()) != VXS_PEDIDO_PEDACO_ARQUIVO) return 0;
        const std::uint32_t pedaco = LerU32LE(carga.data() + 4);
        return pedaco == 0 ? 300 : pedaco == 1 ? 700 : 0;
    };
    enviar(CONTEUDO);
    EXPECT_EQ(std::string(eq.Envio.begin(), eq.Envio.end()), CONTEUDO);
}

TEST_F(Transferencia, EnvioCanceladoPeloProgresso)
{
    conector().DefinirOnProgresso([](TConectorVTR1& sender, std::uint32_t feitos, std::uint32_t total) {
        if (feitos > 0 && feitos < total) sender.CancelarTransferencia();
    });
    enviar(CONTEUDO);
    b.amb.relogio->Processar();
    EXPECT_TRUE(conector().TransferenciaCancelada());
    EXPECT_LT(pedacosEnviados().size(), 3u);
    EXPECT_GE(eq.Contar(5), 1u);
}

TEST_F(Transferencia, FluxoMaisCurtoQueOTamanhoFalha)
{
    conector().IniTrans();
    std::istringstream origem("0123");
    EXPECT_THROW(conector().EnviarArquivo(origem, "NA", 10), std::runtime_error);
    EXPECT_EQ(eq.Contar(2), 0u);
}

// ---- Key change of a VT-R3 ----

Chave chaveNova()
{
    Chave c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(0xA0 + i);
    return c;
}

TEST_F(Transferencia, ChaveSemSessaoAbreEFechaUma)
{
    const Chave nova = chaveNova();
    conector().AlterarChave(nova);
    EXPECT_EQ(eq.Numeros(), (std::vector<std::uint16_t>{4, 11, 4}));
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().at(1).Campos, Campos().u16(0).raw(nova).b));
    EXPECT_EQ(b.Contar(5, 24), 1u);
    EXPECT_EQ(b.Contar(5, 23), 0u);
    // The connector follows after the next command that awaits an answer.
    EXPECT_TRUE(conector().TemChavePendente());
    EXPECT_EQ(conector().ChaveAtual(), CHAVE_PADRAO);
}

TEST_F(Transferencia, ChaveComSessaoAbertaNaoMexeNaSessao)
{
    b.status[1] = 0x0100;
    conector().ConfirmarChave();
    b.amb.relogio->Processar();
    EXPECT_EQ(eq.Numeros(), (std::vector<std::uint16_t>{11}));
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().at(0).Campos, Campos().u16(0).raw(CHAVE_PADRAO).b));
    EXPECT_EQ(b.Contar(5, 24), 0u);
    EXPECT_EQ(b.Contar(5, 23), 0u);
}

TEST_F(Transferencia, ChaveDeTamanhoErradoNaoEnviaNada)
{
    const Bytes curta(15, 1);
    EXPECT_EQ(mensagemDe([&] { conector().AlterarChaveTransferencia(curta); }), "Invalid key");
    EXPECT_TRUE(eq.Recebidas().empty());
}

}  // namespace
}  // namespace zeda
