/*
 * Turns raw grey frames into GrayImage results by matching the frame's size to one conversion in
 * ConverterQuadroCinza; a size with no conversion of its own is turned or copied depending on its
 * orientation. The conversions share no state: each reads the caller's buffer, gets its result
 * from NewGrayImage and returns it. They differ in how a result pixel finds its source: sampling
 * one pixel, averaging an area through TVisaoLinhas views, or mapping each row through a
 * perspective formula.
 */
#include "protocol/ConversaoQuadro.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "protocol/wire/Codec.h"

namespace zeda {

namespace {

// The 416 x 302 sensor: a half turn with scaling by sampling.
GrayImagePtr meiaVolta(const std::uint8_t* pixels)
{
    constexpr std::int32_t W = 416;
    GrayImagePtr img = NewGrayImage(284, 320, RESOLUCAO_IMAGEM);
    const double s = 402.0 / 284.0;
    for (std::int32_t j = 0; j < 320; ++j) {
        // Multiplying before the integer division keeps the 302/320 scale: j = 0 reads source row
        // 301 and j = 319 reads row 0.
        const std::int32_t linha = 302 * (319 - j) / 320;
        for (std::int32_t l = 0; l < 284; ++l) {
            // Walks backwards over a band that starts at column 7: l = 0 gives 7 + trunc(400.58) =
            // 407 and l = 283 gives 7, so reads stay inside the 416 columns.
            const auto coluna = 7 + static_cast<std::int32_t>(std::trunc((283 - l) * s));
            img->Rows[j][l] = pixels[linha * W + coluna];
        }
    }
    return img;
}

// Rows reversed, then the whole frame area-averaged.
GrayImagePtr invertidaReduzida(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura,
                               std::int32_t alturaResultado)
{
    GrayImagePtr img = NewGrayImage(LarguraReduzida(largura), alturaResultado, RESOLUCAO_IMAGEM);
    // The view only reads through its row addresses.
    const TVisaoLinhas origem = VisaoBuffer(const_cast<std::uint8_t*>(pixels), largura, altura, true);
    ReduzirPorArea(origem, VisaoImagem(*img));
    return img;
}

// The 546 x 464 sensor: a 2 x 2 filter that also mirrors the rows
// left-to-right, then the inner region area-averaged.
GrayImagePtr filtroEspelho(const std::uint8_t* f)
{
    constexpr std::int32_t W = 546;
    constexpr std::int32_t H = 464;
    std::vector<std::uint8_t> g(static_cast<std::size_t>(W) * H, 0);
    auto px = [&](std::int32_t r, std::int32_t c) { return static_cast<int>(f[r * W + c]); };
    // Centre, the sum of left and right, of up and down, and of the diagonals.
    struct Viz {
        int x, lr, ud, s;
    };
    auto viz = [&](std::int32_t r, std::int32_t c) {
        return Viz{px(r, c), px(r, c - 1) + px(r, c + 1), px(r - 1, c) + px(r + 1, c),
                   px(r - 1, c - 1) + px(r - 1, c + 1) + px(r + 1, c - 1) + px(r + 1, c + 1)};
    };
    // The weights below add up to 144, 146, 143 and 144 while the shift divides by 128, so a flat
    // area of 100 becomes 112, 114, 111 and 112. Sums of bright areas pass 255 after the shift,
    // hence the limit before storing.
    auto poe = [&](std::int32_t r, std::int32_t c, int soma) { g[r * W + c] = LimitarByte(soma >> 7); };
    // Each step handles a 2 x 2 cell whose four positions have their own weights. Starting at 1
    // and ending at row 462 and column 544 keeps the neighbours read by viz inside the frame.
    for (std::int32_t r = 1; r < H - 1; r += 2) {
        for (std::int32_t c = 1; c < W - 1; c += 2) {
            const Viz a = viz(r, c);
            poe(r, W - c, 9 * a.s + 33 * a.lr + 2 * a.ud + 38 * a.x);
            const Viz b = viz(r, c + 1);
            poe(r, W - c - 1, 1 * b.s + 19 * (b.lr + b.ud) + 66 * b.x);
            const Viz d = viz(r + 1, c);
            poe(r + 1, W - c, 16 * d.s + 19 * (d.lr + d.ud) + 3 * d.x);
            const Viz e = viz(r + 1, c + 1);
            poe(r + 1, W - c - 1, 9 * e.s + 2 * e.lr + 33 * e.ud + 38 * e.x);
        }
    }
    GrayImagePtr img = NewGrayImage(302, 368, RESOLUCAO_IMAGEM);
    const TVisaoLinhas todo = VisaoBuffer(g.data(), W, H);
    ReduzirPorArea(SubVisao(todo, 1, 1, W - 2, H - 2), VisaoImagem(*img));
    return img;
}

// The 576 x 444 sensor sees the finger through a trapezoid: each result row
// takes a wider span of source columns the further down it lies. Spans that
// reach past the frame's right edge take only the columns inside it.
GrayImagePtr trapezio(const std::uint8_t* pixels)
{
    constexpr std::int32_t LARGURA = 270;
    constexpr std::int32_t ALTURA = 295;
    const double W = 576;
    const double H = 444;
    GrayImagePtr img = NewGrayImage(std::max(LARGURA, 232), ALTURA, RESOLUCAO_IMAGEM);
    const TVisaoLinhas origem = VisaoBuffer(const_cast<std::uint8_t*>(pixels), 576, 444);
    const double g = LARGURA / W;
    const double h = W * g / 232;
    const double l = (h - 1) / H;
    const double mm = H * l * LARGURA / (W * ALTURA);
    // Chosen so that i = ALTURA maps exactly to source row H: o - mm * ALTURA reduces to ALTURA /
    // H. Source rows per result row grow from about 1.35 at the top to 1.68 at the bottom.
    const double o = (H * mm + 1) * ALTURA / H;
    const double r = 16.5 * h / H;
    for (std::int32_t i = 0; i < ALTURA; ++i) {
        const double u = i / (o - mm * i);
        const double e = (i + 1) / (o - mm * (i + 1));
        if (u >= H) break;
        const double v = 1 + l * u;
        // Source columns per result column: 576/270 = 2.13 at the top, nearing 576/232 = 2.48 at
        // the bottom, where the frame fills only about 232 columns.
        const double C = v / g;
        // Left edge of the frame in result columns, moving from 0 in the first row to nearly 16.5
        // in the last.
        const double w = r * u / v;
        const auto B = static_cast<std::int32_t>(std::trunc(w));
        auto& linha = img->Rows[i];
        // Columns outside the trapezoid stay white. In the last row only columns 16 to 248 are
        // computed.
        std::fill(linha.begin(), linha.end(), 255);
        for (std::int32_t p = std::max(B, 0); p < LARGURA; ++p) {
            const double F = (p - w) * C;
            if (F > W) break;
            linha[p] = MediaArea(origem, u, e, F, (p + 1 - w) * C);
        }
    }
    return img;
}

GrayImagePtr copia(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura)
{
    GrayImagePtr img = NewGrayImage(largura, altura, RESOLUCAO_IMAGEM);
    for (std::int32_t y = 0; y < altura; ++y)
        std::copy_n(pixels + static_cast<std::size_t>(y) * largura, largura, img->Rows[y].begin());
    return img;
}

}  // namespace

std::int32_t LarguraReduzida(std::int32_t largura)
{
    // Rounds to the nearest integer under the current rounding mode: 421 gives 258 and 505 gives
    // 310.
    return static_cast<std::int32_t>(std::nearbyint(largura * 0.76 * 500 / 620));
}

GrayImagePtr GirarQuadroCinza(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura)
{
    GrayImagePtr img = NewGrayImage(altura, largura, RESOLUCAO_IMAGEM);
    for (std::int32_t y = 0; y < altura; ++y) {
        for (std::int32_t x = 0; x < largura; ++x)
            img->Rows[x][altura - 1 - y] = pixels[static_cast<std::size_t>(y) * largura + x];
    }
    return img;
}

GrayImagePtr ConverterQuadroCinza(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura)
{
    // The sizes with their own conversion are wider than tall, so these tests must come before the
    // altura < largura one, which would otherwise take them as plain quarter turns.
    if (largura == 416 && altura == 302) return meiaVolta(pixels);
    if (largura >= 421 && largura <= 441 && altura == 380) return invertidaReduzida(pixels, largura, altura, 322);
    if (largura == 505 && altura == 420) return invertidaReduzida(pixels, largura, altura, 356);
    if (largura == 546 && altura == 464) return filtroEspelho(pixels);
    if (largura == 576 && altura == 444) return trapezio(pixels);
    if (altura < largura) return GirarQuadroCinza(pixels, largura, altura);
    // Square and upright frames arrive here and keep their size and orientation.
    return copia(pixels, largura, altura);
}

}  // namespace zeda
