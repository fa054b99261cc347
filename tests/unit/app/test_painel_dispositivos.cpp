// The devices page's logic: strict number fields, the pulse train, the
// turnstile report as shown, its reset flags and the direction buttons.

#include "app/PainelDispositivos.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>
#include <string>

namespace zeda {
namespace {

// A row uses either esperado or erro: a null erro means the text must be accepted, and esperado is
// then compared.
struct CasoNumero {
    const char* nome;
    const char* texto;
    int esperado;      // when no error
    const char* erro;  // expected message, or nullptr
};

// CTest names the case by it.
void PrintTo(const CasoNumero& c, std::ostream* os)
{
    *os << c.nome;
}

class NumeroCampo : public testing::TestWithParam<CasoNumero> {};

TEST_P(NumeroCampo, ReadsOrRefusesWithItsMessage)
{
    const CasoNumero& c = GetParam();
    if (!c.erro) {
        EXPECT_EQ(LerNumeroCampo(c.texto, 0, 65535), c.esperado);
        return;
    }
    // FAIL leaves the test at once if the call returns. Catching the common base lets one check
    // cover both a malformed number and one out of range, which are different exception types.
    try {
        LerNumeroCampo(c.texto, 0, 65535);
        FAIL() << "no error for " << c.texto;
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), c.erro);
    }
}

// Surrounding spaces and the "$" hex prefix are accepted, so "$1F" is 31. Parsing comes before the
// range check: "65536" and "-1" are valid numbers and get the range message, while "1a" gets the
// message for a bad number. The names become part of the test names and must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Casos, NumeroCampo,
    testing::Values(CasoNumero{"decimal", "100", 100, nullptr}, CasoNumero{"hexadecimal", "$1F", 31, nullptr},
                    CasoNumero{"spaces", " 30 ", 30, nullptr}, CasoNumero{"maximum", "65535", 65535, nullptr},
                    CasoNumero{"letters", "1a", 0, "\"1a\" não é um número inteiro válido."},
                    CasoNumero{"empty", "", 0, "\"\" não é um número inteiro válido."},
                    CasoNumero{"above", "65536", 0, "O valor 65536 está fora da faixa de 0 a 65535."},
                    CasoNumero{"negative", "-1", 0, "O valor -1 está fora da faixa de 0 a 65535."}),
    [](const testing::TestParamInfo<CasoNumero>& i) { return std::string(i.param.nome); });

TEST(TremPulso, FieldsBecomeOneCommand)
{
    // The fields keep their order: output, on or off, the two times, and the repetitions. Output
    // 200 is accepted but 256 is not, and the exception type separates an out-of-range number from
    // text that is no number.
    EXPECT_EQ(LerTremPulso("13", false, "25", "75", "4"), (Acionamento{13, false, 25, 75, 4}));
    EXPECT_EQ(LerTremPulso("200", true, "100", "100", "1"), (Acionamento{200, true, 100, 100, 1}));
    EXPECT_THROW(LerTremPulso("256", true, "1", "1", "1"), std::out_of_range);
    EXPECT_THROW(LerTremPulso("5", true, "1", "x", "1"), std::invalid_argument);
}

TEST(SaidaPainel, TimeOnlyWhenTheTimeBoxIsChecked)
{
    EXPECT_EQ(LigarSaida(4, true, "30"), (Acionamento{4, true, 30, 0, 1}));
    // With the box unchecked the time text is not parsed, so even text that is no number is
    // harmless and the time is 0. Switching on counts as one repetition; switching off has 0.
    EXPECT_EQ(LigarSaida(4, false, "not read"), (Acionamento{4, true, 0, 0, 1}));
    EXPECT_EQ(DesligarSaida(7), (Acionamento{7, false, 0, 0, 0}));
}

// Each box sets one bit, the first box being bit 0. The mixed cases fix the order: the second and
// fifth boxes give 0x02 + 0x10 = 0x12, and the first and fourth give 0x01 + 0x08 = 0x09.
TEST(RelatorioCatracaPainel, ResetFlagsFollowTheBoxes)
{
    EXPECT_EQ(FlagsZerarCatraca(true, true, true, true, true), 0x1F);
    EXPECT_EQ(FlagsZerarCatraca(false, false, false, false, false), 0);
    EXPECT_EQ(FlagsZerarCatraca(false, true, false, false, true), 0x12);
    EXPECT_EQ(FlagsZerarCatraca(true, false, false, true, false), 0x09);
}

TEST(RelatorioCatracaPainel, ShowsCountersStatusBitsAndRotation)
{
    RelatorioCatraca r;
    r.Status = 0x0002;
    r.Passagens1 = 7;
    r.Passagens2 = 1;
    // Does not fit in 16 bits, so a counter narrowed on the way to the view would show.
    r.NaoAutorizadas1 = 70000;
    r.NaoAutorizadas2 = 0;
    r.Sensores = CATRACA_SENSOR_SENTIDO;
    // The counters come out as passages 1 and 2, then unauthorised 1 and 2. Status 0x0002 sets
    // only bit 1, which permits direction 1. The direction sensor alone sets sentido without
    // counting as rotation.
    VisaoCatraca v = InterpretarRelatorio(r);
    EXPECT_EQ(v.contadores, (std::array<std::uint32_t, 4>{7, 1, 70000, 0}));
    EXPECT_EQ(v.status, "0002");
    for (int n = 0; n < NUM_BITS_STATUS_CATRACA; ++n)
        EXPECT_EQ(v.bitsStatus[static_cast<std::size_t>(n)], n == 1) << n;
    EXPECT_TRUE(v.permitido1);
    EXPECT_FALSE(v.permitido2);
    EXPECT_TRUE(v.sentido);
    EXPECT_FALSE(v.girando);

    // 0x01AF has bits 0, 1, 2, 3, 5, 7 and 8 set. Bit 8 checks that the upper byte is read, and
    // bit 4 is a gap between set bits. Sensor 2 alone is enough for girando.
    r.Status = 0x01AF;
    r.Sensores = CATRACA_SENSOR2;
    v = InterpretarRelatorio(r);
    EXPECT_EQ(v.status, "01AF");
    EXPECT_TRUE(v.bitsStatus[8]);
    EXPECT_FALSE(v.bitsStatus[4]);
    EXPECT_TRUE(v.girando);
    EXPECT_FALSE(v.sensor1);
    EXPECT_TRUE(v.permitido2);
}

// One click as a state step: the buttons before it, the button and its new position, then the
// commands, timer action and buttons expected after it. The three flags of BotoesCatraca are
// direction 1, direction 2 and both.
struct CasoBotao {
    const char* nome;
    BotoesCatraca antes;
    BotaoCatraca botao;
    bool abaixado;
    std::vector<Acionamento> comandos;
    TimerCatraca timer;
    BotoesCatraca depois;
};

// CTest names the case by it.
void PrintTo(const CasoBotao& c, std::ostream* os)
{
    *os << c.nome;
}

class BotoesDirecao : public testing::TestWithParam<CasoBotao> {};

TEST_P(BotoesDirecao, SendTheirCommandsAndMoveTheTimer)
{
    const CasoBotao& c = GetParam();
    // The 1000 is the activation time, and it must come back in each switch-on command.
    const PassosCatraca p = ClicarBotaoCatraca(c.antes, c.botao, c.abaixado, 1000);
    EXPECT_EQ(p.comandos, c.comandos);
    EXPECT_EQ(p.timer, c.timer);
    EXPECT_EQ(p.botoes, c.depois);
}

// Direction 1 drives output 5 and direction 2 drives output 6. Switching on carries the time from
// the click and one repetition, while switching off has zeros.
const Acionamento liga5{5, true, 1000, 0, 1};
const Acionamento liga6{6, true, 1000, 0, 1};
const Acionamento desliga5{5, false, 0, 0, 0};
const Acionamento desliga6{6, false, 0, 0, 0};

// Pressing restarts the timer. Releasing one direction keeps the timer while the other is down and
// stops it when none is left. Pressing a single direction also raises the "both" button but leaves
// the other direction as it was. Releasing "both" sends two switch-off commands, output 5 first,
// and raises all three; the timer action then depends on the directions as they were before the
// click, so it stops only if neither was down.
INSTANTIATE_TEST_SUITE_P(
    Casos, BotoesDirecao,
    testing::Values(
        CasoBotao{
            "Direction1Down", {}, BotaoCatraca::Sentido1, true, {liga5}, TimerCatraca::Reiniciar, {true, false, false}},
        CasoBotao{"Direction2DownReleasesBoth",
                  {true, true, true},
                  BotaoCatraca::Sentido2,
                  true,
                  {liga6},
                  TimerCatraca::Reiniciar,
                  {true, true, false}},
        CasoBotao{"Direction1UpOtherStillDown",
                  {true, true, false},
                  BotaoCatraca::Sentido1,
                  false,
                  {desliga5},
                  TimerCatraca::Manter,
                  {false, true, false}},
        CasoBotao{"LastDirectionUpStopsTimer",
                  {false, true, false},
                  BotaoCatraca::Sentido2,
                  false,
                  {desliga6},
                  TimerCatraca::Parar,
                  {}},
        CasoBotao{
            "BothDown", {}, BotaoCatraca::Ambos, true, {liga5, liga6}, TimerCatraca::Reiniciar, {true, true, true}},
        CasoBotao{"BothUpWithDirectionsDown",
                  {true, true, true},
                  BotaoCatraca::Ambos,
                  false,
                  {desliga5, desliga6},
                  TimerCatraca::Manter,
                  {}},
        CasoBotao{"BothUpAlone",
                  {false, false, true},
                  BotaoCatraca::Ambos,
                  false,
                  {desliga5, desliga6},
                  TimerCatraca::Parar,
                  {}}),
    [](const testing::TestParamInfo<CasoBotao>& i) { return std::string(i.param.nome); });

// A report can only raise buttons here. "Both" stays down only while both directions are
// permitted, so losing direction 2 raises it as well, although direction 1 remains down.
TEST(BotoesDirecaoRelatorio, DirectionNoLongerPermittedComesUp)
{
    RelatorioCatraca r;
    r.Status = CATRACA_LIBERADA_1;
    EXPECT_EQ(BotoesAposRelatorio({true, true, true}, InterpretarRelatorio(r)), (BotoesCatraca{true, false, false}));
    r.Status = CATRACA_LIBERADA_1 | CATRACA_LIBERADA_2;
    EXPECT_EQ(BotoesAposRelatorio({true, true, true}, InterpretarRelatorio(r)), (BotoesCatraca{true, true, true}));
    r.Status = 0;
    EXPECT_EQ(BotoesAposRelatorio({true, false, false}, InterpretarRelatorio(r)), BotoesCatraca{});
    // When the timer runs out, all buttons come up and nothing is sent to the device.
    const PassosCatraca fim = ExpirarTimerCatraca();
    EXPECT_TRUE(fim.comandos.empty());
    EXPECT_EQ(fim.botoes, BotoesCatraca{});
}

}  // namespace
}  // namespace zeda
