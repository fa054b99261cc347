#include "protocol/wire/Cipher.h"

#include "protocol/wire/Codec.h"
#include "protocol/wire/TRespostaVTR1.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeda {
namespace {

Bytes Hex(std::string_view hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The expected sealed datagrams, key-stream bytes and seeds below were computed
// once by a separate Python script written from the algorithm text, with AES
// from the Python "cryptography" package and its own register and whitening
// code; they are not outputs of this implementation.

// Format-5 command without parameters: subtype 4, packet sequence, command
// sequence, code 0x0102; 20 bytes after the kind.
Bytes ComandoSequencia()
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_CMD_SEQUENCIA);
    w.EscreverU64(0x1122334455667788ull);
    w.EscreverU64(0xFFFFFFFFFFFFFFFFull);
    w.EscreverU16(0x0102);
    return w.Buffer();
}

// A subtype-5 answer with a 20-byte payload: exactly three blocks after the kind.
Bytes RespostaSequencia()
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_RESP_SEQUENCIA);
    w.EscreverU64(0xA5A5A5A5A5A5A5A5ull);
    w.EscreverU64(0);
    w.EscreverU64(0x0000000000001234ull);
    w.EscreverU16(STATUS_OK);
    for (std::uint8_t i = 0; i < 20; ++i)
        w.EscreverU8(static_cast<std::uint8_t>(0xC0 + i));
    return w.Buffer();
}

Bytes ComZeros(Bytes b, std::size_t tamanho)
{
    b.resize(tamanho, 0);
    return b;
}

TEST(Aes, Fips197Aes128VectorBothDirectionsAndBlocksIndependent)
{
    const Bytes chave = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes claro = Hex("00112233445566778899aabbccddeeff");
    const Bytes cifrado = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    TDateFormatBuilder aes(chave);

    // Two equal blocks must give two equal results: no chaining between blocks.
    Bytes buf = claro;
    buf.insert(buf.end(), claro.begin(), claro.end());
    aes.CifrarBlocos(buf.data(), 2);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 16), cifrado);
    EXPECT_EQ(Bytes(buf.begin() + 16, buf.end()), cifrado);
    aes.DecifrarBlocos(buf.data(), 2);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 16), claro);
    EXPECT_EQ(Bytes(buf.begin() + 16, buf.end()), claro);
}

TEST(Aes, KeyRulesAndScheduleCount)
{
    TDateFormatBuilder aes;
    EXPECT_TRUE(ChavesIguais(aes.ObterChave(), CHAVE_PADRAO));
    EXPECT_TRUE(aes.EhChavePadrao());
    EXPECT_EQ(aes.Agendamentos(), 1u);

    aes.DefinirChave(CHAVE_PADRAO);
    EXPECT_EQ(aes.Agendamentos(), 1u) << "the same key must not recompute the schedule";

    // Only the first 16 bytes count.
    Bytes longa = Hex("000102030405060708090a0b0c0d0e0fffee");
    aes.DefinirChave(longa);
    EXPECT_EQ(aes.Agendamentos(), 2u);
    EXPECT_FALSE(aes.EhChavePadrao());
    Bytes bloco = Hex("00112233445566778899aabbccddeeff");
    aes.CifrarBlocos(bloco.data(), 1);
    EXPECT_EQ(bloco, Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));

    const Bytes curta(15, 0x11);
    try {
        aes.DefinirChave(curta);
        FAIL() << "a 15-byte key was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Chave deve ter 16 bytes");
    }
    EXPECT_THROW(TDateFormatBuilder{ByteSpan(curta)}, std::invalid_argument);
    // The failed call left the key and its schedule alone.
    EXPECT_EQ(aes.Agendamentos(), 2u);
    EXPECT_EQ(aes.ObterChave()[15], 0x0F);
}

TEST(Aes, RekeyingWhileOtherThreadsEncipherNeverMixesKeys)
{
    const Bytes chaveB = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes claro = Hex("00112233445566778899aabbccddeeff");
    Bytes sobA = claro;
    TDateFormatBuilder(ByteSpan(CHAVE_PADRAO)).CifrarBlocos(sobA.data(), 1);
    const Bytes sobB = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");

    TDateFormatBuilder aes;
    std::atomic<int> ativos{3};
    std::atomic<int> erradas{0};
    std::vector<std::thread> leitores;
    leitores.reserve(3);
    for (int t = 0; t < 3; ++t) {
        leitores.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                Bytes b = claro;
                aes.CifrarBlocos(b.data(), 1);
                if (b != sobA && b != sobB) ++erradas;
            }
            --ativos;
        });
    }
    unsigned trocas = 0;
    while (ativos.load() > 0)
        aes.DefinirChave(trocas++ % 2 ? ByteSpan(CHAVE_PADRAO) : ByteSpan(chaveB));
    for (auto& t : leitores)
        t.join();
    EXPECT_EQ(erradas.load(), 0);
    EXPECT_EQ(aes.Agendamentos(), 1 + trocas);
}

TEST(Selar, MatchesReferenceAndDeviceOpensToPlaintextAndZeroPadding)
{
    struct Caso {
        const char* nome;
        Bytes claro;
        Bytes esperado;
        std::size_t aberto;  // kind + data blocks
    };
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_CMD_SERIE);
    w.EscreverU64(0xFFFFFFFFFFFFFFFEull);  // the counter wraps inside the padding block
    w.EscreverU32(0xA1B2C3D4);
    w.EscreverU16(0x0077);
    const Caso casos[] = {
        {"20 bytes after the kind", ComandoSequencia(),
         Hex("12006099fe189a590cb514a5e10850bbdcd1b60c77a6112057190e6de466fa9603bebf983bf53a"), 34},
        {"exactly 16 bytes after the kind", w.Buffer(), Hex("1200035d4c491b664fde5add4d43e1508e2398f97de49ff855"), 18},
    };
    const TDateFormatBuilder chave;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Bytes d = c.claro;
        Selar(d, chave);
        EXPECT_EQ(d, c.esperado);

        AbrirNoEquipamento(d, chave);
        EXPECT_EQ(d, ComZeros(c.claro, c.aberto));
    }
}

TEST(Selar, SentLengthIsDataBlocksPlusNoiseFromTheLastByte)
{
    // Data lengths after the kind and the number of data blocks they take.
    const std::pair<std::size_t, std::size_t> tamanhos[] = {{10, 1}, {16, 1}, {17, 2}, {20, 2}, {32, 2}, {100, 7}};
    std::mt19937 gerador(20240611);
    const TDateFormatBuilder chave(Hex("f0e1d2c3b4a5968778695a4b3c2d1e0f"));
    for (const auto& [dados, blocos] : tamanhos) {
        SCOPED_TRACE(dados);
        std::set<std::size_t> vistos;
        for (int i = 0; i < 400; ++i) {
            Bytes d(2 + dados);
            for (auto& b : d)
                b = static_cast<std::uint8_t>(gerador());
            const Bytes claro = d;
            Selar(d, chave);
            ASSERT_GE(d.size(), 2 + 16 * blocos);
            ASSERT_LE(d.size(), 2 + 16 * blocos + 15);
            EXPECT_EQ(d[0], claro[0]);
            EXPECT_EQ(d[1], claro[1]);
            vistos.insert(d.size());
            AbrirNoEquipamento(d, chave);
            ASSERT_EQ(d, ComZeros(claro, 2 + 16 * blocos));
        }
        // Every noise length 0..15 shows up, so the cut really follows the cipher output.
        EXPECT_EQ(vistos.size(), 16u);
    }
}

TEST(SelarNoEquipamento, ConsoleOpensAnswerWhateverTheNoise)
{
    const TDateFormatBuilder chave(Hex("00112233445566778899aabbccddeeff"));
    for (std::size_t ruido = 0; ruido <= 16; ++ruido) {
        SCOPED_TRACE(ruido);
        Bytes d = ComandoSequencia();
        d[2] = SUB_RESP_SINCRONIZAR;
        const Bytes claro = d;
        SelarNoEquipamento(d, chave, ruido);
        ASSERT_EQ(d.size(), 2 + 32 + std::min<std::size_t>(ruido, 15));
        AbrirDatagrama(d, chave);
        EXPECT_EQ(d, ComZeros(claro, 34));
    }
}

TEST(Abrir, ShortAndOddDatagramsStayInBounds)
{
    const TDateFormatBuilder chave;
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        Bytes original(n);
        for (std::size_t i = 0; i < n; ++i)
            original[i] = static_cast<std::uint8_t>(0x12 + 7 * i);
        const std::size_t esperado = n < 2 ? n : 2 + (n - 2) / 16 * 16;

        Bytes d = original;
        AbrirDatagrama(d, chave);
        ASSERT_EQ(d.size(), esperado);
        if (n >= 2) {
            EXPECT_EQ(d[1], original[1]) << "the kind travels in clear";
        }

        d = original;
        AbrirNoEquipamento(d, chave);
        ASSERT_EQ(d.size(), esperado);

        // Sealing a datagram too short to hold the counter must not read past it.
        d = original;
        Selar(d, chave);
        EXPECT_GE(d.size(), 2u);
        d = original;
        SelarNoEquipamento(d, chave, 15);
        EXPECT_GE(d.size(), 2u);
    }
    // 2 to 17 bytes: nothing to decipher, only the kind is left.
    Bytes d = Hex("1200aabbccddeeff00112233445566778899");
    ASSERT_EQ(d.size(), 18u);
    d.pop_back();
    AbrirDatagrama(d, chave);
    EXPECT_EQ(d, Hex("1200"));
}

TEST(Abrir, OpensOnlyTheBlocksAskedForAtTheGivenOffset)
{
    // The image port deciphers three blocks and leaves the piece payload behind them alone.
    const TDateFormatBuilder chave(Hex("0f0e0d0c0b0a09080706050403020100"));
    Bytes cabecalho(50);
    for (std::size_t i = 0; i < cabecalho.size(); ++i)
        cabecalho[i] = static_cast<std::uint8_t>(3 * i + 1);
    Bytes d = cabecalho;
    SelarNoEquipamento(d, chave, 0);
    ASSERT_EQ(d.size(), 50u);
    const Bytes carga = Hex("deadbeef0102");
    d.insert(d.end(), carga.begin(), carga.end());

    Abrir(d.data(), 48, 2, chave);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 50), cabecalho);
    EXPECT_EQ(Bytes(d.begin() + 50, d.end()), carga);
}

TEST(SelarAudio, MatchesReferenceAndSeedsComeFromTheDefaultKey)
{
    // 34-byte header (subtype 12, counter 5, sequence 9, code 0x0203, 12 parameter bytes), then 7 audio bytes.
    const Bytes claro =
        Hex("12000c000500000000000000090000000000000003021111111122222222333333334444444440414243444546");
    const Bytes esperado =
        Hex("1200fa7989c64aaf6790fefd033a8d91ff948859db6f776e26c00f9e6484eb58df9237e23ec775d0b6b045c1f4");
    const TDateFormatBuilder chavePadrao;

    std::uint32_t a = 0;
    std::uint32_t b = 0;
    SementesFluxo(chavePadrao, claro.data() + 4, a, b);
    EXPECT_EQ(a, 0x6D4E2D0Cu);
    EXPECT_EQ(b, 0x3D7FC574u);

    Bytes d = claro;
    SelarAudio(d, chavePadrao);
    EXPECT_EQ(d, esperado);
    // What a device opens is the plaintext again; a datagram short of the header is left alone.
    ASSERT_TRUE(AbrirAudioNoEquipamento(d, chavePadrao));
    EXPECT_EQ(d, claro);
    Bytes curtoDoEquipamento(33, 7);
    EXPECT_FALSE(AbrirAudioNoEquipamento(curtoDoEquipamento, chavePadrao));
    EXPECT_EQ(curtoDoEquipamento, Bytes(33, 7));

    Bytes curto(33, 0);
    EXPECT_THROW(SelarAudio(curto, chavePadrao), std::invalid_argument);
    EXPECT_EQ(curto, Bytes(33, 0));
}

TEST(Fluxo, PinnedKeyStreamStatesAndAdvance)
{
    // Seeds (1, 1) by hand: the first step of each register is its table entry 1
    // XOR (1 << 24). Table entry 1 for 0xEDB88320: v = 1 -> F6DC4190 -> 7B6E20C8
    // -> 3DB71064 -> 1EDB8832 -> 0F6DC419 -> F16AA39C -> 78B551CE -> 3C5AA8E7,
    // XOR 01000000 = 3D5AA8E7; for 0x82F63B78 likewise 24E4E338. So r1 = 3C5AA8E7,
    // r2 = 25E4E338 and the first key byte is 5A ^ E4 = BE. The following bytes
    // and the other seed's come from the reference script.
    struct Caso {
        std::uint32_t a, b;
        Bytes fluxo;
        std::uint32_t estadoA, estadoB;
    };
    const Caso casos[] = {
        {1, 1, Hex("be422d315ad1"), 0x07CAECA4u, 0x641B189Bu},
        {0x01234567, 0x89ABCDEF, Hex("23f25c88a4e7d118"), 0xB75BDC78u, 0x1C433F4Du},
    };
    for (const auto& c : casos) {
        TDateTimeFormatter f;
        f.Semear(c.a, c.b);
        Bytes zeros(c.fluxo.size(), 0);
        f.Aplicar(zeros.data(), zeros.size());
        EXPECT_EQ(zeros, c.fluxo);
        EXPECT_EQ(f.EstadoA(), c.estadoA);
        EXPECT_EQ(f.EstadoB(), c.estadoB);

        // Advancing skips exactly the bytes Aplicar would have used.
        TDateTimeFormatter g;
        g.Semear(c.a, c.b);
        g.Avancar(3);
        Bytes resto(c.fluxo.size() - 3, 0);
        g.Aplicar(resto.data(), resto.size());
        EXPECT_EQ(resto, Bytes(c.fluxo.begin() + 3, c.fluxo.end()));
    }

    TDateSeparator r(REGISTRO1_CONSTANTE, 1);
    EXPECT_EQ(r.Passo(), 0x3C5AA8E7u);
    EXPECT_EQ(r.Bits(), 8u);
}

TEST(DerivarChave, PasswordsAgainstIndependentSha1)
{
    // Digests from `printf '%s' 'PASSWORDQv4nTz8r' | sha1sum`; the key is digest bytes 1..16.
    const std::pair<std::string, std::string> casos[] = {
        {"a", "c6930c61c70c5a9327bcfe93b4cea1fc"},         // b2c6930c...a1fc2a952b
        {"senha123", "748bee3a944f5717cd7666c1cb5bcf0a"},  // ce748bee...cf0a16ddfa
        {"ção", "1c6bf5afcffe20d061c8c98f85212747"},       // 291c6bf5...2747f16108 (UTF-8 bytes)
    };
    for (const auto& [senha, hex] : casos) {
        SCOPED_TRACE(senha);
        const Chave k = DerivarChave(senha);
        EXPECT_EQ(Bytes(k.begin(), k.end()), Hex(hex));
    }
    EXPECT_TRUE(ChavesIguais(DerivarChave(""), CHAVE_PADRAO));

    Chave outra = CHAVE_PADRAO;
    outra[15] ^= 1;
    EXPECT_FALSE(ChavesIguais(outra, CHAVE_PADRAO));
}

std::optional<std::uint64_t> IdentificadorAceito(const Bytes& aberto)
{
    TRespostaVTR1 r(aberto, "10.0.0.1");
    if (!r.Valida() || r.Tipo != PACOTE_SEGURO || r.Subtipo != SUB_RESP_SEQUENCIA) return std::nullopt;
    return r.Identificador();
}

TEST(Tamper, EveryFlippedBitIsRejectedOrConfinedToItsBlock)
{
    // There is no integrity check in the wire format: what a flip must never do
    // is crash, or turn into an answer to the same command with a changed header.
    const TDateFormatBuilder chave(Hex("8899aabbccddeeff0011223344556677"));
    const Bytes claro = RespostaSequencia();
    ASSERT_EQ(claro.size(), 50u);
    Bytes selado = claro;
    SelarNoEquipamento(selado, chave, 5);
    ASSERT_EQ(selado.size(), 55u);
    const auto original = IdentificadorAceito(claro);
    ASSERT_EQ(original, 0x1234u);

    for (std::size_t bit = 0; bit < selado.size() * 8; ++bit) {
        SCOPED_TRACE(bit);
        Bytes d = selado;
        const std::size_t pos = bit / 8;
        d[pos] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        AbrirDatagrama(d, chave);
        ASSERT_EQ(d.size(), 50u);

        if (pos < 2) {
            EXPECT_FALSE(IdentificadorAceito(d).has_value()) << "a changed kind must be dropped";
        } else if (pos >= 50) {
            EXPECT_EQ(d, claro) << "noise carries nothing";
        } else if (pos < 34) {
            // The header blocks: the answer no longer matches the command it answered.
            EXPECT_NE(IdentificadorAceito(d), original);
        } else {
            // A payload block garbles itself and nothing else.
            EXPECT_EQ(Bytes(d.begin(), d.begin() + 34), Bytes(claro.begin(), claro.begin() + 34));
            EXPECT_NE(Bytes(d.begin() + 34, d.end()), Bytes(claro.begin() + 34, claro.end()));
        }
    }
}

}  // namespace
}  // namespace zeda
