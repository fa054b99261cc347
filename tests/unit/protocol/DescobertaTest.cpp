/*
 * Checks how device answers are gathered into discovery records and when a record is reported. The
 * first half feeds handcrafted datagrams straight to TManipuladorDescoberta, with callbacks
 * standing in for the probe and the MAC lookup. The second half runs TComunicadorVTR1 against
 * simulated devices, in one-shot and continuous mode. In both, a record collects three clear
 * answers (version, identification, network) plus a secured answer to a probe, and version and
 * mode decide which of them must arrive before the report.
 */
#include "protocol/ManipuladorDescoberta.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Ambiente.h"
#include "protocol/TComunicadorVTR1.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::CargaIdentificacao;
using teste::CargaRede;
using teste::DispositivoFalso;
using teste::IP;
using teste::SERIE;

// Builds a clear answer as packet type, command code and payload. The tests use code 1 for the
// version, 3 for the identification and 4 for the network data.
Bytes claro(std::uint16_t codigo, const Bytes& carga)
{
    Writer w;
    w.EscreverU16(PACOTE_RESPOSTA);
    w.EscreverU16(codigo);
    w.EscreverBytes(carga);
    return w.Extrair();
}

Bytes versao(const std::string& v)
{
    Writer w;
    w.EscreverTexto(v);
    return claro(1, w.Extrair());
}

// Builds a probe answer sealed as the device would seal it. The subtype and the key are the
// parameters that matter: together they decide whether the handler can read the answer and what it
// concludes.
Bytes seguro(std::uint16_t subtipo, const TDateFormatBuilder& chave)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(subtipo);
    w.EscreverU64(0x55);
    w.EscreverU64(0);
    w.EscreverU16(3);
    Bytes b = w.Extrair();
    // Sealing works on the finished buffer in place, so every field must be written before it.
    SelarNoEquipamento(b, chave, 7);
    return b;
}

Bytes boot()
{
    Writer w;
    w.EscreverU16(PACOTE_RESPOSTA_BOOT);
    w.EscreverU16(8);
    w.EscreverBytes(CargaIdentificacao(SERIE, 3, false));
    return w.Extrair();
}

// The handler alone, on crafted datagrams.
class Manipulador : public ::testing::Test {
protected:
    // The first callback records where a probe would go and checks the serial number it is given.
    // The second supplies a fixed MAC, whose first three bytes reappear in the boot loader test.
    Manipulador()
        : m({[this](const std::string& ip, std::uint16_t porta, const std::array<std::uint8_t, 8>& serie) {
                 sondas.push_back(ip + ":" + std::to_string(porta));
                 EXPECT_EQ(serie, SERIE);
             },
             [](const std::string&) { return Mac{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}; }})
    {
    }

    // The sender address is fixed, so within these tests records can differ only by port.
    std::vector<TInfoColetorVTR1> tratar(const Bytes& d, std::uint16_t porta = 5546, bool continuo = false)
    {
        return m.Tratar(d, "10.1.0.20", porta, continuo, chavePadrao);
    }

    // The three clear answers; returns what the last one reported.
    std::vector<TInfoColetorVTR1> claros(const std::string& v, std::uint16_t porta = 5546, bool continuo = false)
    {
        // The first two answers must report nothing; a report, if any, comes with the third, which
        // completes the clear set.
        EXPECT_TRUE(tratar(versao(v), porta, continuo).empty());
        EXPECT_TRUE(tratar(claro(3, CargaIdentificacao(SERIE)), porta, continuo).empty());
        return tratar(claro(4, CargaRede(IP("10.1.0.20"))), porta, continuo);
    }

    // Declared before m, as is sondas, so both outlive the handler whose callback writes to
    // sondas.
    TDateFormatBuilder chavePadrao;
    std::vector<std::string> sondas;
    TManipuladorDescoberta m;
};

// Version 1.00.30 is reported on its three clear answers alone. The probe is still sent, but the
// report does not wait for it.
TEST_F(Manipulador, VersaoAntigaRelatadaAoCompletar)
{
    const auto r = claros("1.00.30");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Versao, "1.00.30");
    EXPECT_EQ(r[0].RespostasRecebidas, RESPOSTAS_COMPLETAS);
    EXPECT_EQ(r[0].Info.NumSerie, SERIE);
    EXPECT_EQ(r[0].Info.Complemento, (std::array<std::uint8_t, 3>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(r[0].Rede.Gateway, IP("10.1.0.254"));
    EXPECT_TRUE(r[0].Informado);
    // The identification answer sent the probe to the command port.
    EXPECT_EQ(sondas, (std::vector<std::string>{"10.1.0.20:5546"}));
    // A reported record ignores further clear answers.
    EXPECT_TRUE(tratar(versao("1.00.30")).empty());
    EXPECT_FALSE(TManipuladorDescoberta::Pendente(m.Registros()[0]));
}

// From 1.00.31 on, complete clear answers are not enough: the record stays pending until a secured
// answer arrives. One that can be read with the default key sets both flags.
TEST_F(Manipulador, VersaoNovaEsperaASonda)
{
    EXPECT_TRUE(claros("1.00.31").empty());
    const TInfoColetorVTR1& reg = m.Registros().at(0);
    EXPECT_TRUE(TManipuladorDescoberta::Pendente(reg));
    EXPECT_TRUE(TManipuladorDescoberta::SemRespostaSegura(reg));

    const auto r = tratar(seguro(SUB_RESP_SERIE, chavePadrao));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].RespondeuSeguro);
    EXPECT_TRUE(r[0].ChavePadrao);
    // One secured answer per round.
    EXPECT_TRUE(tratar(seguro(SUB_RESP_SERIE, chavePadrao)).empty());
}

// A notification instead of the serial answer still counts as a secured reply, but means the
// device does not use the default key.
TEST_F(Manipulador, RespostaSeguraComNotificacaoSignificaOutraChave)
{
    // The probe answer comes first: the record is reported once complete.
    EXPECT_TRUE(tratar(seguro(SUB_NOTIFICACAO, chavePadrao)).empty());
    const auto r = claros("1.00.31");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].RespondeuSeguro);
    EXPECT_FALSE(r[0].ChavePadrao);
    // The secured answer was already in when the identification arrived, so no probe was needed.
    EXPECT_TRUE(sondas.empty());
}

TEST_F(Manipulador, RespostaIlegivelNaoMarcaSeguro)
{
    Chave outra{};
    outra.fill(0x11);
    TDateFormatBuilder chaveOutra(ByteSpan(outra.data(), outra.size()));
    claros("1.00.31");
    // An answer sealed with another key cannot be read, yet it ends the wait: the record is
    // reported with both secured flags still false.
    EXPECT_TRUE(tratar(seguro(SUB_RESP_SERIE, chaveOutra)).size() == 1u);
    EXPECT_FALSE(m.Registros()[0].RespondeuSeguro);
    EXPECT_FALSE(m.Registros()[0].ChavePadrao);
}

// One datagram is enough here, so the version stays empty and nothing is left pending.
TEST_F(Manipulador, BootLoaderRelatadoNaHora)
{
    const auto r = tratar(boot());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].EmBootLoader);
    EXPECT_TRUE(r[0].Versao.empty());
    EXPECT_EQ(r[0].Info.Modelo, 3);
    // These are the first three bytes of the MAC from the lookup callback, whereas an ordinary
    // identification yields AA BB CC from its payload.
    EXPECT_EQ(r[0].Info.Complemento, (std::array<std::uint8_t, 3>{0x00, 0x1B, 0x2C}));
    EXPECT_FALSE(TManipuladorDescoberta::Pendente(m.Registros()[0]));
}

// Records are told apart by port as well as address: the same answers from 5546 and 5600 give two
// records.
TEST_F(Manipulador, PortaExtraFazOutroRegistro)
{
    claros("1.00.30", 5546);
    claros("1.00.30", 5600);
    ASSERT_EQ(m.Registros().size(), 2u);
    EXPECT_EQ(m.Registros()[1].Porta, 5600);
}

// In continuous mode version 1.00.31 is reported as soon as its clear answers are complete,
// without waiting for the probe. Further answers are then silent until Rearmar, after which a
// single version answer is enough for a new report.
TEST_F(Manipulador, ContinuoRelataDuasVezesERearma)
{
    ASSERT_EQ(claros("1.00.31", 5546, true).size(), 1u);
    // Reported again when the secured answer first arrives.
    EXPECT_EQ(tratar(seguro(SUB_RESP_SERIE, chavePadrao), 5546, true).size(), 1u);
    EXPECT_TRUE(tratar(versao("1.00.31"), 5546, true).empty());
    m.Rearmar();
    EXPECT_EQ(tratar(versao("1.00.31"), 5546, true).size(), 1u);
}

TEST_F(Manipulador, DatagramasQueNaoSaoRespostasNaoCriamRegistro)
{
    EXPECT_TRUE(tratar(Bytes{0x10, 0x00, 0x01, 0x00}).empty());
    EXPECT_TRUE(tratar(Bytes{0x11}).empty());
    EXPECT_TRUE(m.Registros().empty());
    // A short identification fails loudly and leaves the record incomplete.
    Bytes semSerie = CargaIdentificacao(SERIE);
    semSerie.resize(10 + 5);
    EXPECT_THROW(tratar(claro(3, semSerie)), EComunicadorVTR1);
    // The record exists but has no answer marked: an answer counts only once its payload has been
    // read in full.
    EXPECT_EQ(m.Registros().at(0).RespostasRecebidas, 0u);
}

// ---- One-shot and continuous discovery on the in-memory network ----

class Descoberta : public ::testing::Test {
protected:
    void SetUp() override { comunicador = &TComunicadorVTR1::Obter(); }

    // Descobrir returns when the round is over, so the local list is complete by then and the
    // callback's reference to it stays valid.
    std::vector<TInfoColetorVTR1> descobrir()
    {
        std::vector<TInfoColetorVTR1> relatados;
        comunicador->Descobrir([&](const TInfoColetorVTR1& r) { relatados.push_back(r); });
        return relatados;
    }

    AmbienteRede amb;
    TComunicadorVTR1* comunicador = nullptr;
};

TEST_F(Descoberta, DispositivosRelatadosPorCaminhosDiferentes)
{
    DispositivoFalso antigo(amb.rede, "10.1.0.21");
    antigo.Versao = "1.00.30";
    DispositivoFalso seguro(amb.rede, "10.1.0.22");
    DispositivoFalso mudo(amb.rede, "10.1.0.23");
    // Leaves the probe unanswered, so this device can be reported only when phase 2 gives up on
    // it, which is why it comes last.
    mudo.ResponderSonda = false;

    const std::int64_t inicio = amb.relogio->AgoraMs();
    const auto relatados = descobrir();
    std::map<std::string, int> vezes;
    for (const auto& r : relatados)
        ++vezes[r.EnderecoIP];
    // The old device is reported on its clear answers and again when its
    // probe answer arrives; the others once.
    EXPECT_GE(vezes["10.1.0.21"], 1);
    EXPECT_EQ(vezes["10.1.0.22"], 1);
    EXPECT_EQ(vezes["10.1.0.23"], 1);
    EXPECT_EQ(relatados.back().EnderecoIP, "10.1.0.23");
    EXPECT_FALSE(relatados.back().RespondeuSeguro);
    // The silent device held phase 2 for its full 0.15 s.
    EXPECT_GE(amb.relogio->AgoraMs() - inicio, 100 + 150);
    EXPECT_FALSE(comunicador->Descobrindo());
    // One entry per device, however many times each was reported.
    EXPECT_EQ(comunicador->ResultadosDescoberta().size(), 3u);
}

TEST_F(Descoberta, SemDispositivosTerminaLogo)
{
    const std::int64_t inicio = amb.relogio->AgoraMs();
    EXPECT_TRUE(descobrir().empty());
    // The first wait, the console's own requests coming back to it in phase 1,
    // and nothing left for phase 2.
    EXPECT_LT(amb.relogio->AgoraMs() - inicio, 100 + 250 + 100);
    EXPECT_TRUE(comunicador->ResultadosDescoberta().empty());
}

// Two devices share one address and differ by port. The extra port is searched only because it is
// registered before the discovery starts.
TEST_F(Descoberta, PortaExtraDaDoisRegistros)
{
    DispositivoFalso principal(amb.rede, "10.1.0.20", 5546);
    DispositivoFalso extra(amb.rede, "10.1.0.20", 5600);
    comunicador->DefinirPortasExtras({5600});
    std::set<std::uint16_t> portas;
    for (const auto& r : descobrir())
        portas.insert(r.Porta);
    EXPECT_EQ(portas, (std::set<std::uint16_t>{5546, 5600}));
    // The request on the extra port left from a socket bound to that port.
    EXPECT_EQ(extra.Recebidos(1, 1).at(0).PortaDe, 5600);
}

TEST_F(Descoberta, DescobertaDentroDoEventoRecusada)
{
    DispositivoFalso d(amb.rede, "10.1.0.20");
    std::vector<std::string> erros;
    // The inner call is caught inside the callback, so the outer discovery runs to its end and the
    // refusals are examined afterwards.
    comunicador->Descobrir([&](const TInfoColetorVTR1&) {
        try {
            comunicador->Descobrir([](const TInfoColetorVTR1&) {});
        } catch (const EComunicadorVTR1& e) {
            erros.push_back(e.what());
        }
    });
    ASSERT_FALSE(erros.empty());
    EXPECT_EQ(erros[0], "Já está em processo de descoberta");
}

// Continuous discovery reports while the simulated clock advances, not inside the starting call.
// While it is active a one-shot discovery is refused.
TEST_F(Descoberta, ContinuaNoThreadDaEscuta)
{
    DispositivoFalso d(amb.rede, "10.1.0.20");
    int relatos = 0;
    comunicador->DescobrirContinuamente([&](const TInfoColetorVTR1&) { ++relatos; });
    EXPECT_THROW(comunicador->Descobrir([](const TInfoColetorVTR1&) {}), EComunicadorVTR1);
    amb.relogio->Avancar(50);
    EXPECT_EQ(relatos, 2);  // complete, then its secured answer
    // Re-armed: reported again on its first clear answer.
    comunicador->RepetirDescoberta();
    amb.relogio->Avancar(50);
    EXPECT_EQ(relatos, 3);
    // A null callback ends the continuous mode: the repeat request below yields no report, and
    // listening stops.
    comunicador->DescobrirContinuamente(nullptr);
    comunicador->RepetirDescoberta();
    amb.relogio->Avancar(50);
    EXPECT_EQ(relatos, 3);
    EXPECT_FALSE(comunicador->Escutando());
}

}  // namespace
}  // namespace zeda
