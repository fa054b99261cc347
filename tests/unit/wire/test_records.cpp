/*
 * Checks both directions of the datagram layout: TComandoVTR1 turns header values and parameters
 * into bytes, and TRespostaVTR1 turns received bytes into header fields and a payload to read.
 * Commands are compared with literal datagrams. Responses come from one table, validDatagrams,
 * parsed first at full length and then cut at each possible length. Construction does not throw on
 * a short or unknown datagram; it gives an invalid response with zero header fields, whose
 * TipoComando and Identificador throw. For the payload, drain compares reads on the cut response
 * with a plain Reader over the full datagram.
 */
#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

#include "protocol/wire/EComunicadorVTR1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Header values whose bytes are easy to spot in the expected datagrams.
constexpr std::uint64_t PACOTE = 0x0807060504030201ull;
constexpr std::uint64_t SEQUENCIA = 0x1817161514131211ull;
constexpr std::uint64_t REFERENCIA = 0x2827262524232221ull;

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// P, S and R are PACOTE, SEQUENCIA and REFERENCIA as they appear on the wire, low byte first:
// 0x0807060504030201 starts with 01.
const Bytes P = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
const Bytes S = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
const Bytes R = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28};

TEST(ComandoSerializar, EveryFormat)
{
    struct Case {
        std::uint8_t formato;
        int codigo;
        Bytes expected;
    };
    // Formats 3 to 9 share kind 0x0012 and are told apart by the subtype that follows. Format 6
    // puts Referencia between Pacote and Sequencia, and format 2 writes no code at all. Each row
    // ends in C8 00, the one parameter 200.
    const Case cases[] = {
        {1, 3, {0x10, 0x00, 0x03, 0x00, 0xC8, 0x00}},
        {2, 3, {0x23, 0x23, 0xC8, 0x00}},
        {3, 3, concat({{0x12, 0x00, 0x00, 0x00}, P, {0x03, 0x00, 0xC8, 0x00}})},
        {4, 3, concat({{0x12, 0x00, 0x02, 0x00}, P, {0x03, 0x00, 0xC8, 0x00}})},
        {5, 12, concat({{0x12, 0x00, 0x04, 0x00}, P, S, {0x0C, 0x00, 0xC8, 0x00}})},
        {6, 0x1234, concat({{0x12, 0x00, 0x07, 0x00}, P, R, S, {0x34, 0x12, 0xC8, 0x00}})},
        {7, 3, concat({{0x12, 0x00, 0x0B, 0x00}, P, S, {0x03, 0x00, 0xC8, 0x00}})},
        {8, 3, concat({{0x12, 0x00, 0x0C, 0x00}, P, S, {0x03, 0x00, 0xC8, 0x00}})},
        {9, 3, concat({{0x12, 0x00, 0x0D, 0x00}, P, S, {0x03, 0x00, 0xC8, 0x00}})},
        {10, 7, {0x13, 0x00, 0x07, 0x00, 0xC8, 0x00}},
    };
    for (const Case& c : cases) {
        TComandoVTR1 cmd(c.codigo, c.formato);
        // The three header values are set even where the format does not carry them, so a value
        // that leaked out would lengthen the datagram: format 1 must stay at six bytes.
        cmd.Pacote = PACOTE;
        cmd.Sequencia = SEQUENCIA;
        cmd.Referencia = REFERENCIA;
        cmd.AdicionarWord(200);
        EXPECT_EQ(cmd.Serializar(), c.expected) << "format " << int(c.formato);
        // The audio formats are 7, 8 and 9, which have subtypes 11, 12 and 13 in the table.
        EXPECT_EQ(cmd.EhAudio(), c.formato >= 7 && c.formato <= 9) << "format " << int(c.formato);
    }
}

TEST(ComandoSerializar, HeadersWithoutParametersAndFreshValues)
{
    EXPECT_EQ(TComandoVTR1(3, 1).Serializar(), (Bytes{0x10, 0x00, 0x03, 0x00}));
    EXPECT_EQ(TComandoVTR1(7, 10).Serializar(), (Bytes{0x13, 0x00, 0x07, 0x00}));
    // With no code and no parameters, format 2 shrinks to its two kind bytes; the 3 passed in
    // leaves no trace.
    EXPECT_EQ(TComandoVTR1(3, 2).Serializar(), (Bytes{0x23, 0x23}));
    // A new command carries zero header values: a discovery probe is format 4 with Pacote 0.
    EXPECT_EQ(TComandoVTR1(1, 4).Serializar(), (Bytes{0x12, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // Codes are written as 16 bits.
    EXPECT_EQ(TComandoVTR1(0x12345, 1).Serializar(), (Bytes{0x10, 0x00, 0x45, 0x23}));
    // Only the low 16 bits of the code are kept, so -1 goes out as FF FF.
    EXPECT_EQ(TComandoVTR1(-1, 10).Serializar(), (Bytes{0x13, 0x00, 0xFF, 0xFF}));
}

TEST(ComandoSerializar, EveryParameterKindInOrder)
{
    TComandoVTR1 cmd(0x0102, 1);
    Bytes raw = {0xB0, 0xB1, 0xB2};
    Ipv4 ip = 0;
    ASSERT_TRUE(TextoParaIP("192.168.1.20", ip));
    cmd.AdicionarByte(0xFE);
    cmd.AdicionarBCD(59);
    cmd.AdicionarWord(0xA1B2);
    cmd.AdicionarDWord(0xC1C2C3C4);
    // An address goes through the u32 path unchanged. Its octets are already in network order in
    // memory, so on a little-endian host writing the low byte first puts 192 first.
    cmd.AdicionarDWord(ip);
    cmd.AdicionarInt64(0xD1D2D3D4D5D6D7D8ull);
    cmd.AdicionarTexto("Ab");
    cmd.AdicionarTexto("");
    cmd.AdicionarBytes(raw);
    // An empty byte block writes nothing but still counts as a parameter, unlike the empty text
    // above, which writes its terminator. That is why ten entries are expected below.
    cmd.AdicionarBytes({});
    raw[0] = 0x00;  // copied when added, so later changes do not reach the wire

    const Bytes expected = {0x10, 0x00, 0x02, 0x01,                          // header
                            0xFE, 0x59, 0xB2, 0xA1, 0xC4, 0xC3, 0xC2, 0xC1,  // u8, BCD, u16, u32
                            192,  168,  1,    20,                            // address, network order
                            0xD8, 0xD7, 0xD6, 0xD5, 0xD4, 0xD3, 0xD2, 0xD1,  // u64
                            'A',  'b',  0x00, 0x00,                          // two strings
                            0xB0, 0xB1, 0xB2};
    EXPECT_EQ(cmd.Serializar(), expected);
    ASSERT_EQ(cmd.Parametros.size(), 10u);
    // Index 1 is the BCD parameter: its Tipo is plain Byte, with nothing there to mark it as BCD.
    EXPECT_EQ(cmd.Parametros[1].Tipo, TipoParametro::Byte);
    EXPECT_EQ(cmd.Parametros[6].Tipo, TipoParametro::Texto);
    EXPECT_EQ(cmd.Parametros[8].Tipo, TipoParametro::Bytes);
}

TEST(ComandoSerializar, UnsupportedFormats)
{
    // The values sit just below and just above the supported 1 to 10, plus the largest one the
    // type can hold.
    for (std::uint8_t formato : {0, 11, 255}) {
        // The constructor accepts an unsupported format; the error comes from Serializar, so
        // callers have to expect it there.
        TComandoVTR1 cmd(1, formato);
        try {
            cmd.Serializar();
            ADD_FAILURE() << "format " << int(formato) << " serialised";
        } catch (const EComunicadorVTR1& e) {
            EXPECT_STREQ(e.what(), "Formato não suportado ainda.");
        }
    }
}

// Full datagrams of every accepted kind and subtype, each with the same payload
// (a u64, a text, one more byte).
const Bytes PAYLOAD = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 'h', 'i', 0x00, 'z'};
const Bytes X = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8};  // device's own value

// One datagram with what parsing it must give. Fields that a kind does not carry are expected to
// be 0, so a value stored in the wrong field is caught as well.
struct Parsed {
    const char* name;
    Bytes datagram;
    std::uint16_t tipo, subtipo;
    std::uint64_t pacote, sequencia;
    std::uint16_t status, codigo;
    // Header length, and therefore also the shortest length at which the datagram is valid; the
    // prefix test relies on this.
    std::size_t inicioCarga;
    std::optional<int> tipoComando;  // absent: "TipoComando: erro interno"
    // Absent means Identificador must throw "Identificador: erro interno".
    std::optional<std::uint64_t> identificador;
};

std::vector<Parsed> validDatagrams()
{
    // The bytes of X read with the low byte first.
    const std::uint64_t x = 0xE8E7E6E5E4E3E2E1ull;
    // Header lengths add up from the fields: sub 5 has kind, subtype, three u64 and a status, 2 +
    // 2 + 24 + 2 = 30, and sub 1 has one u64 less, 22. In sub 5 the middle u64, R, is skipped:
    // Pacote takes X and Sequencia takes S. The plain kinds 0x11 and 0x14 have no sequence, so
    // their code is also the identifier, as with 42.
    return {
        {"resposta", concat({{0x11, 0x00, 0x2A, 0x00}, PAYLOAD}), 0x11, 0, 0, 0, 0, 42, 4, 1, 42},
        {"resposta boot", concat({{0x14, 0x00, 0xFF, 0xFF}, PAYLOAD}), 0x14, 0, 0, 0, 0, 0xFFFF, 4, 10, 0xFFFF},
        {"vazio", concat({{0x23, 0x23}, PAYLOAD}), 0x2323, 0, 0, 0, 0, 0, 2, 2, 0},
        // Only the second u64 identifies a synchronisation or serial answer.
        {"sub 1", concat({{0x12, 0x00, 0x01, 0x00}, X, P, {0x05, 0x01}, PAYLOAD}), 0x12, 1, PACOTE, 0, 0, 0x0105, 22, 3,
         PACOTE},
        {"sub 3", concat({{0x12, 0x00, 0x03, 0x00}, X, P, {0x06, 0x00}, PAYLOAD}), 0x12, 3, PACOTE, 0, 0, 6, 22, 4,
         PACOTE},
        {"sub 5", concat({{0x12, 0x00, 0x05, 0x00}, X, R, S, {0x04, 0x00}, PAYLOAD}), 0x12, 5, x, SEQUENCIA, 4, 0, 30,
         5, SEQUENCIA},
        {"sub 6", concat({{0x12, 0x00, 0x06, 0x00}, X, S, {0x09, 0x00}, PAYLOAD}), 0x12, 6, x, SEQUENCIA, 0, 9, 22,
         std::nullopt, std::nullopt},
        {"sub 13", concat({{0x12, 0x00, 0x0D, 0x00}, X, S, {0x03, 0x00}, PAYLOAD}), 0x12, 13, x, SEQUENCIA, 0, 3, 22,
         std::nullopt, std::nullopt},
    };
}

void expectHeader(const TRespostaVTR1& r, const Parsed& c, const std::string& where)
{
    EXPECT_EQ(r.Tipo, c.tipo) << where;
    EXPECT_EQ(r.Subtipo, c.subtipo) << where;
    EXPECT_EQ(r.Pacote, c.pacote) << where;
    EXPECT_EQ(r.Sequencia, c.sequencia) << where;
    EXPECT_EQ(r.Status, c.status) << where;
    EXPECT_EQ(r.Codigo, c.codigo) << where;
}

// Kept apart from expectHeader because these two methods throw for some valid responses as well:
// subtypes 6 and 13 parse correctly but have neither a TipoComando nor an Identificador.
void expectMatching(const TRespostaVTR1& r, const Parsed& c, const std::string& where)
{
    if (c.tipoComando) {
        EXPECT_EQ(r.TipoComando(), *c.tipoComando) << where;
    } else {
        try {
            r.TipoComando();
            // ADD_FAILURE does not leave the function, so the Identificador check below still runs
            // after a failure here.
            ADD_FAILURE() << where << ": TipoComando answered";
        } catch (const EComunicadorVTR1& e) {
            EXPECT_STREQ(e.what(), "TipoComando: erro interno") << where;
        }
    }
    if (c.identificador) {
        EXPECT_EQ(r.Identificador(), *c.identificador) << where;
    } else {
        try {
            r.Identificador();
            ADD_FAILURE() << where << ": Identificador answered";
        } catch (const EComunicadorVTR1& e) {
            EXPECT_STREQ(e.what(), "Identificador: erro interno") << where;
        }
    }
}

TEST(RespostaParse, EveryAcceptedKindAndSubtype)
{
    for (const Parsed& c : validDatagrams()) {
        TRespostaVTR1 r(c.datagram, "10.0.0.9");
        EXPECT_TRUE(r.Valida()) << c.name;
        EXPECT_EQ(r.IP, "10.0.0.9");
        expectHeader(r, c, c.name);
        expectMatching(r, c, c.name);
        EXPECT_EQ(r.InicioCarga(), c.inicioCarga) << c.name;
        EXPECT_EQ(r.Dados(), c.datagram) << c.name;
        // The two reads take the u64 and then "hi" with its terminator, leaving z. Rebobinar must
        // go back to InicioCarga and not to the datagram's start, or LerResto would return header
        // bytes too.
        EXPECT_EQ(r.LerU64Carga(), 0xA8A7A6A5A4A3A2A1ull) << c.name;
        EXPECT_EQ(r.LerTexto(), "hi") << c.name;
        r.Rebobinar();
        EXPECT_EQ(r.LerResto(), PAYLOAD) << c.name;
    }
}

TEST(RespostaParse, KindsAndSubtypesOutsideTheRulesAreInvalid)
{
    // The longest header above is 30 bytes, so rejection here can only come from the kind or
    // subtype, not from the length.
    const Bytes body(40, 0x33);  // long enough for any header
    std::vector<Bytes> invalid;
    // Includes 0x0010 and 0x0013, which commands use and responses must not, 0x1100, which is
    // 0x0011 with its bytes swapped, and 0x2324, one above a valid kind.
    for (std::uint16_t kind : {0x0000, 0x0010, 0x0013, 0x0015, 0x0016, 0x1100, 0x2324, 0xFFFF}) {
        invalid.push_back(concat({{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(kind >> 8)}, body}));
    }
    // From 0 to 15 these are the subtypes other than 1, 3, 5, 6 and 13; 0x0100 is subtype 1 with
    // its bytes swapped.
    for (std::uint16_t sub : {0, 2, 4, 7, 8, 9, 10, 11, 12, 14, 15, 0x0100, 0xFFFF}) {
        invalid.push_back(
            concat({{0x12, 0x00, static_cast<std::uint8_t>(sub), static_cast<std::uint8_t>(sub >> 8)}, body}));
    }
    // What an invalid response must look like: zero header fields, and both matching methods
    // throwing.
    const Parsed nothing{"", {}, 0, 0, 0, 0, 0, 0, 0, std::nullopt, std::nullopt};
    for (const Bytes& d : invalid) {
        TRespostaVTR1 r(d, "10.0.0.9");
        // For datagrams from the kind list the subtype in this text is just body filler, 0x3333.
        std::string where = "kind " + std::to_string(d[0] | d[1] << 8) + " sub " + std::to_string(d[2] | d[3] << 8);
        EXPECT_FALSE(r.Valida()) << where;
        expectHeader(r, nothing, where);
        expectMatching(r, nothing, where);
    }
}

// Every reader, applied to a response or (for the reference) to a plain reader.
enum class Op { U8, BCD, U16, U32, U64, IP, VetorBytes, U64Carga, Texto, TextoN, Bytes5, Resto, Espiar };
// A new Op must be added here too, or the prefix test skips it without notice; need and apply must
// know it as well.
constexpr Op ALL_OPS[] = {Op::U8,       Op::BCD,   Op::U16,    Op::U32,    Op::U64,   Op::IP,    Op::VetorBytes,
                          Op::U64Carga, Op::Texto, Op::TextoN, Op::Bytes5, Op::Resto, Op::Espiar};

// Bytes a fixed-size read needs; 0 for the reads that take what is there.
std::size_t need(Op op)
{
    switch (op) {
    case Op::U8:
    case Op::BCD:
        return 1;
    case Op::U16:
        return 2;
    case Op::U32:
    case Op::IP:
        return 4;
    case Op::VetorBytes:
        // Must equal the count that apply passes to LerVetorBytes, or drain would expect failures
        // at the wrong lengths.
        return 6;
    case Op::U64:
    case Op::U64Carga:
        return 8;
    // These reads accept a short payload. A fixed-size Op forgotten above would land here and be
    // wrongly expected to succeed near the end.
    default:
        return 0;
    }
}

// Widens results to eight bytes so that apply has one return type. The bytes are in host order,
// which does no harm because both sides of a comparison pass through here.
Bytes number(std::uint64_t v)
{
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// A template, so the same switch with the same arguments drives both the response and the
// reference Reader.
template <typename Source> Bytes apply(Op op, Source& r)
{
    switch (op) {
    case Op::U8:
        return number(r.LerU8());
    case Op::BCD:
        return number(r.LerBCD());
    case Op::U16:
        return number(r.LerU16());
    case Op::U32:
        return number(r.LerU32());
    case Op::U64:
        return number(r.LerU64());
    case Op::IP:
        return number(r.LerIP());
    case Op::VetorBytes:
        return r.LerVetorBytes(6);
    case Op::U64Carga:
        return number(r.LerU64Carga());
    case Op::Texto: {
        // The terminator is not part of the returned text, so drain checks the bytes consumed
        // separately.
        std::string s = r.LerTexto();
        return Bytes(s.begin(), s.end());
    }
    case Op::TextoN: {
        std::string s = r.LerTextoN(5);
        return Bytes(s.begin(), s.end());
    }
    case Op::Bytes5:
        return r.LerBytes(5);
    case Op::Resto:
        return r.LerResto();
    case Op::Espiar:
        return r.Espiar(5);
    }
    return {};
}

// Drains a response cut to `prefix` with one reader, comparing each read with
// the same read at the same position of the full datagram.
void drain(TRespostaVTR1& r, const Bytes& full, Op op, const std::string& where)
{
    // One response serves the readers in turn, so each must start again from the beginning of the
    // payload.
    r.Rebobinar();
    while (true) {
        // The offset is worked out from what is left. It is valid in the full datagram too,
        // because the cut copy starts at the same byte.
        const std::size_t pos = r.Dados().size() - r.Restantes();
        const std::size_t rem = r.Restantes();
        Reader ref(full);
        ref.DefinirPosicao(pos);
        const std::string at = where + " op " + std::to_string(int(op)) + " at " + std::to_string(pos);

        if (need(op) > rem) {
            if (op == Op::U64Carga) {
                try {
                    apply(op, r);
                    ADD_FAILURE() << at << ": short read accepted";
                } catch (const EComunicadorVTR1& e) {
                    EXPECT_STREQ(e.what(), "Tamanho da resposta menor que esperado") << at;
                }
            } else {
                EXPECT_THROW(apply(op, r), DatagramaDescartado) << at;
            }
            // A failed read must not consume anything. Repeating it would fail in the same way, so
            // the loop ends here.
            EXPECT_EQ(r.Restantes(), rem) << at;
            return;
        }
        Bytes expected = apply(op, ref);
        std::size_t expectedUsed = ref.Posicao() - pos;
        if (need(op) == 0) {
            // Reads that stop at the end may get less than the full datagram holds.
            if (expected.size() > rem) expected.resize(rem);
            expectedUsed = std::min(expectedUsed, rem);
        }
        Bytes got;
        EXPECT_NO_THROW(got = apply(op, r)) << at;
        EXPECT_EQ(got, expected) << at;
        EXPECT_EQ(rem - r.Restantes(), expectedUsed) << at;
        // The second condition is for Espiar, which never moves the position and would otherwise
        // loop forever.
        if (r.Restantes() == 0 || r.Restantes() == rem) return;
    }
}

TEST(RespostaParse, EveryPrefixOfEveryDatagramIsSafeWithEveryReader)
{
    for (const Parsed& c : validDatagrams()) {
        for (std::size_t len = 0; len <= c.datagram.size(); ++len) {
            // An exact-size copy, so a read past its end is a heap overflow.
            Bytes prefix(c.datagram.begin(), c.datagram.begin() + static_cast<std::ptrdiff_t>(len));
            const std::string where = std::string(c.name) + " len " + std::to_string(len);
            // The optional lets construction happen inside ASSERT_NO_THROW while the object lives
            // on for the checks below.
            std::optional<TRespostaVTR1> r;
            ASSERT_NO_THROW(r.emplace(prefix, "10.0.0.9")) << where;
            // Validity must change exactly at the header length: sub 5 is invalid with 29 bytes
            // and valid with 30, even though its payload is then empty.
            if (len < c.inicioCarga) {
                EXPECT_FALSE(r->Valida()) << where;
                expectHeader(*r, Parsed{"", {}, 0, 0, 0, 0, 0, 0, 0, {}, {}}, where);
                EXPECT_THROW(r->TipoComando(), EComunicadorVTR1) << where;
                EXPECT_THROW(r->Identificador(), EComunicadorVTR1) << where;
            } else {
                EXPECT_TRUE(r->Valida()) << where;
                expectHeader(*r, c, where);
                expectMatching(*r, c, where);
                EXPECT_EQ(r->InicioCarga(), c.inicioCarga) << where;
                EXPECT_EQ(r->Restantes(), len - c.inicioCarga) << where;
            }
            // Invalid responses are drained as well, since their readers must also stay within the
            // bytes received.
            for (Op op : ALL_OPS)
                drain(*r, c.datagram, op, where);
        }
    }
}

}  // namespace
}  // namespace zeda
