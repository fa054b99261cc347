/*
 * Turns device notifications and captured datagrams into display text. TextoDeNotificacao picks a
 * helper by notification type and pairs a title with a detail. Access records go through
 * DecodificarRegistroAcesso first, which unpacks the raw bytes into a date and numbers that
 * registro then formats. TextoDepuracao and LerTextoDepuracao are the two ends of one
 * colon-separated format, so a change to either needs the other. Nothing is kept between calls.
 */
#include "app/TextoNotificacao.h"

#include "support/Format.h"
#include "support/Texto.h"

#include <chrono>

namespace zeda {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// Fills the digits from the right, one nibble per turn, and always gives 16 of them; sensores cuts
// the result at fixed positions and relies on that width.
std::string hex16(std::uint64_t valor)
{
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = HEX[valor & 15];
        valor >>= 4;
    }
    return out;
}

std::string bytesHex(const Bytes& bytes)
{
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

// Bytes first..last of a text, counting from 1; what lies beyond the text is
// left out.
std::string_view trecho(std::string_view texto, std::size_t primeiro, std::size_t ultimo)
{
    // primeiro must be at least 1, since 0 would wrap in the subtraction below. substr shortens
    // the tail by itself: 395 to 404 of a 400-byte text gives the 6 bytes 395 to 400.
    if (texto.size() < primeiro) return {};
    return texto.substr(primeiro - 1, ultimo - primeiro + 1);
}

std::string teclado(const TNotificacaoVTR1& n)
{
    // A leading backspace marks a cancelled entry, and whatever follows it is not shown.
    std::string texto = !n.Texto.empty() && n.Texto[0] == '\b' ? "(Anula)" : "\"" + Latin1ParaUtf8(n.Texto) + "\"";
    if (n.Valor != 0) texto = Format("%s (%d)", {texto, static_cast<long long>(n.Valor)});
    return texto;
}

std::string cartao(const TNotificacaoVTR1& n, const OpcoesTextoNotificacao& opcoes)
{
    const std::string texto = Latin1ParaUtf8(n.Texto);
    std::string dados;
    // Status 2 hides the card data and a higher one shows only the text; the codes and raw bytes
    // appear just for 0 and 1.
    if (n.StatusLeitura == 2) {
        dados = "{FALHA}";
    } else if (n.StatusLeitura > 2) {
        dados = "???:" + texto;
    } else {
        dados = texto;
        if (n.Codigo16 != 0 || n.Codigo8 != 0) {
            dados = Format("[%.4x][%.2x]%d:%s", {unsigned{n.Codigo16}, unsigned{n.Codigo8},
                                                  static_cast<long long>(n.Valor), texto});
        }
        if (!n.BytesCartao.empty()) {
            std::string bytes;
            if (opcoes.FormatoCartaoAntigo) {
                // Missing bytes read as 0 and those after the fourth are dropped: 01 02 gives
                // "00000201".
                auto b = [&n](std::size_t i) { return unsigned{i < n.BytesCartao.size() ? n.BytesCartao[i] : 0u}; };
                bytes = Format("%.2x%.2x%.2x%.2x", {b(3), b(2), b(1), b(0)});
            } else {
                bytes = bytesHex(n.BytesCartao);
            }
            dados = Format("%s:%s", {bytes, dados});
        }
    }
    return Format("(%d-%s) %s", {static_cast<int>(n.Leitor), NomeTipoLeitor(n.TipoLeitor), dados});
}

std::string sensores(const TNotificacaoVTR1& n)
{
    // Four 16-bit groups packed in one number, the current state lowest: 0x0001000200030004 reads
    // atual 0004, anterior 0003, desceu 0002, subiu 0001.
    const std::string h = hex16(static_cast<std::uint64_t>(n.Valor));
    return Format("atual: %s; anterior: %s; desceu: %s; subiu: %s",
                  {h.substr(12, 4), h.substr(8, 4), h.substr(4, 4), h.substr(0, 4)});
}

std::string registro(const TNotificacaoVTR1& n)
{
    const RegistroAcesso r = DecodificarRegistroAcesso(n.Texto);
    std::string texto =
        Format("d/h=%s, tipo=%d, pessoa=%d", {FormatarDataHora(r.Quando), r.Tipo, static_cast<int>(r.Pessoa)});
    // The IC byte is decoded for every record but shown for types 10 and 11 alone.
    if (r.Tipo == 10 || r.Tipo == 11) texto += ", IC=" + std::to_string(r.IC);
    return texto;
}

}  // namespace

std::string NomeTipoLeitor(int tipo)
{
    switch (tipo) {
    case 1:
        return "MiFARE";
    case 2:
        return "RFID";
    case 3:
        return "Cod.Barra";
    case 4:
        return "Engolidor";
    case 5:
        return "Multileitor";
    case 7:
        return "ISO15693";
    case 8:
        return "FeliCA";
    case 9:
        return "Wiegand";
    // Kind 6 has no name either and comes out as "?(6)".
    default:
        return Format("?(%d)", {tipo});
    }
}

TextoNotificacao TextoDeNotificacao(const TNotificacaoVTR1& n, const OpcoesTextoNotificacao& opcoes)
{
    switch (n.Tipo) {
    case NOTIF_TECLADO:
        return {"Teclado", teclado(n)};
    case NOTIF_IBUTTON:
        return {"IButton", hex16(static_cast<std::uint64_t>(n.Valor))};
    case NOTIF_CARTAO:
        return {"Cartão", cartao(n, opcoes)};
    case NOTIF_VIDA:
        return {n.Texto == "S" ? "Heartbeat (sincr.)" : "Heartbeat", std::to_string(n.Valor)};
    case NOTIF_SENSORES:
        return {"Sensores", sensores(n)};
    case NOTIF_IMAGEM_PERDIDA:
        return {"Imagem perdida", Format("Falta: %d; ult.id = %s", {static_cast<long long>(n.Valor), n.Texto})};
    case NOTIF_TEMPLATE:
        // Both excerpts are shorter than 16 bytes, so DumpHex keeps each on one line. A short
        // template gives a shorter or empty excerpt.
        return {"Template", Format("%d minúcias: %s ... %s", {static_cast<long long>(n.Valor),
                                                               DumpHex(trecho(n.Texto, 5, 16)),
                                                               DumpHex(trecho(n.Texto, 395, 404))})};
    case NOTIF_ACESSO:
        return {"Registro", registro(n)};
    default:
        return {"? (" + std::to_string(n.Tipo) + ")", "?"};
    }
}

RegistroAcesso DecodificarRegistroAcesso(std::string_view bytes)
{
    // Copying into a zeroed buffer lets the fixed offsets below be read whatever the length of the
    // input.
    std::uint8_t b[16] = {};
    for (std::size_t i = 0; i < 16 && i < bytes.size(); ++i)
        b[i] = static_cast<std::uint8_t>(bytes[i]);
    // Both counters are little-endian: bytes 2C 01 give 0x012C, which is 300.
    const unsigned dias = b[0] | (b[1] << 8);
    const unsigned minutos = b[2] | (b[3] << 8);
    RegistroAcesso r;
    // Each byte is widened to unsigned before its shift, so a high bit in b[7] does not overflow a
    // signed int. FF FF FF FF ends as -1.
    r.Pessoa = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[4]) | (static_cast<std::uint32_t>(b[5]) << 8) |
                                         (static_cast<std::uint32_t>(b[6]) << 16) |
                                         (static_cast<std::uint32_t>(b[7]) << 24));
    r.Tipo = b[8];
    r.IC = b[10];
    // Leaves Quando at its zero value, even when the seconds byte is set; the person, type and IC
    // are already filled in by then.
    if (dias == 0 && minutos == 0) return r;

    using namespace std::chrono;
    // Day 0 is 2 January 2000, so days 1 and minutes 61 give 3 January 2000, 01:01.
    const sys_days base = sys_days{year{2000} / January / 2};
    // Adding on the time line carries any excess: 1440 minutes or more move to the following day,
    // and seconds of 60 to 63, which the mask lets through, move to the next minute.
    const sys_seconds instante =
        base + days{dias} + minutes{minutos} + seconds{b[11] & 0x3F};
    const sys_days dia = floor<days>(instante);
    const year_month_day ymd{dia};
    const hh_mm_ss<seconds> hora{instante - dia};
    r.Quando.ano = static_cast<int>(ymd.year());
    r.Quando.mes = static_cast<int>(static_cast<unsigned>(ymd.month()));
    r.Quando.dia = static_cast<int>(static_cast<unsigned>(ymd.day()));
    r.Quando.hora = static_cast<int>(hora.hours().count());
    r.Quando.minuto = static_cast<int>(hora.minutes().count());
    r.Quando.segundo = static_cast<int>(hora.seconds().count());
    return r;
}

std::string DumpHex(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += (i % 16 == 0) ? "\r\n" : " ";
        // char may be signed; without the cast a byte from 0x80 up would give a negative index
        // into HEX.
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

// Dados comes last and is appended outside Format, so its bytes are copied as they are, zeros and
// colons included. The IP must hold no colon, because the reader takes the first three as
// separators.
std::string TextoDepuracao(const DatagramaDepuracao& d)
{
    return Format("%s:%d:%d:", {d.IP, unsigned{d.Porta}, d.Enviado ? 1 : 0}) + d.Dados;
}

// For ":5546:1:a:b" the separators are at 0, 5 and 7: empty IP, port 5546, sent, data "a:b".
std::optional<DatagramaDepuracao> LerTextoDepuracao(std::string_view texto)
{
    const std::size_t a = texto.find(':');
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t b = texto.find(':', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const std::size_t c = texto.find(':', b + 1);
    if (c == std::string_view::npos) return std::nullopt;
    DatagramaDepuracao d;
    d.IP = std::string(texto.substr(0, a));
    std::int64_t porta = 0;
    // The range is checked on the wide number, before narrowing could turn 65536 into port 0.
    if (!LerInteiro(texto.substr(a + 1, b - a - 1), porta) || porta < 0 || porta > 0xFFFF) return std::nullopt;
    d.Porta = static_cast<std::uint16_t>(porta);
    // Anything but "0" was sent, as the page reads it.
    d.Enviado = texto.substr(b + 1, c - b - 1) != "0";
    d.Dados = std::string(texto.substr(c + 1));
    return d;
}

std::string SentidoDepuracao(bool enviado)
{
    return enviado ? "<=" : "=>";
}

}  // namespace zeda
