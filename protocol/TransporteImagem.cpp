// The image port's receive path of a capture: keep-alives, opening the
// secured header blocks, the header checks, the acknowledgement's sequence
// number and form, and when an acknowledgement leaves at once or waits.

#include <array>
#include <mutex>

#include "protocol/TCapturadorVTR1.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"

namespace zeda {

namespace {

constexpr std::size_t MAX_ABERTO = 48;         // three cipher blocks after the kind
constexpr std::size_t INICIO_CARGA = 34;       // a piece's payload, never block-enciphered
constexpr std::int64_t ESPERA_PENDENTE = 74;   // ms since the last acknowledgement
constexpr std::int64_t PAUSA_PEDACOS = 20;     // ms without pieces that asks for an acknowledgement
constexpr std::uint32_t RAJADA_PEDACOS = 61;   // pieces per acknowledgement in a burst
// No sensor or camera of the family sends frames near this size; a header
// announcing more is not allocated for.
constexpr std::int64_t MAX_TAMANHO_QUADRO = 16 * 1024 * 1024;
constexpr std::uint16_t SEM_CIFRA_CINZA = 0xFFFF;
constexpr std::uint16_t SEM_CIFRA_COR = 0xFFFE;
// Firmware from which devices take the map form, and below which model 1
// numbers image acknowledgements with the session's packet numbers.
constexpr const char* VERSAO_MAPA = "1.00.31";
constexpr const char* VERSAO_CONTADOR_IMAGEM = "1.00.29q";

struct Cabecalho {
    std::uint16_t tipo = 0;
    bool colorido = false;
    std::int32_t largura = 0;
    std::int32_t altura = 0;
    std::int32_t pedacos = 0;
    std::int32_t tamanho = 0;
    std::uint32_t hora = 0;
    std::uint32_t sementeA = 0;
    std::uint32_t sementeB = 0;
};

// The header fields, or false when the version or the combination of colour,
// cipher mode and bit counts is not one a device sends.
bool lerCabecalho(const std::uint8_t* p, Cabecalho& c, bool& cifrado)
{
    if (LerU16LE(p + 22) != 1) return false;
    const std::uint16_t cor = LerU16LE(p + 26);
    const std::uint16_t modo = LerU16LE(p + 28);
    const std::uint16_t bits = LerU16LE(p + 30);
    const std::uint16_t bits2 = static_cast<std::uint16_t>(LerU32LE(p + 32) & 0xFFFF);
    const bool cinza = cor == 0 && (modo == 0 || modo == SEM_CIFRA_CINZA) && bits == 8 && bits2 == 8;
    const bool colorido = cor == 1 && (modo == 1 || modo == SEM_CIFRA_COR) && bits == 24 && bits2 == 24;
    if (!cinza && !colorido) return false;
    c.tipo = LerU16LE(p + 24);
    c.colorido = colorido;
    c.altura = LerU16LE(p + 36);
    c.largura = LerU16LE(p + 38);
    c.pedacos = LerU16LE(p + 40);
    const std::uint16_t horaAlta = LerU16LE(p + 42);
    c.tamanho = static_cast<std::int32_t>(LerU32LE(p + 44));
    c.hora = horaAlta == 0 ? 0 : (static_cast<std::uint32_t>(horaAlta) << 8) + p[49];
    cifrado = modo == 0 || modo == 1;
    const std::int64_t bytes = colorido ? static_cast<std::int64_t>(LerU32LE(p + 44))
                                        : static_cast<std::int64_t>(c.largura) * c.altura;
    return bytes <= MAX_TAMANHO_QUADRO;
}

}  // namespace

void TCapturadorVTR1::ReceberDatagramaImagem(const TDatagramaUdp& datagrama, TConectorVTR1* conector)
{
    const Bytes& d = datagrama.Dados;
    if (d.size() < 2) return;
    const std::uint16_t tipo = LerU16LE(d.data());
    // A keep-alive (exactly 0x0010 0x0005) and anything else that is not a
    // secured image datagram are ignored alike.
    if (tipo != PACOTE_SEGURO || conector == nullptr) return;

    const std::size_t n = std::min(MAX_ABERTO, (d.size() - 2) / 16 * 16);
    if (n < 32) return;
    std::array<std::uint8_t, 2 + MAX_ABERTO> p{};
    std::copy_n(d.begin(), 2 + n, p.begin());
    if (!conector->ComChaveAtual([&](const TDateFormatBuilder& chave) { Abrir(p.data(), n, 2, chave); })) return;

    const std::uint16_t subtipo = LerU16LE(p.data() + 2);
    const std::uint64_t quadro = LerU64LE(p.data() + 12);
    const std::uint16_t valorC = LerU16LE(p.data() + 20);
    Cabecalho cab;
    std::optional<std::int32_t> pedaco;
    std::uint32_t offset = 0;
    if (subtipo == SUB_IMG_CABECALHO) {
        bool cifrado = false;
        if (n < MAX_ABERTO || !lerCabecalho(p.data(), cab, cifrado)) return;
        if (cifrado) {
            conector->ComChaveAtual(
                [&](const TDateFormatBuilder& chave) { SementesFluxo(chave, p.data() + 4, cab.sementeA, cab.sementeB); });
        }
    } else if (subtipo == SUB_IMG_PEDACO) {
        if (d.size() < INICIO_CARGA) return;
        pedaco = LerU16LE(p.data() + 22);
        offset = LerU32LE(p.data() + 24);
        std::lock_guard<std::mutex> g(m_lock);
        if (quadro < m_quadroAtual) return;
    } else {
        return;
    }

    const std::string versao = conector->VersaoEmCache();
    if (!pedaco && CompararVersao(versao, VERSAO_MAPA) >= 0) {
        std::lock_guard<std::mutex> g(m_lock);
        m_modoMapa = true;
    }

    // Old model-1 firmware numbers image acknowledgements with the session's
    // packet numbers; the packet lock stays held until the acknowledgement
    // has left, so packet numbers leave in order.
    std::unique_lock<std::recursive_mutex> travaPacote = conector->TravaPacote();
    std::uint64_t sequencia = 0;
    const std::optional<std::uint8_t> modelo = conector->ModeloEmCache();
    if (modelo && *modelo == 1 && CompararVersao(versao, VERSAO_CONTADOR_IMAGEM) < 0) {
        if (!conector->Sincronizado() || ParecePresa()) conector->Sincronizar(5, SUB_IMG_CONFIRMACAO);
        sequencia = conector->ProximoPacote(travaPacote);
    } else {
        sequencia = conector->ProximaConfirmacaoImagem();
    }

    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!pedaco) {
            iniciarQuadro(cab.tipo, cab.colorido, cab.largura, cab.altura, cab.pedacos, cab.tamanho, cab.sementeA,
                          cab.sementeB, cab.hora, quadro);
        }
        bool enviarJa = false;
        Bytes plano = montarConfirmacao(sequencia, quadro, valorC, pedaco, enviarJa);
        const std::int64_t agora = agoraMs();
        if (enviarJa) {
            m_confirmacaoPendente.clear();
            enviarConfirmacao(*conector, std::move(plano), agora, IPParaTexto(datagrama.IP), datagrama.Porta);
        } else {
            m_confirmacaoPendente = std::move(plano);
        }
        m_temPendente = !m_confirmacaoPendente.empty();
    }
    if (travaPacote.owns_lock()) travaPacote.unlock();

    if (pedaco) {
        Entregas entregas;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_valorC = valorC;
            receberPedaco(*pedaco, offset, d.data() + INICIO_CARGA, d.size() - INICIO_CARGA, quadro, entregas);
        }
        entregar(entregas);
    }
}

Bytes TCapturadorVTR1::montarConfirmacao(std::uint64_t sequencia, std::uint64_t quadro, std::uint16_t valorC,
                                         std::optional<std::int32_t> pedaco, bool& enviarJa) const
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    if (!m_modoMapa) {
        w.EscreverU16(SUB_IMG_CONFIRMACAO);
        w.EscreverU64(sequencia);
        w.EscreverU64(quadro);
        w.EscreverU64(m_quadroAtual);
        w.EscreverU16(valorC);
        enviarJa = true;
        return w.Extrair();
    }

    TMapaBits mapa = m_mapa;
    std::int32_t faltando = m_pedacosFaltando;
    const bool novo = pedaco && *pedaco >= 0 && !m_mapa.Testar(static_cast<std::size_t>(*pedaco));
    if (novo) {
        mapa.Ligar(static_cast<std::size_t>(*pedaco));
        --faltando;
    }
    faltando = std::max(faltando, 0);
    std::uint32_t primeiro = 0;
    while (primeiro < m_totalPedacos && mapa.Testar(primeiro))
        ++primeiro;
    w.EscreverU16(SUB_IMG_CONFIRMACAO_MAPA);
    w.EscreverU64(sequencia);
    w.EscreverU64(quadro);
    w.EscreverU64(m_quadroAtual);
    w.EscreverU16(static_cast<std::uint16_t>(faltando));
    w.EscreverU16(static_cast<std::uint16_t>(primeiro));
    w.EscreverBytes(mapa.Dados());

    const std::int64_t agora = agoraMs();
    enviarJa = !pedaco || (m_maiorPedaco > 0 && (m_pedacosRecebidos + 1) % RAJADA_PEDACOS == 0) ||
               (m_pedacosRecebidos > 0 && m_ultimoPedaco && agora - *m_ultimoPedaco > PAUSA_PEDACOS) ||
               (m_pedacosFaltando == 1 && novo) ||
               (m_pedacosFaltando == 0 && (!m_ultimaConfirmacao || agora - *m_ultimaConfirmacao > 1)) ||
               (static_cast<std::int64_t>(*pedaco) == static_cast<std::int64_t>(m_totalPedacos) - 1);
    return w.Extrair();
}

// Under m_lock.
void TCapturadorVTR1::enviarConfirmacao(TConectorVTR1& conector, Bytes plano, std::int64_t agora,
                                        const std::string& ip, std::uint16_t porta)
{
    if (!conector.ComChaveAtual([&](const TDateFormatBuilder& chave) { Selar(plano, chave); })) return;
    m_ultimaConfirmacao = agora;
    m_comunicador.EnviarImagem(ip, porta, plano);
}

void TCapturadorVTR1::EnviarConfirmacaoPendente(TConectorVTR1* conector)
{
    if (conector == nullptr) return;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_confirmacaoPendente.empty()) return;
    const std::int64_t agora = agoraMs();
    if (m_ultimaConfirmacao && agora - *m_ultimaConfirmacao <= ESPERA_PENDENTE) return;
    Bytes plano = std::move(m_confirmacaoPendente);
    m_confirmacaoPendente.clear();
    m_temPendente = false;
    enviarConfirmacao(*conector, std::move(plano), agora, IP(), PORTA_IMAGEM);
}

}  // namespace zeda
