#include "protocol/ConversaoQuadro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

std::vector<std::uint8_t> quadro(int w, int h, std::uint8_t valor)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, valor);
}

struct Geometria {
    int w, h, larguraResultado, alturaResultado;
};

void PrintTo(const Geometria& g, std::ostream* os)
{
    *os << g.w << "x" << g.h << " -> " << g.larguraResultado << "x" << g.alturaResultado;
}

class ConversaoGeometria : public ::testing::TestWithParam<Geometria> {};

// Every row of the table gives its result size, and a uniform frame stays
// uniform wherever the result reads only frame pixels.
TEST_P(ConversaoGeometria, TamanhoDoResultado)
{
    const Geometria g = GetParam();
    std::vector<std::uint8_t> f = quadro(g.w, g.h, 77);
    GrayImagePtr img = ConverterQuadroCinza(f.data(), g.w, g.h);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width, g.larguraResultado);
    EXPECT_EQ(img->Height, g.alturaResultado);
    EXPECT_EQ(img->Resolution, 500);
    ASSERT_EQ(img->Rows.size(), static_cast<std::size_t>(g.alturaResultado));
    const int meio = g.alturaResultado / 2;
    if (g.w != 546) {
        EXPECT_EQ(img->Rows[meio][g.larguraResultado / 2], 77);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, ConversaoGeometria,
                         ::testing::Values(Geometria{416, 302, 284, 320}, Geometria{421, 380, 258, 322},
                                           Geometria{434, 380, 266, 322}, Geometria{441, 380, 270, 322},
                                           Geometria{505, 420, 310, 356}, Geometria{546, 464, 302, 368},
                                           Geometria{576, 444, 270, 295}, Geometria{640, 480, 480, 640},
                                           Geometria{300, 400, 300, 400}, Geometria{420, 380, 380, 420}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(Conversao, MeiaVoltaAmostraAsColunasEAsLinhasDaFormula)
{
    std::vector<std::uint8_t> f(416 * 302);
    for (int y = 0; y < 302; ++y)
        for (int x = 0; x < 416; ++x)
            f[y * 416 + x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 416, 302);
    // (0, 0): row trunc(302*319/320) = 301, column 7 + trunc(283 * 402/284) = 407.
    EXPECT_EQ(img->Rows[0][0], f[301 * 416 + 407]);
    // (319, 283): row 0, column 7.
    EXPECT_EQ(img->Rows[319][283], f[0 * 416 + 7]);
    // (100, 50): row trunc(302*219/320) = 206, column 7 + trunc(233 * 1.41549...) = 336.
    EXPECT_EQ(img->Rows[100][50], f[206 * 416 + 336]);
}

TEST(Conversao, QuartoDeVoltaHorario)
{
    // 3 wide, 2 high: result 2 wide, 3 high; (x, H-1-y) = frame (y, x).
    const std::vector<std::uint8_t> f = {1, 2, 3, 4, 5, 6};
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 3, 2);
    ASSERT_EQ(img->Width, 2);
    ASSERT_EQ(img->Height, 3);
    EXPECT_EQ(img->Rows[0], (std::vector<std::uint8_t>{4, 1}));
    EXPECT_EQ(img->Rows[1], (std::vector<std::uint8_t>{5, 2}));
    EXPECT_EQ(img->Rows[2], (std::vector<std::uint8_t>{6, 3}));
}

TEST(Conversao, CopiaQuandoMaisAltoQueLargo)
{
    const std::vector<std::uint8_t> f = {1, 2, 3, 4, 5, 6};
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 2, 3);
    EXPECT_EQ(img->Rows[2], (std::vector<std::uint8_t>{5, 6}));
}

TEST(Conversao, SensorDe380LinhasInverteAsLinhas)
{
    // Top half black, bottom half white: the result's top is white.
    std::vector<std::uint8_t> f = quadro(434, 380, 0);
    std::fill(f.begin() + 190 * 434, f.end(), 255);
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 434, 380);
    EXPECT_EQ(img->Rows[10][100], 255);
    EXPECT_EQ(img->Rows[310][100], 0);
}

TEST(Conversao, Filtro546EspelhaEPesaOsVizinhos)
{
    // A uniform 100 frame: the four centres weigh 144, 146, 143 and 144 times
    // 100, shifted right by 7: 112, 114, 111, 112.
    std::vector<std::uint8_t> f = quadro(546, 464, 100);
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 546, 464);
    const std::uint8_t meio = img->Rows[184][151];
    EXPECT_GE(meio, 111);
    EXPECT_LE(meio, 114);
    // The left frame columns go to the right of the result.
    std::vector<std::uint8_t> g = quadro(546, 464, 0);
    for (int y = 0; y < 464; ++y)
        for (int x = 0; x < 100; ++x)
            g[y * 546 + x] = 255;
    GrayImagePtr espelho = ConverterQuadroCinza(g.data(), 546, 464);
    EXPECT_EQ(espelho->Rows[184][10], 0);
    EXPECT_GT(espelho->Rows[184][290], 200);
}

TEST(Conversao, TrapezioMargemBrancaENadaForaDoQuadro)
{
    std::vector<std::uint8_t> f = quadro(576, 444, 0);
    GrayImagePtr img = ConverterQuadroCinza(f.data(), 576, 444);
    // Row 0 starts at column 0 (no margin); the last row starts after a
    // white margin of trunc(w) columns and its far columns run out of the
    // frame (white).
    EXPECT_EQ(img->Rows[0][0], 0);
    EXPECT_EQ(img->Rows[294][0], 255);
    EXPECT_EQ(img->Rows[294][150], 0);
    EXPECT_EQ(img->Rows[294][269], 255);
}

}  // namespace
}  // namespace zeda
