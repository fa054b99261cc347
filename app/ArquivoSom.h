#pragma once

// Reads a WAV file into the 8-bit samples the devices play, as the tests
// window's sound page does: a fixed 46-byte header whose 16-bit
// little-endian value at offset 34 is the bits per sample, then the samples.
// With 8 bits the samples go as they are; with any other value each 16-bit
// little-endian sample gives its high-order byte (an odd last byte is
// dropped). The header's other fields (format, channels, rate) are not
// checked. zeda-cli and the sound page share it.
//
// Pure functions; any thread.

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>

#include "protocol/wire/Codec.h"

namespace zeda {

inline constexpr std::size_t WAV_CABECALHO = 46;
inline constexpr std::size_t WAV_POS_BITS = 34;

// A file that cannot be opened or read, or is shorter than its header; the
// message names the file.
class EArquivoSom : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SomWav {
    std::uint16_t BitsPorAmostra = 0;
    Bytes Amostras;  // what goes to the device
};

// `nome` names the source in the messages.
SomWav LerSomWav(std::istream& origem, const std::string& nome);
SomWav LerSomWav(const std::string& caminho);

}  // namespace zeda
