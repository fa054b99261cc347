#include "sim/device/SimDevice.h"

#include "protocol/wire/EComunicadorVTR1.h"
#include "sim/device/Clock.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// Neighbouring fields hold different values, so a swapped pair shows up in the byte comparisons
// below. Model 3 has 16 configurations, which is why number 17 is refused later on.
DeviceProfile sampleProfile()
{
    DeviceProfile p = defaultProfile(ip("10.1.2.3"));
    p.serial = {0x00, 0x01, 0x09, 0x29, 0x1A, 0x85, 0x00, 0x07};  // 1:2345:6789:7
    p.model = 3;
    p.version = "1.00.31";
    p.hardwareVersion = 2;
    p.bootLoaderVersion = 5;
    p.cpu = 1;
    p.mac = {0x02, 0x5A, 0x0A, 0x01, 0x02, 0x03};
    p.mask = ip("255.255.0.0");
    p.gateway = ip("10.1.0.1");
    p.servers[0].ip = ip("10.1.0.9");
    p.servers[0].mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    return p;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The same bytes as the serial in sampleProfile, kept as Bytes so that cat can join them. The two
// must be changed together.
const Bytes kSerial = {0x00, 0x01, 0x09, 0x29, 0x1A, 0x85, 0x00, 0x07};

class SimDeviceTest : public ::testing::Test {
protected:
    ManualClock clock;

    // The profile is taken by value and moved into the device, so a test can keep its own copy for
    // comparison. Each device runs on the fixture's clock, which is what lets clock.advance reach
    // its timers.
    std::unique_ptr<SimDevice> make(DeviceProfile p = sampleProfile(), DeviceTiming t = {})
    {
        return std::make_unique<SimDevice>(std::move(p), clock, t);
    }
};

TEST_F(SimDeviceTest, ClearRequestsAreAnsweredByteForByte)
{
    auto device = make();
    struct Case {
        Bytes request;
        Bytes answer;  // empty: no answer
    };
    // In the answer to code 3 the words after the leading 1 are model 3, hardware 2, boot loader 5
    // and CPU 1, low byte first, then the serial and only the first three bytes of the MAC. Code 4
    // returns the MAC, address, mask, server MAC, server address and gateway, with addresses in
    // their written order.
    const std::vector<Case> cases = {
        {{0x10, 0x00, 0x01, 0x00}, {0x11, 0x00, 0x01, 0x00, '1', '.', '0', '0', '.', '3', '1', 0x00}},
        {{0x10, 0x00, 0x02, 0x00}, cat({{0x11, 0x00, 0x02, 0x00}, kSerial})},
        {{0x10, 0x00, 0x03, 0x00},
         cat({{0x11, 0x00, 0x03, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00},
              kSerial,
              {0x02, 0x5A, 0x0A}})},
        {{0x10, 0x00, 0x04, 0x00}, {0x11, 0x00, 0x04, 0x00, 0x02, 0x5A, 0x0A, 0x01, 0x02, 0x03, 10, 1, 2,  3, 255, 255,
                                    0,    0,    0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 10,   1,    0,  9, 10, 1, 0,   1}},
        {{0x13, 0x00, 0x07, 0x00}, {}},  // the boot-loader request is not the application's
        {{0x10, 0x00, 0x63, 0x00}, {}},  // unknown clear code
        {{0x10, 0x00, 0x01}, {}},        // cut short
        {{0x23, 0x23}, {0x23, 0x23}},    // echo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.request));
        const std::vector<Datagram> out = device->receive(c.request, kConsole);
        // An empty expectation means silence, so the loop moves on before out[0] is touched.
        if (c.answer.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].to, kConsole);
        EXPECT_EQ(out[0].data, c.answer);
    }
}

TEST_F(SimDeviceTest, BootLoaderAnswersOnlyItsIdentificationRequest)
{
    DeviceProfile p = sampleProfile();
    p.mode = DeviceMode::BootLoader;
    auto device = make(p);
    // The list mixes clear requests, the echo and sealed commands that the running application
    // does answer, to show that the mode silences them and not their form.
    const std::vector<Bytes> ignored = {
        {0x10, 0x00, 0x01, 0x00}, {0x10, 0x00, 0x03, 0x00},
        {0x10, 0x00, 0x04, 0x00}, {0x23, 0x23},
        wire(sync(7, 0, 0)),      wire(probe(sampleProfile().serial)),
    };
    for (const Bytes& b : ignored)
        EXPECT_TRUE(device->receive(b, kConsole).empty());

    // Sent to the same device after the ignored ones, this shows that it was listening all along.
    // The first word of the answer is 0x14 here, where the application's own identification has 1;
    // the four version words and the serial match.
    const std::vector<Datagram> out = device->receive(Bytes{0x13, 0x00, 0x07, 0x00}, kConsole);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].data,
              cat({{0x14, 0x00, 0x08, 0x00, 0x14, 0x00, 0x03, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00}, kSerial}));
}

TEST_F(SimDeviceTest, ProbeUnderDefaultKeyEchoesIdentifierWithVersion)
{
    auto device = make();
    // Zero is tried as well because it must be echoed like another identifier and not be taken as
    // a missing one. The second value uses all eight bytes, so a shortened or reordered copy would
    // show.
    for (std::uint64_t id : {0ull, 0x1122334455667788ull}) {
        const std::vector<Datagram> out = device->receive(wire(probe(sampleProfile().serial, id)), kConsole);
        ASSERT_EQ(out.size(), 1u);
        auto r = open(out[0].data);
        ASSERT_TRUE(r->Valida());
        EXPECT_EQ(r->Subtipo, SUB_RESP_SERIE);
        EXPECT_EQ(r->TipoComando(), 4);
        EXPECT_EQ(r->Identificador(), id);
        EXPECT_EQ(r->Codigo, 3);
        // The version text comes after a 16-bit word, which has to be read first to bring the
        // reader to the text.
        r->LerU16();
        EXPECT_EQ(r->LerTexto(), "1.00.31");
    }
    // Meant for another device: no answer.
    NumSerie other = sampleProfile().serial;
    // Flipping the lowest bit turns the last serial byte from 7 into 6, the smallest difference
    // that must still keep the device silent.
    other[7] ^= 1;
    EXPECT_TRUE(device->receive(wire(probe(other)), kConsole).empty());
}

TEST_F(SimDeviceTest, ProtectedDeviceAnswersFactoryKeyProbeWithTypeFourNotification)
{
    DeviceProfile p = sampleProfile();
    p.key = DerivarChave("segredo");
    auto device = make(p);
    for (std::uint64_t id : {0ull, 0x0102030405060708ull}) {
        const std::vector<Datagram> out = device->receive(wire(probe(p.serial, id)), kConsole);
        ASSERT_EQ(out.size(), 1u);
        // Opened the way discovery opens every probe answer: with the default key.
        auto r = open(out[0].data, CHAVE_PADRAO);
        ASSERT_TRUE(r->Valida());
        EXPECT_EQ(r->Subtipo, SUB_NOTIFICACAO);
        // A notification carries the probe's identifier in its packet number, and its sequence is
        // 0, whereas notifications that await an acknowledgement are numbered from 1.
        EXPECT_EQ(r->Pacote, id);
        EXPECT_EQ(r->Sequencia, 0u);
        EXPECT_EQ(r->Codigo, 4);
    }
    // Sealed with its own key the same probe gets the ordinary answer, under that key.
    const std::vector<Datagram> own = device->receive(wire(probe(p.serial, 9), p.key), kConsole);
    ASSERT_EQ(own.size(), 1u);
    auto r = open(own[0].data, p.key);
    EXPECT_EQ(r->Subtipo, SUB_RESP_SERIE);
    EXPECT_EQ(r->Identificador(), 9u);
    // Anything else under the factory key is not understood.
    EXPECT_TRUE(device->receive(wire(sync(1, 0, 0)), kConsole).empty());
    // A sequenced command is tried besides the synchronisation, so the factory key opens neither a
    // session nor a command on a device with its own key.
    EXPECT_TRUE(device->receive(wire(sequenced(15, 1, 1)), kConsole).empty());
}

TEST_F(SimDeviceTest, SynchronisationThenSequencedCommand)
{
    auto device = make();
    std::vector<Datagram> out = device->receive(wire(sync(0xABCDEF, 0, 0)), kConsole);
    ASSERT_EQ(out.size(), 1u);
    auto r = open(out[0].data);
    EXPECT_EQ(r->Subtipo, SUB_RESP_SINCRONIZAR);
    EXPECT_EQ(r->TipoComando(), 3);
    EXPECT_EQ(r->Identificador(), 0xABCDEFu);
    // The payload holds the packet number first and the command number second, and reading moves
    // forward, so these two lines cannot trade places.
    const std::uint64_t packet = r->LerU64Carga();
    const std::uint64_t command = r->LerU64Carga();

    // Both numbers must be above those the device reported; one more is the smallest step that
    // counts as new.
    TComandoVTR1 status = sequenced(15, packet + 1, command + 1);
    status.AdicionarWord(1);
    status.AdicionarWord(0);
    out = device->receive(wire(status), kConsole);
    ASSERT_EQ(out.size(), 1u);
    r = open(out[0].data);
    EXPECT_EQ(r->Subtipo, SUB_RESP_SEQUENCIA);
    EXPECT_EQ(r->Identificador(), command + 1);
    EXPECT_EQ(r->Status, STATUS_OK);
    EXPECT_EQ(r->LerU16(), 0x1000);

    // A console that starts afresh learns the numbers the device has reached.
    out = device->receive(wire(sync(5, 0, 0)), Endpoint{ip("10.1.0.60"), 5546});
    // The device has taken one command since the first synchronisation, so both numbers have gone
    // up by exactly one, even though another console is asking.
    r = open(out.at(0).data);
    EXPECT_EQ(r->LerU64Carga(), packet + 1);
    EXPECT_EQ(r->LerU64Carga(), command + 1);
    // A console ahead of the device adopts the device's numbers, so the
    // command it numbered before synchronising is still new to the device.
    out = device->receive(wire(sync(6, 500, 300)), kConsole);
    // The console claimed 500 and 300, yet the answer still gives the device's own numbers. Had
    // the device taken over the higher ones, the command sent next with packet + 2 would be stale
    // and get no answer.
    r = open(out.at(0).data);
    EXPECT_EQ(r->LerU64Carga(), packet + 1);
    EXPECT_EQ(r->LerU64Carga(), command + 1);
    TComandoVTR1 pending = sequenced(15, packet + 2, command + 2);
    pending.AdicionarWord(1);
    pending.AdicionarWord(0);
    out = device->receive(wire(pending), kConsole);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(open(out[0].data)->Identificador(), command + 2);
}

TEST_F(SimDeviceTest, StaleCommandsAreIgnoredAndRetransmissionsGetTheCachedAnswer)
{
    auto device = make();
    ASSERT_EQ(device->receive(wire(sync(1, 10, 5)), kConsole).size(), 1u);

    // Packet and command numbers are passed separately because the cases below vary one while
    // holding the other.
    auto readConfig = [](std::uint64_t packet, std::uint64_t command, std::uint16_t number) {
        TComandoVTR1 c = sequenced(12, packet, command);
        c.AdicionarWord(number);
        return wire(c);
    };
    const std::vector<Datagram> first = device->receive(readConfig(11, 6, 5), kConsole);
    ASSERT_EQ(first.size(), 1u);
    auto r = open(first[0].data);
    EXPECT_EQ(r->Identificador(), 6u);
    EXPECT_EQ(r->LerU16(), 30);
    EXPECT_EQ(r->LerU16(), 30);

    // Retransmission (new packet number, same command number): the very same bytes again.
    std::vector<Datagram> out = device->receive(readConfig(12, 6, 5), kConsole);
    // The command number 6 is unchanged and the packet moved from 11 to 12, so the device repeats
    // its answer instead of running the command again.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].data, first[0].data);
    // The same packet again (a network duplicate) and an older command are stale.
    EXPECT_TRUE(device->receive(readConfig(12, 6, 5), kConsole).empty());
    // The packet number 13 is new, but command 5 lies below the last one handled, 6. A new packet
    // number alone is not enough.
    EXPECT_TRUE(device->receive(readConfig(13, 5, 5), kConsole).empty());
    // The last command number from another console is not that console's answer to repeat.
    EXPECT_TRUE(device->receive(readConfig(14, 6, 5), Endpoint{ip("10.1.0.99"), 5546}).empty());

    struct Case {
        int code;
        std::vector<std::uint16_t> words;
        std::uint16_t status;
    };
    const std::vector<Case> cases = {
        {999, {}, STATUS_COMANDO_INVALIDO},
        {12, {17}, STATUS_ERRO_PARAMETRO},  // no configuration 17: how the console finds the last one
        {12, {0}, STATUS_ERRO_PARAMETRO},
        {15, {5, 0}, STATUS_ERRO_PARAMETRO},
        {15, {}, STATUS_ERRO_PARAMETRO},  // parameters missing
        {11, {3, 0x55, 0}, STATUS_OK},
    };
    // Both counters start above the numbers used so far, packet 14 and command 6. The first case
    // goes out as 21 and 11, so gaps in the numbering are accepted.
    std::uint64_t packet = 20;
    std::uint64_t command = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TComandoVTR1 cmd = sequenced(c.code, ++packet, ++command);
        // Parameters are added as 16-bit words only; the entry with no words sends the command
        // bare, which the device must report as missing parameters.
        for (std::uint16_t w : c.words)
            cmd.AdicionarWord(w);
        out = device->receive(wire(cmd), kConsole);
        ASSERT_EQ(out.size(), 1u);
        r = open(out[0].data);
        EXPECT_EQ(r->Identificador(), command);
        EXPECT_EQ(r->Status, c.status);
        if (c.status != STATUS_OK) {
            // A failed command carries no payload: what follows the status is padding.
            const Bytes rest = r->LerResto();
            EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; }));
        }
    }
    // The change above took effect for the value only (not permanent).
    r = open(device->receive(readConfig(++packet, ++command, 3), kConsole).at(0).data);
    // The answer holds the current value first and the permanent one second. The last case above
    // wrote 0x55 with a final word of 0, so only the first has changed.
    EXPECT_EQ(r->LerU16(), 0x55);
    EXPECT_EQ(r->LerU16(), defaultConfigValue(3));
}

TEST_F(SimDeviceTest, NotificationIsResentUntilAcknowledged)
{
    // The timing is given here in full, 300 ms between repetitions and at most 10 of them, so the
    // figures below do not depend on the defaults.
    auto device = make(sampleProfile(), DeviceTiming{300, 10});
    std::vector<Datagram> out;
    EXPECT_FALSE(device->notify(7, {}, out));  // nobody to tell yet
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(device->receive(wire(sync(1, 0, 0)), kConsole).size(), 1u);

    const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8};
    // The return value is the sequence number, starting at 1. The notification itself is appended
    // to out, for the caller to send.
    ASSERT_EQ(device->notify(7, payload, out), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kConsole);
    auto n = open(out[0].data);
    ASSERT_TRUE(n->Valida());
    EXPECT_EQ(n->Subtipo, SUB_NOTIFICACAO);
    EXPECT_EQ(n->Codigo, 7);
    EXPECT_EQ(n->Sequencia, 1u);
    // The eight payload bytes 1 to 8 read as one little-endian number, so the last byte, 8,
    // becomes the highest.
    EXPECT_EQ(n->LerU64Carga(), 0x0807060504030201u);

    // One millisecond before the interval nothing may be sent; at exactly 300 ms the repetition is
    // due, with the same bytes as the first time.
    clock.advance(299);
    EXPECT_TRUE(device->poll().empty());
    clock.advance(1);
    std::vector<Datagram> again = device->poll();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data, out[0].data);

    // An acknowledgement of another sequence number does not stop it; the right one does.
    auto ack = [&](std::uint64_t sequence) {
        // The acknowledgement refers to the notification's packet number in both uses, so the
        // sequence number alone decides whether it is accepted.
        TComandoVTR1 a(7, 6);
        a.Pacote = 42;
        a.Referencia = n->Pacote;
        a.Sequencia = sequence;
        return wire(a);
    };
    EXPECT_TRUE(device->receive(ack(2), kConsole).empty());
    clock.advance(300);
    EXPECT_EQ(device->poll().size(), 1u);
    // The matching acknowledgement gets no answer of its own; its effect shows in the pending
    // count, the silence of the next poll and the counter.
    EXPECT_TRUE(device->receive(ack(1), kConsole).empty());
    EXPECT_EQ(device->pendingNotifications(), 0u);
    clock.advance(1000);
    EXPECT_TRUE(device->poll().empty());
    EXPECT_EQ(device->counters().notificationsAcked, 1u);

    // Never acknowledged: ten repetitions 300 ms apart, then given up.
    out.clear();
    // Sequence numbers go on after an acknowledged notification, so this one is 2. The vector was
    // emptied first so that out[0] is the new datagram.
    ASSERT_EQ(device->notify(8, {}, out), 2u);
    int resends = 0;
    // Steps of 50 ms hit each 300 ms mark exactly. Ten repetitions take 3000 ms, and the loop runs
    // for 6000, which leaves as much time again for an eleventh to show up and for the
    // notification to expire.
    for (int t = 0; t < 6000; t += 50) {
        clock.advance(50);
        for (const Datagram& d : device->poll()) {
            EXPECT_EQ(d.data, out[0].data);
            ++resends;
        }
    }
    EXPECT_EQ(resends, 10);
    EXPECT_EQ(device->pendingNotifications(), 0u);
    EXPECT_EQ(device->counters().notificationsExpired, 1u);
    // With nothing pending there is no next deadline, so a caller that waits for one has no reason
    // to wake.
    EXPECT_FALSE(device->nextDeadlineMs());
}

TEST_F(SimDeviceTest, NotificationsFollowTheLatestSynchronisingConsole)
{
    auto device = make();
    ASSERT_EQ(device->receive(wire(sync(1, 0, 0)), kConsole).size(), 1u);
    // Address and port both differ from those of the first console, and the comparison below
    // covers the whole endpoint.
    const Endpoint other{ip("10.1.0.77"), 6000};
    ASSERT_EQ(device->receive(wire(sync(2, 0, 0)), other).size(), 1u);
    std::vector<Datagram> out;
    ASSERT_TRUE(device->notify(5, {}, out));
    EXPECT_EQ(out.at(0).to, other);
    // A restart forgets the console and what was pending.
    device->restart();
    // One notification was still unacknowledged at this point, so the count can reach zero only
    // through the restart.
    EXPECT_EQ(device->pendingNotifications(), 0u);
    // With the console forgotten, notify fails as on a new device until another synchronisation
    // arrives.
    EXPECT_FALSE(device->notify(5, {}, out));
}

}  // namespace
}  // namespace zeda::sim
