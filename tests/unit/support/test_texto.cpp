#include "support/Texto.h"

#include <gtest/gtest.h>

#include <string>

namespace zeda {
namespace {

struct TokenCase {
    const char* texto;
    const char* separador;
    const char* token;
    const char* resto;
};

TEST(ProximoToken, CutsOneTokenAndLeavesTheRest)
{
    const TokenCase cases[] = {
        {"a,b", ",", "a", "b"},
        {"\"x,y\",1", ",", "x,y", "1"},       // separator inside quotes
        {"\"x,y\"", ",", "x,y", ""},          // quoted, nothing after
        {"\"x,y", ",", "", "y"},              // unclosed quote: first separator, then
        {"\"xy", ",", "x", ""},               // TirarAspas drops both ends anyway
        {" \"x,y\",1", ",", "\"x", "y\",1"},  // quotes count only at the start
        {"  abc  ", ",", "abc", ""},          // no separator: whole text trimmed
        {" a , b ", ",", "a", " b "},         // only the token is trimmed
        {",b", ",", "", "b"},                 // empty first field
        {"a,,b", ",", "a", ",b"},
        {"", ",", "", ""},
        {"1:2=10.0.0.1,0", "=", "1:2", "10.0.0.1,0"},  // multi-character text, other separator
        {"a<>b<>c", "<>", "a", "b<>c"},                // separator longer than one character
        {"\"x\"abc,d", ",", "x\"ab", "d"},             // text after the closing quote stays in the token
        {"\"x\"ab", ",", "x", "b"},                    // no separator after the quote
    };
    for (const TokenCase& c : cases) {
        std::string texto = c.texto;
        EXPECT_EQ(ProximoToken(texto, c.separador), c.token) << "text: " << c.texto;
        EXPECT_EQ(texto, c.resto) << "text: " << c.texto;
    }
}

TEST(ProximoToken, ReadsEveryFieldOfAList)
{
    std::string texto = "5600,\"C:\\a,b\",,7";
    std::vector<std::string> tokens;
    while (!texto.empty())
        tokens.push_back(ProximoToken(texto, ","));
    EXPECT_EQ(tokens, (std::vector<std::string>{"5600", "C:\\a,b", "", "7"}));
}

TEST(TirarAspas, Table)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\"", "\""},  // one character stays as is
        {" ", " "},
        {"\"abc\"", "abc"},
        {"\"abc", "ab"},  // the last character goes whatever it is
        {"\"\"", ""},
        {" \t abc \r\n", "abc"},
        {" \"abc\" ", "\"abc\""},  // not starting with a quote: trimmed only
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TirarAspas(in), out) << "text: [" << in << "]";
}

TEST(RemoverAcentos, FoldsLatin1LettersAndMasksTheRest)
{
    EXPECT_EQ(RemoverAcentos("A\xE7\xE3o"), "Acao");
    EXPECT_EQ(RemoverAcentos("\xB5"), "?");  // micro sign
    EXPECT_EQ(RemoverAcentos("\xAA\xBA\xFF\xDD\xD8\xF8\xC5"), "aoyYOoA");
    EXPECT_EQ(RemoverAcentos("\x80\xA0\xD7\xDF\xFE"), "?????");
    EXPECT_EQ(RemoverAcentos("plain 123 ~"), "plain 123 ~");
    EXPECT_EQ(RemoverAcentos(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(RemoverAcentos, EveryGroupFoldsToItsFirstLetter)
{
    const std::pair<char, const char*> groups[] = {
        {'a', "\xE1\xE0\xE2\xE4\xE3\xE5\xAA"},
        {'e', "\xE9\xE8\xEA\xEB"},
        {'i', "\xED\xEC\xEE\xEF"},
        {'o', "\xF3\xF2\xF4\xF6\xF5\xF8\xBA"},
        {'u', "\xFA\xF9\xFB\xFC"},
        {'c', "\xE7"},
        {'n', "\xF1"},
        {'y', "\xFD\xFF"},
        {'A', "\xC1\xC0\xC2\xC4\xC3\xC5"},
        {'E', "\xC9\xC8\xCA\xCB"},
        {'I', "\xCD\xCC\xCE\xCF"},
        {'O', "\xD3\xD2\xD4\xD6\xD5\xD8"},
        {'U', "\xDA\xD9\xDB\xDC"},
        {'C', "\xC7"},
        {'N', "\xD1"},
        {'Y', "\xDD"},
    };
    for (const auto& [letter, bytes] : groups) {
        const std::string in = bytes;
        EXPECT_EQ(RemoverAcentos(in), std::string(in.size(), letter)) << letter;
    }
}

TEST(Latin1Utf8, ConvertsBothWays)
{
    EXPECT_EQ(Latin1ParaUtf8("A\xE7\xE3o \xB5\xFF"), "Ação µÿ");
    EXPECT_EQ(Utf8ParaLatin1("Ação µÿ"), "A\xE7\xE3o \xB5\xFF");
    EXPECT_EQ(Utf8ParaLatin1("€ x 😀"), "? x ?");  // outside Latin-1
    EXPECT_EQ(Utf8ParaLatin1("a\xC3"), "a?");     // cut sequence
    EXPECT_EQ(Utf8ParaLatin1("\xC3(b"), "?(b");   // bad continuation
    EXPECT_EQ(Utf8ParaLatin1("\xC0\xAF"), "??");  // overlong "/"
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ParaLatin1(Latin1ParaUtf8(all)), all);
}

TEST(FormatarDataHora, StandardTextOrEmptyForZero)
{
    EXPECT_EQ(FormatarDataHora(DataHora{}), "");
    EXPECT_EQ(FormatarDataHora(DataHora{2024, 3, 5, 7, 8, 9, 4}), "2024-03-05 07:08:09");
    EXPECT_EQ(FormatarDataHora(DataHora{2000, 1, 2, 0, 0, 0, 0}), "2000-01-02 00:00:00");
}

TEST(FormatarPadraoDataHora, PatternLetters)
{
    const DataHora valor{2024, 3, 5, 7, 8, 9, 4};
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-mm-dd hh:mm:ss", "2024-03-05 07:08:09"},  // mm after hh: minutes
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 07:08:09.004"},
        {"yy/m/d h:n:s z", "24/3/5 7:8:9 4"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"hh'h'mm", "07h08"},      // a literal does not break the hour rule
        {"hh ss mm", "07 09 03"},  // another letter does
        {"'yyyy' \"mm\" mm", "yyyy mm 03"},
        {"YYYY-MM-DD HH:NN", "2024-03-05 07:08"},
        {"[x]", "[x]"},
    };
    for (const auto& [pattern, out] : cases)
        EXPECT_EQ(FormatarPadraoDataHora(pattern, valor), out) << pattern;
}

}  // namespace
}  // namespace zeda
