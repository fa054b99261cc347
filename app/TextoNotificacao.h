#pragma once

// The texts a technician reads for what arrives from a device on its own: the
// type and detail of each device notification, the decoded access record, the
// hexadecimal dump of a datagram and the text that carries a datagram seen by
// the communicator's debug hook to the window. Shared by the tests window's
// notification page and zeda-cli's notifications command.
//
// Pure functions: any thread. Device texts are Latin-1 bytes; every result is
// UTF-8.

#include "protocol/TNotificacaoVTR1.h"
#include "support/DataHora.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeda {

struct OpcoesTextoNotificacao {
    // Card bytes read as one little-endian 32-bit number ("04030201").
    bool FormatoCartaoAntigo = false;
};

struct TextoNotificacao {
    std::string Tipo;
    std::string Detalhe;
};

TextoNotificacao TextoDeNotificacao(const TNotificacaoVTR1& n, const OpcoesTextoNotificacao& opcoes = {});

// Name of a card reader kind ("MiFARE", "RFID", ...; "?(n)" for others).
std::string NomeTipoLeitor(int tipo);

// The first 16 bytes of an access record notification (shorter texts read as
// if padded with zeros).
struct RegistroAcesso {
    DataHora Quando;  // zero: days and minutes were both 0
    std::int32_t Pessoa = 0;
    int Tipo = 0;
    int IC = 0;
};
RegistroAcesso DecodificarRegistroAcesso(std::string_view bytes);

// Lines of 16 bytes, each byte as two upper-case hexadecimal digits separated
// by a space, lines joined by CR LF.
std::string DumpHex(std::string_view bytes);

// A datagram seen by the debug hook, as the text that carries it through the
// window's notifier: address, port, direction (1 sent, 0 received) and the raw
// bytes joined by ":".
struct DatagramaDepuracao {
    std::string IP;  // empty for a broadcast
    std::uint16_t Porta = 0;
    bool Enviado = false;
    std::string Dados;
};
std::string TextoDepuracao(const DatagramaDepuracao& d);
// Nothing for a text that does not have the three separators.
std::optional<DatagramaDepuracao> LerTextoDepuracao(std::string_view texto);
// "<=" for a datagram sent, "=>" for one received.
std::string SentidoDepuracao(bool enviado);

}  // namespace zeda
