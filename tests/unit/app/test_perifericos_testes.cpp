// The peripherals' fields of the tests window: the card reader's command and
// key, the PWM values in both bases and their permanent option, and the PWM
// test that keeps the turnstile off while it drives a solenoid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PerifericosTestes.h"
#include "tests/unit/protocol/BancadaComandos.h"

namespace zeda {
namespace {

using teste::BancadaComandos;
using teste::Campos;

// Catches only the input error of the tests window; other exceptions escape and fail the test. The
// text for "no error" is also what accepted rows are compared with.
std::string erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EEntradaTestes& e) {
        return e.what();
    }
    return "(sem erro)";
}

TEST(LerChaveMiFARE, SixPairsSeparatedBySingleSpaces)
{
    // Hex digits may be in either case, and each pair becomes one byte in the order typed.
    const auto chave = LerChaveMiFARE("A0 a1 B2 C3 D4 0f");
    ASSERT_TRUE(chave.has_value());
    EXPECT_EQ(*chave, (ChaveMiFARE{0xA0, 0xA1, 0xB2, 0xC3, 0xD4, 0x0F}));
    // A refusal is an empty optional rather than an exception. The separator must be exactly one
    // space: two spaces, hyphens or no separator are refused, as are a non-hex digit, a last pair
    // of one digit and an empty text.
    const std::vector<std::string> recusadas = {
        "FF FF  FF FF FF FF", "FF FG FF FF FF FF", "FF FF FF FF FF F", "FFFFFFFFFFFF", "", "FF-FF-FF-FF-FF-FF",
    };
    for (const std::string& texto : recusadas)
        EXPECT_FALSE(LerChaveMiFARE(texto).has_value()) << texto;
}

struct CasoCartao {
    const char* nome;
    std::string porta;
    int indice;
    std::string bloco;
    std::string cartao;
    std::string chave;
    std::string erro;  // empty: accepted
};

TEST(LerComandoCartao, FieldsAreCheckedInOrderBeforeAnythingIsSent)
{
    // Each refused row has a single bad field, so its message shows which check fired. The card is
    // checked even for cancel, which does not send it. It may have up to eight hex digits: "0" and
    // "ABCD" pass, nine digits do not. Write passes these checks although the next test shows that
    // it sends nothing.
    const std::vector<CasoCartao> casos = {
        {"port not a number", "x", 1, "0", "00000000", CHAVE_MIFARE_FABRICA, "\"x\" não é um número inteiro válido."},
        {"command 3", "2", 3, "0", "00000000", CHAVE_MIFARE_FABRICA, "Comando não suportado ainda"},
        {"block 16", "2", 1, "16", "00000000", CHAVE_MIFARE_FABRICA, "Valor deve estar entre 0 e 15"},
        {"cancel with a card that is no hex", "2", 0, "0", "12G4", CHAVE_MIFARE_FABRICA,
         "\"12G4\" não é um número hexadecimal válido."},
        {"card of 9 digits", "2", 1, "0", "123456789", CHAVE_MIFARE_FABRICA,
         "\"123456789\" não é um número hexadecimal válido."},
        {"two spaces in the key", "2", 1, "0", "0", "FF FF  FF FF FF FF", "Chave inválida"},
        {"write", "2", 2, "3", "ABCD", CHAVE_MIFARE_FABRICA, ""},
    };
    for (const CasoCartao& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(erroDe([&] { LerComandoCartao(c.porta, c.indice, c.bloco, c.cartao, "A", c.chave); }),
                  c.erro.empty() ? "(sem erro)" : c.erro);
    }
}

TEST(LerComandoCartao, ReadCancelAndWriteReachTheDeviceAsTheyShould)
{
    BancadaComandos b;
    // A read sends the port and command as words, the block as a byte, the card as a 32-bit
    // number, the key type (1 for "B") and the six key bytes.
    EnviarComandoCartao(*b.conector, LerComandoCartao("2", 1, "5", "0A0B0C0D", "B", "01 02 03 04 05 06"));
    ASSERT_EQ(b.Contar(5, 21), 1u);
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 21).Parametros,
                                        Campos().u16(2).u16(1).u8(5).u32(0x0A0B0C0D).u8(1).raw("\1\2\3\4\5\6").b));
    EnviarComandoCartao(*b.conector, LerComandoCartao("3", 0, "0", "0", "A", CHAVE_MIFARE_FABRICA));
    ASSERT_EQ(b.Contar(5, 21), 2u);
    // Cancel is command 0 and carries only the port and the command, without block, card or key.
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 21).Parametros, Campos().u16(3).u16(0).b));
    // Writing is offered but no device operation exists for it.
    EnviarComandoCartao(*b.conector, LerComandoCartao("3", 2, "0", "0", "A", CHAVE_MIFARE_FABRICA));
    // No selection, -1, is accepted by the reader of the fields too, and it is dropped when
    // sending. The count of 2 below covers both calls.
    EnviarComandoCartao(*b.conector, LerComandoCartao("3", -1, "0", "0", "A", CHAVE_MIFARE_FABRICA));
    EXPECT_EQ(b.Contar(5, 21), 2u);
}

TEST(ValoresPWM, BothBasesAndTheirChecks)
{
    // The flag tells the base of the text: true is hex, padded to four digits. When switching
    // bases it is the base of the text given, so "255" with false gives "00FF".
    EXPECT_EQ(TextoValorPWM(255, true), "00FF");
    EXPECT_EQ(TextoValorPWM(255, false), "255");
    EXPECT_EQ(TrocarBaseValorPWM("255", false), "00FF");
    EXPECT_EQ(TrocarBaseValorPWM("00ff", true), "255");
    // Switching a text that is invalid in its own base gives an empty text, while the validated
    // read below throws. "FF" is refused as decimal, not guessed to be hex.
    EXPECT_EQ(TrocarBaseValorPWM("1x", false), "");
    EXPECT_EQ(TrocarBaseValorPWM("FF", false), "");
    EXPECT_EQ(LerValorPWMValidado("FFFF", true), 65535);
    // A number that parses but does not fit in 16 bits gets the range message; text that is no
    // number gets the other one.
    EXPECT_EQ(erroDe([] { LerValorPWMValidado("1FFFF", true); }), "Valor deve estar entre 0 e 65535");
    EXPECT_EQ(erroDe([] { LerValorPWMValidado("-1", false); }), "Valor deve estar entre 0 e 65535");
    EXPECT_EQ(erroDe([] { LerValorPWMValidado("12a", false); }), "Valor inválido");
    EXPECT_EQ(erroDe([] { LerValorPWMValidado("", true); }), "Valor inválido");
}

TEST(ValoresPWM, ThePermanentOptionInEachBase)
{
    // The chosen base affects only the first two values, which get "0x" and four digits in hex.
    // The last two stay decimal in both forms, and the channel number becomes part of the name.
    const ParametrosPWM p{255, 128, 50, 200};
    const OpcaoPWM dec = MontarOpcaoPWM(0, p, false);
    EXPECT_EQ(dec.Nome, "PWM0");
    EXPECT_EQ(dec.Valor, "255,128,50,200");
    const OpcaoPWM hex = MontarOpcaoPWM(3, p, true);
    EXPECT_EQ(hex.Nome, "PWM3");
    EXPECT_EQ(hex.Valor, "0x00FF,0x0080,50,200");
}

// Acionar's parameters for one driven output.
Bytes acionamento(std::uint8_t dispositivo, std::uint16_t duracao)
{
    // Switched on, with the given duration, no off time and one repetition.
    return Campos().u8(dispositivo).u8(1).u16(duracao).u16(0).u16(1).b;
}

TEST(TestarCanalPWM, AnOutputChannelIsDrivenWithoutTouchingTheTurnstile)
{
    BancadaComandos b;
    bool aguardou = false;
    // Channel 2 drives output 7. The expected 225 fits 200 plus a tenth of the two times: 200 +
    // (50 + 200) / 10. The turnstile configuration is not even read, and the callback is not
    // called.
    EXPECT_FALSE(TestarCanalPWM(*b.conector, 2, 50, 200, [&] { aguardou = true; }));
    EXPECT_FALSE(aguardou);
    EXPECT_EQ(b.Contar(5, 12), 0u);
    ASSERT_EQ(b.Contar(5, 7), 1u);
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 7).Parametros, acionamento(7, 225)));
    // Channel 4 has no output to drive: nothing is sent, the result is false, and the empty
    // callback is not needed.
    EXPECT_FALSE(TestarCanalPWM(*b.conector, 4, 50, 200, {}));
    EXPECT_EQ(b.Contar(5, 7), 1u);
}

TEST(TestarCanalPWM, ASolenoidTestSwitchesTheTurnstileOffUntilTheUserIsDone)
{
    BancadaComandos b;
    // Configuration 1 has bits set above its low byte, which means the turnstile is on. Switching
    // it off must clear only those bits and keep 0x35.
    b.cargas[{5, 12}] = Campos().u16(0x0135).u16(0).b;
    std::size_t escritasAoAguardar = 0;
    // Counting the writes inside the callback fixes the order: the turnstile is already off when
    // the user is asked to wait, and it is restored only after the callback returns. The result is
    // true because the turnstile had to be switched off.
    EXPECT_TRUE(TestarCanalPWM(*b.conector, 0, 0, 0, [&] { escritasAoAguardar = b.Contar(5, 11); }));
    EXPECT_EQ(escritasAoAguardar, 1u);
    const auto escritas = b.dispositivo->Recebidos(5, 11);
    ASSERT_EQ(escritas.size(), 2u);
    EXPECT_TRUE(teste::ParametrosIguais(escritas[0].Parametros, Campos().u16(1).u16(0x0035).u16(0).b));
    EXPECT_TRUE(teste::ParametrosIguais(escritas[1].Parametros, Campos().u16(1).u16(0x0135).u16(0).b));
    // With both times at 0 only the base duration of 200 remains; channel 0 drives output 5.
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 7).Parametros, acionamento(5, 200)));
}

TEST(TestarCanalPWM, TheTurnstileComesBackWhenTheTestFails)
{
    BancadaComandos b;
    b.cargas[{5, 12}] = Campos().u16(0x0F00).u16(0).b;
    // The exception from the callback must reach the caller, but only after the restoring write,
    // or the turnstile would stay off.
    EXPECT_THROW(TestarCanalPWM(*b.conector, 1, 0, 0, [] { throw EEntradaTestes("parou"); }), EEntradaTestes);
    const auto escritas = b.dispositivo->Recebidos(5, 11);
    ASSERT_EQ(escritas.size(), 2u);
    // The word read at the start is written back whole, so the exact mode returns and not just
    // some value that means on.
    EXPECT_TRUE(teste::ParametrosIguais(escritas[1].Parametros, Campos().u16(1).u16(0x0F00).u16(0).b));
}

TEST(TestarCanalPWM, ASolenoidWithTheTurnstileOffIsDrivenAtOnce)
{
    BancadaComandos b;
    // All low bits are set but none above them, so the turnstile counts as off. There is then
    // nothing to switch off or restore, and the result is false.
    b.cargas[{5, 12}] = Campos().u16(0x00FF).u16(0).b;
    EXPECT_FALSE(TestarCanalPWM(*b.conector, 1, 10, 10, [] { FAIL() << "nothing to wait for"; }));
    EXPECT_EQ(b.Contar(5, 11), 0u);
    // Channel 1 drives output 6, and the times give 200 + (10 + 10) / 10 = 202.
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 7).Parametros, acionamento(6, 202)));
}

}  // namespace
}  // namespace zeda
