/*
 * Collects the typed parameters of a command and turns it into the plain bytes of a datagram. The
 * Adicionar methods append to one list, and Serializar writes the header that the format calls
 * for, then the list in insertion order. Parameter kinds are not written, so the order and widths
 * of the calls are the wire layout. Sealing is not done here.
 */
#include "protocol/wire/TComandoVTR1.h"

#include "protocol/wire/EComunicadorVTR1.h"

#include <utility>

namespace zeda {

// Tipo picks the width and must match what Valor holds, otherwise std::get throws
// std::bad_variant_access. Texto ends with a 0 byte, while Bytes goes out raw with no length
// before it.
void TParametro::Escrever(Writer& w) const
{
    switch (Tipo) {
    case TipoParametro::Byte:
        w.EscreverU8(static_cast<std::uint8_t>(std::get<std::uint64_t>(Valor)));
        break;
    case TipoParametro::Word:
        w.EscreverU16(static_cast<std::uint16_t>(std::get<std::uint64_t>(Valor)));
        break;
    case TipoParametro::DWord:
        w.EscreverU32(static_cast<std::uint32_t>(std::get<std::uint64_t>(Valor)));
        break;
    case TipoParametro::Int64:
        w.EscreverU64(std::get<std::uint64_t>(Valor));
        break;
    case TipoParametro::Texto:
        w.EscreverTexto(std::get<std::string>(Valor));
        break;
    case TipoParametro::Bytes:
        w.EscreverBytes(std::get<Bytes>(Valor));
        break;
    }
}

// The format is not checked here; an unsupported one shows up when Serializar throws.
TComandoVTR1::TComandoVTR1(int codigo, std::uint8_t formato) : Formato(formato), Codigo(codigo)
{
}

namespace {

// Built in place: moving a freshly braced TParametro into the vector trips a
// false "maybe uninitialized" warning of the variant in g++ 12.
template <typename T> void adicionarEm(std::vector<TParametro>& lista, TipoParametro tipo, T&& valor)
{
    TParametro& p = lista.emplace_back();
    p.Tipo = tipo;
    p.Valor = std::forward<T>(valor);
}

}  // namespace

void TComandoVTR1::AdicionarByte(std::uint8_t v)
{
    // Widened because the variant has a single numeric alternative, u64; Escrever narrows it back
    // without loss.
    adicionarEm(Parametros, TipoParametro::Byte, std::uint64_t{v});
}

void TComandoVTR1::AdicionarBCD(unsigned v)
{
    // Stored as an ordinary Byte that already holds the BCD form, so 59 goes out as 0x59.
    AdicionarByte(ParaBCD(v));
}

void TComandoVTR1::AdicionarWord(std::uint16_t v)
{
    adicionarEm(Parametros, TipoParametro::Word, std::uint64_t{v});
}

void TComandoVTR1::AdicionarDWord(std::uint32_t v)
{
    adicionarEm(Parametros, TipoParametro::DWord, std::uint64_t{v});
}

void TComandoVTR1::AdicionarInt64(std::uint64_t v)
{
    adicionarEm(Parametros, TipoParametro::Int64, v);
}

void TComandoVTR1::AdicionarTexto(std::string_view s)
{
    // Copies the characters, so the caller's text need not outlive the call.
    adicionarEm(Parametros, TipoParametro::Texto, std::string(s));
}

void TComandoVTR1::AdicionarBytes(ByteSpan bytes)
{
    adicionarEm(Parametros, TipoParametro::Bytes, Bytes(bytes.begin(), bytes.end()));
}

// Changes nothing in the command, so repeated calls give the same bytes. Header values must be set
// beforehand, as they are 0 by default.
Bytes TComandoVTR1::Serializar() const
{
    Writer w;
    // Only the low 16 bits of the code reach the wire: 65537 would be sent as 1.
    auto codigo = static_cast<std::uint16_t>(Codigo);
    // The 12 bytes that secured formats 3 to 9 begin with; each case adds its own u64 values
    // before the code.
    auto seguro = [&](std::uint16_t subtipo) {
        w.EscreverU16(PACOTE_SEGURO);
        w.EscreverU16(subtipo);
        w.EscreverU64(Pacote);
    };
    switch (Formato) {
    case 1:
        w.EscreverU16(PACOTE_COMANDO);
        w.EscreverU16(codigo);
        break;
    case 2:
        w.EscreverU16(PACOTE_VAZIO);
        break;
    case 3:
        seguro(SUB_SINCRONIZAR);
        w.EscreverU16(codigo);
        break;
    case 4:
        seguro(SUB_CMD_SERIE);
        w.EscreverU16(codigo);
        break;
    case 5:
        seguro(SUB_CMD_SEQUENCIA);
        w.EscreverU64(Sequencia);
        w.EscreverU16(codigo);
        break;
    case 6:
        seguro(SUB_CONFIRMACAO);
        // The reference comes before the sequence here, which puts the code at offset 28 instead
        // of 20 as in format 5.
        w.EscreverU64(Referencia);
        w.EscreverU64(Sequencia);
        w.EscreverU16(codigo);
        break;
    case 7:
    case 8:
    case 9: {
        static constexpr std::uint16_t subtipos[] = {SUB_AUDIO_INICIO, SUB_AUDIO_PEDACO, SUB_AUDIO_FIM};
        // Format 8 gives index 1, SUB_AUDIO_PEDACO; the case labels keep the index within 0 to 2.
        seguro(subtipos[Formato - 7]);
        w.EscreverU64(Sequencia);
        w.EscreverU16(codigo);
        break;
    }
    case 10:
        w.EscreverU16(PACOTE_BOOT);
        w.EscreverU16(codigo);
        break;
    default:
        throw EComunicadorVTR1("Formato não suportado ainda.");
    }
    // Runs for format 2 as well, whose header is the kind alone without a code.
    for (const TParametro& p : Parametros)
        p.Escrever(w);
    return w.Extrair();
}

}  // namespace zeda
