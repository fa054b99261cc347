/*
 * Decodes the header of a received datagram once, in the constructor, and leaves a reader placed
 * on the payload behind it. Which fields are filled depends on the kind and, for PACOTE_SEGURO, on
 * the subtype; TipoComando and Identificador later map those fields to a command format and a
 * matching value. A header that fails to parse ends with Tipo 0.
 */
#include "protocol/wire/TRespostaVTR1.h"

#include "protocol/wire/EComunicadorVTR1.h"

#include <utility>

namespace zeda {

TRespostaVTR1::TRespostaVTR1(Bytes dados, std::string ip) : IP(std::move(ip)), m_dados(std::move(dados))
{
    // Reads the member, because the parameter `dados` has already been moved from.
    Reader r(m_dados);
    try {
        Tipo = r.LerU16();
        switch (Tipo) {
        case PACOTE_RESPOSTA:
        case PACOTE_RESPOSTA_BOOT:
            Codigo = r.LerU16();
            break;
        case PACOTE_SEGURO: {
            Subtipo = r.LerU16();
            std::uint64_t x = r.LerU64();
            switch (Subtipo) {
            case SUB_RESP_SINCRONIZAR:
            case SUB_RESP_SERIE:
                // The device's own first value is not what the command sent.
                Pacote = r.LerU64();
                Codigo = r.LerU16();
                break;
            case SUB_RESP_SEQUENCIA:
                Pacote = x;
                // Read only to step over it; the sequence number lies behind this value.
                r.LerU64();
                Sequencia = r.LerU64();
                Status = r.LerU16();
                break;
            case SUB_NOTIFICACAO:
            case SUB_AUDIO_PEDIDO:
                Pacote = x;
                Sequencia = r.LerU64();
                Codigo = r.LerU16();
                break;
            default:
                Tipo = 0;
                break;
            }
            break;
        }
        case PACOTE_VAZIO:
            break;
        default:
            Tipo = 0;
            break;
        }
    } catch (const DatagramaDescartado&) {
        // Tipo was set before the read that failed, so it has to be taken back here.
        Tipo = 0;
    }
    if (Tipo == 0) {
        // Nothing of a rejected header is trusted.
        Subtipo = 0;
        Pacote = 0;
        Sequencia = 0;
        Status = 0;
        Codigo = 0;
    }
    // For a rejected datagram this is merely where parsing stopped, so it marks a payload only
    // while Valida() holds.
    m_inicioCarga = r.Posicao();
    m_leitor = Reader(m_dados, m_inicioCarga);
}

int TRespostaVTR1::TipoComando() const
{
    switch (Tipo) {
    case PACOTE_RESPOSTA:
        return 1;
    case PACOTE_VAZIO:
        return 2;
    case PACOTE_RESPOSTA_BOOT:
        return 10;
    case PACOTE_SEGURO:
        if (Subtipo == SUB_RESP_SINCRONIZAR) return 3;
        if (Subtipo == SUB_RESP_SERIE) return 4;
        if (Subtipo == SUB_RESP_SEQUENCIA) return 5;
        // A notification or audio request is valid but answers no command, so it ends in the throw
        // below.
        break;
    default:
        break;
    }
    throw EComunicadorVTR1("TipoComando: erro interno");
}

std::uint64_t TRespostaVTR1::Identificador() const
{
    switch (Tipo) {
    case PACOTE_RESPOSTA:
    case PACOTE_RESPOSTA_BOOT:
        // Codigo is unsigned 16-bit, so the signed steps cannot make it negative: 0xFFFF gives
        // 65535.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(Codigo)));
    case PACOTE_VAZIO:
        return 0;
    case PACOTE_SEGURO:
        if (Subtipo == SUB_RESP_SINCRONIZAR || Subtipo == SUB_RESP_SERIE) return Pacote;
        if (Subtipo == SUB_RESP_SEQUENCIA) return Sequencia;
        break;
    default:
        break;
    }
    throw EComunicadorVTR1("Identificador: erro interno");
}

}  // namespace zeda
