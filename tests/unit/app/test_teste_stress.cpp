/*
 * Runs the stress test against fake devices on an in-memory network and checks its counts, its
 * stop sequence and its text summaries. Each fake device answers through a policy that a test can
 * silence or limit to retransmissions while the workers are running. The fixture supplies the main
 * connector and one device, which the stress run shares, and the tests poll the per-device counts
 * until enough traffic has passed before they stop it. After a stop they read the device's command
 * log to see what was switched off, and use the main connector again to show it still works.
 */
#include "app/TesteStress.h"

#include "app/ResumoStress.h"
#include "protocol/TConectorVTR1.h"
#include "tests/unit/protocol/BancadaComandos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::Campos;
using teste::ComandoRecebido;
using teste::DispositivoFalso;
using teste::RespostaFalsa;

// A device that answers every command of the stress mix with a payload its
// reader accepts, refuses output 0 as the devices do, and can fall silent or
// ignore the first transmission of every sequenced command.
class Equipamento {
public:
    Equipamento(AmbienteRede& amb, const char* ip, std::uint16_t porta, std::uint16_t modelo)
        : dispositivo(amb.rede, ip, porta), m_modelo(modelo)
    {
        // The policy is installed in the constructor body, once all members exist, because the
        // answering method reads the flags and the set of seen sequences.
        dispositivo.DefinirPolitica([this](const ComandoRecebido& c) { return responder(c); });
    }

    // Commands of format 5 with that code, in arrival order (repeats
    // included).
    std::vector<ComandoRecebido> Recebidos(int codigo) const { return dispositivo.Recebidos(5, codigo); }

    DispositivoFalso dispositivo;
    // Atomic because a test flips these flags while commands from the worker threads are being
    // answered.
    std::atomic<bool> mudo{false};
    std::atomic<bool> soRepeticoes{false};

private:
    std::optional<RespostaFalsa> responder(const ComandoRecebido& c)
    {
        // Silence comes first so that it covers identification too. The retransmission rule comes
        // after the identification and other-format branches, so only format 5 commands lose their
        // first transmission.
        if (mudo) return std::nullopt;
        RespostaFalsa r;
        if (c.Formato == 1 && c.Codigo == 3) {
            r.Carga = teste::CargaIdentificacao(dispositivo.Serie, m_modelo);
            return r;
        }
        if (c.Formato != 5) return dispositivo.RespostaPadrao(c);
        if (soRepeticoes && primeiraVez(c.Sequencia)) return std::nullopt;
        if (c.Codigo == 6) r.Carga = Campos().u8(0x26).u8(0x12).u8(0x16).u8(0x18).u8(0x30).u8(0x15).b;
        if (c.Codigo == 8) r.Carga = Campos().u32(0x5).u32(0x3).b;
        if (c.Codigo == 7 && !c.Parametros.empty() && c.Parametros[0] == 0) r.Status = 1;
        return r;
    }

    // A retransmission carries the sequence number of the original, so the insertion succeeds only
    // the first time a number is seen. Numbers are recorded only while the retransmission flag is
    // on.
    bool primeiraVez(std::uint64_t sequencia)
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_vistos.insert(sequencia).second;
    }

    std::uint16_t m_modelo;
    std::mutex m_lock;
    std::set<std::uint64_t> m_vistos;
};

// Waits in real time until `pronto` holds; false after a minute.
bool aguardar(const std::function<bool()>& pronto)
{
    // The steady clock keeps the limit correct even if the system time changes during the wait.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!pronto()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Takes a copy of the counts keyed by address. Indexing the copy with an address that has no entry
// yet gives default counts, which lets the polling conditions run early.
std::map<std::string, ContagemDispositivo> porEndereco(const TTesteStress& teste)
{
    std::map<std::string, ContagemDispositivo> m;
    for (const ContagemDispositivo& c : teste.PorDispositivo())
        m[c.Endereco] = c;
    return m;
}

// The outputs switched off, in order, among the last commands the device
// took; the clear-messages command must come right before them.
std::vector<int> saidasDesligadasAoFim(const Equipamento& e)
{
    // Walks back over the trailing run of switch-off commands (code 7 with a zero second
    // parameter), then requires code 4 just before it. A log ending in 4, 7(0,0), 7(4,0) gives {0,
    // 4}. An empty log or another command before the run gives {-1}, which matches no expected
    // order.
    std::vector<ComandoRecebido> todos = e.dispositivo.Recebidos();
    std::vector<int> saidas;
    std::size_t i = todos.size();
    while (i > 0 && todos[i - 1].Formato == 5 && todos[i - 1].Codigo == 7 && todos[i - 1].Parametros[1] == 0)
        --i;
    if (i == 0 || todos[i - 1].Codigo != 4) return {-1};
    for (; i < todos.size(); ++i)
        saidas.push_back(todos[i].Parametros[0]);
    return saidas;
}

class TesteStressTest : public ::testing::Test {
protected:
    TesteStressTest()
    {
        // The real clock is chosen before the device and the connector are created, because the
        // tests wait in real time.
        amb.UsarRelogioReal();
        janela = std::make_unique<Equipamento>(amb, "10.1.0.20", PORTA_COMANDOS, 8);
        principal = std::make_unique<TConectorVTR1>("10.1.0.20");
        principal->Iniciar();
    }
    // Releases the connector while the device and the network it talks to still exist.
    ~TesteStressTest() override { principal.reset(); }

    AmbienteRede amb;
    std::unique_ptr<Equipamento> janela;
    std::unique_ptr<TConectorVTR1> principal;
};

TEST_F(TesteStressTest, CountsEachDeviceApartAndSwitchesTheAnsweringOnesOffWhenStopped)
{
    Equipamento outro(amb, "10.1.0.21", 6000, 4);
    Equipamento mudo(amb, "10.1.0.22", PORTA_COMANDOS, 1);
    outro.soRepeticoes = true;
    mudo.mudo = true;

    TTesteStress teste(principal.get());
    // The last address is the first one with the default port written out, so four entries must
    // give three devices.
    teste.Iniciar({"10.1.0.20", "10.1.0.21:6000", "10.1.0.22", "10.1.0.20:5546"});
    ASSERT_TRUE(teste.Rodando());
    ASSERT_TRUE(aguardar([&] {
        auto c = porEndereco(teste);
        return c["10.1.0.20"].OK >= 30 && c["10.1.0.21:6000"].OK >= 30 && c["10.1.0.22"].Erros >= 2;
    }));
    // The silenced device goes on failing while the others go on answering.
    const auto antes = porEndereco(teste);
    // The roles swap in mid-run: the silent device starts answering and the main one goes quiet,
    // which shows that one device's failures neither stop nor get charged to the others.
    mudo.mudo = false;
    janela->mudo = true;
    ASSERT_TRUE(aguardar([&] {
        auto c = porEndereco(teste);
        return c["10.1.0.22"].OK >= 10 && c["10.1.0.20"].Erros > antes.at("10.1.0.20").Erros &&
               c["10.1.0.21:6000"].OK > antes.at("10.1.0.21:6000").OK + 10;
    }));
    // The main device must be answering again before the stop, since only devices that answer are
    // switched off.
    janela->mudo = false;
    ASSERT_TRUE(aguardar([&] { return porEndereco(teste)["10.1.0.20"].OK > antes.at("10.1.0.20").OK + 5; }));
    teste.Parar();

    EXPECT_FALSE(teste.Rodando());
    EXPECT_EQ(teste.TrabalhadoresVivos(), 0);
    const auto c = porEndereco(teste);
    ASSERT_EQ(c.size(), 3u) << "one entry per distinct address";
    const ContagemStress t = teste.Totais();
    EXPECT_EQ(t.Total, t.OK + t.Erros);
    EXPECT_EQ(t.OK, c.at("10.1.0.20").OK + c.at("10.1.0.21:6000").OK + c.at("10.1.0.22").OK);
    EXPECT_EQ(t.Erros, c.at("10.1.0.20").Erros + c.at("10.1.0.21:6000").Erros + c.at("10.1.0.22").Erros);
    // A command answered on a retransmission counts as a success, so ignoring first transmissions
    // alone causes no errors.
    EXPECT_EQ(c.at("10.1.0.21:6000").Erros, 0u);
    // Every sequenced command of the device that ignores first transmissions
    // was retransmitted; the others retransmitted only while silent.
    EXPECT_GT(c.at("10.1.0.21:6000").Retransmitidos, 0u);
    // While silent, this device had each command retransmitted and then failed. Equality shows
    // that a command adds one to the retransmitted count however many times it is resent.
    EXPECT_EQ(antes.at("10.1.0.22").Retransmitidos, antes.at("10.1.0.22").Erros);
    EXPECT_EQ(antes.at("10.1.0.22").OK, 0u);
    // Only a lower bound holds here, because a command can be retransmitted and still succeed when
    // the device comes back.
    EXPECT_GE(c.at("10.1.0.20").Retransmitidos, c.at("10.1.0.20").Erros);
    EXPECT_EQ(t.Retransmitidos, c.at("10.1.0.20").Retransmitidos + c.at("10.1.0.21:6000").Retransmitidos +
                                    c.at("10.1.0.22").Retransmitidos);

    // Both devices get the same list although their models differ. Output 0 is refused with status
    // 1, yet the remaining outputs must still follow. The device on port 6000 is left out because
    // its log also holds the transmissions it ignores.
    const std::vector<int> ordem = {0, 4, 2, 1, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (Equipamento* e : {janela.get(), &mudo}) {
        EXPECT_EQ(saidasDesligadasAoFim(*e), ordem) << e->dispositivo.Porta();
    }
    EXPECT_TRUE(c.at("10.1.0.20").Desligado);
    EXPECT_TRUE(c.at("10.1.0.22").Desligado);
    // The device on port 6000 had a connector of its own, gone with the
    // stop; the main connector stays in service.
    EXPECT_FALSE(outro.dispositivo.Recebidos().empty());
    EXPECT_TRUE(principal->Iniciado());
    EXPECT_FALSE(principal->Interrompido());
    EXPECT_EQ(principal->LerVersao(), "1.00.40");
}

TEST_F(TesteStressTest, StopInterruptsACommandWaitingOnADeviceThatStoppedAnswering)
{
    janela->mudo = true;
    // The long timeout keeps the command from failing on its own, so a quick return from the stop
    // can only come from the interruption.
    principal->DefinirTimeout(60000);
    TTesteStress teste(principal.get());
    teste.Iniciar({"10.1.0.20"});
    // Waits until a command has reached the device, so the stop really meets one in progress.
    ASSERT_TRUE(janela->dispositivo.Aguardar([](const auto& cs) { return !cs.empty(); }));
    teste.Parar();

    EXPECT_EQ(teste.TrabalhadoresVivos(), 0);
    // The command cut short is neither a success nor a failure of the device,
    // and a device that does not answer is not switched off.
    EXPECT_EQ(teste.Totais().Total, 0u);
    EXPECT_FALSE(teste.PorDispositivo().at(0).Desligado);
    EXPECT_TRUE(janela->Recebidos(4).empty());
    // The interruption must be lifted after the stop, or the version read below could not
    // complete.
    EXPECT_FALSE(principal->Interrompido());
    janela->mudo = false;
    EXPECT_EQ(principal->LerVersao(), "1.00.40");
}

TEST_F(TesteStressTest, AnInvalidAddressStartsNothing)
{
    TTesteStress teste(principal.get());
    // The valid address comes first on purpose: the whole list must be checked before any worker
    // starts, so even that device receives nothing.
    EXPECT_THROW(teste.Iniciar({"10.1.0.20", "10.1.0.300"}), EComunicadorVTR1);
    EXPECT_FALSE(teste.Rodando());
    EXPECT_EQ(teste.TrabalhadoresVivos(), 0);
    EXPECT_TRUE(janela->dispositivo.Recebidos().empty());
}

TEST(PassoStress, MessagesNumberTheirLinesAndOutputsFollowTheModel)
{
    struct Caso {
        std::uint32_t k;
        std::uint8_t linha;
        const char* texto;
    };
    // The line is k modulo 7 plus 1, so 6 gives 7, 7 wraps to 1, and 12345 leaves 4 and gives 5.
    // The number is padded to four digits but never cut.
    for (const Caso& c : {Caso{1, 2, "Stress0001"}, Caso{6, 7, "Stress0006"}, Caso{7, 1, "Stress0007"},
                          Caso{12345, 5, "Stress12345"}}) {
        const MensagemStress m = MensagemDoPasso(c.k);
        EXPECT_EQ(m.coluna, 1) << c.k;
        EXPECT_EQ(m.linha, c.linha) << c.k;
        EXPECT_EQ(m.texto, c.texto) << c.k;
    }
    // 0x88 gets the same range as 8, so the high bit does not matter here. Models 0 and 6 get 6,
    // the same as models 1 and 3.
    const std::map<int, int> faixas = {{1, 6}, {3, 6}, {4, 12}, {5, 12}, {6, 6}, {7, 12}, {8, 15}, {0x88, 15}, {0, 6}};
    for (const auto& [modelo, faixa] : faixas)
        EXPECT_EQ(FaixaSaidasStress(modelo), faixa) << modelo;
}

TEST(ResumoStress, RateAndPercentagesOfTheTotal)
{
    // A zero total must not be divided by: the rate and the percentages all come out as zero.
    const ResumoStress vazio = ResumirStress({}, 10);
    EXPECT_EQ(vazio.Taxa, "0.00");
    EXPECT_EQ(vazio.PctOK + vazio.PctErros + vazio.PctRetransmitidos, 0);
    // The fields are total, successes, errors and retransmitted. The rate is 300 / 120 = 2.50.
    // Percentages are cut, not rounded: 200 of 300 is 66.67 and gives 66, and 101 of 300 is 33.67
    // and gives 33.
    const ResumoStress r = ResumirStress({300, 200, 100, 101}, 120);
    EXPECT_EQ(r.Taxa, "2.50");
    EXPECT_EQ(r.PctOK, 66);
    EXPECT_EQ(r.PctErros, 33);
    EXPECT_EQ(r.PctRetransmitidos, 33);
    // Zero elapsed seconds also gives a zero rate instead of a division by zero.
    EXPECT_EQ(ResumirStress({5, 5, 0, 0}, 0).Taxa, "0.00");
}

TEST(ResumoStress, StartTextByDayAndElapsedTime)
{
    const DataHora inicio{2026, 3, 1, 23, 58, 7};
    struct Caso {
        DataHora agora;
        const char* texto;
    };
    // The calendar date decides the form, not the time elapsed: under three minutes after the
    // start, but past midnight, the text already says "ontem". Two days later the full date
    // appears.
    for (const Caso& c : {Caso{{2026, 3, 1, 23, 59, 0}, "23:58:07"}, Caso{{2026, 3, 2, 0, 1, 0}, "ontem 23:58:07"},
                          Caso{{2026, 3, 3, 0, 1, 0}, "2026-03-01 23:58:07"}}) {
        EXPECT_EQ(TextoInicioStress(inicio, c.agora), c.texto);
    }
    // The day before is found across a change of month and year as well.
    EXPECT_EQ(TextoInicioStress({2025, 12, 31, 8, 0, 0}, {2026, 1, 1, 9, 0, 0}), "ontem 08:00:00");
    // 3725 seconds is 3600 + 120 + 5. Units that are zero are still written, as the next check
    // shows.
    EXPECT_EQ(TextoDecorridoStress(3725, "ontem 23:58:07"), "1h 2m 5s (desde ontem 23:58:07)");
    EXPECT_EQ(TextoDecorridoStress(0, "10:00:00"), "0h 0m 0s (desde 10:00:00)");
}

}  // namespace
}  // namespace zeda
