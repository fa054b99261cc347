// The simulated camera: what a frame sends, and what it resends after the
// console's acknowledgements (map and simple forms) and after silence.

#include <gtest/gtest.h>

#include "protocol/wire/ImagemVTR1.h"
#include "sim/device/ImageSource.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {
namespace {

const Endpoint kImageConsole{0x0100000A, 40000};

// An acknowledgement as the console seals it.
Bytes ack(std::uint16_t subtype, std::uint64_t frame, std::uint16_t c, std::uint16_t missing, Bytes map,
          const TDateFormatBuilder& key)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(subtype);
    w.EscreverU64(1);
    w.EscreverU64(frame);
    w.EscreverU64(frame);
    if (subtype == SUB_IMG_CONFIRMACAO) {
        w.EscreverU16(c);
    } else {
        w.EscreverU16(missing);
        w.EscreverU16(0);
        w.EscreverBytes(map);
    }
    Bytes d = w.Extrair();
    Selar(d, key);
    return d;
}

// Piece numbers among datagrams (the header has none).
std::vector<int> pieces(const std::vector<Datagram>& out, const TDateFormatBuilder& key)
{
    std::vector<int> q;
    for (const Datagram& d : out) {
        Bytes head(d.data.begin(), d.data.begin() + 34);
        Abrir(head.data(), 32, 2, key);
        if (LerU16LE(head.data() + 2) == SUB_IMG_PEDACO) q.push_back(LerU16LE(head.data() + 22));
    }
    return q;
}

TEST(SimImage, FrameGoesToTheConsolesImagePortAndResendsOnlyWhatTheMapLacks)
{
    TDateFormatBuilder key;
    ImageSource cam(7);
    ImageSettings s;
    s.width = 16;
    s.height = 128;  // 2048 bytes: 4 pieces
    std::vector<Datagram> out;
    cam.poll(0, s, false, kImageConsole, key, out);
    EXPECT_TRUE(out.empty());  // nothing asked for
    cam.request();
    cam.poll(0, s, false, kImageConsole, key, out);
    ASSERT_EQ(out.size(), 5u);
    for (const Datagram& d : out) {
        EXPECT_TRUE(d.image);
        EXPECT_EQ(d.to.port, PORTA_IMAGEM);
        EXPECT_EQ(d.to.ip, kImageConsole.ip);
    }
    EXPECT_EQ(pieces(out, key), (std::vector<int>{0, 1, 2, 3}));

    // The map holds pieces 0 and 2: 1 and 3 come again a moment later.
    cam.receiveAck(ack(SUB_IMG_CONFIRMACAO_MAPA, 1, 0, 2, {0x05}, key), 10, key);
    out.clear();
    cam.poll(12, s, false, kImageConsole, key, out);
    EXPECT_TRUE(out.empty());
    cam.poll(15, s, false, kImageConsole, key, out);
    EXPECT_EQ(pieces(out, key), (std::vector<int>{1, 3}));
    // Done when nothing is missing; a stale acknowledgement of another frame changes nothing.
    cam.receiveAck(ack(SUB_IMG_CONFIRMACAO_MAPA, 9, 0, 0, {0x0F}, key), 16, key);
    EXPECT_EQ(cam.counters().framesCompleted, 0u);
    cam.receiveAck(ack(SUB_IMG_CONFIRMACAO_MAPA, 1, 0, 0, {0x0F}, key), 17, key);
    EXPECT_EQ(cam.counters().framesCompleted, 1u);
    EXPECT_FALSE(cam.deadline(false));
    EXPECT_EQ(cam.lastFrame(), QuadroCinzaDeTeste(16, 128, 1));
}

TEST(SimImage, SimpleAcknowledgementsAndSilenceWithLoss)
{
    TDateFormatBuilder key;
    ImageSource cam(3);
    ImageSettings s;
    s.width = 16;
    s.height = 320;  // 10 pieces
    s.lossPercent = 50;
    cam.request();
    std::vector<Datagram> out;
    cam.poll(0, s, false, kImageConsole, key, out);
    const std::vector<int> first = pieces(out, key);
    ASSERT_LT(first.size(), 10u);  // the seeded loss left some out
    // The console acknowledged every piece it got (value C names it).
    for (int q : first)
        cam.receiveAck(ack(SUB_IMG_CONFIRMACAO, 1, static_cast<std::uint16_t>(q), 0, {}, key), 1, key);
    out.clear();
    cam.poll(29, s, false, kImageConsole, key, out);
    EXPECT_TRUE(out.empty());
    cam.poll(30, s, false, kImageConsole, key, out);
    const std::vector<int> again = pieces(out, key);
    EXPECT_EQ(first.size() + again.size(), 10u);
    for (int q : again)
        cam.receiveAck(ack(SUB_IMG_CONFIRMACAO, 1, static_cast<std::uint16_t>(q), 0, {}, key), 31, key);
    EXPECT_EQ(cam.counters().framesCompleted, 1u);
    // Continuous video starts the next frame at once.
    out.clear();
    cam.poll(32, s, true, kImageConsole, key, out);
    EXPECT_EQ(cam.lastFrameNumber(), 2u);
}

}  // namespace
}  // namespace zeda::sim
