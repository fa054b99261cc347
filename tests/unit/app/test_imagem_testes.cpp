// The tests window's pictures: the quarter turn of a grey image and the JPEG
// decoding that keeps a damaged frame out.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "app/ImagemTestes.h"

namespace zeda {
namespace {

// Every pixel a different value: row r, column c holds r * 16 + c.
TGrayImage numerada(std::int32_t largura, std::int32_t altura)
{
    GrayImagePtr img = NewGrayImage(largura, altura, 500);
    for (std::int32_t r = 0; r < altura; ++r)
        for (std::int32_t c = 0; c < largura; ++c)
            img->Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(r * 16 + c);
    return *img;
}

TEST(GirarNoventaGraus, AQuarterTurnCounterClockwise)
{
    const TGrayImage img = numerada(3, 2);  // rows {0,1,2} and {16,17,18}
    const TGrayImage g = GirarNoventaGraus(img);
    ASSERT_EQ(g.Width, 2);
    ASSERT_EQ(g.Height, 3);
    EXPECT_EQ(g.Resolution, 500);
    // The right column becomes the top row; the top-right pixel the top left.
    const TByteGrid esperado = {{2, 18}, {1, 17}, {0, 16}};
    EXPECT_EQ(g.Rows, esperado);
}

TEST(GirarNoventaGraus, FourTurnsGiveTheImageBack)
{
    const TGrayImage img = numerada(5, 3);
    EXPECT_EQ(GirarNoventaGraus(GirarNoventaGraus(GirarNoventaGraus(GirarNoventaGraus(img)))).Rows, img.Rows);
}

// A baseline JPEG of a picture whose left half is red and right half blue.
Bytes jpegMeioAMeio(int largura, int altura)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr erro{};
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &buffer, &tamanho);
    c.image_width = static_cast<JDIMENSION>(largura);
    c.image_height = static_cast<JDIMENSION>(altura);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> linha(static_cast<std::size_t>(largura) * 3);
    for (int x = 0; x < largura; ++x) {
        linha[static_cast<std::size_t>(x) * 3] = x < largura / 2 ? 255 : 0;
        linha[static_cast<std::size_t>(x) * 3 + 2] = x < largura / 2 ? 0 : 255;
    }
    for (int y = 0; y < altura; ++y) {
        JSAMPROW p = linha.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    Bytes saida(buffer, buffer + tamanho);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return saida;
}

TEST(DecodificarJpeg, ASoundPictureComesOutWithItsSizeAndColours)
{
    const Bytes jpeg = jpegMeioAMeio(64, 48);
    const auto img = DecodificarJpeg(jpeg);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->Largura, 64);
    EXPECT_EQ(img->Altura, 48);
    ASSERT_EQ(img->Pixels.size(), 64u * 48u * 3u);
    const auto pixel = [&](int x, int y, int canal) { return int{img->Pixels[(y * 64u + x) * 3u + canal]}; };
    EXPECT_GT(pixel(2, 40, 0), 200);
    EXPECT_LT(pixel(2, 40, 2), 60);
    EXPECT_LT(pixel(60, 5, 0), 60);
    EXPECT_GT(pixel(60, 5, 2), 200);
}

TEST(DecodificarJpeg, DamagedBuffersAreRefused)
{
    const Bytes bom = jpegMeioAMeio(64, 48);
    Bytes cortado(bom.begin(), bom.begin() + static_cast<std::ptrdiff_t>(bom.size() / 2));
    Bytes semInicio(bom.begin() + 2, bom.end());
    Bytes lixo(bom.size(), 0x5A);
    // A forged header asking for a picture wider than any camera's.
    Bytes largo = bom;
    for (std::size_t i = 0; i + 8 < largo.size(); ++i) {
        if (largo[i] == 0xFF && largo[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            largo[i + 7] = 0xFF;
            largo[i + 8] = 0xFF;
            break;
        }
    }
    const std::vector<std::pair<std::string, Bytes>> casos = {
        {"empty", {}},        {"cut in half", cortado}, {"no start marker", semInicio},
        {"not a JPEG", lixo}, {"65535 wide", largo},
    };
    for (const auto& [nome, buffer] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(DecodificarJpeg(buffer).has_value());
    }
}

}  // namespace
}  // namespace zeda
