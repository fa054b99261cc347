/*
 * Pins the primitive encodings of the protocol by feeding literal bytes or text to Writer, Reader,
 * TMapaBits and the free conversion functions and comparing with values written out by hand.
 * Writer and Reader are checked separately against literals, not by a round trip, so a mistake
 * made the same way in both would still show. A fixed-size field that does not fit raises
 * DatagramaDescartado, while LerU64Carga raises EComunicadorVTR1; neither moves the position. The
 * log text tests run in a fixture that replaces the process-wide C++ locale and puts it back.
 */
#include "protocol/wire/Codec.h"

#include "protocol/wire/EComunicadorVTR1.h"

#include <gtest/gtest.h>

#include <ctime>
#include <locale>
#include <optional>
#include <string>
#include <vector>

namespace zeda {
namespace {

// The view carries its own length, so zero bytes inside the text are copied too. A caller that
// needs them must pass a std::string built with a length, because a plain literal ends at its
// first zero.
Bytes bytesOf(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

TEST(Writer, WritesLittleEndianFieldsAndCutsToPosition)
{
    Writer w;
    w.EscreverU8(0xAB);
    w.EscreverU16(0x1234);
    w.EscreverU32(0xDEADBEEF);
    w.EscreverU64(0x0102030405060708ull);
    Ipv4 ip = 0;
    // An Ipv4 keeps its octets in network order, so 192 goes out first, unlike the integers above,
    // whose low byte goes first.
    ASSERT_TRUE(TextoParaIP("192.168.0.7", ip));
    w.EscreverIP(ip);
    w.EscreverTexto("ok");
    const std::uint8_t raw[] = {9, 8};
    w.EscreverBytes(raw);
    // An empty text still takes one byte, its terminator, which is the last 0 expected.
    // EscreverBytes adds neither terminator nor length, so 9, 8 stand alone before it.
    w.EscreverTexto("");

    const Bytes expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 8,   7, 6, 5, 4, 3,
                            2,    1,    192,  168,  0,    7,    'o',  'k', 0, 9, 8, 0};
    EXPECT_EQ(w.Buffer(), expected);
    EXPECT_EQ(w.Posicao(), expected.size());
    // Extrair hands over the bytes and leaves the writer empty at position 0, so it has to come
    // after the checks on Buffer and Posicao.
    EXPECT_EQ(w.Extrair(), expected);
    EXPECT_EQ(w.Posicao(), 0u);
    EXPECT_TRUE(w.Buffer().empty());
}

TEST(Writer, GrowsPastInitialRoomWithoutLosingBytes)
{
    Writer w;
    Bytes expected;
    for (int i = 0; i < 150; ++i) {
        // Multiplying by 257 puts i in both bytes (149 gives 0x9595), so a lost or shifted byte
        // shows which write it came from. The loop leaves 300 bytes to be preserved when the large
        // field is added.
        w.EscreverU16(static_cast<std::uint16_t>(i * 257));
        expected.push_back(static_cast<std::uint8_t>(i * 257));
        expected.push_back(static_cast<std::uint8_t>((i * 257) >> 8));
    }
    Bytes big(1000, 0x5A);  // one field larger than several doublings
    w.EscreverBytes(big);
    expected.insert(expected.end(), big.begin(), big.end());
    EXPECT_EQ(w.Buffer(), expected);
}

TEST(Reader, ReadsFieldsAndAbandonsShortOnesSilently)
{
    const Bytes d = {0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 8, 7, 6, 5, 4, 3, 2, 1, 0x59, 10, 0, 0, 1};
    Reader r(d);
    EXPECT_EQ(r.LerU16(), 0x1234);
    EXPECT_EQ(r.LerU32(), 0xDEADBEEFu);
    EXPECT_EQ(r.LerU64(), 0x0102030405060708ull);
    // BCD holds one decimal digit per nibble: 0x59 is 5 * 10 + 9.
    EXPECT_EQ(r.LerBCD(), 59);
    EXPECT_EQ(IPParaTexto(r.LerIP()), "10.0.0.1");
    EXPECT_EQ(r.Restantes(), 0u);
    EXPECT_THROW(r.LerU8(), DatagramaDescartado);

    // A field that does not fit leaves the position where it was.
    Reader s(d);
    // The bytes left are 0, 0, 1. Four different reads fail on them, then LerU16 takes 0, 0 and
    // LerU8 takes the 1; had a failed read consumed anything, these last values would be wrong.
    s.DefinirPosicao(d.size() - 3);
    EXPECT_THROW(s.LerU32(), DatagramaDescartado);
    EXPECT_THROW(s.LerIP(), DatagramaDescartado);
    EXPECT_THROW(s.LerU64(), DatagramaDescartado);
    EXPECT_THROW(s.LerVetorBytes(4), DatagramaDescartado);
    EXPECT_EQ(s.Restantes(), 3u);
    EXPECT_EQ(s.LerU16(), 0);
    EXPECT_THROW(s.LerU16(), DatagramaDescartado);
    EXPECT_EQ(s.LerU8(), 1);
}

TEST(Reader, PayloadU64ReadFailsLoudly)
{
    const Bytes d = {1, 2, 3, 4, 5, 6, 7};
    Reader r(d);
    try {
        r.LerU64Carga();
        FAIL() << "no exception";
    } catch (const EComunicadorVTR1& e) {
        EXPECT_STREQ(e.what(), "Tamanho da resposta menor que esperado");
    }
    EXPECT_EQ(r.Restantes(), 7u);
    // The last byte is the most significant, so 0x80 there sets bit 63 and checks that the top bit
    // survives.
    const Bytes eight = {1, 0, 0, 0, 0, 0, 0, 0x80};
    Reader ok(eight);
    EXPECT_EQ(ok.LerU64Carga(), 0x8000000000000001ull);
}

TEST(Reader, TextReads)
{
    struct Case {
        std::string data;
        std::optional<std::size_t> n;  // absent: LerTexto
        std::string text;
        // Expected position after the read; it counts the terminator only when the read went past
        // it.
        std::size_t consumed;
    };
    // The explicit lengths keep the embedded zeros. Without the 6, the string would end at c and
    // the terminator cases would no longer contain a terminator.
    const Case cases[] = {
        {std::string("abc\0de", 6), std::nullopt, "abc", 4},
        {"abc", std::nullopt, "abc", 3},  // no terminator: up to the end
        {std::string("\0x", 2), std::nullopt, "", 1},
        {"", std::nullopt, "", 0},
        {std::string("abc\0de", 6), 5, "abc", 4},  // stopped on the 0 before n: consumed
        {std::string("abc\0de", 6), 3, "abc", 3},  // n reached: the 0 stays
        {"abcdef", 4, "abcd", 4},
        {"ab", 4, "ab", 2},  // datagram ends first
        {std::string("\0", 1), 0, "", 0},
    };
    for (const Case& c : cases) {
        Bytes d = bytesOf(c.data);
        Reader r(d);
        std::string got = c.n ? r.LerTextoN(*c.n) : r.LerTexto();
        // In the failure message 999 marks a LerTexto case, since no case uses it as n.
        EXPECT_EQ(got, c.text) << c.data.size() << " " << c.n.value_or(999);
        EXPECT_EQ(r.Posicao(), c.consumed) << c.data.size() << " " << c.n.value_or(999);
    }
}

TEST(Reader, ByteReadsPeekRewindAndPositions)
{
    const Bytes d = {0xAA, 0xBB, 1, 2, 3, 4, 5};
    // Positions count from the start of the datagram, not of the payload, so Posicao begins at 2
    // and Rebobinar returns there instead of to 0.
    Reader r(d, 2);  // payload starts after a two-byte header
    EXPECT_EQ(r.Restantes(), 5u);
    EXPECT_EQ(r.Espiar(2), (Bytes{1, 2}));
    EXPECT_EQ(r.Espiar(99), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.Posicao(), 2u);
    EXPECT_EQ(r.LerVetorBytes(0), Bytes{});
    // LerVetorBytes needs the full count or throws, whereas LerBytes below returns what is left:
    // asked for 10, it gives 3.
    EXPECT_EQ(r.LerVetorBytes(2), (Bytes{1, 2}));
    EXPECT_EQ(r.LerBytes(10), (Bytes{3, 4, 5}));  // short, no error
    EXPECT_EQ(r.LerBytes(10), Bytes{});
    EXPECT_EQ(r.LerResto(), Bytes{});
    r.Rebobinar();
    EXPECT_EQ(r.Posicao(), 2u);
    EXPECT_EQ(r.LerU8(), 1);
    EXPECT_EQ(r.LerResto(), (Bytes{2, 3, 4, 5}));

    r.DefinirPosicao(1000);
    EXPECT_EQ(r.Posicao(), d.size());
    EXPECT_EQ(r.Restantes(), 0u);
    EXPECT_EQ(r.Espiar(4), Bytes{});

    Reader past(d, 50);  // a payload start past the end is clamped
    EXPECT_EQ(past.Restantes(), 0u);
    EXPECT_THROW(past.LerU8(), DatagramaDescartado);
}

TEST(Conversions, BcdAndByteClamp)
{
    EXPECT_EQ(ParaBCD(59), 0x59);
    EXPECT_EQ(ParaBCD(0), 0x00);
    EXPECT_EQ(ParaBCD(99), 0x99);
    // The tens are not reduced to one digit: 123 / 10 is 12, and 12 * 16 + 3 = 195, or 0xC3.
    EXPECT_EQ(ParaBCD(123), 0xC3);  // 3 + 12*16, kept to 8 bits
    EXPECT_EQ(DeBCD(0x59), 59u);
    EXPECT_EQ(DeBCD(0x07), 7u);
    // Nibbles above 9 are not rejected: 15 * 10 + 15 = 165.
    EXPECT_EQ(DeBCD(0xFF), 165u);
    for (unsigned v = 0; v < 100; ++v)
        EXPECT_EQ(DeBCD(ParaBCD(v)), v);

    // Values saturate instead of wrapping; a plain cast would turn 256 into 0 and -5 into 251.
    EXPECT_EQ(LimitarByte(256), 255);
    EXPECT_EQ(LimitarByte(100000), 255);
    EXPECT_EQ(LimitarByte(255), 255);
    EXPECT_EQ(LimitarByte(17), 17);
    EXPECT_EQ(LimitarByte(-5), 0);
}

TEST(TextForms, Ipv4)
{
    Ipv4 a = 0;
    ASSERT_TRUE(TextoParaIP("10.1.2.200", a));
    // Looks at the octets as they lie in memory, which must be network order whatever the host's
    // byte order.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&a);
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{10, 1, 2, 200}));
    EXPECT_EQ(IPParaTexto(a), "10.1.2.200");
    EXPECT_EQ(IPNumerico(a), 0x0A0102C8u);

    // Numerically this is 0x09FFFFFF, below 0x0A0102C8, although as text "9" sorts after "1".
    // Ordering needs IPNumerico, because a raw Ipv4 on a little-endian host would weigh the last
    // octet most.
    Ipv4 b = 0;
    ASSERT_TRUE(TextoParaIP("9.255.255.255", b));
    EXPECT_LT(IPNumerico(b), IPNumerico(a));  // numeric, not textual, order
    EXPECT_EQ(IPParaTexto(0), "0.0.0.0");

    // The whole string must be an address, so a trailing space or a port is refused, and a refused
    // text must leave the output variable as it was.
    for (const char* bad : {"", "10.1.2", "10.1.2.256", "a.b.c.d", "10.1.2.3 ", "10.1.2.3:5546"}) {
        Ipv4 untouched = 0x12345678;
        EXPECT_FALSE(TextoParaIP(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 0x12345678u) << bad;
    }
}

TEST(TextForms, Mac)
{
    // Seven bytes, so that lengths 5, 6 and 7 can be cut from one array; only 6 gives an address.
    const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0xC3, 0xFF, 0x05, 0x77};
    EXPECT_EQ(MACParaTexto(ByteSpan(mac, 6)), "00:1a:2b:c3:ff:05");
    EXPECT_EQ(MACParaTexto(ByteSpan(mac, 5)), "?");
    EXPECT_EQ(MACParaTexto(ByteSpan(mac, 7)), "?");
    EXPECT_EQ(MACParaTexto(ByteSpan()), "?");
}

TEST(TextForms, SerialNumbers)
{
    struct Case {
        std::string text;
        std::optional<NumSerie> bytes;  // absent: invalid
    };
    // Each pair of bytes is a 16-bit group, high byte first. 2345 is 0x0929 and 6789 is 0x1A85, so
    // the hex form and 1:2345:6789:7 give the same bytes. With fewer colon groups the value is
    // aligned right and the leading groups are zero.
    const NumSerie exemplo = {0x00, 0x01, 0x09, 0x29, 0x1A, 0x85, 0x00, 0x07};
    const Case cases[] = {
        {"0001-0929-1A85-0007", exemplo},
        {"0001 0929.1a85x0007", exemplo},  // any separator, either case
        {"1:2345:6789:7", exemplo},
        {"7", NumSerie{0, 0, 0, 0, 0, 0, 0, 7}},
        {"1:2", NumSerie{0, 0, 0, 0, 0, 1, 0, 2}},
        {"65535:0:256", NumSerie{0, 0, 0xFF, 0xFF, 0, 0, 1, 0}},
        {"0007", NumSerie{0, 0, 0, 0, 0, 0, 0, 7}},
        // 19 characters that are also four hex groups: the hex form wins.
        {"1234:5678:9012:3456", NumSerie{0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56}},
        // 19 characters with a non-hex pair fall back to the colon form.
        {"65535:65535:65535:1", NumSerie{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1}},
        {"0001-0929-1A85-00G7", std::nullopt},
        {"", std::nullopt},
        {"1:2:3:4:5", std::nullopt},
        {"70000", std::nullopt},
        {"65536", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1::2", std::nullopt},
        {":1", std::nullopt},
        {"1:", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"12a", std::nullopt},
        {"0001-0929-1A85-000", std::nullopt},
    };
    for (const Case& c : cases) {
        // The 0xEE filler makes a partial write visible: a rejected text must leave these eight
        // bytes unchanged.
        NumSerie got{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const NumSerie before = got;
        bool ok = TextoParaSerie(c.text, got);
        EXPECT_EQ(ok, c.bytes.has_value()) << c.text;
        EXPECT_EQ(got, c.bytes.value_or(before)) << c.text;
        if (!c.bytes) {
            try {
                LerSerie(c.text);
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const EComunicadorVTR1& e) {
                EXPECT_EQ(std::string(e.what()), "Número de série inválido: " + c.text);
            }
        } else {
            EXPECT_EQ(LerSerie(c.text), *c.bytes);
        }
    }
    EXPECT_EQ(SerieParaTexto(exemplo), "1:2345:6789:7");
    EXPECT_EQ(SerieParaTexto(NumSerie{}), "0:0:0:0");
    // Groups are unsigned, so 0x8000 prints as 32768.
    EXPECT_EQ(SerieParaTexto(NumSerie{0xFF, 0xFF, 0x80, 0, 0, 0, 0, 1}), "65535:32768:0:1");
}

TEST(TextForms, VersionsCompareOrdinally)
{
    struct Case {
        const char* a;
        const char* b;
        // Only the sign is promised, so the helper below reduces results to -1, 0 or 1. Comparison
        // goes character by character: "1.10" sorts before "1.9" because 1 is below 9 at the third
        // character.
        int sign;
    };
    const Case cases[] = {
        {"1.00.3", "1.00.31", -1},
        {"1.00.31a", "1.00.31", 1},
        {"1.00.29q", "1.00.31", -1},
        {"1.00.31", "1.00.31", 0},
        {"", "1", -1},
        {"1.10", "1.9", -1},
        {"1.00.31", "1.00.31A", -1},
        {"Z", "a", -1},          // upper case sorts first
        {"1.0\xE9", "1.0z", 1},  // bytes above 127 sort after ASCII
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CompararVersao(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, otherwise sorting by this function would be
        // inconsistent.
        EXPECT_EQ(sign(CompararVersao(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(MapaBits, BitsInsideAndOutsideTheBytes)
{
    TMapaBits m(2);
    m.Ligar(0);
    m.Ligar(9);
    m.Ligar(15);
    // Bit n is in byte n / 8 with mask 1 << (n % 8): 9 gives 0x02 and 15 gives 0x80 in the second
    // byte, together 0x82.
    EXPECT_EQ(m.Dados(), (Bytes{0x01, 0x82}));
    EXPECT_TRUE(m.Testar(9));
    EXPECT_FALSE(m.Testar(8));
    m.Definir(3, true);
    m.Desligar(0);
    m.Definir(9, false);
    EXPECT_EQ(m.Dados(), (Bytes{0x08, 0x80}));

    m.Ligar(16);  // byte 2 does not exist
    m.Desligar(1000);
    EXPECT_EQ(m.Dados(), (Bytes{0x08, 0x80}));
    EXPECT_FALSE(m.Testar(16));
    // The largest index catches arithmetic that wraps: adding 7 before dividing by 8 would land in
    // byte 0.
    EXPECT_FALSE(m.Testar(SIZE_MAX));

    TMapaBits empty;
    empty.Ligar(0);
    EXPECT_FALSE(empty.Testar(0));
    EXPECT_TRUE(empty.Dados().empty());
}

// A C++ global locale with "," as decimal point: the log texts must not follow it.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// The locale is global to the process, so it is restored after each test to keep the comma out of
// later ones.
class LogTexts : public ::testing::Test {
protected:
    // The new locale owns the facet and deletes it, and global returns the previous locale for
    // TearDown.
    void SetUp() override { m_saved = std::locale::global(std::locale(std::locale::classic(), new CommaPoint)); }
    void TearDown() override { std::locale::global(m_saved); }

    std::locale m_saved;
};

TEST_F(LogTexts, TimeOfDay)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 13;
    local.tm_min = 4;
    local.tm_sec = 5;
    // A negative value lets mktime decide on daylight saving time, so the local hour stays 13 in
    // the time zone of the machine running the test.
    local.tm_isdst = -1;
    auto base = std::chrono::system_clock::from_time_t(std::mktime(&local));
    using std::chrono::milliseconds;
    EXPECT_EQ(HoraLog(base + milliseconds(45)), "13:04:05.045");
    EXPECT_EQ(HoraLog(base), "13:04:05.000");
    // Milliseconds are cut, not rounded; rounding 999.999 would need a fourth digit or a carry
    // into the seconds.
    EXPECT_EQ(HoraLog(base + milliseconds(999) + std::chrono::microseconds(999)), "13:04:05.999");
}

TEST_F(LogTexts, ThreeDecimals)
{
    EXPECT_EQ(Real3(1.5), "1.500");
    EXPECT_EQ(Real3(1234.5678), "1234.568");
    EXPECT_EQ(Real3(-0.25), "-0.250");
    EXPECT_EQ(Real3(0), "0.000");
    // Large values stay in fixed notation, here 21 digits before the point, so the text has no
    // small upper length to rely on.
    EXPECT_EQ(Real3(1e20), "100000000000000000000.000");
}

}  // namespace
}  // namespace zeda
