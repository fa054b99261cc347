/*
 * Drives the boot loader commands, format 10, through a connector against a fake device whose
 * verdicts each test scripts. The tests check how answer codes become block results, which block
 * index is remembered, and how many sends and how much time a silent device costs. Time is the
 * bench's virtual clock, so waits of several seconds can be measured in virtual milliseconds.
 * Commands of other formats still get the bench's usual answers.
 */
#include "protocol/TConectorBootLoader.h"

#include <gtest/gtest.h>

#include <functional>

#include "BancadaComandos.h"
#include "protocol/TConectorVTR1.h"

namespace zeda {
namespace {

using teste::BancadaComandos;
using teste::Campos;
using teste::ComandoRecebido;
using teste::IP;
using teste::mensagemDe;
using teste::RespostaFalsa;

Bytes bloco(std::uint8_t valor)
{
    return Bytes(TAMANHO_BLOCO_BOOT, valor);
}

class BootLoader : public ::testing::Test {
protected:
    TConectorVTR1& conector() { return *b.conector; }
    TConectorBootLoader& boot() { return b.conector->BootLoader(); }

    // The boot loader answers format 10 through `resposta` (nothing when it
    // returns nullopt).
    void responder(std::function<std::optional<RespostaFalsa>(const ComandoRecebido&)> resposta)
    {
        // `resposta` is copied into the policy, but whatever it captured by reference must stay
        // alive while commands can arrive.
        b.dispositivo->DefinirPolitica(
            [this, resposta](const ComandoRecebido& c) { return c.Formato == 10 ? resposta(c) : b.Responder(c); });
    }
    static RespostaFalsa veredito(std::uint16_t codigo, Bytes carga = {})
    {
        RespostaFalsa r;
        r.Codigo = codigo;
        r.Carga = std::move(carga);
        return r;
    }
    // A datagram of kind 0x0014 sent to the console from `de`.
    void enviarDe(const char* de, std::uint16_t codigo, std::int64_t atraso)
    {
        // Nothing is sent until the virtual clock has moved on by `atraso`. Only the pointer `de`
        // is kept, so callers pass string literals.
        b.amb.relogio->Agendar(atraso, [this, de, codigo] {
            b.amb.rede->EnviarDe(IP(de), PORTA_COMANDOS, IP("10.1.0.1"), PORTA_COMANDOS,
                                 Campos().u16(PACOTE_RESPOSTA_BOOT).u16(codigo).b);
        });
    }
    std::int64_t agora() { return b.amb.relogio->AgoraMs(); }

    BancadaComandos b;
};

TEST_F(BootLoader, VereditosDosBlocos)
{
    struct Caso {
        const char* nome;
        bool primeiro;
        std::uint16_t codigo;
        Bytes carga;
        int resultado;
        std::uint16_t proximo;
    };
    // The rows run in order on one connector: the index 6 set by the second row must survive the
    // rows after it, because only an accepted verdict moves it. A code that repeats the command, 1
    // or 3, and an accepted code without its index count as not understood.
    const Caso casos[] = {
        {"primeiro aceito", true, 2, Campos().u16(1).b, BOOT_ACEITO, 1},
        {"aceito", false, 2, Campos().u16(6).b, BOOT_ACEITO, 6},
        {"concluído", false, 4, {}, BOOT_CONCLUIDO, 6},
        {"abortado", false, 6, {}, BOOT_ABORTADO, 6},
        {"recusado", false, 12, {}, BOOT_RECUSADO, 6},
        {"eco do comando", false, 3, {}, BOOT_NAO_ENTENDIDO, 6},
        {"eco do primeiro", true, 1, {}, BOOT_NAO_ENTENDIDO, 6},
        {"aceito sem índice", false, 2, {}, BOOT_NAO_ENTENDIDO, 6},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        responder([&](const ComandoRecebido&) { return veredito(caso.codigo, caso.carga); });
        const TResultadoBloco r = boot().EnviarBloco(caso.primeiro, bloco(0x5A));
        EXPECT_EQ(r.Resultado, caso.resultado);
        if (r.Resultado == BOOT_ACEITO) {
            EXPECT_EQ(r.Proximo, caso.proximo);
        }
        EXPECT_EQ(boot().ProximoBloco(), caso.proximo);
        const ComandoRecebido enviado = b.dispositivo->Recebidos().back();
        EXPECT_EQ(enviado.Formato, 10);
        EXPECT_EQ(enviado.Codigo, caso.primeiro ? 1 : 3);
        EXPECT_EQ(enviado.Parametros, bloco(0x5A));
    }
}

TEST_F(BootLoader, MesmoIndicePedeOBlocoDeNovo)
{
    responder([](const ComandoRecebido&) { return veredito(2, Campos().u16(5).b); });
    EXPECT_EQ(boot().EnviarBloco(false, bloco(4)).Proximo, 5);
    // Index 5 again asks for the same block, yet the result is still BOOT_ACEITO, so a caller has
    // to look at Proximo to tell a repeat from progress.
    const TResultadoBloco r = boot().EnviarBloco(false, bloco(5));
    EXPECT_EQ(r.Resultado, BOOT_ACEITO);
    EXPECT_EQ(r.Proximo, 5);
    EXPECT_EQ(boot().ProximoBloco(), 5);
}

TEST_F(BootLoader, RespostaOitoNaoServeParaBloco)
{
    // Code 8 answers the information request, so a block does not take it as a verdict: the
    // command goes out twice and at least 6000 ms pass before the timeout.
    responder([](const ComandoRecebido&) { return veredito(8); });
    const std::int64_t antes = agora();
    EXPECT_EQ(mensagemDe([&] { boot().EnviarBloco(false, bloco(1)); }), "Timeout (cmd 10, 3)");
    EXPECT_EQ(b.Contar(10, 3), 2u);
    EXPECT_GE(agora() - antes, 6000);
}

TEST_F(BootLoader, BlocoDeTamanhoErradoRecusado)
{
    // Refused before anything is sent, and with std::invalid_argument, which mensagemDe would not
    // catch.
    EXPECT_THROW(boot().EnviarBloco(false, Bytes(127, 0)), std::invalid_argument);
    EXPECT_EQ(b.Contar(10, 3), 0u);
}

TEST_F(BootLoader, LeituraDiretaSoDoEquipamento)
{
    // Another address only: nothing taken, "Timeout" at the end of the 50 ms.
    enviarDe("10.1.0.99", 4, 5);
    EXPECT_EQ(mensagemDe([&] { boot().LerRespostaBootLoader(); }), "Timeout");

    enviarDe("10.1.0.20", 4, 20);
    EXPECT_EQ(boot().LerRespostaBootLoader().Resultado, BOOT_CONCLUIDO);

    // Too late for the 50 ms.
    enviarDe("10.1.0.20", 4, 80);
    const std::int64_t antes = agora();
    EXPECT_EQ(mensagemDe([&] { boot().LerRespostaBootLoader(); }), "Timeout");
    EXPECT_EQ(agora() - antes, 50);
}

TEST_F(BootLoader, InformacoesCompletadasPeloMac)
{
    b.amb.rede->DefinirMac(IP("10.1.0.20"), Mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    responder([this](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Codigo != BOOT_CMD_INFORMACOES) return std::nullopt;
        // This payload leaves out the complement, which is then filled from the first three bytes
        // of the MAC, 00 1A 2B.
        return veredito(8, teste::CargaIdentificacao(b.dispositivo->Serie, 2, false));
    });
    const InfoEquipamento info = boot().LerInformacoesBootLoader();
    EXPECT_EQ(info.Modelo, 2);
    EXPECT_EQ(info.NumSerie, b.dispositivo->Serie);
    EXPECT_EQ(info.Complemento, (std::array<std::uint8_t, 3>{0x00, 0x1A, 0x2B}));
}

TEST_F(BootLoader, PedidoDeInformacoesSemEsperaNemRepeticao)
{
    responder([](const ComandoRecebido&) { return std::nullopt; });
    boot().PedirInformacoesBootLoader();
    // Two seconds is well beyond the 750 ms a waiting request spends on its repeats, so a count of
    // 1 shows there were none.
    b.amb.relogio->Avancar(2000);
    EXPECT_EQ(b.Contar(10, BOOT_CMD_INFORMACOES), 1u);
}

TEST_F(BootLoader, AguardarDesisteDepoisDoLimite)
{
    responder([](const ComandoRecebido&) { return std::nullopt; });
    const std::int64_t antes = agora();
    EXPECT_FALSE(boot().AguardarBootLoader(5000));
    // Each silent request takes 750 ms; the one that ends past 5 s is the last.
    EXPECT_GT(agora() - antes, 5000);
    EXPECT_LE(agora() - antes, 5750);
    // Six silent requests end at 4500 ms, still inside the limit, so a seventh runs to 5250 ms.
    // Each is sent four times, 28 in all.
    EXPECT_EQ(b.Contar(10, BOOT_CMD_INFORMACOES), 7u * 4u);
}

TEST_F(BootLoader, AguardarTerminaQuandoOBootLoaderResponde)
{
    const std::int64_t inicio = agora();
    responder([&](const ComandoRecebido&) -> std::optional<RespostaFalsa> {
        // With 750 ms per silent request, the first two end unanswered at 1500 ms; success must
        // then come before 3000 ms, well short of the 5000 ms limit.
        if (agora() - inicio < 2000) return std::nullopt;
        return veredito(8, teste::CargaIdentificacao(b.dispositivo->Serie, 1, false));
    });
    EXPECT_TRUE(boot().AguardarBootLoader(5000));
    EXPECT_LT(agora() - inicio, 3000);
}

TEST_F(BootLoader, EncerrarIgnoraFaltaDeResposta)
{
    responder([](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Codigo == BOOT_CMD_ENCERRAR) return std::nullopt;
        return veredito(2, Campos().u16(9).b);
    });
    // Moves the index to 9 first, so that the return to 0 shows the reset happens even after four
    // unanswered sends.
    boot().EnviarBloco(true, bloco(0));
    ASSERT_EQ(boot().ProximoBloco(), 9);
    boot().EncerrarBootLoader();
    EXPECT_EQ(boot().ProximoBloco(), 0);
    EXPECT_EQ(b.Contar(10, BOOT_CMD_ENCERRAR), 4u);
}

TEST_F(BootLoader, RespostaSemComandoFicaComoUltima)
{
    boot();
    enviarDe("10.1.0.20", 6, 0);
    b.amb.relogio->Processar();
    const RespostaPtr r = boot().TirarUltimaResposta();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Codigo, 6);
    // Taking the answer also removes it, so a second call returns null.
    EXPECT_FALSE(boot().TirarUltimaResposta());
}

TEST_F(BootLoader, ConectorParadoRecusaTudo)
{
    TConectorBootLoader& bl = boot();
    conector().Finalizar();
    // The block has the right size, so the error can only come from the stopped connector.
    // AguardarBootLoader raises it too, although it returns false for a device that is merely
    // silent.
    const std::function<void()> operacoes[] = {
        [&] { bl.LerInformacoesBootLoader(); },   [&] { bl.PedirInformacoesBootLoader(); },
        [&] { bl.EnviarBloco(false, bloco(0)); }, [&] { bl.LerRespostaBootLoader(); },
        [&] { bl.EncerrarBootLoader(); },         [&] { bl.AguardarBootLoader(100); },
    };
    for (const auto& operacao : operacoes)
        EXPECT_EQ(mensagemDe(operacao), "Comunicação não iniciada.");
}

}  // namespace
}  // namespace zeda
