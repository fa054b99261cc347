/*
 * Turns values into the little-endian bytes of a datagram and back, and converts addresses, BCD,
 * serial numbers, bit maps and log texts. The writer appends at a position in a buffer that grows
 * ahead of it; the reader moves a position through a given span and checks what is left before
 * each read. Numeric reads throw when data runs out, while text and most byte-run reads return
 * what there is. Both share the raw load and store functions, so byte order does not depend on the
 * host.
 */
#include "protocol/wire/Codec.h"

#include "protocol/wire/EComunicadorVTR1.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

namespace zeda {

// ---------------------------------------------------------------- Writer

Writer::Writer() : m_buf(100)
{
}

// The buffer's size is the room available and m_pos the length written. Room doubles until n more
// bytes fit: at position 98 with room 100, 8 more bytes take it to 200. An empty buffer starts
// from 100, because doubling zero would never end.
void Writer::reservar(std::size_t n)
{
    std::size_t room = m_buf.empty() ? 100 : m_buf.size();
    while (room - m_pos < n)
        room *= 2;
    if (room != m_buf.size()) m_buf.resize(room);
}

void Writer::EscreverU8(std::uint8_t v)
{
    reservar(1);
    m_buf[m_pos++] = v;
}

void Writer::EscreverU16(std::uint16_t v)
{
    reservar(2);
    GravarU16LE(m_buf.data() + m_pos, v);
    m_pos += 2;
}

void Writer::EscreverU32(std::uint32_t v)
{
    reservar(4);
    GravarU32LE(m_buf.data() + m_pos, v);
    m_pos += 4;
}

void Writer::EscreverU64(std::uint64_t v)
{
    reservar(8);
    GravarU64LE(m_buf.data() + m_pos, v);
    m_pos += 8;
}

void Writer::EscreverIP(Ipv4 endereco)
{
    // The in_addr value already holds the bytes in network order.
    reservar(4);
    std::memcpy(m_buf.data() + m_pos, &endereco, 4);
    m_pos += 4;
}

// The terminating zero is reserved and written too. A zero inside s is copied as it stands, and
// LerTexto would end the text there.
void Writer::EscreverTexto(std::string_view s)
{
    reservar(s.size() + 1);
    std::memcpy(m_buf.data() + m_pos, s.data(), s.size());
    m_pos += s.size();
    m_buf[m_pos++] = 0;
}

void Writer::EscreverBytes(ByteSpan bytes)
{
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes.empty()) return;
    reservar(bytes.size());
    std::memcpy(m_buf.data() + m_pos, bytes.data(), bytes.size());
    m_pos += bytes.size();
}

Bytes Writer::Buffer() const
{
    return Bytes(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
}

Bytes Writer::Extrair()
{
    // The storage is moved out and cut from its room to the written length. The writer then gets a
    // new zeroed buffer and position 0, so it can be used again.
    Bytes out = std::move(m_buf);
    out.resize(m_pos);
    m_buf.assign(100, 0);
    m_pos = 0;
    return out;
}

// ---------------------------------------------------------------- Reader

Reader::Reader(ByteSpan dados, std::size_t inicioCarga)
    : m_dados(dados), m_inicio(std::min(inicioCarga, dados.size())), m_pos(m_inicio)
{
}

// Called before the position moves, so a read that throws leaves the reader where it was.
void Reader::exigir(std::size_t n) const
{
    if (Restantes() < n) throw DatagramaDescartado();
}

std::uint8_t Reader::LerU8()
{
    exigir(1);
    return m_dados[m_pos++];
}

std::uint16_t Reader::LerU16()
{
    exigir(2);
    std::uint16_t v = LerU16LE(m_dados.data() + m_pos);
    m_pos += 2;
    return v;
}

std::uint32_t Reader::LerU32()
{
    exigir(4);
    std::uint32_t v = LerU32LE(m_dados.data() + m_pos);
    m_pos += 4;
    return v;
}

std::uint64_t Reader::LerU64()
{
    exigir(8);
    std::uint64_t v = LerU64LE(m_dados.data() + m_pos);
    m_pos += 8;
    return v;
}

// Tests the length itself so that a short answer raises an error with a message, not the
// DatagramaDescartado that LerU64 would throw.
std::uint64_t Reader::LerU64Carga()
{
    if (Restantes() < 8) throw EComunicadorVTR1("Tamanho da resposta menor que esperado");
    return LerU64();
}

Ipv4 Reader::LerIP()
{
    exigir(4);
    Ipv4 endereco = 0;
    std::memcpy(&endereco, m_dados.data() + m_pos, 4);
    m_pos += 4;
    return endereco;
}

std::uint8_t Reader::LerBCD()
{
    return static_cast<std::uint8_t>(DeBCD(LerU8()));
}

// Consumes the terminating zero without returning it. Text that reaches the end of the data
// without one is accepted as it is.
std::string Reader::LerTexto()
{
    std::string s;
    while (m_pos < m_dados.size()) {
        std::uint8_t c = m_dados[m_pos++];
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// Stops after n characters or just past a zero, whichever comes first. It does not skip the rest
// of an n-byte field: reading "ab", zero and padding with n = 8 advances only 3 bytes.
std::string Reader::LerTextoN(std::size_t n)
{
    std::string s;
    while (s.size() < n && m_pos < m_dados.size()) {
        std::uint8_t c = m_dados[m_pos++];
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// Returns fewer than n bytes when fewer are left; LerVetorBytes is the variant that throws
// instead.
Bytes Reader::LerBytes(std::size_t n)
{
    std::size_t k = std::min(n, Restantes());
    Bytes out(m_dados.begin() + static_cast<std::ptrdiff_t>(m_pos),
              m_dados.begin() + static_cast<std::ptrdiff_t>(m_pos + k));
    m_pos += k;
    return out;
}

Bytes Reader::LerVetorBytes(std::size_t n)
{
    exigir(n);
    return LerBytes(n);
}

Bytes Reader::LerResto()
{
    return LerBytes(Restantes());
}

Bytes Reader::Espiar(std::size_t n) const
{
    std::size_t k = std::min(n, Restantes());
    return Bytes(m_dados.begin() + static_cast<std::ptrdiff_t>(m_pos),
                 m_dados.begin() + static_cast<std::ptrdiff_t>(m_pos + k));
}

std::size_t Reader::Restantes() const
{
    // The comparison keeps the unsigned subtraction from wrapping to a huge count.
    return m_pos < m_dados.size() ? m_dados.size() - m_pos : 0;
}

void Reader::Rebobinar()
{
    m_pos = m_inicio;
}

void Reader::DefinirPosicao(std::size_t pos)
{
    m_pos = std::min(pos, m_dados.size());
}

// Moves only the mark that Rebobinar returns to; the current read position stays.
void Reader::DefinirInicioCarga(std::size_t pos)
{
    m_inicio = std::min(pos, m_dados.size());
}

// ---------------------------------------------------------------- raw loads and stores

std::uint16_t LerU16LE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t LerU32LE(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted
    // by 24 as an int would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t LerU64LE(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(LerU32LE(p)) | (static_cast<std::uint64_t>(LerU32LE(p + 4)) << 32);
}

void GravarU16LE(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void GravarU32LE(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void GravarU64LE(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------- conversions

std::uint8_t ParaBCD(unsigned v)
{
    // 59 gives 9 + 5 * 16 = 0x59. Two decimal digits are the normal range; from 160 upwards the
    // result no longer fits the byte and wraps.
    return static_cast<std::uint8_t>(v % 10 + (v / 10) * 16);
}

unsigned DeBCD(std::uint8_t b)
{
    // 0x59 gives 9 + 50 = 59. Nibbles above 9 are not rejected: 0x1F gives 15 + 10 = 25.
    return (b & 0x0Fu) + (b >> 4) * 10u;
}

std::uint8_t LimitarByte(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

std::string IPParaTexto(Ipv4 endereco)
{
    in_addr a{};
    a.s_addr = endereco;
    char buf[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &a, buf, sizeof buf) == nullptr) return {};
    return buf;
}

// On failure endereco keeps its former value.
bool TextoParaIP(std::string_view texto, Ipv4& endereco)
{
    std::string z(texto);  // inet_pton needs a terminated string
    in_addr a{};
    if (inet_pton(AF_INET, z.c_str(), &a) != 1) return false;
    endereco = a.s_addr;
    return true;
}

std::uint32_t IPNumerico(Ipv4 endereco)
{
    return ntohl(endereco);
}

std::string MACParaTexto(ByteSpan mac)
{
    if (mac.size() != 6) return "?";
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0) s.push_back(':');
        s.push_back(hex[mac[i] >> 4]);
        s.push_back(hex[mac[i] & 0x0F]);
    }
    return s;
}

// ---------------------------------------------------------------- serial numbers

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "XXXX-XXXX-XXXX-XXXX": four groups of four hex digits, any separator.
bool serieHexa(std::string_view t, NumSerie& serie)
{
    if (t.size() != 19) return false;
    NumSerie out{};
    for (std::size_t g = 0; g < 4; ++g) {
        for (std::size_t b = 0; b < 2; ++b) {
            // Each group spans five characters including its separator. Group 2, byte 1 starts at
            // 12 and fills out[5]; positions 4, 9 and 14 are never looked at.
            std::size_t at = g * 5 + b * 2;
            int hi = hexDigit(t[at]);
            int lo = hexDigit(t[at + 1]);
            if (hi < 0 || lo < 0) return false;
            out[g * 2 + b] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
    }
    serie = out;
    return true;
}

// "1:2345:6789:7": one to four decimal words, right-aligned big-endian.
bool serieDecimal(std::string_view t, NumSerie& serie)
{
    std::uint16_t words[4];
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = t.find(':', start);
        std::string_view part = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Rejects a fifth word, and also empty text, a doubled colon or a colon at either end, all
        // of which produce an empty part.
        if (count == 4 || part.empty()) return false;
        unsigned value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
            // Checked after every digit, so value never exceeds 655359 and a long run of digits
            // cannot overflow it.
            if (value > 65535) return false;
        }
        words[count++] = static_cast<std::uint16_t>(value);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    NumSerie out{};
    // Missing leading words stay zero: "1:2" has first = 2 and yields the bytes 0 0 0 0 0 1 0 2.
    std::size_t first = 4 - count;
    for (std::size_t i = 0; i < count; ++i) {
        out[(first + i) * 2] = static_cast<std::uint8_t>(words[i] >> 8);
        out[(first + i) * 2 + 1] = static_cast<std::uint8_t>(words[i]);
    }
    serie = out;
    return true;
}

}  // namespace

bool TextoParaSerie(std::string_view texto, NumSerie& serie)
{
    // Both parsers write serie only on success, so it is unchanged when neither form matches.
    return serieHexa(texto, serie) || serieDecimal(texto, serie);
}

NumSerie LerSerie(std::string_view texto)
{
    NumSerie serie{};
    if (!TextoParaSerie(texto, serie)) throw EComunicadorVTR1("Número de série inválido: " + std::string(texto));
    return serie;
}

// Always prints four decimal words without padding, leading zero words included: the bytes 0 0 0 0
// 0 1 0 2 give "0:0:1:2".
std::string SerieParaTexto(const NumSerie& serie)
{
    std::string s;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) s.push_back(':');
        s += std::to_string((serie[i * 2] << 8) | serie[i * 2 + 1]);
    }
    return s;
}

// Compares byte by byte, not by numeric value, so "2.10" sorts before "2.9". When one text is a
// prefix of the other, the shorter sorts first.
int CompararVersao(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// ---------------------------------------------------------------- TMapaBits

bool TMapaBits::Testar(std::size_t bit) const
{
    // Bits count from the lowest of each byte: bit 10 is byte 1, mask 0x04. A bit beyond the map
    // reads as false.
    std::size_t byte = bit / 8;
    if (byte >= m_bytes.size()) return false;
    return (m_bytes[byte] >> (bit % 8)) & 1u;
}

void TMapaBits::Ligar(std::size_t bit)
{
    Definir(bit, true);
}

void TMapaBits::Desligar(std::size_t bit)
{
    Definir(bit, false);
}

void TMapaBits::Definir(std::size_t bit, bool valor)
{
    std::size_t byte = bit / 8;
    // The map never grows; setting or clearing a bit beyond its end does nothing.
    if (byte >= m_bytes.size()) return;
    auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (valor) {
        m_bytes[byte] = static_cast<std::uint8_t>(m_bytes[byte] | mask);
    } else {
        m_bytes[byte] = static_cast<std::uint8_t>(m_bytes[byte] & ~mask);
    }
}

// ---------------------------------------------------------------- log texts

namespace {

// The width is a minimum: 7 at width 3 gives "007", and longer numbers are not cut. Meant for
// values of zero or more, as the zeros would go before a minus sign.
void appendPadded(std::string& out, long long v, int width)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (auto len = res.ptr - buf; len < width; ++len)
        out.push_back('0');
    out.append(buf, res.ptr);
}

}  // namespace

std::string HoraLog(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps ms within 0 to 999 even before 1970: -0.25 s splits
    // into -1 s and 750 ms.
    auto secs = floor<seconds>(t);
    auto ms = duration_cast<milliseconds>(t - secs).count();
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm local{};
    localtime_r(&tt, &local);
    std::string s;
    appendPadded(s, local.tm_hour, 2);
    s.push_back(':');
    appendPadded(s, local.tm_min, 2);
    s.push_back(':');
    appendPadded(s, local.tm_sec, 2);
    s.push_back('.');
    appendPadded(s, ms, 3);
    return s;
}

std::string Real3(double v)
{
    // to_chars never looks at the locale, so the separator is always ".".
    char buf[400];
    // The largest double has 309 digits before the point; with sign, point and three decimals that
    // is 314 characters, so the buffer holds any value.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, res.ptr);
}

}  // namespace zeda
