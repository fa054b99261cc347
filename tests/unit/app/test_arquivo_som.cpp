// WAV files read as the sound page reads them: 8-bit samples as they are,
// other depths by the high byte of each 16-bit sample, and the files that are
// no sound at all.

#include "app/ArquivoSom.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeda {
namespace {

// A 46-byte header with `bits` at offset 34, then `dados`.
std::string wav(std::uint16_t bits, const Bytes& dados)
{
    std::string s(WAV_CABECALHO, 'h');
    s[WAV_POS_BITS] = static_cast<char>(bits & 0xFF);
    s[WAV_POS_BITS + 1] = static_cast<char>(bits >> 8);
    s.append(dados.begin(), dados.end());
    return s;
}

struct CasoWav {
    const char* nome;
    std::uint16_t bits;
    Bytes dados;
    Bytes esperado;
};

void PrintTo(const CasoWav& caso, std::ostream* os)
{
    *os << caso.nome;
}

class LeituraWav : public ::testing::TestWithParam<CasoWav> {};

TEST_P(LeituraWav, EntregaAsAmostrasDeOitoBits)
{
    const CasoWav& c = GetParam();
    std::istringstream origem(wav(c.bits, c.dados));
    const SomWav som = LerSomWav(origem, "x.wav");
    EXPECT_EQ(som.BitsPorAmostra, c.bits);
    EXPECT_EQ(som.Amostras, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraWav,
    ::testing::Values(CasoWav{"OitoBitsComoEstao", 8, {0x80, 0x00, 0xFF, 0x7F, 0x01}, {0x80, 0x00, 0xFF, 0x7F, 0x01}},
                      // 46 + 10 bytes: the high bytes of its 5 samples.
                      CasoWav{"DezesseisBitsByteAlto",
                              16,
                              {0x01, 0x80, 0x02, 0x7F, 0x03, 0x00, 0x04, 0xFF, 0x05, 0x10},
                              {0x80, 0x7F, 0x00, 0xFF, 0x10}},
                      CasoWav{"UltimoByteImparDescartado", 16, {0x01, 0x80, 0x02}, {0x80}},
                      // Any depth but 8 is read as 16-bit samples.
                      CasoWav{"OutraProfundidade", 24, {0xAA, 0xBB, 0xCC, 0xDD}, {0xBB, 0xDD}},
                      CasoWav{"SoCabecalho", 8, {}, {}}),
    [](const ::testing::TestParamInfo<CasoWav>& info) { return std::string(info.param.nome); });

TEST(LeituraWavInvalida, ArquivoMenorQueOCabecalhoOuAusenteENomeado)
{
    std::istringstream curto(std::string(WAV_CABECALHO - 1, 'h'));
    try {
        LerSomWav(curto, "curto.wav");
        FAIL() << "a file shorter than its header was read";
    } catch (const EArquivoSom& e) {
        EXPECT_STREQ(e.what(), "Arquivo de som inválido (menor que o cabeçalho de 46 bytes): curto.wav");
    }
    try {
        LerSomWav("/nonexistent/zeda/M13.wav");
        FAIL() << "a missing file was read";
    } catch (const EArquivoSom& e) {
        EXPECT_STREQ(e.what(), "Erro abrindo arquivo: /nonexistent/zeda/M13.wav");
    }
}

}  // namespace
}  // namespace zeda
