/*
 * Creates grey images, writes them as BMP and shrinks or enlarges them by area average. The
 * resampling code does not work on images directly but on views, lists of row addresses that can
 * stand for an image, a raw buffer or a rectangle of another view. ReduzirPorArea maps each
 * destination pixel to a source rectangle, MediaArea averages that rectangle, and pesos supplies
 * the weights along each axis. Views own no pixels, so the storage behind them must outlive them
 * and must not be reallocated meanwhile.
 */
#include "support/GrayImage.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace zeda {

namespace {

// The pixels start after the file header (14 bytes), the info header (40) and 256 palette entries
// of 4 bytes: offset 1078.
constexpr std::uint32_t INICIO_PIXELS = 14 + 40 + 256 * 4;
constexpr std::int32_t PIXELS_POR_METRO = 2834;

// BMP fields are little-endian; shifting the bytes out gives that order whatever the host's own
// is.
void u16(std::ostream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void u32(std::ostream& out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

// Weights of the source lines covering [inicio, fim) along one axis, passed to
// `f(line, weight)` in order.
template <typename F> void pesos(double inicio, double fim, F f)
{
    // Written as a negation so that a NaN bound also ends here, before the conversions to integer.
    if (!(fim > inicio)) return;
    const double primeira = std::trunc(inicio);
    const double ultima = std::trunc(fim);
    // The minimum matters when the span ends inside its first line: 2.25 to 2.5 weighs 0.25, not
    // 0.75.
    f(static_cast<std::int64_t>(primeira), std::min(fim - inicio, 1.0 - (inicio - primeira)));
    for (auto k = static_cast<std::int64_t>(primeira) + 1; static_cast<double>(k) < fim; ++k)
        f(k, static_cast<double>(k) == ultima ? fim - ultima : 1.0);
}

}  // namespace

GrayImagePtr NewGrayImage(std::int32_t width, std::int32_t height, std::int32_t resolution)
{
    auto image = std::make_unique<TGrayImage>();
    // Negative sizes are cut to 0 before the casts below, which would turn them into huge counts.
    image->Width = std::max(width, 0);
    image->Height = std::max(height, 0);
    image->Resolution = resolution;
    image->Rows.assign(static_cast<std::size_t>(image->Height),
                       std::vector<std::uint8_t>(static_cast<std::size_t>(image->Width), 0));
    return image;
}

void FreeGrayImage(GrayImagePtr& image)
{
    image.reset();
}

// Rows must hold at least Height rows of at least Width bytes, because the loop goes by those two
// fields and not by the vector sizes.
void SaveGrayImageBmp(const TGrayImage& image, std::ostream& out)
{
    const std::uint32_t largura = static_cast<std::uint32_t>(std::max(image.Width, 0));
    const std::uint32_t altura = static_cast<std::uint32_t>(std::max(image.Height, 0));
    // Rounds the row length up to a multiple of 4: a width of 5 gives 8 bytes, 3 of them padding.
    const std::uint32_t passo = (largura + 3) / 4 * 4;
    out.write("BM", 2);
    u32(out, passo * altura + INICIO_PIXELS);
    u32(out, 0);
    u32(out, INICIO_PIXELS);
    u32(out, 40);
    u32(out, largura);
    u32(out, altura);
    u16(out, 1);
    u16(out, 8);
    u32(out, 0);
    u32(out, passo * altura);
    u32(out, PIXELS_POR_METRO);
    u32(out, PIXELS_POR_METRO);
    u32(out, 0);
    u32(out, 0);
    // Entry i is the grey level i in all three colours, so pixel bytes can be written unconverted
    // as palette indexes.
    for (unsigned i = 0; i < 256; ++i) {
        const char entrada[4] = {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
        out.write(entrada, 4);
    }
    const std::vector<char> enchimento(passo - largura, 0);
    // A positive height in the header means bottom-up rows, hence the last row first. Testing
    // before decrementing lets the unsigned counter end at 0 and skips an empty image.
    for (std::uint32_t i = altura; i-- > 0;) {
        out.write(reinterpret_cast<const char*>(image.Rows[i].data()), largura);
        out.write(enchimento.data(), static_cast<std::streamsize>(enchimento.size()));
    }
}

TVisaoLinhas VisaoImagem(TGrayImage& image)
{
    TVisaoLinhas v;
    v.Largura = image.Width;
    for (auto& linha : image.Rows)
        v.Linhas.push_back(linha.data());
    return v;
}

TVisaoLinhas VisaoBuffer(std::uint8_t* pixels, std::int32_t largura, std::int32_t altura, bool invertida)
{
    TVisaoLinhas v;
    v.Largura = largura;
    v.Linhas.reserve(static_cast<std::size_t>(std::max(altura, 0)));
    for (std::int32_t i = 0; i < altura; ++i) {
        // With 3 rows and invertida set, view row 0 is buffer row 2. Rows lie largura bytes apart,
        // with no padding between them.
        const std::int32_t linha = invertida ? altura - 1 - i : i;
        v.Linhas.push_back(pixels + static_cast<std::size_t>(linha) * static_cast<std::size_t>(largura));
    }
    return v;
}

// The new view addresses the same pixels, so writes through it show in the original. The caller
// keeps the rectangle inside visao; it is not checked here.
TVisaoLinhas SubVisao(const TVisaoLinhas& visao, std::int32_t linha, std::int32_t coluna, std::int32_t largura,
                      std::int32_t altura)
{
    TVisaoLinhas v;
    v.Largura = largura;
    for (std::int32_t i = 0; i < altura; ++i)
        v.Linhas.push_back(visao.Linhas[static_cast<std::size_t>(linha + i)] + coluna);
    return v;
}

std::uint8_t MediaArea(const TVisaoLinhas& origem, double y0, double y1, double x0, double x1)
{
    double soma = 0;
    double total = 0;
    const std::int64_t altura = origem.Altura();
    const std::int64_t largura = origem.Largura;
    pesos(y0, y1, [&](std::int64_t y, double py) {
        if (y < 0 || y >= altura) return;
        const std::uint8_t* linha = origem.Linhas[static_cast<std::size_t>(y)];
        pesos(x0, x1, [&](std::int64_t x, double px) {
            if (x < 0 || x >= largura) return;
            soma += py * px * linha[x];
            // Only weights inside the view are summed, so a rectangle reaching over the edge is
            // averaged over its inner part and not darkened.
            total += py * px;
        });
    });
    if (total <= 0) return 0;
    // Rounding errors in the two sums could lift the quotient of an all-white area slightly above
    // 255, which would not fit the byte.
    const double media = std::min(soma / total, 255.0);
    return static_cast<std::uint8_t>(std::nearbyint(media));
}

// The views must not share pixels, or values already written would enter later averages. From 10
// columns to 4 the step is 2.5, so column 1 covers 2.5 to 5: half of source column 2 and all of 3
// and 4.
void ReduzirPorArea(const TVisaoLinhas& origem, const TVisaoLinhas& destino)
{
    const double sw = origem.Largura;
    const double sh = origem.Altura();
    const double dw = destino.Largura;
    const double dh = destino.Altura();
    if (dw <= 0 || dh <= 0) return;
    const double passoX = sw / dw;
    for (std::int32_t i = 0; i < destino.Altura(); ++i) {
        const double y0 = sh * i / dh;
        const double y1 = sh * (i + 1) / dh;
        for (std::int32_t j = 0; j < destino.Largura; ++j)
            destino(i, j) = MediaArea(origem, y0, y1, passoX * j, passoX * (j + 1));
    }
}

}  // namespace zeda
