// Downloads, listings, file operations, base rebuilds and LC generation
// against a fake device file system.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "BancadaComandos.h"
#include "EquipamentoTransferencia.h"
#include "protocol/TReceptorVXS.h"

namespace zeda {
namespace {

using namespace std::string_literals;

using teste::BancadaComandos;
using teste::Campos;
using teste::EquipamentoTransferencia;
using teste::mensagemDe;
using teste::ParametrosIguais;
using teste::SubOperacao;

Bytes bytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Joins a test bench and a fake device, stores one ten-byte file and opens the transfer session.
// IniTrans leaves one entry at index 0 of the device's record, which is why the tests below count
// from index 1.
class Recepcao : public ::testing::Test {
protected:
    void SetUp() override
    {
        eq.Arquivos["A.TXT"] = bytes("0123456789");
        conector().IniTrans();
    }
    TConectorVTR1& conector() { return *b.conector; }

    // Returns the sub-operation numbers recorded from position inicio on. inicio must not exceed
    // the number recorded so far, or the iterator range is invalid.
    std::vector<std::uint16_t> apos(std::size_t inicio) const
    {
        const std::vector<std::uint16_t> n = eq.Numeros();
        return std::vector<std::uint16_t>(n.begin() + static_cast<std::ptrdiff_t>(inicio), n.end());
    }
    void processar() { b.amb.relogio->Processar(); }

    BancadaComandos b;
    // Built from b, so it must stay declared after it: members are constructed in declaration
    // order.
    EquipamentoTransferencia eq{b};
};

// ---- Download ----

TEST_F(Recepcao, ArquivoRecebidoEmPedacos)
{
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 10u);
    processar();
    EXPECT_EQ(destino.str(), "0123456789");
    // The ten bytes come in pieces of four: "0123", "4567" and "89". That gives one 6 to open,
    // three 7s for pieces 0, 1 and 2, and one 5 to close.
    EXPECT_EQ(apos(1), (std::vector<std::uint16_t>{6, 7, 7, 7, 5}));
    const std::vector<SubOperacao> r = eq.Recebidas();
    EXPECT_TRUE(ParametrosIguais(r.at(1).Campos, Campos().u16(0).zstr("A.TXT").u8(0).b));
    EXPECT_TRUE(ParametrosIguais(r.at(4).Campos, Campos().u16(eq.Sequencia).u32(2).b));
}

TEST_F(Recepcao, PedidoPerdidoRepetidoComOMesmoNumero)
{
    int perdas = 0;
    // The piece number sits after the two-byte sequence, hence the offset 2. The counter is
    // reached only by requests for piece 1, so the first of these is lost and its repeat gets
    // through.
    eq.DefinirPerda([&](const SubOperacao& s) { return s.Numero == 7 && LerU32LE(s.Campos.data() + 2) == 1 && perdas++ == 0; });
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 10u);
    processar();
    EXPECT_EQ(destino.str(), "0123456789");
    // One request of each piece reached the device: no piece is sent twice.
    EXPECT_EQ(apos(1), (std::vector<std::uint16_t>{6, 7, 7, 7, 5}));
}

TEST_F(Recepcao, PedacoAtrasadoNaoTrazOutroPedido)
{
    // Piece 1 comes 120 ms late: the console repeats its request, which the
    // device takes as a repeat, so no second copy is asked for.
    eq.Atraso = [](const Bytes& carga) -> std::int64_t {
        return LerU16LE(carga.data()) == VXS_PEDACO_ARQUIVO && LerU32LE(carga.data() + 4) == 1 ? 120 : 0;
    };
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 10u);
    EXPECT_EQ(destino.str(), "0123456789");
    std::size_t pedidosDo1 = 0;
    std::size_t rodados = 0;
    for (const SubOperacao& s : eq.Recebidas()) {
        if (s.Numero != 7 || LerU32LE(s.Campos.data() + 2) != 1) continue;
        ++pedidosDo1;
        if (!s.Repeticao) ++rodados;
    }
    // At least two arrivals prove that the console did repeat the request; exactly one not marked
    // as a repeat proves that the device served it once.
    EXPECT_GE(pedidosDo1, 2u);
    EXPECT_EQ(rodados, 1u);
}

TEST_F(Recepcao, ArquivoInexistenteDaZeroSemFimDeArquivo)
{
    std::ostringstream destino;
    // A missing file gives a result of 0 rather than an exception. There is nothing to read or
    // close, so neither a 7 nor a 5 follows the 6.
    EXPECT_EQ(conector().ReceberArquivo(destino, "NADA"), 0u);
    processar();
    EXPECT_EQ(apos(1), (std::vector<std::uint16_t>{6}));
    EXPECT_TRUE(destino.str().empty());
}

TEST_F(Recepcao, RecusasDoInicioNadaMaisEnviam)
{
    struct Caso {
        Bytes resposta;
        std::string mensagem;
    };
    const Caso casos[] = {
        {Campos().u16(VXS_ERRO_ARQUIVO).u16(2).b, "Erro download arquivo 'A.TXT': status 2."},
        {Campos().u16(VXS_INICIO_ARQUIVO).u16(7).u32(10).zstr("B.TXT").b,
         "Erro download arquivo 'A.TXT': nome diferente: 'B.TXT'."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        const std::size_t antes = eq.Numeros().size();
        // Returning true keeps the fake from giving its own answer, so the scripted one is the
        // sole reply to the 6.
        eq.DefinirRoteiro([&](const SubOperacao& s) {
            if (s.Numero == 6) eq.Notificar(caso.resposta);
            return s.Numero == 6;
        });
        std::ostringstream destino;
        EXPECT_EQ(mensagemDe([&] { conector().ReceberArquivo(destino, "A.TXT"); }), caso.mensagem);
        processar();
        EXPECT_EQ(apos(antes), (std::vector<std::uint16_t>{6}));
    }
}

TEST_F(Recepcao, UltimoPedacoComSobraGravaSoOQueFalta)
{
    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero != 7 || LerU32LE(s.Campos.data() + 2) != 2) return false;
        // Piece 2 starts at byte 8 of 10, so two bytes are still due. Of the four that arrive,
        // "89" is written and "XY" is dropped.
        eq.Notificar(Campos().u16(VXS_PEDACO_ARQUIVO).u16(7).u32(2).u16(4).raw("89XY").b);
        return true;
    });
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 10u);
    EXPECT_EQ(destino.str(), "0123456789");
}

TEST_F(Recepcao, PedacoErradoOuErroSoEncerramUmaEspera)
{
    // Piece 1 is first answered with piece 0 and an error; the right piece
    // comes later within the same wait.
    bool desviou = false;
    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero != 7 || LerU32LE(s.Campos.data() + 2) != 1 || desviou) return false;
        desviou = true;
        eq.Notificar(Campos().u16(VXS_PEDACO_ARQUIVO).u16(7).u32(0).u16(4).raw("????").b);
        b.amb.relogio->Agendar(10, [&] { eq.Notificar(Campos().u16(VXS_ERRO_ARQUIVO).u16(9).b); });
        b.amb.relogio->Agendar(
            20, [&] { eq.Notificar(Campos().u16(VXS_PEDACO_ARQUIVO).u16(7).u32(1).u16(4).raw("4567").b); });
        return true;
    });
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 10u);
    EXPECT_EQ(destino.str(), "0123456789");
    // One request for each of the three pieces: neither the wrong piece nor the error at 10 ms
    // made the console ask again before the right piece came at 20 ms.
    EXPECT_EQ(eq.Contar(7), 3u);
}

TEST_F(Recepcao, PedacoQueNuncaVemFalhaDepoisDeFimDeArquivo)
{
    eq.DefinirRoteiro([](const SubOperacao& s) { return s.Numero == 7 && LerU32LE(s.Campos.data() + 2) == 1; });
    std::ostringstream destino;
    EXPECT_EQ(mensagemDe([&] { conector().ReceberArquivo(destino, "A.TXT"); }), "Timeout (VXS 400 00A0) pedir 1");
    processar();
    // Piece 1 asked for four times, then the device is told to stop.
    EXPECT_EQ(apos(1), (std::vector<std::uint16_t>{6, 7, 7, 7, 7, 7, 5}));
    // Piece 0 was written before the failure and stays in the stream, so a caller that catches the
    // exception has a partial file there.
    EXPECT_EQ(destino.str(), "0123");
}

TEST_F(Recepcao, RecepcaoCanceladaDevolveOQueGravou)
{
    // Progress reaches 4 once piece 0 is written, so the cancel falls between two pieces. The call
    // then returns 4 without throwing, and the closing 5 still goes out.
    conector().DefinirOnProgresso([](TConectorVTR1& sender, std::uint32_t feitos, std::uint32_t) {
        if (feitos == 4) sender.CancelarTransferencia();
    });
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 4u);
    EXPECT_EQ(destino.str(), "0123");
    processar();
    EXPECT_EQ(eq.Contar(7), 1u);
    EXPECT_EQ(eq.Contar(5), 1u);
}

TEST_F(Recepcao, RecepcaoCanceladaAntesDoPrimeiroPedacoNaoPedeNada)
{
    // Cancels at the first progress report. No 7 is sent, which shows that this report comes
    // before the first piece is asked for.
    conector().DefinirOnProgresso([](TConectorVTR1& sender, std::uint32_t, std::uint32_t) {
        sender.CancelarTransferencia();
    });
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "A.TXT"), 0u);
    processar();
    EXPECT_EQ(destino.str(), "");
    EXPECT_EQ(eq.Contar(7), 0u);
    EXPECT_TRUE(conector().TransferenciaCancelada());
}

// ---- Listing ----

TEST_F(Recepcao, ListagemCrua)
{
    // The s suffix keeps all ten bytes; a plain literal would end at the first 0, after "LP".
    eq.Listagem = bytes("LP\0\x10\0\0\0NT\0"s);
    std::ostringstream destino;
    EXPECT_EQ(conector().ListarDir(destino), eq.Listagem.size());
    EXPECT_EQ(destino.str(), std::string(eq.Listagem.begin(), eq.Listagem.end()));
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().at(1).Campos, Campos().u16(1).b));

    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero == 10) eq.Notificar(Campos().u16(VXS_ERRO_ARQUIVO).u16(4).b);
        return s.Numero == 10;
    });
    EXPECT_EQ(mensagemDe([&] { conector().ListarDir(destino); }), "Erro dir: status 4.");
}

// ---- File operations and base rebuild ----

TEST_F(Recepcao, ApagarERenomear)
{
    conector().RenArq("A.TXT", "B.TXT");
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().back().Campos, Campos().u16(0).zstr("A.TXT").zstr("B.TXT").u8(0).b));
    EXPECT_EQ(eq.Arquivos.count("B.TXT"), 1u);
    conector().ApagArq("B.TXT");
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().back().Campos, Campos().u16(0).zstr("B.TXT").u8(0).b));
    EXPECT_TRUE(eq.Arquivos.empty());

    EXPECT_EQ(mensagemDe([&] { conector().ApagArq("B.TXT"); }), "Command status 1");
    // C exists, so the status 2 comes from the forced StatusComando and not from a missing file.
    eq.Arquivos["C"] = bytes("c");
    eq.StatusComando = 2;
    EXPECT_EQ(mensagemDe([&] { conector().RenArq("C", "D"); }), "Command status 2");
}

TEST_F(Recepcao, AtualizacaoDaBase)
{
    conector().AtuBase();
    conector().AtuBaseInc();
    EXPECT_EQ(apos(1), (std::vector<std::uint16_t>{3, 12}));

    eq.DefinirRoteiro([](const SubOperacao& s) { return s.Numero == 3; });
    EXPECT_EQ(mensagemDe([&] { conector().AtuBase(); }), "Timeout (VXS 400 0010) AtuBase");
    // One request from the successful call above plus four unanswered tries of the second call
    // make five.
    EXPECT_EQ(eq.Contar(3), 5u);
}

// ---- LC generation ----

TEST_F(Recepcao, GeracaoDeLCAcompanhada)
{
    EXPECT_EQ(conector().PercentualLC(), 0);
    // The device announces 4 items and reports them one by one.
    b.status[1] = 0x0110;
    // Three reports follow at 400, 800 and 1200 ms, and the end of the command at 1600 ms. Status
    // word 1 has bit 0x0010 set meanwhile; the next test leaves it clear to say that nothing is
    // running.
    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero != 13) return false;
        eq.Notificar(Campos().u16(VXS_INICIO_GERACAO).u16(4).b);
        const std::uint16_t kinds[] = {VXS_TEMPLATE_OK, VXS_TEMPLATE_ERRO, VXS_TEMPLATE_OK};
        std::int64_t quando = 0;
        for (const std::uint16_t k : kinds) {
            quando += 400;
            // k is captured by value because the clock runs the lambda after the loop variable is
            // gone.
            b.amb.relogio->Agendar(quando, [this, k] { eq.Notificar(Campos().u16(k).b); });
        }
        b.amb.relogio->Agendar(quando + 400,
                               [this] { eq.Notificar(Campos().u16(VXS_COMANDO_EXECUTADO).u16(13).u16(0).b); });
        return true;
    });
    conector().GerarLC(1);
    EXPECT_TRUE(ParametrosIguais(eq.Recebidas().back().Campos, Campos().u16(1).b));
    bool fim = false;
    // FimGerarLC gives false while the end has not been seen, so it is called again; the limit of
    // ten keeps a lost end from looping forever.
    for (int i = 0; i < 10 && !fim; ++i)
        fim = conector().FimGerarLC(1000);
    EXPECT_TRUE(fim);
    EXPECT_EQ(conector().TemplatesAceitos(), 2u);
    EXPECT_EQ(conector().TemplatesRecusados(), 1u);
    // Refused templates count as done too: 2 accepted and 1 refused out of 4 announced give 75.
    EXPECT_EQ(conector().PercentualLC(), 75);
}

TEST_F(Recepcao, GeracaoParadaSegundoOStatus)
{
    conector().GerarLC(0);
    // Nothing more comes and status word 1 says no LC is being generated.
    b.status[1] = 0x0100;
    const std::size_t leituras = b.Contar(5, 15);
    const std::int64_t antes = b.amb.relogio->AgoraMs();
    EXPECT_FALSE(conector().FimGerarLC(1000));
    // One wait, one status read, and no second round.
    EXPECT_EQ(b.Contar(5, 15), leituras + 1);
    // Two full waits of 1000 ms would reach 2000, so staying below it rules out a second round.
    EXPECT_LT(b.amb.relogio->AgoraMs() - antes, 2000);
}

TEST_F(Recepcao, GeracaoRecusada)
{
    // A stale status (a missing file) does not make InicioGeracao fail.
    std::ostringstream destino;
    EXPECT_EQ(conector().ReceberArquivo(destino, "NADA"), 0u);
    conector().GerarLC(0);

    eq.DefinirRoteiro([&](const SubOperacao& s) {
        if (s.Numero == 13) eq.Notificar(Campos().u16(VXS_COMANDO_EXECUTADO).u16(13).u16(5).b);
        return s.Numero == 13;
    });
    EXPECT_EQ(mensagemDe([&] { conector().GerarLC(0); }), "Command status 5");
}

TEST(TransferenciaSemReceptor, ContadoresZerados)
{
    // No session is opened on this connector, and the counters must still answer with zero rather
    // than throw.
    TConectorVTR1 conector("10.1.0.20");
    EXPECT_EQ(conector.TemplatesAceitos(), 0u);
    EXPECT_EQ(conector.TemplatesRecusados(), 0u);
    EXPECT_EQ(conector.PercentualLC(), 0);
}

}  // namespace
}  // namespace zeda
