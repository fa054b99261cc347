/*
 * Rebuilds a device's image frames from numbered pieces and passes finished ones to a receiver. A
 * header or a piece of a newer frame resets the buffer, piece map and counters; each piece is then
 * checked, copied to its place and, if the frame is enciphered, deciphered there. Once enough
 * bytes are in, the frame is queued in a local list under m_lock and handed over after the lock is
 * released. The stall check saves a frame that stopped arriving, and a separate call can deliver
 * it unfinished. Public methods take m_lock and call lower-case twins that expect it held.
 */
#include "protocol/TCapturadorVTR1.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "protocol/ConversaoQuadro.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "support/Caminhos.h"
#include "support/DataHora.h"
#include "support/Format.h"
#include "support/TLog.h"

namespace zeda {

namespace {

// Piece size assumed when a frame starts without a piece count; it serves only to work out that
// count.
constexpr std::uint32_t PEDACO_PADRAO = 512;

// Turns hundredths of a second since midnight into hh:mm:ss.mmm, with hours wrapping at 24:
// 4530050 becomes 45300500 ms and prints as 12:35:00.500.
std::string horaEquipamentoTexto(std::uint32_t centesimos)
{
    const std::uint32_t ms = centesimos * 10;
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02u:%02u:%02u.%03u", (ms / 3600000) % 24, (ms / 60000) % 60,
                  (ms / 1000) % 60, ms % 1000);
    return texto;
}

}  // namespace

TCapturadorVTR1::TCapturadorVTR1(TComunicadorVTR1& comunicador, std::string ip)
    : m_comunicador(comunicador), m_ip(std::move(ip))
{
    // Registration comes last, when every member is initialised, because the communicator can
    // reach this object from then on.
    m_comunicador.RegistrarCaptura(*this);
}

TCapturadorVTR1::~TCapturadorVTR1()
{
    m_comunicador.RemoverCaptura(*this);
}

std::string TCapturadorVTR1::IP() const
{
    // The address has its own lock because camposLog calls IP() with m_lock held, and locking that
    // non-recursive mutex again would deadlock. The order is m_lock, then m_ipLock, so nothing
    // holding m_ipLock may take m_lock.
    std::lock_guard<std::mutex> g(m_ipLock);
    return m_ip;
}

void TCapturadorVTR1::DefinirIP(std::string ip)
{
    std::lock_guard<std::mutex> g(m_ipLock);
    m_ip = std::move(ip);
}

void TCapturadorVTR1::DefinirReceptorImagem(std::shared_ptr<IReceptorImagem> receptor)
{
    std::lock_guard<std::mutex> g(m_lock);
    // A frame already queued holds its own reference to the previous receiver, so replacing it
    // here does not destroy it in mid-delivery.
    m_receptor = std::move(receptor);
}

std::shared_ptr<IReceptorImagem> TCapturadorVTR1::ReceptorImagem() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_receptor;
}

std::int64_t TCapturadorVTR1::agoraMs() const
{
    return m_comunicador.Relogio().AgoraMs();
}

TEstadoCaptura TCapturadorVTR1::Estado() const
{
    std::lock_guard<std::mutex> g(m_lock);
    TEstadoCaptura e;
    e.QuadroAtual = m_quadroAtual;
    e.Largura = m_largura;
    e.Altura = m_altura;
    e.Tamanho = m_tamanho;
    // Colour is read from the buffer itself, so it stays -1 until a first frame has created one.
    e.Colorido = m_quadro ? m_quadro->Colorido : -1;
    e.TotalPedacos = m_totalPedacos;
    e.PedacosFaltando = m_pedacosFaltando;
    e.PedacosRecebidos = m_pedacosRecebidos;
    e.PedacosRepetidos = m_pedacosRepetidos;
    e.MaiorPedaco = m_maiorPedaco;
    e.BytesRecebidos = m_bytesRecebidos;
    e.TipoImagem = m_tipoImagem;
    e.Cifrado = m_cifrado;
    e.ModoMapa = m_modoMapa;
    e.ConfirmacaoPendente = !m_confirmacaoPendente.empty();
    e.ValorC = m_valorC;
    e.MapaPedacos = m_mapa.Dados();
    return e;
}

// ---- Frame assembly ----

void TCapturadorVTR1::IniciarQuadro(std::uint16_t tipoImagem, bool colorido, std::int32_t largura,
                                    std::int32_t altura, std::int32_t pedacos, std::int32_t tamanhoTotal,
                                    std::uint32_t sementeA, std::uint32_t sementeB, std::uint32_t centesimosDia,
                                    std::uint64_t quadro)
{
    std::lock_guard<std::mutex> g(m_lock);
    iniciarQuadro(tipoImagem, colorido, largura, altura, pedacos, tamanhoTotal, sementeA, sementeB, centesimosDia,
                  quadro);
}

void TCapturadorVTR1::iniciarQuadro(std::uint16_t tipoImagem, bool colorido, std::int32_t largura,
                                    std::int32_t altura, std::int32_t pedacos, std::int32_t tamanhoTotal,
                                    std::uint32_t sementeA, std::uint32_t sementeB, std::uint32_t centesimosDia,
                                    std::uint64_t quadro)
{
    // A repeated header for the current frame changes nothing; otherwise it would wipe the pieces
    // already held.
    if (quadro == m_quadroAtual) return;
    // The old frame must be saved before its buffer and counters are overwritten below.
    if (m_pedacosFaltando > 0) salvarQuadroIncompleto();
    m_inicioQuadro = agoraMs();
    m_inicioQuadroHora = std::chrono::system_clock::now();
    m_horaEquipamento = centesimosDia;

    // A header (width given) whose colour differs from the kept buffer's
    // needs a new buffer too, or a grey frame would be assembled in a buffer
    // still marked colour.
    const bool outraCor = largura != 0 && m_quadro && (m_quadro->Colorido != 0) != colorido;
    // A width of 0 means the frame was started by a piece, without a header: the last known size
    // and buffer are then kept.
    if ((largura != 0 && (largura != m_largura || altura != m_altura)) || (colorido && tamanhoTotal != m_tamanho) ||
        outraCor) {
        m_largura = largura;
        m_altura = altura;
        // The product is taken in 64 bits so that it cannot overflow 32, then clamped; a negative
        // size becomes 0.
        const std::int64_t tamanho = colorido ? tamanhoTotal : static_cast<std::int64_t>(largura) * altura;
        m_tamanho = static_cast<std::int32_t>(std::clamp<std::int64_t>(tamanho, 0, INT32_MAX));
        m_quadro.reset();
    }
    if (!m_quadro) {
        m_quadro = std::make_unique<TQuadroBruto>();
        m_quadro->Colorido = colorido ? 1 : 0;
        m_quadro->Largura = m_largura;
        m_quadro->Altura = m_altura;
        m_quadro->Tamanho = std::max(m_tamanho, 0);
        m_quadro->Pixels.resize(static_cast<std::size_t>(m_quadro->Tamanho));
    }
    // The buffer is reused between frames, so it is filled with 255 to keep the previous frame's
    // pixels from showing where pieces are missing.
    std::fill(m_quadro->Pixels.begin(), m_quadro->Pixels.end(), 255);
    m_tipoImagem = tipoImagem;

    const std::uint32_t tamanho = static_cast<std::uint32_t>(std::max(m_tamanho, 0));
    // Without a count from the header, the size is divided by 512 and rounded up: 420 x 312 =
    // 131040 bytes give 256 pieces, the last holding 480. The map then takes one bit per piece, 32
    // bytes here.
    const std::uint32_t total =
        pedacos > 0 ? static_cast<std::uint32_t>(pedacos) : (tamanho + PEDACO_PADRAO - 1) / PEDACO_PADRAO;
    m_quadroAtual = quadro;
    m_totalPedacos = total;
    m_pedacosFaltando = static_cast<std::int32_t>(total);
    m_mapa = TMapaBits((total + 7) / 8);
    m_bytesRecebidos = 0;
    m_pedacosRecebidos = 0;
    m_pedacosRepetidos = 0;
    m_maiorPedaco = -1;
    m_estadosCifra.clear();

    // Both seeds must be non-zero for the frame to count as enciphered. The seeded state is stored
    // as entry 0 at offset 0, the starting point decifrar can fall back on for any piece.
    m_cifrado = sementeA != 0 && sementeB != 0;
    if (m_cifrado) {
        m_cifra.Semear(sementeA, sementeB);
        m_estadosCifra.push_back(EstadoCifra{m_cifra.EstadoA(), m_cifra.EstadoB(), 0});
    }
}

void TCapturadorVTR1::ReceberPedaco(std::int32_t pedaco, std::uint32_t offset, const std::uint8_t* carga,
                                    std::size_t tamanho, std::uint64_t quadro)
{
    // Filled under the lock and delivered after it, so a receiver that calls back into this object
    // does not deadlock.
    Entregas entregas;
    {
        std::lock_guard<std::mutex> g(m_lock);
        receberPedaco(pedaco, offset, carga, tamanho, quadro, entregas);
    }
    entregar(entregas);
}

void TCapturadorVTR1::receberPedaco(std::int32_t q, std::uint32_t offset, const std::uint8_t* carga,
                                    std::size_t n, std::uint64_t quadro, Entregas& entregas)
{
    // Noted before any check, so even a repeated or refused piece postpones the stall check.
    m_ultimoPedaco = agoraMs();
    m_ultimoPedacoHora = std::chrono::system_clock::now();
    if (q > m_maiorPedaco) m_maiorPedaco = q;
    // With no buffer yet, the piece itself starts the frame, using the default or last size and no
    // cipher.
    if (!m_quadro) iniciarQuadro(m_tipoImagem, false, 0, 0, 0, 0, 0, 0, 0, quadro);
    if (quadro < m_quadroAtual) return;
    if (q < 0 || static_cast<std::uint32_t>(q) >= m_totalPedacos) return;
    if (quadro > m_quadroAtual) iniciarQuadro(m_tipoImagem, false, 0, 0, 0, 0, 0, 0, 0, quadro);
    if (!m_quadro) return;

    ++m_pedacosRecebidos;
    // Repeats stop here, so each piece's bytes count once towards completing the frame.
    if (m_mapa.Testar(static_cast<std::size_t>(q))) {
        ++m_pedacosRepetidos;
        return;
    }
    m_mapa.Ligar(static_cast<std::size_t>(q));
    --m_pedacosFaltando;

    // An offset of 0xFFFFFFFF means none was given, and the position is the piece number times its
    // length: piece 3 with 512 bytes goes to 1536. This presumes that the pieces before it have
    // the same length.
    const std::uint32_t pos = offset == 0xFFFFFFFFu ? static_cast<std::uint32_t>(q) * static_cast<std::uint32_t>(n)
                                                    : offset;
    const auto posicao = static_cast<std::int32_t>(pos);
    if (posicao < 0 || posicao >= m_quadro->Tamanho) return;
    // Bytes past the end of the buffer are cut off: at position 130560 of 131040, a 512-byte piece
    // stores only 480.
    const std::size_t m = std::min(n, static_cast<std::size_t>(m_quadro->Tamanho - posicao));
    std::uint8_t* destino = m_quadro->Pixels.data() + posicao;
    std::copy_n(carga, m, destino);
    if (m_cifrado) decifrar(q, pos, destino, m);

    m_bytesRecebidos += static_cast<std::uint32_t>(m);
    // Completion is judged by bytes stored, not by the count of missing pieces. The counter
    // restarts after delivery so that the next piece does not deliver the frame again.
    if (m_bytesRecebidos >= static_cast<std::uint32_t>(m_quadro->Tamanho)) {
        entregarQuadro(entregas);
        m_bytesRecebidos = 0;
        if (m_comunicador.LogImagemAtivo()) {
            std::string linha = camposLog();
            if (m_horaEquipamento != 0) linha += "\t" + horaEquipamentoTexto(m_horaEquipamento);
            m_comunicador.LogImagem().Registrar(linha, 1);
        }
    }
}

// The key stream runs over the frame's bytes in order, so the state at the
// start of a piece is the seeded state advanced to the piece's byte offset.
// Each piece's starting state is kept once known; a piece that arrives ahead
// of others starts from the nearest known state below it and costs only the
// key stream in between.
void TCapturadorVTR1::decifrar(std::int32_t q, std::uint32_t offset, std::uint8_t* dados, std::size_t n)
{
    const auto indice = static_cast<std::size_t>(q);
    // Entries for this piece and the next are both written below, hence the size of q + 2; new
    // entries start out empty.
    if (m_estadosCifra.size() <= indice + 1) m_estadosCifra.resize(indice + 2);
    std::optional<EstadoCifra> base;
    // Walks down from this piece to entry 0. If only piece 0 (512 bytes) has arrived, piece 3 at
    // offset 1536 finds entry 1 at 512, skips 1024 bytes of key stream and fills entries 3 and 4.
    for (std::size_t k = indice + 1; k-- > 0;) {
        if (m_estadosCifra[k] && m_estadosCifra[k]->offset <= offset) {
            base = m_estadosCifra[k];
            break;
        }
    }
    // Entry 0 has offset 0 and so always qualifies; what remains to be refused is a state with a
    // zero register.
    if (!base || base->a == 0 || base->b == 0) throw EComunicadorVTR1("Erro de seqüência na imagem");
    m_cifra.Semear(base->a, base->b);
    m_cifra.Avancar(offset - base->offset);
    // Must be stored before Aplicar, which moves the key stream on to the end of the piece.
    if (!m_estadosCifra[indice]) m_estadosCifra[indice] = EstadoCifra{m_cifra.EstadoA(), m_cifra.EstadoB(), offset};
    m_cifra.Aplicar(dados, n);
    if (!m_estadosCifra[indice + 1]) {
        m_estadosCifra[indice + 1] =
            EstadoCifra{m_cifra.EstadoA(), m_cifra.EstadoB(), offset + static_cast<std::uint32_t>(n)};
    }
}

void TCapturadorVTR1::entregarQuadro(Entregas& entregas)
{
    // With no receiver set, the finished frame is dropped.
    if (!m_receptor || !m_quadro) return;
    Entrega e;
    e.receptor = m_receptor;
    e.colorido = m_quadro->Colorido != 0;
    e.largura = m_quadro->Largura;
    e.altura = m_quadro->Altura;
    e.tipo = m_tipoImagem;
    if (e.colorido) {
        // Copied, not moved, because the buffer stays here for the next frame.
        e.video = m_quadro->Pixels;
    } else {
        e.imagem = ConverterQuadroCinza(m_quadro->Pixels.data(), m_quadro->Largura, m_quadro->Altura);
    }
    entregas.push_back(std::move(e));
}

void TCapturadorVTR1::entregar(Entregas& entregas)
{
    for (Entrega& e : entregas) {
        if (!e.colorido) {
            e.receptor->ImagemRecebida(std::move(e.imagem), e.tipo);
            continue;
        }
        // Every receiver of this system takes both kinds; one that does not
        // only misses the colour frames.
        if (auto* video = dynamic_cast<IReceptorVideo*>(e.receptor.get())) {
            // The size is read before the call because the order of evaluating arguments is
            // unspecified, and the move could empty the buffer first.
            const auto tamanho = static_cast<std::int32_t>(e.video.size());
            video->QuadroRecebido(std::move(e.video), e.largura, e.tipo, tamanho, e.altura);
        }
    }
}

std::string TCapturadorVTR1::camposLog() const
{
    const auto ultimo = m_ultimoPedaco ? m_ultimoPedacoHora : std::chrono::system_clock::time_point{};
    // Seconds from the start of the frame to the last piece, taken from the monotonic clock, so a
    // change of the system time does not distort them.
    const double segundos = m_ultimoPedaco ? static_cast<double>(*m_ultimoPedaco - m_inicioQuadro) / 1000.0 : 0.0;
    return Format("%s\t%s\t%d\t%d\t%s\t%s\t%s\t%d",
                  {IP(), std::to_string(m_quadroAtual), m_pedacosFaltando, m_pedacosRecebidos,
                   HoraLog(m_inicioQuadroHora), m_ultimoPedaco ? HoraLog(ultimo) : std::string("00:00:00.000"),
                   Real3(segundos), m_pedacosRepetidos});
}

void TCapturadorVTR1::salvarQuadroIncompleto()
{
    const std::string nome = FormatarPadraoDataHora("yymmdd-hhnnss", DataHoraLocal()) + ".bmp";
    // Logged before the disk is touched, so the record exists even when the bitmap cannot be
    // written.
    m_comunicador.LogImagem().Registrar(camposLog() + "\t" + nome, 0);
    const std::string pasta = CaminhoLogs("imagem-vtr");
    std::error_code erro;
    // The error code overload does not throw; a folder that could not be made shows up as a file
    // that does not open.
    std::filesystem::create_directories(pasta, erro);
    std::ofstream arquivo(pasta + "/" + nome, std::ios::binary | std::ios::trunc);
    if (!arquivo || !m_quadro || m_quadro->Colorido != 0) return;
    const GrayImagePtr imagem = GirarQuadroCinza(m_quadro->Pixels.data(), m_quadro->Largura, m_quadro->Altura);
    SaveGrayImageBmp(*imagem, arquivo);
}

std::optional<TQuadroParado> TCapturadorVTR1::VerificarQuadroParado(int segundos)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_ultimoPedaco || m_pedacosRecebidos == 0 || m_pedacosFaltando <= 0) return std::nullopt;
    // The wait must be strictly longer: with 2 seconds, a gap of 2000 ms is not yet stalled and
    // 2001 ms is.
    if (agoraMs() - *m_ultimoPedaco <= static_cast<std::int64_t>(segundos) * 1000) return std::nullopt;
    TQuadroParado parado{m_pedacosFaltando, m_valorC};
    // Saving comes before the reset because the log line prints the number of missing pieces.
    salvarQuadroIncompleto();
    // Zero missing pieces keeps the next frame's start from saving this one again, and clearing
    // the last piece time keeps this check from reporting it twice. The buffer is left intact for
    // EntregarIncompleto.
    m_pedacosFaltando = 0;
    m_ultimoPedaco.reset();
    return parado;
}

void TCapturadorVTR1::EntregarIncompleto(int faltando)
{
    // 79 missing pieces are still delivered, 80 are not.
    if (faltando >= MAX_FALTANDO_ENTREGA) return;
    Entregas entregas;
    {
        std::lock_guard<std::mutex> g(m_lock);
        entregarQuadro(entregas);
        // Late pieces count from zero again, not on top of the bytes already handed over.
        m_bytesRecebidos = 0;
    }
    entregar(entregas);
}

bool TCapturadorVTR1::ParecePresa() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return parecePresa();
}

bool TCapturadorVTR1::parecePresa() const
{
    // Repeats are included in the received count, which is what reveals the resending. With
    // highest piece 2, 12 received pieces are enough; with 8 it takes 48; with 0 or 1 the minimum
    // of 9 decides.
    return m_maiorPedaco <= 8 && m_pedacosRecebidos >= 9 &&
           static_cast<std::int64_t>(m_pedacosRecebidos) >= 6 * static_cast<std::int64_t>(m_maiorPedaco);
}

}  // namespace zeda
