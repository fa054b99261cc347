#pragma once

// The payload cipher of secured datagrams: AES-128 blocks with a 64-bit
// whitening counter, the two-register stream cipher of audio and image
// payloads, and key derivation from passwords.
//
// The console seals with the AES inverse cipher and opens with it too; a
// device applies the forward cipher to open what the console sealed and to
// seal what the console opens. Both directions are here so the simulator and
// the tests share exactly one implementation of the devices' arithmetic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string_view>

#include "protocol/wire/Codec.h"

namespace zeda {

using Chave = std::array<std::uint8_t, 16>;

// The devices' fixed values.
inline constexpr Chave CHAVE_PADRAO = {0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x28, 0xB6, 0x4F,
                                       0x1D, 0x83, 0x72, 0xC9, 0x0B, 0x66, 0xAF, 0x25};
inline constexpr std::string_view SAL_CHAVE = "Qv4nTz8r";
inline constexpr std::uint32_t REGISTRO1_CONSTANTE = 0xEDB88320u;
inline constexpr std::uint32_t REGISTRO1_INICIAL = 0x6A09E667u;
inline constexpr std::uint32_t REGISTRO2_CONSTANTE = 0x82F63B78u;
inline constexpr std::uint32_t REGISTRO2_INICIAL = 0xBB67AE85u;

// One AES-128 key and its schedule. Block operations may run on several
// threads at once (shared lock); DefinirChave takes the exclusive side. The key
// and round keys are wiped on destruction.
class TDateFormatBuilder {
public:
    TDateFormatBuilder();  // keyed with CHAVE_PADRAO
    explicit TDateFormatBuilder(ByteSpan chave);
    ~TDateFormatBuilder();
    TDateFormatBuilder(const TDateFormatBuilder&) = delete;
    TDateFormatBuilder& operator=(const TDateFormatBuilder&) = delete;

    // Throws std::invalid_argument "Chave deve ter 16 bytes" for fewer than 16
    // bytes; only the first 16 are used; the same key again changes nothing.
    void DefinirChave(ByteSpan chave);
    Chave ObterChave() const;
    bool EhChavePadrao() const;

    // In place, n consecutive 16-byte blocks.
    void CifrarBlocos(std::uint8_t* buf, std::size_t n) const;
    void DecifrarBlocos(std::uint8_t* buf, std::size_t n) const;

    // How many times the key schedule was computed (tests observe that the
    // same key twice does not recompute it).
    unsigned Agendamentos() const;

private:
    struct Schedule;  // the forward and inverse round keys, wiped when freed
    void aplicar(std::uint8_t* buf, std::size_t n, bool cifrar) const;

    mutable std::shared_mutex m_lock;
    Chave m_chave{};
    std::unique_ptr<Schedule> m_schedule;
    unsigned m_agendamentos = 0;
};

// Console side. Selar seals a serialised secured datagram (kind at offset 0,
// subtype, the u64 at offset 4, ...) in place and cuts it to its sending
// length. SelarAudio seals formats 7 and 8 with the default key object; it
// throws std::invalid_argument for a datagram shorter than its 34-byte header.
void Selar(Bytes& datagrama, const TDateFormatBuilder& chave);
void SelarAudio(Bytes& datagrama, const TDateFormatBuilder& chavePadrao);
// Deciphers `count` bytes (whole blocks; a remainder is left alone) from byte
// offset `inicio` and removes the whitening seeded by the u64 at inicio + 2.
// The caller guarantees that buf holds inicio + count bytes.
void Abrir(std::uint8_t* buf, std::size_t count, std::size_t inicio, const TDateFormatBuilder& chave);
// The command-port rule: n = (length - 2) rounded down to 16; open n bytes from
// offset 2 and cut to n + 2. A datagram of 2 to 17 bytes keeps only its kind.
void AbrirDatagrama(Bytes& datagrama, const TDateFormatBuilder& chave);

// Device side: opening what the console sealed (forward cipher, then
// whitening) and sealing an answer so that AbrirDatagrama opens it (whitening,
// forward cipher, then `ruido` trailing noise bytes, 0 to 15).
void AbrirNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chave);
void SelarNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chave, std::size_t ruido = 0);
// Device side of SelarAudio: opens an audio datagram (formats 7 and 8) in
// place with the default key object; false, nothing changed, for a datagram
// shorter than the 34-byte audio header.
bool AbrirAudioNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chavePadrao);

// Byte-wise 32-bit feedback shift register.
class TDateSeparator {
public:
    TDateSeparator(std::uint32_t constante, std::uint32_t estadoInicial);

    std::uint32_t Passo();  // steps once and returns the new state
    std::uint32_t Estado() const { return m_estado; }
    void DefinirEstado(std::uint32_t estado) { m_estado = estado; }
    std::uint64_t Bits() const { return m_bits; }

private:
    std::array<std::uint32_t, 256> m_tabela{};
    std::uint32_t m_estado;
    std::uint64_t m_bits = 0;
};

// The stream cipher of audio datagrams and image payloads; one thread at a time.
class TDateTimeFormatter {
public:
    TDateTimeFormatter();

    void Semear(std::uint32_t sementeA, std::uint32_t sementeB);
    void Aplicar(std::uint8_t* buf, std::size_t n);
    void Avancar(std::size_t n);
    std::uint32_t EstadoA() const { return m_r1.Estado(); }
    std::uint32_t EstadoB() const { return m_r2.Estado(); }

private:
    TDateSeparator m_r1;
    TDateSeparator m_r2;
};

// Stream seeds: the first and second u32 of the AES forward encryption of the
// 16 bytes given (offsets 4..19 of a datagram).
void SementesFluxo(const TDateFormatBuilder& chave, const std::uint8_t* dezesseisBytes, std::uint32_t& sementeA,
                   std::uint32_t& sementeB);

// Key from a password given as its 8-bit bytes: the default key for an empty
// password, else bytes 1..16 of SHA-1(password + SAL_CHAVE).
Chave DerivarChave(std::string_view senha);

// Constant-time comparison of two keys.
bool ChavesIguais(const Chave& a, const Chave& b);

}  // namespace zeda
