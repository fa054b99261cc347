// The peripherals of a simulated device that answer: the contactless card on
// its reader (a block read with the card's key is answered by a card
// notification carrying the block, a wrong key by a failed read, another card
// and a cancel by nothing) and a serial peripheral that echoes.

#include "sim/device/SimDevice.h"

#include "sim/device/Clock.h"
#include "tests/unit/sim/CommandBuilder.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

const Bytes kFactoryKey(6, 0xFF);

struct CardCase {
    const char* name;
    TComandoVTR1 command;
    // Empty: no notification; else the notification's payload up to the block.
    Bytes expected;
};

// Reader 2 (sent as 1), MiFARE, reader-data form.
Bytes head(std::uint16_t status)
{
    Writer w;
    for (std::uint16_t v : {std::uint16_t{1}, std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{0}, status})
        w.EscreverU16(v);
    return w.Extrair();
}

Bytes readBlock(std::uint32_t card, std::uint16_t block)
{
    Bytes b = head(1);
    Writer w;
    w.EscreverU16(0);
    w.EscreverU16(0);
    w.EscreverU32(card);
    w.EscreverU16(1);
    w.EscreverU16(block);
    w.EscreverBytes(MifareBlock(card, static_cast<std::uint8_t>(block)));
    const Bytes rest = w.Extrair();
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(SimCard, ReadsAreAnsweredByTheCardOnTheReader)
{
    const std::vector<CardCase> cases = {
        {"any card, block 5", cmd(21, {w16(2), w16(1), b8(5), d32(0), b8(0), raw(kFactoryKey)}),
         readBlock(0xDEADBEEF, 5)},
        {"this card, block 0, key B", cmd(21, {w16(2), w16(1), b8(0), d32(0xDEADBEEF), b8(1), raw(kFactoryKey)}),
         readBlock(0xDEADBEEF, 0)},
        {"wrong key", cmd(21, {w16(2), w16(1), b8(1), d32(0), b8(0), raw(Bytes(6, 0xA0))}), head(2)},
        {"another card", cmd(21, {w16(2), w16(1), b8(1), d32(0x12345678), b8(0), raw(kFactoryKey)}), {}},
        {"cancel", cmd(21, {w16(2), w16(0)}), {}},
    };
    ManualClock clock;
    DeviceProfile p = defaultProfile(ip("10.1.2.3"));
    p.model = 4;
    p.card = 0xDEADBEEF;
    SimDevice device(p, clock);
    ASSERT_EQ(device.receive(wire(sync(1, 0, 0)), kConsole).size(), 1u);
    std::uint64_t n = 1000;
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        TComandoVTR1 command = c.command;
        command.Pacote = ++n;
        command.Sequencia = n;
        const std::vector<Datagram> out = device.receive(wire(command), kConsole);
        ASSERT_EQ(out.size(), c.expected.empty() ? 1u : 2u);
        if (c.expected.empty()) continue;
        auto notification = open(out[1].data);
        ASSERT_TRUE(notification->Valida());
        EXPECT_EQ(notification->Subtipo, SUB_NOTIFICACAO);
        EXPECT_EQ(notification->Codigo, NOTIFICACAO_CARTAO_LEITOR);
        const Bytes payload = notification->LerResto();
        ASSERT_GE(payload.size(), c.expected.size());
        EXPECT_EQ(Bytes(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected);
        // Acknowledged, so the next case starts with nothing pending.
        TComandoVTR1 ack(7, 6);
        ack.Pacote = 42;
        ack.Referencia = notification->Pacote;
        ack.Sequencia = notification->Sequencia;
        device.receive(wire(ack), kConsole);
    }
}

TEST(SimCard, AnEchoingSerialPeripheralSendsTheBytesBack)
{
    ManualClock clock;
    DeviceProfile p = defaultProfile(ip("10.1.2.3"));
    p.serialEcho = true;
    SimDevice device(p, clock);
    ASSERT_EQ(device.receive(wire(sync(1, 0, 0)), kConsole).size(), 1u);
    TComandoVTR1 command = cmd(20, {w16(3), w16(3), z("AB1")});
    command.Pacote = command.Sequencia = 1000;
    const std::vector<Datagram> out = device.receive(wire(command), kConsole);
    ASSERT_EQ(out.size(), 2u);
    auto notification = open(out[1].data);
    EXPECT_EQ(notification->Codigo, NOTIFICACAO_CARTAO_LEITOR);
    for (std::uint16_t v : {2, 3, 1, 0})
        EXPECT_EQ(notification->LerU16(), v);
    EXPECT_EQ(notification->LerTexto(), "AB1");
}

}  // namespace
}  // namespace zeda::sim
