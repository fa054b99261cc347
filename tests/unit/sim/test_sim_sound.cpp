// A simulated device playing a sound: it asks for the pieces one by one,
// keeps what it took, asks again for a piece that does not come, and ignores
// what does not belong to the sound playing.

#include "sim/device/SimDevice.h"

#include <gtest/gtest.h>

#include "protocol/wire/ComandosAudio.h"
#include "sim/device/Clock.h"
#include "tests/unit/sim/SimTestSupport.h"

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

const Chave kKey = DerivarChave("som");

// The console's audio commands, serialised and sealed as it sends them.
Bytes start(std::uint32_t number, const Bytes& first)
{
    TComandoVTR1 c(CODIGO_AUDIO, FORMATO_AUDIO_INICIO);
    c.Pacote = c.Sequencia = number;
    c.AdicionarDWord(number);
    c.AdicionarWord(AUDIO_TAXA);
    c.AdicionarByte(AUDIO_CANAIS);
    c.AdicionarByte(AUDIO_BITS);
    c.AdicionarWord(AUDIO_TAMANHO_PEDACO);
    c.AdicionarWord(0);
    c.AdicionarBytes(first);
    Bytes b = c.Serializar();
    SelarAudio(b, TDateFormatBuilder{});
    return b;
}

Bytes piece(std::uint32_t number, std::uint32_t n, const Bytes& data)
{
    TComandoVTR1 c(CODIGO_AUDIO, FORMATO_AUDIO_PEDACO);
    c.AdicionarDWord(number);
    c.AdicionarDWord(n);
    c.AdicionarDWord(0);
    c.AdicionarBytes(data);
    Bytes b = c.Serializar();
    SelarAudio(b, TDateFormatBuilder{});
    return b;
}

Bytes end()
{
    TComandoVTR1 c(CODIGO_AUDIO_FIM, FORMATO_AUDIO_FIM);
    c.AdicionarDWord(1);
    c.AdicionarWord(0);
    c.AdicionarDWord(0);
    return wire(c, kKey);
}

Bytes fill(std::size_t n, std::uint8_t v)
{
    return Bytes(n, v);
}

class SimSound : public ::testing::Test {
protected:
    SimSound()
    {
        DeviceProfile p = defaultProfile(ip("10.1.2.3"));
        p.key = kKey;
        device = std::make_unique<SimDevice>(p, clock);
    }

    // The piece numbers the device asked for, each opened as the console opens it.
    std::vector<std::uint32_t> asked(const std::vector<Datagram>& out)
    {
        std::vector<std::uint32_t> pieces;
        for (const Datagram& d : out) {
            EXPECT_EQ(d.to, kConsole);
            auto r = open(d.data, kKey);
            EXPECT_EQ(r->Subtipo, SUB_AUDIO_PEDIDO);
            EXPECT_EQ(r->Codigo, CODIGO_AUDIO);
            r->LerU32();
            pieces.push_back(r->LerU32());
        }
        return pieces;
    }
    std::vector<std::uint32_t> send(const Bytes& datagram) { return asked(device->receiveAudio(datagram, kConsole)); }
    std::vector<std::uint32_t> later(std::int64_t ms)
    {
        clock.advance(ms);
        return asked(device->poll());
    }
    const ReceivedSound& last() { return device->sound().sounds().back(); }

    ManualClock clock;
    std::unique_ptr<SimDevice> device;
};

TEST_F(SimSound, AsksPieceByPieceAndKeepsTheSound)
{
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(send(start(7, fill(512, 1))), V{1});
    EXPECT_EQ(send(piece(7, 1, fill(512, 2))), V{2});
    EXPECT_EQ(send(piece(7, 2, fill(100, 3))), V{3});
    EXPECT_EQ(send(end()), V{});
    EXPECT_EQ(device->nextDeadlineMs(), std::nullopt);

    Bytes expected = fill(512, 1);
    for (const Bytes& p : {fill(512, 2), fill(100, 3)})
        expected.insert(expected.end(), p.begin(), p.end());
    EXPECT_EQ(last().number, 7u);
    EXPECT_EQ(last().bytes, expected);
    EXPECT_EQ(last().pieces, 2u);
    EXPECT_EQ(last().requests, 3u);
    EXPECT_EQ(last().end, SoundEnd::Done);
}

TEST_F(SimSound, IgnoresWhatIsNotThePieceAskedFor)
{
    using V = std::vector<std::uint32_t>;
    send(start(3, fill(512, 1)));
    EXPECT_EQ(send(piece(3, 2, fill(512, 9))), V{});  // not asked for yet
    EXPECT_EQ(send(piece(2, 1, fill(512, 9))), V{});  // another sound's
    EXPECT_EQ(send(start(3, fill(512, 1))), V{});     // the start again
    EXPECT_EQ(send(Bytes{0x12, 0x00, 0x01}), V{});    // no audio command at all
    EXPECT_EQ(last().bytes, fill(512, 1));
    EXPECT_EQ(device->sound().sounds().size(), 1u);

    // A new number is a new sound; the one playing is replaced.
    EXPECT_EQ(send(start(4, fill(10, 5))), V{1});
    ASSERT_EQ(device->sound().sounds().size(), 2u);
    EXPECT_EQ(device->sound().sounds().front().end, SoundEnd::Replaced);
}

TEST_F(SimSound, AsksAgainForALostPieceAndGivesUpInTheEnd)
{
    using V = std::vector<std::uint32_t>;
    device->sound().losePiece(1);
    send(start(1, fill(512, 1)));
    EXPECT_EQ(send(piece(1, 1, fill(512, 2))), V{});  // dropped by the fault
    EXPECT_EQ(later(SoundTiming{}.reaskMs - 1), V{});
    EXPECT_EQ(later(1), V{1});
    EXPECT_EQ(send(piece(1, 1, fill(512, 2))), V{2});
    EXPECT_EQ(last().lost, 1u);
    EXPECT_EQ(last().reasks, 1u);

    for (int i = 0; i < SoundTiming{}.maxReasks; ++i)
        EXPECT_EQ(later(SoundTiming{}.reaskMs), V{2});
    EXPECT_EQ(later(SoundTiming{}.reaskMs), V{});
    EXPECT_EQ(last().end, SoundEnd::Abandoned);
    EXPECT_EQ(last().bytes.size(), 1024u);
}

TEST_F(SimSound, ARestartSilencesTheSoundPlaying)
{
    send(start(1, fill(512, 1)));
    device->restart();
    EXPECT_EQ(last().end, SoundEnd::Abandoned);
    EXPECT_EQ(later(1000), std::vector<std::uint32_t>{});
}

}  // namespace
}  // namespace zeda::sim
