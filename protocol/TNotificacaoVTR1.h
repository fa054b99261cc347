#pragma once

// Notifications: what a device reports on its own (keys, cards, templates,
// sensors, access records, heartbeats), the queue received notifications wait
// in, and their conversion into TNotificacaoVTR1.
//
// TFilaNotificacoes may be used from any thread. ConverterNotificacao is
// reentrant; it runs on the connector's background worker.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/wire/Codec.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

// Categories (Tipo).
inline constexpr std::uint8_t NOTIF_TECLADO = 0;
inline constexpr std::uint8_t NOTIF_IBUTTON = 1;
inline constexpr std::uint8_t NOTIF_CARTAO = 2;
inline constexpr std::uint8_t NOTIF_VIDA = 3;
inline constexpr std::uint8_t NOTIF_SENSORES = 4;
inline constexpr std::uint8_t NOTIF_IMAGEM_PERDIDA = 5;
inline constexpr std::uint8_t NOTIF_TEMPLATE = 6;
inline constexpr std::uint8_t NOTIF_TRANSFERENCIA = 7;
inline constexpr std::uint8_t NOTIF_ACESSO = 8;

// One converted notification; the receiver of OnNotificacao owns it.
struct TNotificacaoVTR1 {
    std::uint8_t Tipo = 0;
    std::string Texto;  // text or raw bytes
    std::int64_t Valor = 0;
    std::int32_t Leitor = 0;
    std::uint8_t TipoLeitor = 0;
    std::uint8_t StatusLeitura = 0;
    std::uint16_t Codigo16 = 0;
    std::uint8_t Codigo8 = 0;
    Bytes BytesCartao;
    // Sender of the datagram, "(RE)" first for a repeat delivered on request.
    std::string IP;
};

using NotificacaoPtr = std::unique_ptr<TNotificacaoVTR1>;

// Received notifications waiting to be converted; owns them.
class TFilaNotificacoes {
public:
    void Adicionar(RespostaPtr r);
    // The first one, or null when empty.
    RespostaPtr Retirar();
    std::size_t Tamanho() const;
    void Limpar();

private:
    mutable std::mutex m_lock;
    std::deque<RespostaPtr> m_itens;
};

// Reader kind from a device's reader code; models 4, 5, 7 and 8 know three
// more codes. `modelo` is asked only for those codes.
std::uint8_t TipoLeitorDe(std::uint16_t codigo, const std::function<int()>& modelo);

// Converts a notification datagram. `versao` and `modelo` give the device's
// firmware version text and model code; they are asked only when the content
// needs them. Null for a type that produces no notification or a rejected
// content. Short payloads throw DatagramaDescartado (silent readers) or
// EComunicadorVTR1 (64-bit payload reads).
NotificacaoPtr ConverterNotificacao(TRespostaVTR1& r, const std::function<std::string()>& versao,
                                    const std::function<int()>& modelo);

// The image-lost notification the connector makes itself.
NotificacaoPtr NotificacaoImagemPerdida(int faltando, std::uint16_t valorC);

// Names of the file-transfer message kinds, "?" for others.
std::string NomeMensagemTransferencia(int tipo);

}  // namespace zeda
