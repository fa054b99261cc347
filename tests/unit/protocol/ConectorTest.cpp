/*
 * Runs TConectorVTR1 against a simulated device on a test network and checks both what the device
 * receives and what the caller gets back. A policy installed on the device decides, command by
 * command, whether and how it answers; retransmissions, synchronisation and error texts follow
 * from that. The fixture shares one network, one device and one started connector, and its
 * simulated clock lets send times be compared exactly. The last two tests build their own
 * environment, one with network faults and one on the real clock with a second thread.
 */
#include "protocol/TConectorVTR1.h"

#include <gtest/gtest.h>

#include <thread>

#include "Ambiente.h"
#include "BancadaComandos.h"
#include "protocol/Erros.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::ComandoRecebido;
using teste::DispositivoFalso;
using teste::mensagemDe;
using teste::RespostaFalsa;

// Keeps the order of reception, so comparing the result with a list checks both the times and the
// order of the transmissions.
std::vector<std::int64_t> instantes(const std::vector<ComandoRecebido>& cs)
{
    std::vector<std::int64_t> t;
    t.reserve(cs.size());
    for (const ComandoRecebido& c : cs)
        t.push_back(c.Quando);
    return t;
}

// The code comes first and the format second, the reverse of Recebidos and of the error texts:
// comando(3, 1) is looked up as Recebidos(1, 3) and reported as "cmd 1, 3".
ComandoPtr comando(int codigo, std::uint8_t formato)
{
    return std::make_unique<TComandoVTR1>(codigo, formato);
}

// Members are built in declaration order and destroyed in reverse, so amb, whose network the
// device uses, outlives both other objects.
class Conector : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device joins the network before the connector starts, so it is there for the first
        // datagram.
        dispositivo = std::make_unique<DispositivoFalso>(amb.rede, "10.1.0.20");
        conector = std::make_unique<TConectorVTR1>("10.1.0.20");
        conector->DefinirEsvaziarFila(false);
        conector->Iniciar();
    }
    void TearDown() override
    {
        // The connector goes first, while the device it talks to still exists.
        conector.reset();
        dispositivo.reset();
    }

    // Answers only what `responde` accepts, the default way.
    void responderSo(const std::function<bool(const ComandoRecebido&)>& responde)
    {
        // The policy is kept by the device after this function returns, so the predicate is
        // captured by value. Returning nullopt makes the device stay silent for that command.
        dispositivo->DefinirPolitica([this, responde](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
            if (!responde(c)) return std::nullopt;
            return dispositivo->RespostaPadrao(c);
        });
    }

    AmbienteRede amb;
    std::unique_ptr<DispositivoFalso> dispositivo;
    std::unique_ptr<TConectorVTR1> conector;
};

// The waits double after each transmission: 50, 100, 200 and 400 ms. Sends therefore fall at 0,
// 50, 150 and 350, and the error comes at 750, once the last wait has run out. Each unanswered
// send counts as one failure.
TEST_F(Conector, ComandoClaroSemRespostaEnviadoQuatroVezes)
{
    responderSo([](const ComandoRecebido&) { return false; });
    const std::int64_t inicio = amb.relogio->AgoraMs();
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(comando(3, 1)); }), "Timeout (cmd 1, 3)");

    const auto enviados = dispositivo->Recebidos(1, 3);
    EXPECT_EQ(instantes(enviados), (std::vector<std::int64_t>{inicio, inicio + 50, inicio + 150, inicio + 350}));
    EXPECT_EQ(amb.relogio->AgoraMs() - inicio, 750);
    EXPECT_EQ(conector->Falhas(), 4);
}

TEST_F(Conector, RespostaClaraDevolvidaComCarga)
{
    RespostaPtr r = conector->EnviarComando(comando(1, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->LerTexto(), "1.00.40");
    // One datagram in total: a format 1 command goes out without a synchronisation before it.
    EXPECT_EQ(dispositivo->Recebidos().size(), 1u);
}

TEST_F(Conector, SincronizaAntesDoPrimeiroComandoSequenciado)
{
    // Arbitrary counters that differ from each other, so swapping packet and command numbers would
    // show. The synchronisation answer reports 70 and 40, and the next command must use 71 and 41.
    dispositivo->SeqPacote = 70;
    dispositivo->SeqComando = 40;
    RespostaPtr r = conector->EnviarComando(TConectorVTR1::NovoComando(12));
    ASSERT_NE(r, nullptr);

    const auto todos = dispositivo->Recebidos();
    ASSERT_EQ(todos.size(), 2u);
    EXPECT_EQ(todos[0].Formato, 3);
    EXPECT_EQ(todos[0].Codigo, 1);
    EXPECT_EQ(todos[1].Formato, 5);
    EXPECT_EQ(todos[1].Codigo, 12);
    // Numbered after the device's counters.
    EXPECT_EQ(todos[1].Pacote, 71u);
    EXPECT_EQ(todos[1].Sequencia, 41u);
    EXPECT_TRUE(conector->Sincronizado());

    // Already synchronised: no second synchronisation.
    conector->Executar(TConectorVTR1::NovoComando(13));
    EXPECT_EQ(dispositivo->Recebidos(3, 1).size(), 1u);
    // The command counter continues locally from 41 to 42, without asking the device again.
    EXPECT_EQ(dispositivo->Recebidos(5, 13).at(0).Sequencia, 42u);
}

// When the implicit synchronisation fails, the error names the command that needed it, and that
// command is never transmitted. The synchronisation itself gets the usual four sends.
TEST_F(Conector, SincronizacaoSemRespostaNomeiaOComando)
{
    responderSo([](const ComandoRecebido&) { return false; });
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(TConectorVTR1::NovoComando(12)); }), "Timeout Sync (cmd 5, 12)");
    EXPECT_EQ(dispositivo->Recebidos(3, 1).size(), 4u);
    EXPECT_TRUE(dispositivo->Recebidos(5, 12).empty());

    // Sent on its own, the synchronisation names nothing.
    auto sync = comando(1, 3);
    // Built by hand here, the synchronisation carries two 64-bit values, both zero.
    sync->AdicionarInt64(0);
    sync->AdicionarInt64(0);
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(std::move(sync)); }), "Timeout Sync");
}

// The first synchronisation reports 10 and 100, so the command goes out as sequence 11 in packets
// 101 to 104, all ignored. The second reports 20 and 200; sequence 11 is now behind the device's
// counter, so the command is renumbered to 21 and sent in packet 201, which is answered.
TEST_F(Conector, RenumeraQuandoARessincronizacaoAvancaOContador)
{
    int sincronizacoes = 0;
    dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Formato == 3) {
            // The second synchronisation reports a counter beyond the command.
            const bool primeira = ++sincronizacoes == 1;
            dispositivo->SeqComando = primeira ? 10 : 20;
            dispositivo->SeqPacote = primeira ? 100 : 200;
            return dispositivo->RespostaPadrao(c);
        }
        // Silence for sequence 11 alone forces the second synchronisation; the renumbered command
        // falls through to the default answer.
        if (c.Formato == 5 && c.Sequencia == 11) return std::nullopt;
        return dispositivo->RespostaPadrao(c);
    });
    RespostaPtr r = conector->EnviarComando(TConectorVTR1::NovoComando(12));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Sequencia, 21u);

    const auto cmds = dispositivo->Recebidos(5, 12);
    ASSERT_EQ(cmds.size(), 5u);
    // Every transmission takes a new packet number; after the second
    // synchronisation they follow the device's counter.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cmds[i].Sequencia, 11u);
        EXPECT_EQ(cmds[i].Pacote, 101u + i);
    }
    EXPECT_EQ(cmds[4].Sequencia, 21u);
    EXPECT_EQ(cmds[4].Pacote, 201u);
    EXPECT_EQ(sincronizacoes, 2);
}

// Command 17 is an exception to the resynchronisation that other sequenced commands get: after one
// round of four sends it times out, even though the device would still answer a synchronisation.
TEST_F(Conector, EntradaNoBootLoaderNaoRessincroniza)
{
    responderSo([](const ComandoRecebido& c) { return c.Formato == 3; });
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(TConectorVTR1::NovoComando(17)); }), "Timeout (cmd 5, 17)");
    EXPECT_EQ(dispositivo->Recebidos(3, 1).size(), 1u);
    EXPECT_EQ(dispositivo->Recebidos(5, 17).size(), 4u);
}

// The device answers synchronisations but not the command, which would loop for good without a
// limit. Each resynchronisation buys one more round of four sends, so the totals are one initial
// round plus MAX_RESSINCRONIZACOES further ones.
TEST_F(Conector, RessincronizacoesLimitadasPorComando)
{
    responderSo([](const ComandoRecebido& c) { return c.Formato == 3; });
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(TConectorVTR1::NovoComando(12)); }), "Timeout (cmd 5, 12)");
    EXPECT_EQ(dispositivo->Recebidos(3, 1).size(), 1u + MAX_RESSINCRONIZACOES);
    EXPECT_EQ(dispositivo->Recebidos(5, 12).size(), 4u * (1 + MAX_RESSINCRONIZACOES));
}

TEST_F(Conector, StatusDoEquipamentoViraErro)
{
    struct Caso {
        std::uint16_t status;
        const char* mensagem;
    };
    // Status 4 has a text of its own; 1, 2 and 3 share the generic one with the number filled in.
    // The connector is reused across the cases, so an error status must not keep it from sending
    // the next command.
    for (const Caso caso : {Caso{4, "Comando inválido (5, 12)"}, Caso{2, "Status 2 (Cmd. 5, 12)"},
                            Caso{1, "Status 1 (Cmd. 5, 12)"}, Caso{3, "Status 3 (Cmd. 5, 12)"}}) {
        dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
            auto r = dispositivo->RespostaPadrao(c);
            // Synchronisation answers keep their normal status, so the error can come only from
            // the command itself.
            if (r && c.Formato == 5) r->Status = caso.status;
            return r;
        });
        EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(TConectorVTR1::NovoComando(12)); }), caso.mensagem);
    }
}

// An answer with the wrong identifier is dropped and the wait goes on, so the second send happens
// at the ordinary 50 ms mark. The policy counts every command, so a total of 2 also shows that
// format 4 triggers no synchronisation.
TEST_F(Conector, RespostaDeOutroComandoNaoEncerraAEspera)
{
    int envios = 0;
    dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        auto r = dispositivo->RespostaPadrao(c);
        // The first answer carries another identifier.
        if (++envios == 1) r->Identificador = c.Pacote + 1;
        return r;
    });
    const std::int64_t inicio = amb.relogio->AgoraMs();
    RespostaPtr r = conector->EnviarComando(comando(3, 4));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(envios, 2);
    EXPECT_EQ(dispositivo->Recebidos(4, 3).at(1).Quando, inicio + 50);
}

TEST_F(Conector, DestinoVazioEnviaUmaVezSemEsperar)
{
    const std::int64_t inicio = amb.relogio->AgoraMs();
    EXPECT_EQ(conector->EnviarComando(comando(1, 1), ""), nullptr);
    // An unchanged clock proves that the call did not wait. The datagrams are still in transit at
    // this point, hence the Processar call before the device is inspected.
    EXPECT_EQ(amb.relogio->AgoraMs(), inicio);
    amb.relogio->Processar();
    // Once per network route: the limited broadcast and the directed one.
    EXPECT_EQ(dispositivo->Recebidos(1, 1).size(), 2u);
}

// For format 10 the answer's code may differ from the command's: code 12 is accepted as the answer
// to code 3.
TEST_F(Conector, BootLoaderAceitaCodigoDoPasso)
{
    dispositivo->DefinirPolitica([&](const ComandoRecebido&) -> std::optional<RespostaFalsa> {
        RespostaFalsa r;
        r.Codigo = 12;
        return r;
    });
    RespostaPtr r = conector->EnviarComando(comando(3, 10));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Codigo, 12);
}

TEST_F(Conector, TrocaDeChaveAplicadaDepoisDoPrimeiroEnvio)
{
    Chave nova{};
    for (std::size_t i = 0; i < nova.size(); ++i)
        nova[i] = static_cast<std::uint8_t>(0x40 + i);
    dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        // The device answers the key change already under the new key.
        if (c.Formato == 5 && c.Codigo == 23) dispositivo->DefinirChave(nova);
        // The default answer is built after the key switch above, so the order of these two
        // statements decides which key protects it.
        return dispositivo->RespostaPadrao(c);
    });
    // Pending before the first synchronisation: the synchronisation still
    // goes under the old key, the key change under the new one.
    conector->DefinirChavePendente(nova);
    auto cmd = TConectorVTR1::NovoComando(23);
    cmd->AdicionarWord(1);
    cmd->AdicionarWord(1);
    cmd->AdicionarBytes(ByteSpan(nova.data(), nova.size()));
    conector->Executar(std::move(cmd));

    // The pending key has been consumed and is now the connector's current one.
    EXPECT_FALSE(conector->TemChavePendente());
    EXPECT_EQ(conector->ChaveAtual(), nova);
    // Other connectors keep the default key.
    EXPECT_TRUE(TComunicadorVTR1::Obter().ChavePadrao().EhChavePadrao());
    // A single reception of each shows that neither exchange needed a retransmission because of a
    // key mismatch.
    EXPECT_EQ(dispositivo->Recebidos(5, 23).size(), 1u);
    EXPECT_EQ(dispositivo->Recebidos(3, 1).size(), 1u);
    // Later commands travel under the new key.
    conector->Executar(TConectorVTR1::NovoComando(12));
    EXPECT_EQ(dispositivo->Recebidos(5, 12).size(), 1u);
}

// After Finalizar each entry point fails with its own text instead of sending or waiting; the one
// from EnviarComando includes the destination.
TEST_F(Conector, ParadoNaoEnvia)
{
    conector->Finalizar();
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComando(comando(1, 1), "*"); }), "Env. cmd. para *: sem comunicação.");
    EXPECT_EQ(mensagemDe([&] { conector->ExigirIniciado(); }), "Comunicação não iniciada.");
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComandoInterno(TConectorVTR1::NovoComando(1), "*", 3); }),
              "Erro EnviarComandoInterno");
}

TEST_F(Conector, TrocaInternaComBootLoader)
{
    dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Formato != 10 || c.Codigo != 3) return std::nullopt;
        RespostaFalsa r;
        r.Codigo = 4;
        return r;
    });
    RespostaPtr r = conector->EnviarComandoInterno(comando(3, 10), "*", 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Codigo, 4);

    const std::int64_t inicio = amb.relogio->AgoraMs();
    // Code 9 is ignored by the policy. The two sends and 6000 ms match two waits of 3 seconds, the
    // last argument of the call.
    EXPECT_EQ(mensagemDe([&] { conector->EnviarComandoInterno(comando(9, 10), "*", 3); }), "Timeout (cmd 10, 9)");
    EXPECT_EQ(dispositivo->Recebidos(10, 9).size(), 2u);
    EXPECT_EQ(amb.relogio->AgoraMs() - inicio, 6000);
}

// Loss, duplication and delay on both directions: every command still gets
// its own answer, never another one's.
TEST(ConectorRedeComFalhas, CadaComandoRecebeSuaResposta)
{
    AmbienteRede amb;
    // Prints the seed with a failure, so that the run can be identified.
    SCOPED_TRACE(::testing::Message() << "semente " << amb.Semente());
    amb.rede->DefinirFalhas({10, 5, 0, 40});
    DispositivoFalso dispositivo(amb.rede, "10.1.0.20");
    dispositivo.DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        auto r = dispositivo.RespostaPadrao(c);
        if (r && c.Formato == 5) r->Carga = c.Parametros;  // echo
        return r;
    });
    TConectorVTR1 conector("10.1.0.20");
    conector.DefinirEsvaziarFila(false);
    conector.DefinirTimeout(5000);
    conector.Iniciar();
    for (std::uint16_t i = 0; i < 60; ++i) {
        auto cmd = TConectorVTR1::NovoComando(12);
        cmd->AdicionarWord(i);
        RespostaPtr r = conector.EnviarComando(std::move(cmd));
        ASSERT_NE(r, nullptr);
        // The echoed word ties an answer to its command: if a late or duplicated answer to command
        // 6 were taken for command 7, this would read 6 instead of 7.
        EXPECT_EQ(r->LerU16(), i);
    }
    conector.Finalizar();
}

// Real time: a stop from another thread ends a sequenced exchange that holds
// the command lock, instead of waiting for its schedule.
TEST(ConectorParada, FinalizarDeOutraThreadInterrompe)
{
    AmbienteRede amb;
    amb.UsarRelogioReal();
    DispositivoFalso dispositivo(amb.rede, "10.1.0.20");
    dispositivo.DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        // Synchronisation succeeds but the command is left unanswered, which keeps the exchange
        // open until the other thread stops it.
        if (c.Formato != 3) return std::nullopt;
        return dispositivo.RespostaPadrao(c);
    });
    TConectorVTR1 conector("10.1.0.20");
    conector.DefinirTimeout(60000);
    conector.Iniciar();

    std::thread parada([&] {
        // Waits until the device has seen a format 5 command, so the stop lands in the sequenced
        // exchange and not in the synchronisation before it.
        dispositivo.Aguardar([](const std::vector<ComandoRecebido>& cs) {
            return std::any_of(cs.begin(), cs.end(), [](const ComandoRecebido& c) { return c.Formato == 5; });
        });
        conector.Finalizar();
    });
    EXPECT_EQ(mensagemDe([&] { conector.EnviarComando(TConectorVTR1::NovoComando(12)); }), "Comunicação interrompida.");
    // EnviarComando can throw while Finalizar is still running in the other thread; the final
    // state is checked only after the join.
    parada.join();
    EXPECT_FALSE(conector.Iniciado());
    // Stopping the only connector also removes the shared communicator.
    EXPECT_FALSE(TComunicadorVTR1::Existe());
}

}  // namespace
}  // namespace zeda
