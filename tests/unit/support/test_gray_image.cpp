/*
 * Checks the BMP writer byte by byte and the area averaging by hand-computed means. The writer
 * test fills an image through its Rows and then parses the stream it produced. The averaging tests
 * wrap small arrays in a TVisaoLinhas, and the last one reduces a reversed view into an image
 * view.
 */
#include "support/GrayImage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeda {
namespace {

// Joins four bytes in little-endian order, as BMP headers store them. Each char goes through
// uint8_t first, because a signed char of 0x80 or more would sign-extend into the higher bytes.
std::uint32_t u32At(const std::string& s, std::size_t pos)
{
    return static_cast<std::uint8_t>(s[pos]) | static_cast<std::uint8_t>(s[pos + 1]) << 8 |
           static_cast<std::uint8_t>(s[pos + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[pos + 3])) << 24;
}

TEST(GrayImageBmp, FiveWideImageHasStrideEightAndRowsBottomUp)
{
    GrayImagePtr img = NewGrayImage(5, 2, 500);
    for (int x = 0; x < 5; ++x) {
        img->Rows[0][x] = static_cast<std::uint8_t>(10 + x);  // top
        img->Rows[1][x] = static_cast<std::uint8_t>(20 + x);  // bottom
    }
    std::ostringstream out;
    SaveGrayImageBmp(*img, out);
    const std::string s = out.str();

    // 1078 is 14 + 40 header bytes plus 256 palette entries of 4 bytes. The 5-pixel rows are
    // padded to 8, so two rows add 16.
    ASSERT_EQ(s.size(), 1078u + 16u);
    EXPECT_EQ(s.substr(0, 2), "BM");
    EXPECT_EQ(u32At(s, 2), 8u * 2 + 1078);
    EXPECT_EQ(u32At(s, 6), 0u);
    EXPECT_EQ(u32At(s, 10), 1078u);
    EXPECT_EQ(u32At(s, 14), 40u);
    EXPECT_EQ(u32At(s, 18), 5u);
    EXPECT_EQ(u32At(s, 22), 2u);
    EXPECT_EQ(u32At(s, 26), 1u | 8u << 16);  // planes, bits per pixel
    EXPECT_EQ(u32At(s, 30), 0u);
    EXPECT_EQ(u32At(s, 34), 16u);
    EXPECT_EQ(u32At(s, 38), 2834u);
    EXPECT_EQ(u32At(s, 42), 2834u);
    EXPECT_EQ(u32At(s, 46), 0u);
    EXPECT_EQ(u32At(s, 50), 0u);
    // Palette entry i is (i, i, i, 0).
    EXPECT_EQ(u32At(s, 54 + 4 * 0x7F), 0x007F7F7Fu);
    EXPECT_EQ(u32At(s, 54 + 4 * 255), 0x00FFFFFFu);
    // Bottom row first, each followed by three zero bytes.
    EXPECT_EQ(s.substr(1078, 8), std::string("\x14\x15\x16\x17\x18\0\0\0", 8));
    EXPECT_EQ(s.substr(1086, 8), std::string("\x0A\x0B\x0C\x0D\x0E\0\0\0", 8));
}

TEST(GrayImageArea, WeighsPartlyCoveredLinesAndRoundsHalvesToEven)
{
    std::uint8_t px[2][3] = {{0, 100, 200}, {1, 2, 3}};
    const TVisaoLinhas v = VisaoBuffer(&px[0][0], 3, 2);
    // Columns 0.5..2.25 of row 0: weights 0.5, 1, 0.25 -> 150 / 1.75 = 85.7.
    EXPECT_EQ(MediaArea(v, 0, 1, 0.5, 2.25), 86);
    // 1.5 -> 2 and 2.5 -> 2.
    EXPECT_EQ(MediaArea(v, 1, 2, 0, 2), 2);
    EXPECT_EQ(MediaArea(v, 1, 2, 1, 3), 2);
    // Half of row 0 and all of row 1 over column 2: (0.5*200 + 3) / 1.5.
    EXPECT_EQ(MediaArea(v, 0.5, 2, 2, 3), 69);
    // Lines outside the view add no weight; nothing covered gives 0.
    EXPECT_EQ(MediaArea(v, 0, 1, 2, 5), 200);
    EXPECT_EQ(MediaArea(v, 5, 6, 0, 1), 0);
}

TEST(GrayImageArea, ReversedViewAndReductionAveragePairs)
{
    std::uint8_t px[2][4] = {{0, 10, 20, 30}, {100, 110, 120, 130}};
    const TVisaoLinhas invertida = VisaoBuffer(&px[0][0], 4, 2, true);
    EXPECT_EQ(invertida(0, 0), 100);
    GrayImagePtr dst = NewGrayImage(2, 1, 500);
    ReduzirPorArea(invertida, VisaoImagem(*dst));
    // The reversed view puts 100..130 on top. Each 2x2 block gives one pixel: (100 + 110 + 0 + 10)
    // / 4 = 55 and (120 + 130 + 20 + 30) / 4 = 75.
    EXPECT_EQ(dst->Rows[0], (std::vector<std::uint8_t>{55, 75}));
}

}  // namespace
}  // namespace zeda
