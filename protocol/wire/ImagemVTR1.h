#pragma once

// The device side of the image datagrams: a frame header and its pieces,
// sealed as a device sends them to the console's image port, and the
// console's acknowledgements opened as a device reads them. The simulator
// sends frames with these; the tests build their datagrams with them.
//
// Pure functions: any thread.

#include <cstdint>
#include <optional>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"

namespace zeda {

inline constexpr std::uint16_t IMAGEM_CIFRA_CINZA = 0;
inline constexpr std::uint16_t IMAGEM_CIFRA_COR = 1;
inline constexpr std::uint16_t IMAGEM_CLARA_CINZA = 0xFFFF;
inline constexpr std::uint16_t IMAGEM_CLARA_COR = 0xFFFE;
inline constexpr std::size_t IMAGEM_CABECALHO_PEDACO = 34;  // a piece's payload starts here

struct TCabecalhoImagemVTR1 {
    std::uint64_t ValorA = 0;
    std::uint64_t Quadro = 0;
    std::uint16_t ValorC = 0;
    std::uint16_t Versao = 1;
    std::uint16_t Tipo = 0;
    std::uint16_t Colorido = 0;
    std::uint16_t ModoCifra = IMAGEM_CLARA_CINZA;
    std::uint16_t Bits = 8;
    std::uint32_t Bits2 = 8;
    std::uint16_t Altura = 0;
    std::uint16_t Largura = 0;
    std::uint16_t Pedacos = 0;
    std::uint32_t Tamanho = 0;
    std::uint32_t Centesimos = 0;  // time of day in hundredths of a second; 0 none

    // Whether the pieces of this frame travel enciphered.
    bool Cifrado() const { return ModoCifra == IMAGEM_CIFRA_CINZA || ModoCifra == IMAGEM_CIFRA_COR; }
};

// The header datagram (kind, three sealed blocks).
Bytes SelarCabecalhoImagem(const TCabecalhoImagemVTR1& c, const TDateFormatBuilder& chave);
// The stream seeds of the frame's pieces (AES forward cipher of value A and
// the frame number).
void SementesImagem(const TCabecalhoImagemVTR1& c, const TDateFormatBuilder& chave, std::uint32_t& a,
                    std::uint32_t& b);
// One piece: the two sealed header blocks, then the payload as given.
Bytes SelarPedacoImagem(std::uint64_t valorA, std::uint64_t quadro, std::uint16_t valorC, std::uint16_t pedaco,
                        std::uint32_t offset, ByteSpan carga, const TDateFormatBuilder& chave);

// An image acknowledgement as the device reads it.
struct TConfirmacaoImagemVTR1 {
    std::uint16_t Subtipo = 0;  // SUB_IMG_CONFIRMACAO or SUB_IMG_CONFIRMACAO_MAPA
    std::uint64_t Sequencia = 0;
    std::uint64_t Quadro = 0;
    std::uint64_t QuadroAtual = 0;
    std::uint16_t ValorC = 0;    // simple form
    std::uint16_t Faltando = 0;  // map form
    std::uint16_t Primeiro = 0;  // map form
    Bytes Mapa;                  // map form; may carry trailing zero bytes of the last block
};

// The grey test pattern the simulator's sensors send: frame `quadro` of
// largura x altura pixels, row after row from the top.
Bytes QuadroCinzaDeTeste(int largura, int altura, std::uint64_t quadro);

// Nothing for a datagram that is not an image acknowledgement.
std::optional<TConfirmacaoImagemVTR1> AbrirConfirmacaoImagem(ByteSpan datagrama, const TDateFormatBuilder& chave);

}  // namespace zeda
