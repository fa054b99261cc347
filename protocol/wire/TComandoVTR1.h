#pragma once

// A command to a device: format, code, header values and typed parameters.
// Owned by whoever sends it; the send consumes it. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/wire/Codec.h"

namespace zeda {

// Parameter kinds on the wire.
enum class TipoParametro : std::uint8_t { Byte = 1, Word = 3, DWord = 4, Texto = 5, Int64 = 6, Bytes = 7 };

struct TParametro {
    TipoParametro Tipo;
    std::variant<std::uint64_t, std::string, Bytes> Valor;

    void Escrever(Writer& w) const;
};

class TComandoVTR1 {
public:
    TComandoVTR1(int codigo, std::uint8_t formato);

    std::uint8_t Formato;
    int Codigo;
    std::vector<TParametro> Parametros;
    std::uint64_t Pacote = 0;
    std::uint64_t Sequencia = 0;
    std::uint64_t Referencia = 0;

    void AdicionarByte(std::uint8_t v);
    void AdicionarBCD(unsigned v);
    void AdicionarWord(std::uint16_t v);
    void AdicionarDWord(std::uint32_t v);  // also IPv4 addresses (Ipv4, network order)
    void AdicionarInt64(std::uint64_t v);
    void AdicionarTexto(std::string_view s);
    void AdicionarBytes(ByteSpan bytes);

    // Writes the header of the format and every parameter in order. Throws
    // EComunicadorVTR1 "Formato não suportado ainda." for a format outside 1..10.
    Bytes Serializar() const;

    // Formats 7, 8 and 9 travel to the audio port whatever the connector's port.
    bool EhAudio() const { return Formato >= 7 && Formato <= 9; }
};

using ComandoPtr = std::unique_ptr<TComandoVTR1>;

}  // namespace zeda
