/*
 * Turns a piece number into an offset in the loaded sound and copies that slice out. No request
 * depends on the one before, so pieces may be repeated or skipped.
 */
#include "protocol/TFilaAudio.h"

#include <algorithm>
#include <utility>

namespace zeda {

void TFilaAudio::Carregar(Bytes som)
{
    m_buffer = std::move(som);
    m_pedacoAtual = 0;
    m_deslocamento = 0;
    m_terminado = false;
}

bool TFilaAudio::ObterPedaco(std::uint32_t n, Bytes& bytes)
{
    bytes.clear();
    m_pedacoAtual = n;
    // 64-bit arithmetic: a device may ask for any 32-bit piece number.
    m_deslocamento = n == 0 ? 0 : (std::uint64_t{n} - 1) * TAMANHO_PEDACO;
    if (n == 0 || m_deslocamento >= m_buffer.size()) {
        m_terminado = true;
        return false;
    }
    const std::size_t inicio = static_cast<std::size_t>(m_deslocamento);
    // With 1100 bytes loaded, piece 3 starts at 1024 and gets the remaining 76.
    const std::size_t quantos = std::min(TAMANHO_PEDACO, m_buffer.size() - inicio);
    bytes.assign(m_buffer.begin() + static_cast<std::ptrdiff_t>(inicio),
                 m_buffer.begin() + static_cast<std::ptrdiff_t>(inicio + quantos));
    return true;
}

}  // namespace zeda
