#include "protocol/wire/Cipher.h"

#include "support/Format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <vector>
#include <stdexcept>

namespace zeda {

namespace {

constexpr std::size_t BLOCO = 16;
// Offset of the first cipher block: the kind before it always travels in clear.
constexpr std::size_t INICIO_BLOCOS = 2;
// Offset of the u64 that seeds the whitening counter.
constexpr std::size_t POS_CONTADOR = 4;
constexpr std::size_t CABECALHO_AUDIO = 34;

std::uint64_t loadU64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t loadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void xorU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] ^= static_cast<std::uint8_t>(v >> (8 * i));
}

// XORs every block after the first of `blocos` blocks at `area` with a counter
// that starts at `n` and counts each 8-byte half; XOR makes it its own inverse.
void branquear(std::uint8_t* area, std::size_t blocos, std::uint64_t n)
{
    for (std::size_t b = 1; b < blocos; ++b) {
        std::uint8_t* s = area + b * BLOCO;
        xorU64(s, n++);
        xorU64(s + 8, n++);
    }
}

// Zero-fills the datagram to the kind plus one more block than its data needs
// and returns that block count. A datagram too short to hold the counter reads
// it from the zero fill instead of past its end.
std::size_t completarComBlocoExtra(Bytes& d)
{
    const std::size_t dados = d.size() > INICIO_BLOCOS ? d.size() - INICIO_BLOCOS : 0;
    const std::size_t blocos = (dados + BLOCO - 1) / BLOCO + 1;
    d.resize(INICIO_BLOCOS + blocos * BLOCO, 0);
    return blocos;
}

// Whole blocks received after the kind; the trailing noise is not among them.
std::size_t blocosRecebidos(const Bytes& d)
{
    return d.size() > INICIO_BLOCOS ? (d.size() - INICIO_BLOCOS) / BLOCO : 0;
}

}  // namespace

// Named, not anonymous: the key schedule below holds these, and a type in an
// anonymous namespace would give it internal parts (a unity build includes this
// file into others).
namespace cifra {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

CtxPtr novoContexto()
{
    CtxPtr c(EVP_CIPHER_CTX_new());
    if (!c) throw std::bad_alloc();
    return c;
}

}  // namespace cifra

using cifra::CtxPtr;
using cifra::novoContexto;

// The schedules live in two keyed EVP contexts used only as templates. A
// context is not safe for concurrent use, so a block operation borrows a keyed
// copy from the pool of its direction and gives it back: the key schedule is
// copied once per concurrent user, not once per datagram (an ECB context
// without padding keeps no state between whole-block updates).
// EVP_CIPHER_CTX_free wipes the round keys of every copy.
struct TDateFormatBuilder::Schedule {
    CtxPtr cifrar;
    CtxPtr decifrar;
    std::mutex poolLock;
    std::vector<CtxPtr> poolCifrar;
    std::vector<CtxPtr> poolDecifrar;

    CtxPtr emprestar(bool cifrarBlocos)
    {
        {
            std::lock_guard<std::mutex> g(poolLock);
            std::vector<CtxPtr>& pool = cifrarBlocos ? poolCifrar : poolDecifrar;
            if (!pool.empty()) {
                CtxPtr c = std::move(pool.back());
                pool.pop_back();
                return c;
            }
        }
        CtxPtr c = novoContexto();
        if (EVP_CIPHER_CTX_copy(c.get(), cifrarBlocos ? cifrar.get() : decifrar.get()) != 1)
            throw std::runtime_error("AES-128 indisponível");
        return c;
    }

    void devolver(bool cifrarBlocos, CtxPtr c)
    {
        std::lock_guard<std::mutex> g(poolLock);
        (cifrarBlocos ? poolCifrar : poolDecifrar).push_back(std::move(c));
    }
};

TDateFormatBuilder::TDateFormatBuilder() : TDateFormatBuilder(ByteSpan(CHAVE_PADRAO))
{
}

TDateFormatBuilder::TDateFormatBuilder(ByteSpan chave)
{
    DefinirChave(chave);
}

TDateFormatBuilder::~TDateFormatBuilder()
{
    OPENSSL_cleanse(m_chave.data(), m_chave.size());
}

void TDateFormatBuilder::DefinirChave(ByteSpan chave)
{
    if (chave.size() < m_chave.size())
        throw std::invalid_argument(Format("Chave deve ter %d bytes", {static_cast<int>(m_chave.size())}));

    std::unique_lock lock(m_lock);
    if (m_schedule && CRYPTO_memcmp(chave.data(), m_chave.data(), m_chave.size()) == 0) return;

    auto novo = std::make_unique<Schedule>();
    novo->cifrar = novoContexto();
    novo->decifrar = novoContexto();
    const EVP_CIPHER* aes = EVP_aes_128_ecb();
    if (EVP_EncryptInit_ex(novo->cifrar.get(), aes, nullptr, chave.data(), nullptr) != 1 ||
        EVP_DecryptInit_ex(novo->decifrar.get(), aes, nullptr, chave.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(novo->cifrar.get(), 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(novo->decifrar.get(), 0) != 1)
        throw std::runtime_error("AES-128 indisponível");

    std::copy_n(chave.begin(), m_chave.size(), m_chave.begin());
    m_schedule = std::move(novo);
    ++m_agendamentos;
}

Chave TDateFormatBuilder::ObterChave() const
{
    std::shared_lock lock(m_lock);
    return m_chave;
}

bool TDateFormatBuilder::EhChavePadrao() const
{
    std::shared_lock lock(m_lock);
    return ChavesIguais(m_chave, CHAVE_PADRAO);
}

void TDateFormatBuilder::CifrarBlocos(std::uint8_t* buf, std::size_t n) const
{
    aplicar(buf, n, true);
}

void TDateFormatBuilder::DecifrarBlocos(std::uint8_t* buf, std::size_t n) const
{
    aplicar(buf, n, false);
}

void TDateFormatBuilder::aplicar(std::uint8_t* buf, std::size_t n, bool cifrar) const
{
    if (n == 0) return;
    std::shared_lock lock(m_lock);
    CtxPtr ctx = m_schedule->emprestar(cifrar);

    // EVP takes an int length; a whole number of blocks per call keeps ECB exact.
    constexpr std::size_t porVez = (INT_MAX / BLOCO) * BLOCO;
    std::size_t resto = n * BLOCO;
    while (resto > 0) {
        const std::size_t agora = std::min(resto, porVez);
        int saida = 0;
        const int ok = cifrar ? EVP_EncryptUpdate(ctx.get(), buf, &saida, buf, static_cast<int>(agora))
                              : EVP_DecryptUpdate(ctx.get(), buf, &saida, buf, static_cast<int>(agora));
        if (ok != 1 || static_cast<std::size_t>(saida) != agora) throw std::runtime_error("AES-128 falhou");
        buf += agora;
        resto -= agora;
    }
    // A context that failed above is dropped, not given back.
    m_schedule->devolver(cifrar, std::move(ctx));
}

unsigned TDateFormatBuilder::Agendamentos() const
{
    std::shared_lock lock(m_lock);
    return m_agendamentos;
}

void Selar(Bytes& datagrama, const TDateFormatBuilder& chave)
{
    const std::size_t blocos = completarComBlocoExtra(datagrama);
    std::uint8_t* area = datagrama.data() + INICIO_BLOCOS;
    branquear(area, blocos, loadU64(datagrama.data() + POS_CONTADOR));
    chave.DecifrarBlocos(area, blocos);
    // The low bits of the last enciphered byte choose how much of the padding
    // block goes out as noise.
    const std::size_t ruido = datagrama.back() & 0x0F;
    datagrama.resize(INICIO_BLOCOS + (blocos - 1) * BLOCO + ruido);
}

void SelarAudio(Bytes& datagrama, const TDateFormatBuilder& chavePadrao)
{
    if (datagrama.size() < CABECALHO_AUDIO)
        throw std::invalid_argument(
            Format("Datagrama de áudio menor que %d bytes", {static_cast<int>(CABECALHO_AUDIO)}));
    std::uint8_t* p = datagrama.data();
    std::uint32_t sementeA = 0;
    std::uint32_t sementeB = 0;
    SementesFluxo(chavePadrao, p + POS_CONTADOR, sementeA, sementeB);

    branquear(p + INICIO_BLOCOS, 2, loadU64(p + POS_CONTADOR));
    chavePadrao.DecifrarBlocos(p + INICIO_BLOCOS, 2);

    TDateTimeFormatter fluxo;
    fluxo.Semear(sementeA, sementeB);
    fluxo.Aplicar(p + CABECALHO_AUDIO, datagrama.size() - CABECALHO_AUDIO);
}

void Abrir(std::uint8_t* buf, std::size_t count, std::size_t inicio, const TDateFormatBuilder& chave)
{
    const std::size_t blocos = count / BLOCO;
    if (blocos == 0) return;
    std::uint8_t* area = buf + inicio;
    chave.DecifrarBlocos(area, blocos);
    branquear(area, blocos, loadU64(area + 2));
}

void AbrirDatagrama(Bytes& datagrama, const TDateFormatBuilder& chave)
{
    if (datagrama.size() < INICIO_BLOCOS) return;
    const std::size_t blocos = blocosRecebidos(datagrama);
    Abrir(datagrama.data(), blocos * BLOCO, INICIO_BLOCOS, chave);
    datagrama.resize(INICIO_BLOCOS + blocos * BLOCO);
}

void AbrirNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chave)
{
    if (datagrama.size() < INICIO_BLOCOS) return;
    const std::size_t blocos = blocosRecebidos(datagrama);
    datagrama.resize(INICIO_BLOCOS + blocos * BLOCO);
    if (blocos == 0) return;
    std::uint8_t* area = datagrama.data() + INICIO_BLOCOS;
    chave.CifrarBlocos(area, blocos);
    branquear(area, blocos, loadU64(area + 2));
}

void SelarNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chave, std::size_t ruido)
{
    // Mirrors the console's seal: the noise is the start of an enciphered
    // padding block, so it looks like the devices' own.
    const std::size_t blocos = completarComBlocoExtra(datagrama);
    std::uint8_t* area = datagrama.data() + INICIO_BLOCOS;
    branquear(area, blocos, loadU64(datagrama.data() + POS_CONTADOR));
    chave.CifrarBlocos(area, blocos);
    datagrama.resize(INICIO_BLOCOS + (blocos - 1) * BLOCO + std::min<std::size_t>(ruido, BLOCO - 1));
}

bool AbrirAudioNoEquipamento(Bytes& datagrama, const TDateFormatBuilder& chavePadrao)
{
    if (datagrama.size() < CABECALHO_AUDIO) return false;
    std::uint8_t* p = datagrama.data();
    chavePadrao.CifrarBlocos(p + INICIO_BLOCOS, 2);
    branquear(p + INICIO_BLOCOS, 2, loadU64(p + POS_CONTADOR));
    // The stream's seeds come from the plaintext header, as on the way out.
    std::uint32_t sementeA = 0;
    std::uint32_t sementeB = 0;
    SementesFluxo(chavePadrao, p + POS_CONTADOR, sementeA, sementeB);
    TDateTimeFormatter fluxo;
    fluxo.Semear(sementeA, sementeB);
    fluxo.Aplicar(p + CABECALHO_AUDIO, datagrama.size() - CABECALHO_AUDIO);
    return true;
}

TDateSeparator::TDateSeparator(std::uint32_t constante, std::uint32_t estadoInicial) : m_estado(estadoInicial)
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t v = i;
        for (int k = 0; k < 8; ++k) {
            const std::uint32_t b = v & 1u;
            if (b != 0) v ^= constante;
            v = (b << 31) | (v >> 1);
        }
        m_tabela[i] = v ^ (i << 24);
    }
}

std::uint32_t TDateSeparator::Passo()
{
    m_estado = m_tabela[m_estado & 0xFFu] ^ ((m_estado << 24) | (m_estado >> 8));
    m_bits += 8;
    return m_estado;
}

TDateTimeFormatter::TDateTimeFormatter()
    : m_r1(REGISTRO1_CONSTANTE, REGISTRO1_INICIAL), m_r2(REGISTRO2_CONSTANTE, REGISTRO2_INICIAL)
{
}

void TDateTimeFormatter::Semear(std::uint32_t sementeA, std::uint32_t sementeB)
{
    m_r1.DefinirEstado(sementeA);
    m_r2.DefinirEstado(sementeB);
}

void TDateTimeFormatter::Aplicar(std::uint8_t* buf, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t r1 = m_r1.Passo();
        const std::uint32_t r2 = m_r2.Passo();
        buf[i] ^= static_cast<std::uint8_t>(((r1 >> 16) ^ (r2 >> 16)) & 0xFFu);
    }
}

void TDateTimeFormatter::Avancar(std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        m_r1.Passo();
        m_r2.Passo();
    }
}

void SementesFluxo(const TDateFormatBuilder& chave, const std::uint8_t* dezesseisBytes, std::uint32_t& sementeA,
                   std::uint32_t& sementeB)
{
    std::array<std::uint8_t, BLOCO> bloco{};
    std::copy_n(dezesseisBytes, BLOCO, bloco.begin());
    chave.CifrarBlocos(bloco.data(), 1);
    sementeA = loadU32(bloco.data());
    sementeB = loadU32(bloco.data() + 4);
}

Chave DerivarChave(std::string_view senha)
{
    if (senha.empty()) return CHAVE_PADRAO;
    std::string entrada;
    entrada.reserve(senha.size() + SAL_CHAVE.size());
    entrada.append(senha).append(SAL_CHAVE);
    std::array<std::uint8_t, SHA_DIGEST_LENGTH> resumo{};
    SHA1(reinterpret_cast<const unsigned char*>(entrada.data()), entrada.size(), resumo.data());
    Chave chave{};
    std::copy_n(resumo.begin() + 1, chave.size(), chave.begin());
    OPENSSL_cleanse(resumo.data(), resumo.size());
    OPENSSL_cleanse(entrada.data(), entrada.size());
    return chave;
}

bool ChavesIguais(const Chave& a, const Chave& b)
{
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zeda
