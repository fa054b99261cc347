/*
 * Makes test pictures and carries one frame at a time to the console, keeping it in flight until
 * it is acknowledged or given up. A poll serves the frame in flight first, and only without one
 * does it turn to a waiting request or continuous mode. Acknowledgements mark pieces as held, and
 * later polls resend the others once the due time passes. Datagrams are appended to the caller's
 * list, and times are milliseconds supplied by the caller.
 */
#include "sim/device/ImageSource.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>

#include "sim/device/SimDevice.h"

namespace zeda::sim {

Bytes MakeTestJpeg(int width, int height, std::uint64_t frame)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr erro{};
    // Set before jpeg_create_compress, which can already report errors through it. The standard
    // handler exits the process on a fatal error, such as a zero width or height.
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    // Null and zero make jpeg_mem_dest allocate and grow its own memory. Both variables are final
    // only after jpeg_finish_compress, and freeing the buffer is left to this function.
    unsigned char* buffer = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &buffer, &tamanho);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> linha(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        const auto y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            // The red ramp shifts by 16 per frame: x = 250 in frame 1 gives 266, which wraps to
            // 10.
            linha[x * 3] = static_cast<unsigned char>((x + frame * 16) & 0xFF);
            linha[x * 3 + 1] = static_cast<unsigned char>(y & 0xFF);
            linha[x * 3 + 2] = static_cast<unsigned char>(((x ^ y) + frame) & 0xFF);
        }
        JSAMPROW row = linha.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + tamanho);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

void ImageSource::poll(std::int64_t now, const ImageSettings& settings, bool continuous,
                       const std::optional<Endpoint>& console, const TDateFormatBuilder& key,
                       std::vector<Datagram>& out)
{
    // Rounds add up over the whole frame; acknowledgements do not reset them. The 201st gives the
    // frame up, and the same call may then start another.
    if (m_flight && now >= m_flight->due) {
        if (++m_flight->rounds > MAX_ROUNDS) {
            ++m_counters.framesAbandoned;
            m_flight.reset();
        } else {
            bool any = false;
            for (std::size_t q = 0; q < m_flight->held.size(); ++q) {
                if (m_flight->held[q]) continue;
                sendPiece(static_cast<std::uint16_t>(q), key, out);
                ++m_counters.piecesResent;
                any = true;
            }
            // Everything is held but the final word was lost: the last piece
            // again makes the console acknowledge.
            if (!any && !m_flight->held.empty()) {
                sendPiece(static_cast<std::uint16_t>(m_flight->held.size() - 1), key, out);
                ++m_counters.piecesResent;
            }
            m_flight->due = now + SILENCE_MS;
        }
    }
    // Requests stay queued while a frame is in flight or no console is known.
    if (m_flight || !console) return;
    if (m_requested > 0) {
        --m_requested;
    } else if (!continuous) {
        return;
    }
    start(now, settings, *console, key, out);
}

void ImageSource::start(std::int64_t now, const ImageSettings& settings, const Endpoint& console,
                        const TDateFormatBuilder& key, std::vector<Datagram>& out)
{
    ++m_frame;
    ++m_counters.framesStarted;
    m_consoleIp = console.ip;
    m_last = settings.colour ? MakeTestJpeg(settings.width, settings.height, m_frame)
                             : QuadroCinzaDeTeste(settings.width, settings.height, m_frame);

    TCabecalhoImagemVTR1 h;
    h.ValorA = m_random.next();
    h.Quadro = m_frame;
    // Never a piece number: the 16-bit count ends the indices at 65534, so an acknowledgement
    // echoing this value fails the range check in receiveAck.
    h.ValorC = 0xFFFF;
    h.Tipo = settings.type;
    h.Colorido = settings.colour ? 1 : 0;
    h.ModoCifra = settings.colour ? (settings.cipher ? IMAGEM_CIFRA_COR : IMAGEM_CLARA_COR)
                                  : (settings.cipher ? IMAGEM_CIFRA_CINZA : IMAGEM_CLARA_CINZA);
    h.Bits = settings.colour ? 24 : 8;
    h.Bits2 = h.Bits;
    h.Altura = settings.height;
    h.Largura = settings.width;
    h.Tamanho = static_cast<std::uint32_t>(m_last.size());
    // Rounds up: 125632 bytes give 246 pieces, the last of 192 bytes.
    const auto pieces = static_cast<std::uint16_t>((m_last.size() + PIECE - 1) / PIECE);
    h.Pedacos = pieces;
    // Hundredths of a second, wrapping every 24 hours: 86400010 ms gives 8640001, which becomes 1.
    h.Centesimos = static_cast<std::uint32_t>((now / 10) % 8640000);

    Flight f;
    f.frame = m_frame;
    f.payload = m_last;
    // The seeds derive from the header, so its fields must be filled in first. The copy is
    // enciphered as one stream before slicing, so resends repeat the same payload bytes and m_last
    // stays in clear.
    if (h.Cifrado()) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        SementesImagem(h, key, a, b);
        TDateTimeFormatter stream;
        stream.Semear(a, b);
        stream.Aplicar(f.payload.data(), f.payload.size());
    }
    f.held.assign(pieces, false);
    f.due = now + SILENCE_MS;
    // Must precede the loop below, because sendPiece reads the payload and frame number from
    // m_flight.
    m_flight = std::move(f);

    Datagram header;
    header.to = {console.ip, PORTA_IMAGEM};
    header.data = SelarCabecalhoImagem(h, key);
    header.image = true;
    out.push_back(std::move(header));
    for (std::uint16_t q = 0; q < pieces; ++q) {
        // A dropped piece stays unheld, so a later resend in poll delivers it.
        if (m_random.percent(settings.lossPercent)) continue;
        sendPiece(q, key, out);
    }
}

void ImageSource::sendPiece(std::uint16_t q, const TDateFormatBuilder& key, std::vector<Datagram>& out)
{
    const std::size_t offset = static_cast<std::size_t>(q) * PIECE;
    // Only the last piece can be shorter than PIECE. The index must be below the piece count, or
    // the subtraction wraps.
    const std::size_t n = std::min<std::size_t>(PIECE, m_flight->payload.size() - offset);
    Datagram d;
    d.to = {m_consoleIp, PORTA_IMAGEM};
    // Value C carries the piece number, which the simple acknowledgement echoes.
    d.data = SelarPedacoImagem(m_random.next(), m_flight->frame, q, q, static_cast<std::uint32_t>(offset),
                               ByteSpan(m_flight->payload.data() + offset, n), key);
    d.image = true;
    out.push_back(std::move(d));
    ++m_counters.piecesSent;
}

void ImageSource::receiveAck(ByteSpan data, std::int64_t now, const TDateFormatBuilder& key)
{
    const std::optional<TConfirmacaoImagemVTR1> ack = AbrirConfirmacaoImagem(data, key);
    if (!ack) return;
    ++m_counters.acksReceived;
    // A late acknowledgement of an earlier frame is counted but marks nothing.
    if (!m_flight || ack->Quadro != m_flight->frame) return;
    Flight& f = *m_flight;
    bool done = false;
    if (ack->Subtipo == SUB_IMG_CONFIRMACAO) {
        if (ack->ValorC < f.held.size()) f.held[ack->ValorC] = true;
        done = std::all_of(f.held.begin(), f.held.end(), [](bool b) { return b; });
    } else {
        const TMapaBits mapa = [&] {
            TMapaBits m(ack->Mapa.size());
            m.Dados() = ack->Mapa;
            return m;
        }();
        // Bits are only added, so an older map arriving late cannot take a piece back.
        for (std::size_t q = 0; q < f.held.size(); ++q) {
            if (mapa.Testar(q)) f.held[q] = true;
        }
        // The console's own count of missing pieces decides here, not the held list.
        done = ack->Faltando == 0;
        // The console told what is missing: resend soon rather than after the silence.
        if (!done) f.due = std::min(f.due, now + 5);
    }
    if (done) {
        ++m_counters.framesCompleted;
        m_flight.reset();
    }
}

std::optional<std::int64_t> ImageSource::deadline(bool continuous) const
{
    if (m_flight) return m_flight->due;
    // Zero asks for a poll at once, since a waiting frame has no start time of its own.
    if (m_requested > 0 || continuous) return std::int64_t{0};
    return std::nullopt;
}

}  // namespace zeda::sim
