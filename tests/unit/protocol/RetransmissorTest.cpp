#include "protocol/TRetransmissor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/RelogioVirtual.h"

namespace zeda {
namespace {

struct CasoAgenda {
    int orcamento;
    int dica;
    std::vector<int> esperas;  // the wait of each attempt, in order
};

// Shown by CTest beside the test's name: the budget, the hint and the waits.
void PrintTo(const CasoAgenda& caso, std::ostream* os)
{
    *os << "orcamento " << caso.orcamento << " ms, dica " << caso.dica << " ms ->";
    for (int espera : caso.esperas) *os << ' ' << espera;
}

class Agenda : public ::testing::TestWithParam<CasoAgenda> {};

// The waits come out of the schedule as the send loop runs it: send, wait
// Prazo, fail, and so on until no attempt is left.
TEST_P(Agenda, EsperasDasTentativas)
{
    const CasoAgenda caso = GetParam();
    TRelogioVirtual relogio;
    TRetransmissor r(relogio, caso.dica);
    r.Configurar(caso.orcamento);
    std::vector<int> esperas;
    while (r.TemTentativas()) {
        r.MarcarEnvio();
        esperas.push_back(r.Prazo);
        relogio.Avancar(r.Prazo - 1);
        EXPECT_TRUE(r.DentroDoPrazo());
        relogio.Avancar(1);
        EXPECT_FALSE(r.DentroDoPrazo());
        r.Falhou();
    }
    EXPECT_EQ(esperas, caso.esperas);
    EXPECT_EQ(r.TentativasUsadas(), static_cast<int>(caso.esperas.size()));
}

INSTANTIATE_TEST_SUITE_P(Exemplos, Agenda,
                         ::testing::Values(CasoAgenda{0, 0, {50, 100, 200, 400}},
                                           CasoAgenda{1000, 0, {50, 100, 200, 400}}, CasoAgenda{200, 0, {50, 100}},
                                           CasoAgenda{5000, 0, {50, 100, 200, 400, 800, 1600}},
                                           CasoAgenda{6000, 0, {50, 100, 200, 400, 800, 1600}},
                                           CasoAgenda{1000, 120, {200, 400}}, CasoAgenda{1000, 50, {50, 100, 200, 400}},
                                           // A hint that would use up every attempt keeps one.
                                           CasoAgenda{200, 400, {400}}, CasoAgenda{1000, 3000, {3200}}),
                         [](const ::testing::TestParamInfo<CasoAgenda>& info) {
                             return "Orcamento" + std::to_string(info.param.orcamento) + "Dica" +
                                    std::to_string(info.param.dica);
                         });

TEST(Agenda, TempoMedidoLimitadoAoPrazo)
{
    TRelogioVirtual relogio;
    TRetransmissor r(relogio);
    r.Configurar(1000);
    r.MarcarEnvio();
    relogio.Avancar(30);
    r.RegistrarResposta();
    EXPECT_EQ(r.TempoMedido, 30);

    // Measured from the latest transmission, so a lost datagram does not
    // pass for a slow device; capped below the current wait.
    r.Configurar(1000);
    r.MarcarEnvio();
    relogio.Avancar(60);
    r.Falhou();
    r.MarcarEnvio();
    relogio.Avancar(20);
    r.RegistrarResposta();
    EXPECT_EQ(r.TempoMedido, 20);
    relogio.Avancar(480);
    r.RegistrarResposta();
    EXPECT_EQ(r.TempoMedido, 99);
}

}  // namespace
}  // namespace zeda
