#pragma once

// The connector's buffer of the sound being streamed to a device: everything
// after the first 512-byte piece (which travels in the audio start command),
// served piece by piece as the device asks for it. Pieces are numbered from 1;
// piece n holds the sound's bytes n * 512 to n * 512 + 511.
//
// Threads: not synchronised. The connector guards its queue with its audio
// lock, since the caller loads a new sound while the communicator's listener
// thread serves the device's requests.

#include <cstddef>
#include <cstdint>

#include "protocol/wire/ComandosAudio.h"

namespace zeda {

class TFilaAudio {
public:
    static constexpr std::size_t TAMANHO_PEDACO = AUDIO_TAMANHO_PEDACO;

    // Takes the bytes that follow the first piece; the current piece and
    // offset start at 0.
    void Carregar(Bytes som);

    // Piece n: true with min(512, what is left) bytes; false, and finished,
    // when the piece lies beyond the end. Piece 0 would lie before the buffer:
    // it is answered like a piece beyond the end, never read.
    bool ObterPedaco(std::uint32_t n, Bytes& bytes);

    std::size_t Tamanho() const { return m_buffer.size(); }
    std::uint32_t PedacoAtual() const { return m_pedacoAtual; }
    std::uint64_t Deslocamento() const { return m_deslocamento; }
    bool Terminado() const { return m_terminado; }

private:
    Bytes m_buffer;
    std::uint32_t m_pedacoAtual = 0;
    std::uint64_t m_deslocamento = 0;
    bool m_terminado = false;
};

}  // namespace zeda
