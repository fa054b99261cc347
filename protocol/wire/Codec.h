#pragma once

// Byte layout of the device datagrams and the field codec that writes and
// reads them. Everything here works on byte buffers, never on sockets.
// Reentrant; a Writer or Reader object is used by one thread at a time.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Datagram kinds: the first u16 of every datagram, always in clear.
inline constexpr std::uint16_t PACOTE_COMANDO = 0x0010;
inline constexpr std::uint16_t PACOTE_RESPOSTA = 0x0011;
inline constexpr std::uint16_t PACOTE_SEGURO = 0x0012;
inline constexpr std::uint16_t PACOTE_BOOT = 0x0013;
inline constexpr std::uint16_t PACOTE_RESPOSTA_BOOT = 0x0014;
inline constexpr std::uint16_t PACOTE_VAZIO = 0x2323;  // "##"

// Subtypes of secured datagrams (u16 at offset 2 after opening).
inline constexpr std::uint16_t SUB_SINCRONIZAR = 0;
inline constexpr std::uint16_t SUB_RESP_SINCRONIZAR = 1;
inline constexpr std::uint16_t SUB_CMD_SERIE = 2;
inline constexpr std::uint16_t SUB_RESP_SERIE = 3;
inline constexpr std::uint16_t SUB_CMD_SEQUENCIA = 4;
inline constexpr std::uint16_t SUB_RESP_SEQUENCIA = 5;
inline constexpr std::uint16_t SUB_NOTIFICACAO = 6;
inline constexpr std::uint16_t SUB_CONFIRMACAO = 7;
inline constexpr std::uint16_t SUB_IMG_CABECALHO = 8;
inline constexpr std::uint16_t SUB_IMG_PEDACO = 9;
inline constexpr std::uint16_t SUB_IMG_CONFIRMACAO = 10;
inline constexpr std::uint16_t SUB_AUDIO_INICIO = 11;
inline constexpr std::uint16_t SUB_AUDIO_PEDACO = 12;
inline constexpr std::uint16_t SUB_AUDIO_FIM = 13;
inline constexpr std::uint16_t SUB_AUDIO_PEDIDO = 13;  // device to console
inline constexpr std::uint16_t SUB_IMG_CONFIRMACAO_MAPA = 14;

// Well-known UDP ports.
inline constexpr std::uint16_t PORTA_COMANDOS = 5546;
inline constexpr std::uint16_t PORTA_AUDIO = 5547;
inline constexpr std::uint16_t PORTA_IMAGEM = 5548;

// An IPv4 address as the socket layer stores it (in_addr.s_addr): the bytes in
// memory are the address in network order, first octet first.
using Ipv4 = std::uint32_t;

using NumSerie = std::array<std::uint8_t, 8>;
using Mac = std::array<std::uint8_t, 6>;

// Appends little-endian fields to a growing buffer. The buffer starts with room
// for 100 bytes and doubles when a field would not fit; Buffer() is cut to the
// write position.
class Writer {
public:
    Writer();

    void EscreverU8(std::uint8_t v);
    void EscreverU16(std::uint16_t v);
    void EscreverU32(std::uint32_t v);
    void EscreverU64(std::uint64_t v);
    void EscreverIP(Ipv4 endereco);      // 4 bytes in network order
    void EscreverTexto(std::string_view s);  // characters then a 0 byte
    void EscreverBytes(ByteSpan bytes);

    std::size_t Posicao() const { return m_pos; }
    // The bytes written so far (cut to the write position).
    Bytes Buffer() const;
    // Moves the written bytes out; the writer is empty afterwards.
    Bytes Extrair();

private:
    void reservar(std::size_t n);

    Bytes m_buf;
    std::size_t m_pos = 0;
};

// Reads little-endian fields of a received datagram from a read position.
// Every read checks the remaining length first: a field that does not fit
// throws DatagramaDescartado (silent abandon), except LerU64Carga, which throws
// EComunicadorVTR1 "Tamanho da resposta menor que esperado". The reader does
// not own the bytes.
class Reader {
public:
    Reader() = default;
    // inicioCarga: the position Rebobinar returns to; the read position starts there.
    explicit Reader(ByteSpan dados, std::size_t inicioCarga = 0);

    std::uint8_t LerU8();
    std::uint16_t LerU16();
    std::uint32_t LerU32();
    std::uint64_t LerU64();
    std::uint64_t LerU64Carga();
    Ipv4 LerIP();
    std::uint8_t LerBCD();
    // Characters up to the next 0 byte or the end; the 0 byte is consumed.
    std::string LerTexto();
    // At most n characters, stopping early at a 0 byte, which is then consumed.
    std::string LerTextoN(std::size_t n);
    // Up to n bytes, fewer when the datagram ends first.
    Bytes LerBytes(std::size_t n);
    // Exactly n bytes, or DatagramaDescartado.
    Bytes LerVetorBytes(std::size_t n);
    Bytes LerResto();
    // Copies min(n, remaining) bytes without moving the read position.
    Bytes Espiar(std::size_t n) const;
    std::size_t Restantes() const;
    void Rebobinar();

    std::size_t Posicao() const { return m_pos; }
    void DefinirPosicao(std::size_t pos);  // clamped to the size
    void DefinirInicioCarga(std::size_t pos);
    ByteSpan Dados() const { return m_dados; }

private:
    void exigir(std::size_t n) const;

    ByteSpan m_dados;
    std::size_t m_inicio = 0;
    std::size_t m_pos = 0;
};

// Little-endian loads and stores on raw buffers (the caller checks bounds).
std::uint16_t LerU16LE(const std::uint8_t* p);
std::uint32_t LerU32LE(const std::uint8_t* p);
std::uint64_t LerU64LE(const std::uint8_t* p);
void GravarU16LE(std::uint8_t* p, std::uint16_t v);
void GravarU32LE(std::uint8_t* p, std::uint32_t v);
void GravarU64LE(std::uint8_t* p, std::uint64_t v);

// BCD: 59 <-> 0x59.
std::uint8_t ParaBCD(unsigned v);
unsigned DeBCD(std::uint8_t b);
// Values above 255 become 255; negative values 0.
std::uint8_t LimitarByte(int v);

// IPv4 text forms. TextoParaIP returns false for a text that is not a dotted
// IPv4 address.
std::string IPParaTexto(Ipv4 endereco);
bool TextoParaIP(std::string_view texto, Ipv4& endereco);
// The address as a host-order number, for numeric comparison and sorting.
std::uint32_t IPNumerico(Ipv4 endereco);

// "%.2x:%.2x:..." lower-case; "?" unless exactly six bytes are given.
std::string MACParaTexto(ByteSpan mac);

// Serial numbers: TextoParaSerie accepts both forms ("0001-0929-1A85-0007" and
// "1:2345:6789:7") and returns false for an invalid text; LerSerie throws
// EComunicadorVTR1 "Número de série inválido: <text>". SerieParaTexto gives the
// colon form shown in the device list.
bool TextoParaSerie(std::string_view texto, NumSerie& serie);
NumSerie LerSerie(std::string_view texto);
std::string SerieParaTexto(const NumSerie& serie);

// Ordinal byte-wise comparison of firmware version texts: <0, 0, >0.
int CompararVersao(std::string_view a, std::string_view b);

// Bit i is bit (i mod 8) of byte (i div 8); bits outside the bytes read as
// false and ignore writes.
class TMapaBits {
public:
    TMapaBits() = default;
    explicit TMapaBits(std::size_t numBytes) : m_bytes(numBytes, 0) {}

    bool Testar(std::size_t bit) const;
    void Ligar(std::size_t bit);
    void Desligar(std::size_t bit);
    void Definir(std::size_t bit, bool valor);

    Bytes& Dados() { return m_bytes; }
    const Bytes& Dados() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Log time texts with "." as decimal separator whatever the locale.
std::string HoraLog(std::chrono::system_clock::time_point t);  // "hh:nn:ss.zzz" (local time)
std::string Real3(double v);                                    // "%.3f"

}  // namespace zeda
