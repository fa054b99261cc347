/*
 * Checks the text side of the configuration page: decoding the CA file, keeping the option grid
 * and the editor lines in step, and converting numbers for display. The editor lines are the
 * master copy. Grid rows are derived from them, and a grid edit changes the lines in place, so
 * comments and unrelated options survive.
 */
#include "app/PaginaConfiguracao.h"

#include <gtest/gtest.h>

namespace zeda {
namespace {

using namespace std::string_literals;

TEST(ArquivoCA, DecodesMarksAndRepairsBadBytes)
{
    struct Caso {
        std::string bytes;
        std::string texto;
    };
    // A byte order mark selects the encoding and is removed. Each bad byte becomes its own "?", so
    // a sequence cut after two bytes gives two, and a valid byte after a broken lead is kept. Rows
    // with NUL bytes need the s suffix, or the string would end there.
    const Caso casos[] = {
        {"Mode=1\r\nCard=2", "Mode=1\r\nCard=2"},
        {"\xEF\xBB\xBFMode=1", "Mode=1"},
        {"A\xE2\x82\xAC" "B", "A\xE2\x82\xAC" "B"},  // A€B
        {"A\xFF" "B", "A?B"},
        {"A\xE2\x82", "A??"},         // a sequence cut short by the end
        {"\xC3" "A", "?A"},            // a lead byte without its continuation
        {"\xFF\xFE" "A\0\xAC\x20"s, "A\xE2\x82\xAC"},  // UTF-16 LE
        {"\xFE\xFF\0A"s, "A"},                          // UTF-16 BE
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(DecodificarArquivoCA(c.bytes), c.texto) << c.bytes;
}

TEST(ArquivoCA, GridRowsFollowTheEditor)
{
    // Both line endings are accepted, and a final newline adds no empty line. Comments and lines
    // with an empty name stay in the editor but give no option. The split is at the first "=", so
    // "Url=a=b" has the value "a=b".
    const std::vector<std::string> linhas = LinhasTexto("# comment\n=x\nMode=1\r\nCard\nUrl=a=b\n");
    EXPECT_EQ(linhas, (std::vector<std::string>{"# comment", "=x", "Mode=1", "Card", "Url=a=b"}));
    EXPECT_EQ(OpcoesDoArquivoCA(linhas),
              (std::vector<OpcaoCA>{{"Mode", "1"}, {"Card", ""}, {"Url", "a=b"}}));
    EXPECT_EQ(JuntarLinhas(LinhasTexto("a\nb")), "a\nb");
}

TEST(ArquivoCA, GridEditsChangeTheEditorLines)
{
    struct Caso {
        const char* nome;
        std::vector<std::string> antes;
        std::string opcao;
        std::string valor;
        bool muda;
        std::vector<std::string> depois;
    };
    // The result says whether the lines changed. An empty value adds no new option, yet it does
    // turn an existing "Card" into "Card=", because the whole line is compared and not just the
    // value.
    const Caso casos[] = {
        {"new name goes to the end", {"Mode=1"}, "Card", "2", true, {"Mode=1", "Card=2"}},
        {"an empty new value adds nothing", {"Mode=1"}, "Card", "", false, {"Mode=1"}},
        {"a different value replaces the line", {"Mode=1", "Card=2"}, "Mode", "0", true, {"Mode=0", "Card=2"}},
        {"the same value changes nothing", {"Mode=1"}, "Mode", "1", false, {"Mode=1"}},
        {"a comment is not the option", {"#Mode=1"}, "Mode", "3", true, {"#Mode=1", "Mode=3"}},
        {"a line without = gets one", {"Card"}, "Card", "", true, {"Card="}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> linhas = c.antes;
        EXPECT_EQ(DefinirOpcaoCA(linhas, c.opcao, c.valor), c.muda);
        EXPECT_EQ(linhas, c.depois);
    }
    std::vector<std::string> linhas = {"# Mode", "Mode=1", "Card=2"};
    EXPECT_TRUE(RemoverOpcaoCA(linhas, "Mode"));
    EXPECT_EQ(linhas, (std::vector<std::string>{"# Mode", "Card=2"}));
    EXPECT_FALSE(RemoverOpcaoCA(linhas, "Mode"));
}

TEST(PaginaConfiguracao, OptionNamesItemNumbersAndModes)
{
    // Names are separated by NUL and an empty name ends the list, so "X" is not read. The last
    // name may lack its terminator.
    EXPECT_EQ(NomesDeOpcoes("Mode\0Card\0\0X\0"s), (std::vector<std::string>{"Mode", "Card"}));
    EXPECT_EQ(NomesDeOpcoes("Mode"s), (std::vector<std::string>{"Mode"}));
    EXPECT_TRUE(NomesDeOpcoes("\0Mode"s).empty());

    // Only leading digits count. A minus sign is no digit, so "-5" gives -1 like other text
    // without a number.
    EXPECT_EQ(NumeroDoItem("07 - Tempo de relé"), 7);
    EXPECT_EQ(NumeroDoItem("12"), 12);
    EXPECT_EQ(NumeroDoItem("abc"), -1);
    EXPECT_EQ(NumeroDoItem(""), -1);
    EXPECT_EQ(NumeroDoItem("-5"), -1);

    // The bits above the low twelve choose the mode: 0 is off-line, 1 is on-line, and 2 falls into
    // the remaining case.
    EXPECT_EQ(ModoDoStatus(0x0FFF), ModoOperacaoAtual::OffLine);
    EXPECT_EQ(ModoDoStatus(0x1000), ModoOperacaoAtual::OnLine);
    EXPECT_EQ(ModoDoStatus(0x2345), ModoOperacaoAtual::Outro);
}

TEST(PaginaConfiguracao, DecimalAndHexadecimalMirror)
{
    // Hex is padded to four digits but not cut: 70000 gives five. A negative number shows its low
    // 16 bits, so -1 is FFFF. Invalid text gives an empty optional, not an exception.
    EXPECT_EQ(DecimalParaHexa("255"), "00FF");
    EXPECT_EQ(DecimalParaHexa("$1A"), "001A");
    EXPECT_EQ(DecimalParaHexa("-1"), "FFFF");
    EXPECT_EQ(DecimalParaHexa("70000"), "11170");
    EXPECT_FALSE(DecimalParaHexa("12a"));
    EXPECT_FALSE(DecimalParaHexa(""));
    EXPECT_EQ(HexaParaDecimal("00ff"), "255");
    EXPECT_EQ(HexaParaDecimal("FFFF"), "65535");
    EXPECT_FALSE(HexaParaDecimal("G1"));
    EXPECT_FALSE(HexaParaDecimal(""));
}

}  // namespace
}  // namespace zeda
