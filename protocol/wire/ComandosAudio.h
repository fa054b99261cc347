#pragma once

// The audio stream's datagrams as both ends see them: the console's start,
// piece and end commands (formats 7, 8 and 9, to the device's port 5547) and
// the device's piece requests (subtype 13, to the console's command port).
// The console builds its commands as TComandoVTR1; this header gives the
// values they carry and the device side's reading and writing, shared by the
// simulator and the tests. Reentrant.

#include <cstdint>
#include <optional>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"

namespace zeda {

inline constexpr std::uint8_t FORMATO_AUDIO_INICIO = 7;
inline constexpr std::uint8_t FORMATO_AUDIO_PEDACO = 8;
inline constexpr std::uint8_t FORMATO_AUDIO_FIM = 9;
// Code of the start and piece commands and of the device's requests.
inline constexpr std::uint16_t CODIGO_AUDIO = 1;
inline constexpr std::uint16_t CODIGO_AUDIO_FIM = 2;
// 8-bit mono samples at 11025 Hz, streamed in pieces of 512 bytes.
inline constexpr std::uint16_t AUDIO_TAXA = 11025;
inline constexpr std::uint8_t AUDIO_CANAIS = 1;
inline constexpr std::uint8_t AUDIO_BITS = 8;
inline constexpr std::uint16_t AUDIO_TAMANHO_PEDACO = 512;
// The sound bytes start here in start and piece commands.
inline constexpr std::size_t AUDIO_INICIO_DADOS = 34;

// One console audio command, opened and read on the device side.
struct ComandoAudio {
    std::uint16_t Subtipo = 0;  // SUB_AUDIO_INICIO, SUB_AUDIO_PEDACO or SUB_AUDIO_FIM
    std::uint64_t Pacote = 0;
    std::uint64_t Sequencia = 0;
    std::uint16_t Codigo = 0;
    std::uint32_t Numero = 0;  // audio number (start and piece)
    std::uint32_t Pedaco = 0;  // piece number (piece)
    std::uint16_t Taxa = 0;    // start: sample rate, channels, bits, piece size
    std::uint8_t Canais = 0;
    std::uint8_t Bits = 0;
    std::uint16_t TamanhoPedaco = 0;
    Bytes Dados;  // the sound bytes (start and piece)
};

// Opens a datagram that reached a device's audio port: start and piece
// commands under the default key (the stream cipher over the sound bytes), the
// end command under the device's own key. Nothing for a datagram that is none
// of them or too short for its fields.
std::optional<ComandoAudio> AbrirComandoAudio(ByteSpan datagrama, const TDateFormatBuilder& chaveEquipamento);

// A device's request for piece `pedaco` of sound `numero`, sealed with the
// device's key (`ruido` trailing noise bytes). The console ignores the audio
// number; devices put it there.
Bytes PedidoAudio(std::uint64_t identificador, std::uint32_t numero, std::uint32_t pedaco,
                  const TDateFormatBuilder& chaveEquipamento, std::size_t ruido = 0);

}  // namespace zeda
