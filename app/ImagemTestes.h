#pragma once

// The pictures of the hardware tests window, apart from showing them: the
// quarter turn of a grey image and the decoding of a camera's colour frame.
// zeda-cli and the window's image page share them.
//
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/wire/Codec.h"
#include "support/GrayImage.h"

namespace zeda {

// A quarter turn counter-clockwise: a W x H image becomes H x W, the pixel at
// (x, y) taken from column W - 1 - y of row x, so the top-right pixel ends at
// the top left.
TGrayImage GirarNoventaGraus(const TGrayImage& imagem);

// A decoded colour picture: Altura rows of Largura pixels, 3 bytes (red,
// green, blue) each, row 0 at the top.
struct ImagemRgb {
    std::int32_t Largura = 0;
    std::int32_t Altura = 0;
    std::vector<std::uint8_t> Pixels;
};

// Pictures larger than this on either side are refused, so a forged header
// cannot ask for gigabytes.
inline constexpr std::int32_t JPEG_LADO_MAXIMO = 8192;

// Decodes a baseline or progressive JPEG. Nothing for a buffer that is not a
// whole, sound JPEG picture (truncated or damaged data included: the decoder's
// warnings about corrupt data count as failure, so a damaged frame never
// replaces a good one half grey).
std::optional<ImagemRgb> DecodificarJpeg(ByteSpan jpeg);

}  // namespace zeda
