#pragma once

// The geometry corrections of grey sensor frames: each sensor's frame size
// picks the conversion that turns its raw frame into an upright 500 dpi
// fingerprint image (a turn, a resampling, a filter or a trapezoid
// correction), and the quarter turn used to save incomplete frames.
//
// Pure functions: any thread.

#include <cstdint>

#include "support/GrayImage.h"

namespace zeda {

inline constexpr std::int32_t RESOLUCAO_IMAGEM = 500;

// The image for a raw grey frame of largura x altura bytes (row after row
// from the top), by the first conversion that matches its size.
GrayImagePtr ConverterQuadroCinza(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura);

// A quarter turn clockwise: result (row x, column altura - 1 - y) = frame (row y, column x).
GrayImagePtr GirarQuadroCinza(const std::uint8_t* pixels, std::int32_t largura, std::int32_t altura);

// Width of the resampled image of the 421..441 x 380 and 505 x 420 sensors.
std::int32_t LarguraReduzida(std::int32_t largura);

}  // namespace zeda
