/*
 * Checks how a finished text is carried from one pattern to another: ValoresDoPadrao matches it
 * against its pattern and returns the values, or nothing when it does not fit, and PreencherPadrao
 * puts them into the second pattern. The cases are table rows run as named parameterised tests.
 */
#include "support/TraducaoPadrao.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zeda {
namespace {

struct Caso {
    const char* nome;
    const char* texto;
    const char* padrao;
    const char* destino;
    const char* esperado;  // null: the text is not of the pattern
};

// CTest names the case by it.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

class TraducaoPadraoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(TraducaoPadraoTest, CarriesTheValuesIntoTheOtherPattern)
{
    const Caso& c = GetParam();
    const auto valores = ValoresDoPadrao(c.texto, c.padrao);
    if (!c.esperado) {
        EXPECT_FALSE(valores.has_value());
        return;
    }
    // Stops the case here, since dereferencing an empty optional below would be undefined
    // behaviour.
    ASSERT_TRUE(valores.has_value());
    EXPECT_EQ(PreencherPadrao(c.destino, *valores), c.esperado);
}

// A text value ends at the first occurrence of the fixed text after it: of "x e depois y e depois
// z" the first %s takes "x" and the last takes the rest. Hex values keep their spelling, so "2a"
// is not turned into "2A".
const Caso kCasos[] = {
    {"TextAtTheEnd", "Endereço IP inválido: 10.0.0.300", "Endereço IP inválido: %s", "Invalid IP address: %s",
     "Invalid IP address: 10.0.0.300"},
    {"SeveralNumbers", "Erro upload arquivo 'A' pedaço 7 (esperado 6).", "Erro upload arquivo '%s' pedaço %d (esperado %d).",
     "Upload error, file '%s' piece %d (expected %d).", "Upload error, file 'A' piece 7 (expected 6)."},
    {"TextHoldingTheSeparator", "x e depois y e depois z", "%s e depois %s", "%s and then %s", "x and then y e depois z"},
    {"PrecisionAndHex", "Data: 2a-0f", "Data: %.2x-%.2x", "Date: %.2x-%.2x", "Date: 2a-0f"},
    {"NumberRefusesLetters", "Porta abc em uso", "Porta %d em uso", "Port %d in use", nullptr},
    {"NegativeNumber", "Porta -1 em uso", "Porta %d em uso", "Port %d in use", "Port -1 in use"},
    {"EmptyValueRefused", "Endereço IP inválido: ", "Endereço IP inválido: %s", "Invalid IP address: %s", nullptr},
    {"TrailingTextMustMatch", "O valor 5 não cabe em \"X\" (de 0 a 3).!", "O valor %d não cabe em \"%s\" (de 0 a %d).",
     "", nullptr},
    {"PercentSign", "50% feito", "%d%% feito", "%d%% done", "50% done"},
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// nome must have no spaces.
INSTANTIATE_TEST_SUITE_P(Casos, TraducaoPadraoTest, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

TEST(TraducaoPadrao, TellsPatternsFromPlainTexts)
{
    EXPECT_TRUE(TemEspecificador("Porta %d em uso"));
    EXPECT_TRUE(TemEspecificador("%.4x"));
    EXPECT_FALSE(TemEspecificador("100%% certo"));
    EXPECT_FALSE(TemEspecificador("Sem padrão"));
}

}  // namespace
}  // namespace zeda
