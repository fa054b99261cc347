// The connector's sound transfer: the audio start command that carries the
// first piece, and the answers to the device's requests for the others.

#include <algorithm>
#include <iterator>
#include <utility>

#include "protocol/TConectorVTR1.h"
#include "protocol/wire/ComandosAudio.h"

namespace zeda {

void TConectorVTR1::EnviarSom(std::istream& origem)
{
    Bytes som;
    std::transform(std::istreambuf_iterator<char>(origem), std::istreambuf_iterator<char>(), std::back_inserter(som),
                   [](char c) { return static_cast<std::uint8_t>(c); });
    EnviarSom(ByteSpan(som));
}

void TConectorVTR1::EnviarSom(ByteSpan som)
{
    std::lock_guard<std::mutex> vez(m_somLock);
    const ByteSpan primeiro = som.first(std::min(som.size(), TFilaAudio::TAMANHO_PEDACO));
    std::uint32_t numero = 0;
    {
        std::lock_guard<std::mutex> g(m_audioLock);
        numero = m_estadoSom.Numero + 1;
        m_filaAudio.Carregar(Bytes(som.begin() + static_cast<std::ptrdiff_t>(primeiro.size()), som.end()));
        m_estadoSom = EstadoSom{};
        m_estadoSom.Numero = numero;
        m_estadoSom.Tamanho = som.size();
    }
    auto cmd = std::make_unique<TComandoVTR1>(CODIGO_AUDIO, FORMATO_AUDIO_INICIO);
    cmd->AdicionarDWord(numero);
    cmd->AdicionarWord(AUDIO_TAXA);
    cmd->AdicionarByte(AUDIO_CANAIS);
    cmd->AdicionarByte(AUDIO_BITS);
    cmd->AdicionarWord(AUDIO_TAMANHO_PEDACO);
    cmd->AdicionarWord(0);
    cmd->AdicionarBytes(primeiro);
    Executar(std::move(cmd));
    std::lock_guard<std::mutex> g(m_audioLock);
    if (m_estadoSom.Numero != numero) return;
    ++m_estadoSom.PedacosEnviados;
    m_estadoSom.BytesEnviados += primeiro.size();
}

void TConectorVTR1::AtenderPedidoAudio(RespostaPtr pedido)
{
    try {
        if (!pedido || pedido->Codigo != CODIGO_AUDIO) return;
        pedido->LerU32();  // not used
        const std::uint32_t n = pedido->LerU32();
        pedido.reset();

        // The piece and the audio number it belongs to are taken together: a
        // new sound may be loaded the moment the lock is released.
        Bytes bytes;
        bool achou = false;
        std::uint32_t numero = 0;
        {
            std::lock_guard<std::mutex> g(m_audioLock);
            achou = m_filaAudio.ObterPedaco(n, bytes);
            numero = m_estadoSom.Numero;
        }
        ComandoPtr cmd;
        if (achou) {
            cmd = std::make_unique<TComandoVTR1>(CODIGO_AUDIO, FORMATO_AUDIO_PEDACO);
            cmd->AdicionarDWord(numero);
            cmd->AdicionarDWord(n);
            cmd->AdicionarDWord(0);
            cmd->AdicionarBytes(bytes);
        } else {
            cmd = std::make_unique<TComandoVTR1>(CODIGO_AUDIO_FIM, FORMATO_AUDIO_FIM);
            cmd->AdicionarDWord(1);
            cmd->AdicionarWord(0);
            cmd->AdicionarDWord(0);
        }
        Executar(std::move(cmd));

        std::lock_guard<std::mutex> g(m_audioLock);
        if (m_estadoSom.Numero != numero) return;
        if (achou) {
            ++m_estadoSom.PedacosEnviados;
            m_estadoSom.BytesEnviados += bytes.size();
        } else {
            m_estadoSom.FimEnviado = true;
            m_audioCv.notify_all();
        }
    } catch (const DatagramaDescartado&) {
        // A request cut short names no piece.
    } catch (const EComunicadorVTR1&) {
        // The device asks again for what did not leave.
    }
}

EstadoSom TConectorVTR1::EstadoAudio() const
{
    std::lock_guard<std::mutex> g(m_audioLock);
    return m_estadoSom;
}

bool TConectorVTR1::AguardarFimSom(int ms)
{
    std::unique_lock<std::mutex> g(m_audioLock);
    const std::int64_t ate = m_relogio->AgoraMs() + std::max(ms, 0);
    return m_relogio->EsperarAte(m_audioCv, g, ate, [&] { return m_estadoSom.FimEnviado; });
}

}  // namespace zeda
