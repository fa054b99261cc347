/*
 * Builds the image datagrams a device sends, and reads the acknowledgements it gets back. The
 * plain frame header is laid out in one place, which serves both the sealed header datagram and
 * the stream seeds, so the two cannot disagree. Pieces carry their own shorter header, tied to the
 * frame by the same value A and frame number.
 */
#include "protocol/wire/ImagemVTR1.h"

namespace zeda {

namespace {

// The fields add up to 50 bytes: the u16 kind and three blocks of 16.
Bytes cabecalhoPlano(const TCabecalhoImagemVTR1& c)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_IMG_CABECALHO);
    w.EscreverU64(c.ValorA);
    w.EscreverU64(c.Quadro);
    w.EscreverU16(c.ValorC);
    w.EscreverU16(c.Versao);
    w.EscreverU16(c.Tipo);
    w.EscreverU16(c.Colorido);
    w.EscreverU16(c.ModoCifra);
    w.EscreverU16(c.Bits);
    w.EscreverU32(c.Bits2);
    w.EscreverU16(c.Altura);
    w.EscreverU16(c.Largura);
    w.EscreverU16(c.Pedacos);
    // The time is split: bits 8 to 23 go here and the low byte goes last. For 23:59:59.99, 8639999
    // or 0x83D5FF, this writes 0x83D5 and the final byte is 0xFF.
    w.EscreverU16(static_cast<std::uint16_t>(c.Centesimos >> 8));
    w.EscreverU32(c.Tamanho);
    w.EscreverU8(0);
    w.EscreverU8(static_cast<std::uint8_t>(c.Centesimos & 0xFF));
    return w.Extrair();
}

}  // namespace

Bytes SelarCabecalhoImagem(const TCabecalhoImagemVTR1& c, const TDateFormatBuilder& chave)
{
    Bytes d = cabecalhoPlano(c);
    SelarNoEquipamento(d, chave);
    return d;
}

void SementesImagem(const TCabecalhoImagemVTR1& c, const TDateFormatBuilder& chave, std::uint32_t& a,
                    std::uint32_t& b)
{
    const Bytes d = cabecalhoPlano(c);
    // Offset 4 skips kind and subtype, so the seeds come from the unsealed value A and frame
    // number.
    SementesFluxo(chave, d.data() + 4, a, b);
}

Bytes SelarPedacoImagem(std::uint64_t valorA, std::uint64_t quadro, std::uint16_t valorC, std::uint16_t pedaco,
                        std::uint32_t offset, ByteSpan carga, const TDateFormatBuilder& chave)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_IMG_PEDACO);
    w.EscreverU64(valorA);
    w.EscreverU64(quadro);
    w.EscreverU16(valorC);
    w.EscreverU16(pedaco);
    w.EscreverU32(offset);
    w.EscreverU32(0);
    w.EscreverU16(0);
    Bytes d = w.Extrair();
    SelarNoEquipamento(d, chave);
    // Appended after sealing, so the seal covers just the 34 header bytes; a payload that must
    // travel enciphered has to arrive here already enciphered.
    d.insert(d.end(), carga.begin(), carga.end());
    return d;
}

// Each frame shifts the pattern by 7 grey levels, wrapping at 256: x=10, y=20, frame 30 gives
// 30+100+210=340, stored as 84.
Bytes QuadroCinzaDeTeste(int largura, int altura, std::uint64_t quadro)
{
    Bytes p(static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura));
    for (int y = 0; y < altura; ++y) {
        for (int x = 0; x < largura; ++x)
            p[static_cast<std::size_t>(y) * largura + x] = static_cast<std::uint8_t>((x * 3 + y * 5 + quadro * 7) & 0xFF);
    }
    return p;
}

std::optional<TConfirmacaoImagemVTR1> AbrirConfirmacaoImagem(ByteSpan datagrama, const TDateFormatBuilder& chave)
{
    if (datagrama.size() < 2 || LerU16LE(datagrama.data()) != PACOTE_SEGURO) return std::nullopt;
    Bytes d(datagrama.begin(), datagrama.end());
    AbrirNoEquipamento(d, chave);
    // Both forms need 30 bytes: two u16, three u64 and one more u16. The map form needs a second
    // u16, hence 32 below; at exactly 32 the map is empty.
    if (d.size() < 30) return std::nullopt;
    TConfirmacaoImagemVTR1 c;
    c.Subtipo = LerU16LE(d.data() + 2);
    c.Sequencia = LerU64LE(d.data() + 4);
    c.Quadro = LerU64LE(d.data() + 12);
    c.QuadroAtual = LerU64LE(d.data() + 20);
    if (c.Subtipo == SUB_IMG_CONFIRMACAO) {
        c.ValorC = LerU16LE(d.data() + 28);
        return c;
    }
    if (c.Subtipo != SUB_IMG_CONFIRMACAO_MAPA || d.size() < 32) return std::nullopt;
    c.Faltando = LerU16LE(d.data() + 28);
    c.Primeiro = LerU16LE(d.data() + 30);
    c.Mapa.assign(d.begin() + 32, d.end());
    return c;
}

}  // namespace zeda
