/*
 * Opens the console's audio commands as a device receives them and builds the device's piece
 * requests. A datagram is tried first under the default key as a start or piece command, then
 * under the device's key as an end command. Both attempts go through one header reader, and a
 * field that does not fit ends in an empty result instead of an exception.
 */
#include "protocol/wire/ComandosAudio.h"

#include "protocol/wire/EComunicadorVTR1.h"

namespace zeda {

namespace {

// The secured header of every audio command: kind, subtype, the two u64 and the code.
std::optional<ComandoAudio> lerCabecalho(Reader& r)
{
    ComandoAudio c;
    if (r.LerU16() != PACOTE_SEGURO) return std::nullopt;
    c.Subtipo = r.LerU16();
    c.Pacote = r.LerU64();
    c.Sequencia = r.LerU64();
    c.Codigo = r.LerU16();
    return c;
}

// The header takes 22 bytes and the fields after it 12, for a start (4+2+1+1+2+2) as for a piece
// (4+4+4), so the sound begins at 34, AUDIO_INICIO_DADOS. The reads with no target keep that
// offset.
std::optional<ComandoAudio> lerInicioOuPedaco(const Bytes& aberto)
{
    Reader r(aberto);
    std::optional<ComandoAudio> c = lerCabecalho(r);
    if (!c) return std::nullopt;
    if (c->Subtipo == SUB_AUDIO_INICIO) {
        c->Numero = r.LerU32();
        c->Taxa = r.LerU16();
        c->Canais = r.LerU8();
        c->Bits = r.LerU8();
        c->TamanhoPedaco = r.LerU16();
        r.LerU16();
    } else if (c->Subtipo == SUB_AUDIO_PEDACO) {
        c->Numero = r.LerU32();
        c->Pedaco = r.LerU32();
        r.LerU32();
    } else {
        return std::nullopt;
    }
    c->Dados = r.LerResto();
    return c;
}

}  // namespace

std::optional<ComandoAudio> AbrirComandoAudio(ByteSpan datagrama, const TDateFormatBuilder& chaveEquipamento)
{
    static const TDateFormatBuilder chavePadrao;
    try {
        Bytes audio(datagrama.begin(), datagrama.end());
        if (AbrirAudioNoEquipamento(audio, chavePadrao)) {
            if (std::optional<ComandoAudio> c = lerInicioOuPedaco(audio)) return c;
        }
        // Starts again from the received bytes, since the first attempt deciphers its copy in
        // place.
        Bytes fim(datagrama.begin(), datagrama.end());
        AbrirNoEquipamento(fim, chaveEquipamento);
        Reader r(fim);
        std::optional<ComandoAudio> c = lerCabecalho(r);
        if (!c || c->Subtipo != SUB_AUDIO_FIM) return std::nullopt;
        return c;
    } catch (const DatagramaDescartado&) {
        return std::nullopt;
    }
}

Bytes PedidoAudio(std::uint64_t identificador, std::uint32_t numero, std::uint32_t pedaco,
                  const TDateFormatBuilder& chaveEquipamento, std::size_t ruido)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_AUDIO_PEDIDO);
    // One identifier fills both u64 header slots.
    w.EscreverU64(identificador);
    w.EscreverU64(identificador);
    w.EscreverU16(CODIGO_AUDIO);
    w.EscreverU32(numero);
    w.EscreverU32(pedaco);
    Bytes b = w.Extrair();
    SelarNoEquipamento(b, chaveEquipamento, ruido);
    return b;
}

}  // namespace zeda
