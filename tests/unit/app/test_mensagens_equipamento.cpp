/*
 * Checks the text, number, clock-format, colour and keypad helpers as plain functions, then the
 * display operations against a fake device. The plain tests turn an expected exception into its
 * message, so one comparison covers both the throw and the wording. The fixture answers
 * configuration reads from a map that the test fills. Writes are only recorded by the fake device
 * and never change that map, so a read after a write still sees the value the test set. Expected
 * writes are compared as number, value and flags, in sending order.
 */
#include "app/MensagensEquipamento.h"

#include "protocol/wire/Codec.h"
#include "tests/unit/protocol/BancadaComandos.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Only ETextoInvalido is turned into text; another exception type escapes and fails the test. The
// fixed text returned when nothing is thrown differs from the expected messages, so a missing
// throw shows up as a mismatch.
std::string mensagemTexto(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ETextoInvalido& e) {
        return e.what();
    }
    return "(sem erro)";
}

struct CasoEscape {
    const char* nome;
    std::string entrada;
    std::string saida;  // the decoded bytes, or the error message
    bool erro = false;
};

// CTest names the case by it.
void PrintTo(const CasoEscape& c, std::ostream* os)
{
    *os << c.nome;
}

class Escapes : public ::testing::TestWithParam<CasoEscape> {};

TEST_P(Escapes, DecodeOrNameTheBadEscape)
{
    const CasoEscape& c = GetParam();
    // For an error row, saida holds the full message, so the test also pins which part of the
    // input the message quotes.
    if (c.erro) {
        EXPECT_EQ(mensagemTexto([&] { (void)DecodificarEscapes(c.entrada); }), c.saida);
    } else {
        EXPECT_EQ(DecodificarEscapes(c.entrada), c.saida);
    }
}

// A hex escape takes exactly two digits: in "a\x00b" the b stays a letter although it is a hex
// digit too. That row's expected string is built with an explicit length of 3, since a plain
// literal would end at the NUL. Error rows quote the backslash and what was read after it:
// "\xG1zz" reports "\xG1" without the "zz", and an accented letter is quoted as a whole character,
// not as its first byte.
INSTANTIATE_TEST_SUITE_P(Texto, Escapes,
                         ::testing::Values(CasoEscape{"Plain", "abc", "abc"},
                                           CasoEscape{"NewLine", "a\\nb", std::string("a\nb")},
                                           CasoEscape{"AllSimple", "\\\\\\a\\b\\n\\r", std::string("\\\a\b\n\r")},
                                           CasoEscape{"HexBothCases", "\\x41\\xe7\\xFF", std::string("A\xE7\xFF")},
                                           CasoEscape{"HexNul", "a\\x00b", std::string("a\0b", 3)},
                                           CasoEscape{"TrailingBackslash", "abc\\", "Escape inválido: \\", true},
                                           CasoEscape{"UnknownLetter", "a\\tb", "Escape inválido: \\t", true},
                                           CasoEscape{"UnknownAccented", "\\çx", "Escape inválido: \\ç", true},
                                           CasoEscape{"HexOneDigitAtEnd", "ab\\x4", "Escape inválido: \\x4", true},
                                           CasoEscape{"HexNothingAfter", "ab\\x", "Escape inválido: \\x", true},
                                           CasoEscape{"HexNotDigits", "\\xG1zz", "Escape inválido: \\xG1", true}),
                         [](const ::testing::TestParamInfo<CasoEscape>& i) { return std::string(i.param.nome); });

// Each byte is taken as a Windows-1252 character and then encoded as UTF-8. The escape E7 gives C3
// A7, and 80 gives the euro sign, E2 82 AC. A typed "ç" is already the two bytes C3 A7, so each is
// encoded again: C3 becomes C3 83 and A7 becomes C2 A7.
TEST(TextoComEscapes, HexEscapesAreCodePageCharactersWhileTypedOnesAreEncodedTwice)
{
    EXPECT_EQ(TextoComEscapes("a\\xE7\\x80"), "a\xC3\xA7\xE2\x82\xAC");  // "aç€"
    EXPECT_EQ(TextoComEscapes("\xC3\xA7"), "\xC3\x83\xC2\xA7");          // "ç" typed: "Ã§"
}

TEST(InteiroEstrito, TakesWholeNumbersOnly)
{
    EXPECT_EQ(InteiroEstrito("70000"), 70000);
    EXPECT_EQ(InteiroEstrito("-5"), -5);
    // Leading spaces, a "$" prefix and a lone sign are refused, and a value too large for an int
    // gets the same message as text that is no number.
    for (const char* ruim : {"", "5a", " 5", "$10", "1.5", "-", "99999999999"}) {
        EXPECT_EQ(mensagemTexto([&] { (void)InteiroEstrito(ruim); }),
                  std::string("\"") + ruim + "\" não é um número inteiro válido.")
            << ruim;
    }
}

// Month names of three or four letters, in either case, shrink to "mm", while the rest of the date
// format stays as given. ":ss" is appended only when the time format lacks it, and upper-case hour
// and minute letters are kept.
TEST(FormatoRelogio, MonthNamesBecomeNumbersAndSecondsAreAlwaysShown)
{
    EXPECT_EQ(FormatoRelogio("dd/MMMM/yyyy", "hh:mm"), "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(FormatoRelogio("d-mmm-yy", "hh:nn:ss"), "d-mm-yy hh:nn:ss");
    EXPECT_EQ(FormatoRelogio("dd/mm/yyyy", "HH:NN"), "dd/mm/yyyy HH:NN:ss");
}

TEST(LerDataHoraFormato, ReadsWhatTheFormatShowsAndRefusesTheRest)
{
    const std::string f = FormatoRelogio("dd/mm/yyyy", "hh:nn");
    // Day 16 cannot be a month and the time fields all differ, so a swap of day and month or of
    // time fields would break the round trip.
    const DataHora d{2026, 12, 16, 18, 5, 9};
    EXPECT_EQ(LerDataHoraFormato(FormatarPadraoDataHora(f, d), f), d);
    // One-digit fields are accepted where the format has two letters, and the two-digit year 26 is
    // read as 2026.
    EXPECT_EQ(LerDataHoraFormato("1/2/26 3:04:05", f), (DataHora{2026, 2, 1, 3, 4, 5}));
    // "mm" after an hour is minutes.
    EXPECT_EQ(LerDataHoraFormato("16/12/2026 18:07:00", "dd/mm/yyyy hh:mm:ss"), (DataHora{2026, 12, 16, 18, 7, 0}));
    // The refused texts cover empty input, a day the month lacks, hour 24, wrong separators,
    // trailing characters and a date without its time.
    for (const char* ruim : {"", "30/02/2026 10:00:00", "16/12/2026 24:00:00", "16-12-2026 10:00:00",
                             "16/12/2026 10:00:00x", "16/12/2026"}) {
        EXPECT_EQ(mensagemTexto([&] { (void)LerDataHoraFormato(ruim, f); }),
                  std::string("\"") + ruim + "\" não é uma data e hora válida.")
            << ruim;
    }
}

// Colours are 0xBBGGRR, and the device word keeps the high nibble of each component: 0x9A5C3F
// gives 9, 5 and 3, so 0x953. The way back puts each nibble in the high half of its byte, so the
// low halves are lost and a round trip is not exact.
TEST(CoresDoEquipamento, HighNibblesOfEachComponent)
{
    EXPECT_EQ(PalavraDaCor(0x0000FF), 0x00F);  // pure red
    EXPECT_EQ(PalavraDaCor(0x00FF00), 0x0F0);
    EXPECT_EQ(PalavraDaCor(0xFF0000), 0xF00);
    EXPECT_EQ(PalavraDaCor(0x9A5C3F), 0x953);
    EXPECT_EQ(CorDaPalavra(0x0F0), 0x00F000u);   // green 0xF0, red and blue 0
    EXPECT_EQ(CorDaPalavra(0xF953), 0x905030u);  // the device's own bits are no colour
}

// Digits map to their ASCII codes, and the arrows to the codes of the letters L, R, U and D.
// Matching is case-sensitive: 'v' is a key but 'V' is not, and an unknown character gives -1
// instead of an exception.
TEST(CodigoTecla, KeysOfTheRemoteKeypad)
{
    const std::map<char, int> esperado = {{'<', 76}, {'>', 82}, {'^', 85}, {'v', 68}, {'#', 10},
                                          {'*', 8},  {'0', 48}, {'7', 55}, {'9', 57}};
    for (const auto& [tecla, codigo] : esperado)
        EXPECT_EQ(CodigoTecla(tecla), codigo) << tecla;
    for (const char ruim : {'a', 'V', ' ', '\n'})
        EXPECT_EQ(CodigoTecla(ruim), -1) << ruim;
}

// The operations against a device whose configurations the test sets.
class OperacoesDisplay : public ::testing::Test {
protected:
    OperacoesDisplay()
    {
        // Command 5/12 is the configuration read: its first two parameter bytes are the number,
        // and the reply is the current value followed by the default. Indexing the map creates a
        // missing entry, so a configuration the test did not set reads as 0 and 0. Other commands
        // get the bench's usual reply.
        b.dispositivo->DefinirPolitica([this](const teste::ComandoRecebido& c) -> std::optional<teste::RespostaFalsa> {
            if (c.Formato == 5 && c.Codigo == 12 && c.Parametros.size() >= 2) {
                const auto [valor, padrao] = configs[LerU16LE(c.Parametros.data())];
                teste::RespostaFalsa r;
                r.Carga = teste::Campos().u16(valor).u16(padrao).b;
                return r;
            }
            return b.Responder(c);
        });
    }

    // Every configuration write: number, value, flags.
    std::vector<std::array<std::uint16_t, 3>> escritas() const
    {
        std::vector<std::array<std::uint16_t, 3>> r;
        // Relies on each 5/11 command carrying at least six parameter bytes, three little-endian
        // words. The list covers all writes since the fixture was built, not just those of the
        // latest call.
        for (const teste::ComandoRecebido& c : b.dispositivo->Recebidos(5, 11)) {
            const std::uint8_t* p = c.Parametros.data();
            r.push_back({LerU16LE(p), LerU16LE(p + 2), LerU16LE(p + 4)});
        }
        return r;
    }

    teste::BancadaComandos b;
    std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> configs;
};

// The current value is used, not the default of 1. Reading 0x00FF gives 3, so just the two lowest
// bits select the display. Writing clears six bits, leaving 0x00C0, and then adds the customer
// display's 2, which gives 0x00C2.
TEST_F(OperacoesDisplay, ActiveDisplayClearsTheSixLowBits)
{
    configs[18] = {0x00FF, 1};
    EXPECT_EQ(LerDisplayAtivo(*b.conector), 3);
    DefinirDisplayAtivo(*b.conector, DISPLAY_CLIENTE);
    EXPECT_EQ(escritas(), (std::vector<std::array<std::uint16_t, 3>>{{18, 0x00C2, 0}}));
}

TEST_F(OperacoesDisplay, ColoursKeepTheDevicesOwnBits)
{
    configs[19] = {0xA123, 0};
    configs[20] = {0x5FFF, 0};
    // The top nibble of each word belongs to the device and must survive, so the write needs a
    // read first: 0xA123 with pure red becomes 0xA00F, and 0x5FFF with 0x203040 becomes 0x5234.
    DefinirCoresMensagem(*b.conector, {0x0000FF, 0x203040});
    EXPECT_EQ(escritas(), (std::vector<std::array<std::uint16_t, 3>>{{19, 0xA00F, 0}, {20, 0x5234, 0}}));

    configs[19] = {0x00F0, 0};
    // Configuration 20 still reads as 0x5FFF here, because the write above did not alter the map;
    // its low twelve bits give 0xF0F0F0.
    const CoresMensagem lidas = LerCoresMensagem(*b.conector);
    EXPECT_EQ(lidas.Texto, 0x00F000u);
    EXPECT_EQ(lidas.Fundo, 0xF0F0F0u);
}

TEST_F(OperacoesDisplay, EditFieldIsDefinedAndItsDefaultsSavedPermanently)
{
    CampoEdicao campo;
    // Longer than one byte on purpose: both the command and the saved configuration keep only the
    // low byte, 0xFF.
    campo.Tamanho = 0x1FF;
    campo.Tempo1 = 300;
    campo.Tempo2 = 7;
    campo.ValorInicial = "12";
    DefinirCampo(*b.conector, campo, false);
    EXPECT_TRUE(escritas().empty());
    EXPECT_TRUE(
        teste::ParametrosIguais(b.Ultimo(5, 9).Parametros,
                                teste::Campos().u8(1).u8(5).u8(0xFF).u8(0).u16(300).u16(7).u16(0x0680).zstr("12").b));

    DefinirCampo(*b.conector, campo, true);
    // The command sends 1 and then 5, while configuration 13 holds 5 in the high byte and 1 in the
    // low, hence 0x0501. Flag 1 marks these writes as permanent. Tempo2 and the initial text have
    // no configuration here, so they are not saved.
    EXPECT_EQ(escritas(), (std::vector<std::array<std::uint16_t, 3>>{
                              {12, 0x0680, 1}, {13, 0x0501, 1}, {14, 0xFF, 1}, {15, 300, 1}}));
}

TEST_F(OperacoesDisplay, EditFieldReadsCurrentOrDefaultValuesAndLeavesTheRest)
{
    configs[12] = {0x1234, 0x0680};
    configs[13] = {0x0A0B, 0x0203};
    configs[14] = {0x0110, 0x000F};
    configs[15] = {50, 0};
    CampoEdicao base;
    base.Tempo2 = 9;
    base.ValorInicial = "x";
    const CampoEdicao padrao = LerCampo(*b.conector, true, base);
    EXPECT_EQ(padrao.Opcoes, 0x0680);
    EXPECT_EQ(padrao.Linha, 2);
    EXPECT_EQ(padrao.Coluna, 3);
    EXPECT_EQ(padrao.Tamanho, 15);
    EXPECT_EQ(padrao.Tempo1, 0);
    EXPECT_EQ(padrao.Tempo2, 9);
    EXPECT_EQ(padrao.ValorInicial, "x");
    const CampoEdicao atual = LerCampo(*b.conector, false);
    EXPECT_EQ(atual.Opcoes, 0x1234);
    EXPECT_EQ(atual.Linha, 10);
    EXPECT_EQ(atual.Coluna, 11);
    // The stored 0x0110 is cut to its low byte.
    EXPECT_EQ(atual.Tamanho, 0x10);
    EXPECT_EQ(atual.Tempo1, 50);
}

// Both operations write configuration 8. A key goes in the low byte under 0x88, so '7' (0x37)
// becomes 0x8837, and a refresh writes the fixed word 0x7777.
TEST_F(OperacoesDisplay, KeypadKeysAndRefresh)
{
    EnviarTecla(*b.conector, CodigoTecla('7'));
    AtualizarTecladoRemoto(*b.conector);
    EXPECT_EQ(escritas(), (std::vector<std::array<std::uint16_t, 3>>{{8, 0x8837, 0}, {8, 0x7777, 0}}));
}

}  // namespace
}  // namespace zeda
