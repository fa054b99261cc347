#pragma once

// One received datagram, parsed: which command format it answers, the value
// it is matched by, and readers over its payload. Belongs to whoever received
// it; one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/wire/Codec.h"

namespace zeda {

// Status values of subtype-5 answers.
inline constexpr std::uint16_t STATUS_OK = 0;
inline constexpr std::uint16_t STATUS_ERRO_PARAMETRO = 1;
inline constexpr std::uint16_t STATUS_NAO_DISPONIVEL = 2;
inline constexpr std::uint16_t STATUS_ERRO_OPERACAO = 3;
inline constexpr std::uint16_t STATUS_COMANDO_INVALIDO = 4;

class TRespostaVTR1 {
public:
    // Parses the header of an (already opened) datagram. A kind or subtype
    // outside the parse rules, or a header cut short, gives Tipo 0 (invalid).
    TRespostaVTR1(Bytes dados, std::string ip);
    TRespostaVTR1(const TRespostaVTR1&) = delete;
    TRespostaVTR1& operator=(const TRespostaVTR1&) = delete;

    std::string IP;
    std::uint16_t Tipo = 0;
    std::uint16_t Subtipo = 0;
    std::uint64_t Pacote = 0;
    std::uint64_t Sequencia = 0;
    std::uint16_t Status = 0;
    std::uint16_t Codigo = 0;

    bool Valida() const { return Tipo != 0; }
    // The command format answered (1, 2, 3, 4, 5 or 10); EComunicadorVTR1
    // "TipoComando: erro interno" otherwise.
    int TipoComando() const;
    // The value matched against a waiting command; EComunicadorVTR1
    // "Identificador: erro interno" when the datagram carries none.
    std::uint64_t Identificador() const;

    std::uint8_t LerU8() { return m_leitor.LerU8(); }
    std::uint8_t LerBCD() { return m_leitor.LerBCD(); }
    std::uint16_t LerU16() { return m_leitor.LerU16(); }
    std::uint32_t LerU32() { return m_leitor.LerU32(); }
    std::uint64_t LerU64() { return m_leitor.LerU64(); }
    std::uint64_t LerU64Carga() { return m_leitor.LerU64Carga(); }
    Ipv4 LerIP() { return m_leitor.LerIP(); }
    std::string LerTexto() { return m_leitor.LerTexto(); }
    std::string LerTextoN(std::size_t n) { return m_leitor.LerTextoN(n); }
    Bytes LerBytes(std::size_t n) { return m_leitor.LerBytes(n); }
    Bytes LerVetorBytes(std::size_t n) { return m_leitor.LerVetorBytes(n); }
    Bytes LerResto() { return m_leitor.LerResto(); }
    Bytes Espiar(std::size_t n) const { return m_leitor.Espiar(n); }
    std::size_t Restantes() const { return m_leitor.Restantes(); }
    void Rebobinar() { m_leitor.Rebobinar(); }

    const Bytes& Dados() const { return m_dados; }
    std::size_t InicioCarga() const { return m_inicioCarga; }

private:
    Bytes m_dados;
    std::size_t m_inicioCarga = 0;
    Reader m_leitor;
};

using RespostaPtr = std::unique_ptr<TRespostaVTR1>;

}  // namespace zeda
