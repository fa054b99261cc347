/*
 * Checks how simulated devices are described, generated, addressed and steered. Profiles come from
 * text read by parseFleetFile, from generateFleet with a seed, or from defaultProfile with a
 * changed port. The fixture puts such profiles into a Fleet built on a manual clock and reaches
 * the devices by two routes: text commands through ControlInterpreter, and packets handed straight
 * to SimDevice::receive. Answers to packets are return values, while notifications arrive in
 * RecordingSink. Steps within a test share the fleet, so later checks depend on the commands
 * before them.
 */
#include "sim/device/Fleet.h"

#include "sim/device/Control.h"
#include "sim/device/FleetSpec.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// The port argument serves devices that get none from their own line or a defaults line. A
// FleetError from the parser passes through to the caller.
std::vector<DeviceProfile> parse(const std::string& text, std::uint16_t port = PORTA_COMANDOS)
{
    std::istringstream in(text);
    return parseFleetFile(in, port);
}

TEST(SimFleetFile, ReadsDevicesRunsAndDefaults)
{
    const auto fleet = parse(R"(# lab bench
ip=10.0.0.5 serial=1:2345:6789:7 model=VT-R3 version=1.00.30 hw=2 bootloader=0x10 cpu=3 mac=00:1b:2c:3d:4e:5f mask=255.255.0.0 gateway=10.0.0.1 server=10.0.0.9 servermac=aa:bb:cc:dd:ee:ff

defaults model=helion password=abc port=5600
ip=10.0.0.254 count=3 serial=2:0:0:65535 cfg3=$20/0x08 status2=0x12 mode=boot probe=no delay=40 drop=5 dup=7 silent=yes clock=-3600
ip=10.0.1.7 key=default model=2
)",
                             5546);
    ASSERT_EQ(fleet.size(), 5u);
    const DeviceProfile& a = fleet[0];
    EXPECT_EQ(IPParaTexto(a.ip), "10.0.0.5");
    EXPECT_EQ(a.port, 5546);
    EXPECT_EQ(SerieParaTexto(a.serial), "1:2345:6789:7");
    EXPECT_EQ(a.model, 3);
    EXPECT_EQ(a.version, "1.00.30");
    EXPECT_EQ(a.hardwareVersion, 2);
    EXPECT_EQ(a.bootLoaderVersion, 16);
    EXPECT_EQ(a.cpu, 3);
    EXPECT_EQ(MACParaTexto(a.mac), "00:1b:2c:3d:4e:5f");
    EXPECT_EQ(IPParaTexto(a.mask), "255.255.0.0");
    EXPECT_EQ(IPParaTexto(a.gateway), "10.0.0.1");
    EXPECT_EQ(IPParaTexto(a.servers[0].ip), "10.0.0.9");
    EXPECT_EQ(MACParaTexto(a.servers[0].mac), "aa:bb:cc:dd:ee:ff");
    EXPECT_TRUE(a.hasDefaultKey());
    EXPECT_EQ(a.mode, DeviceMode::Application);

    // A run steps over .255 and .0, and counts serial and MAC upwards.
    const std::vector<std::string> ips = {"10.0.0.254", "10.0.1.1", "10.0.1.2"};
    // The last serial field wraps after 65535 and carries 1 into the field before it.
    const std::vector<std::string> serials = {"2:0:0:65535", "2:0:1:0", "2:0:1:1"};
    for (std::size_t i = 0; i < 3; ++i) {
        const DeviceProfile& d = fleet[1 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(IPParaTexto(d.ip), ips[i]);
        EXPECT_EQ(SerieParaTexto(d.serial), serials[i]);
        EXPECT_EQ(d.port, 5600);
        EXPECT_EQ(d.model, 8);
        EXPECT_TRUE(ChavesIguais(d.key, DerivarChave("abc")));
        // Names in the text count from 1 and the arrays from 0, so cfg3 lands in configs[2] and
        // status2 in status[1]. In $20/0x08 the current value, in hexadecimal, stands before the
        // slash and the default after it.
        EXPECT_EQ(d.configs[2].value, 0x20);
        EXPECT_EQ(d.configs[2].defaultValue, 0x08);
        EXPECT_EQ(d.configs[3].value, defaultConfigValue(4));
        EXPECT_EQ(d.status[1], 0x12);
        EXPECT_EQ(d.mode, DeviceMode::BootLoader);
        EXPECT_FALSE(d.answersProbe);
        EXPECT_EQ(d.faults.delayMs, 40);
        EXPECT_EQ(d.faults.dropPercent, 5);
        EXPECT_EQ(d.faults.dupPercent, 7);
        EXPECT_TRUE(d.faults.silent);
        EXPECT_EQ(d.clockOffsetSeconds, -3600);
    }
    // Defaults stay in force; a line overrides them.
    EXPECT_EQ(fleet[4].model, 2);
    // key=default on the line cancels the password=abc taken from the defaults line.
    EXPECT_TRUE(fleet[4].hasDefaultKey());
    EXPECT_EQ(fleet[4].port, 5600);
    // Unset fields follow the address.
    EXPECT_EQ(SerieParaTexto(fleet[4].serial), "1:10:0:263");
}

TEST(SimFleetFile, RejectsBadLinesNamingTheLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ip=10.0.0.1 colour=red", "line 1: colour=red"}, {"\n\nip=10.0.0.300", "line 3"},
        {"ip=10.0.0.1 model=9", "unknown model"},         {"model=1", "needs ip="},
        {"ip=10.0.0.1 key=0011", "wrong length"},         {"ip=10.0.0.1 cfg21=1", "1 to 20"},
        {"ip=10.0.0.1 drop=101", "out of range"},         {"ip=10.0.0.1 mode=sleep", "app or boot"},
        {"defaults ip=10.0.0.1", "cannot be a default"},  {"ip=10.0.0.1 oops", "expected key=value"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        // Returning normally is the failure here. Only FleetError is caught, so an exception of
        // another type fails the test as well.
        try {
            parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const FleetError& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

// A thousand devices cannot fit into one block of 256 addresses, so the run must cross addresses
// ending in .255 and .0. These are left out even though a /8 would allow them as hosts.
TEST(SimFleetGenerator, ThousandDevicesOnLoopbackAreDistinctAndRepeatable)
{
    GenerateOptions o;
    o.count = 1000;
    o.subnet = parseSubnet("127.0.0.0/8");
    o.seed = 7;
    o.port = 5600;
    const auto a = generateFleet(o, {ip("127.0.0.3")});
    ASSERT_EQ(a.size(), 1000u);
    EXPECT_EQ(IPParaTexto(a[0].ip), "127.0.0.2");
    EXPECT_EQ(IPParaTexto(a[1].ip), "127.0.0.4");  // taken addresses are skipped
    // Sets drop duplicates, so a size equal to the device count proves that no address or serial
    // repeats.
    std::set<Ipv4> ips;
    std::set<std::string> serials;
    std::set<unsigned> models;
    for (const DeviceProfile& p : a) {
        ips.insert(p.ip);
        serials.insert(SerieParaTexto(p.serial));
        models.insert(p.model);
        const std::string text = IPParaTexto(p.ip);
        EXPECT_FALSE(text.ends_with(".0") || text.ends_with(".255")) << text;
        EXPECT_EQ(p.port, 5600);
        EXPECT_EQ(IPParaTexto(p.mask), "255.0.0.0");
    }
    EXPECT_EQ(ips.size(), 1000u);
    EXPECT_EQ(serials.size(), 1000u);
    EXPECT_EQ(models.size(), 8u);

    // The seed is still 7 here, so models and versions must repeat exactly; this call has to come
    // before the seed changes.
    const auto again = generateFleet(o, {ip("127.0.0.3")});
    o.seed = 8;
    const auto other = generateFleet(o, {ip("127.0.0.3")});
    // One difference anywhere is enough, because with eight models many devices will coincide
    // between two seeds by chance.
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].model, again[i].model);
        EXPECT_EQ(a[i].version, again[i].version);
        differs = differs || a[i].model != other[i].model || a[i].version != other[i].version;
    }
    EXPECT_TRUE(differs);
}

TEST(SimFleetGenerator, ModesKeysAndSubnetLimits)
{
    GenerateOptions o;
    o.count = 5;
    o.subnet = parseSubnet("10.77.3.9/16");
    // At 100 percent no random draw can change the outcome, so the loop below may demand boot mode
    // and the password's key of each device.
    o.bootLoaderPercent = 100;
    o.protectedPercent = 100;
    o.password = "xyz";
    const auto fleet = generateFleet(o);
    EXPECT_EQ(IPParaTexto(fleet[0].ip), "10.77.0.2");
    EXPECT_EQ(IPParaTexto(fleet[0].gateway), "10.77.0.1");
    for (const DeviceProfile& p : fleet) {
        EXPECT_EQ(p.mode, DeviceMode::BootLoader);
        EXPECT_TRUE(ChavesIguais(p.key, DerivarChave("xyz")));
    }
    // A /29 holds eight addresses. Without .0, the gateway .1 and the broadcast .7 five remain, so
    // asking for six must throw instead of returning a shorter fleet.
    o.subnet = parseSubnet("10.1.1.0/29");  // hosts .2 to .6 only
    o.count = 6;
    EXPECT_THROW(generateFleet(o), FleetError);
    EXPECT_THROW(parseSubnet("10.1.1.0"), FleetError);
    EXPECT_THROW(parseSubnet("10.1.1.0/31"), FleetError);
}

// Keeps notifications in the order they were sent, each with the address its device had at that
// moment, so a test can open them afterwards.
struct RecordingSink : DatagramSink {
    std::vector<std::pair<Ipv4, Datagram>> sent;
    void send(SimDevice& from, Datagram d) override { sent.emplace_back(from.profile().ip, std::move(d)); }
};

class SimFleetTest : public ::testing::Test {
protected:
    // Members are constructed in this order, and each later one takes earlier ones as arguments:
    // the fleet needs the clock, the interpreter needs the fleet and the sink.
    ManualClock clock;
    Fleet fleet{clock};
    RecordingSink sink;
    ControlInterpreter control{fleet, sink};

    void SetUp() override
    {
        for (const char* a : {"127.0.0.2", "127.0.0.3"}) {
            DeviceProfile p = defaultProfile(ip(a));
            p.port = 5600;
            fleet.add(p);
        }
        // Shares its address with the first device and differs by port, which makes it a separate
        // device: a device is identified by address and port together.
        DeviceProfile p = defaultProfile(ip("127.0.0.2"));
        p.port = 5601;
        fleet.add(p);
    }
};

TEST_F(SimFleetTest, DatagramsReachTheAddressedDeviceOrEveryDeviceOnThePort)
{
    EXPECT_EQ(fleet.recipients({ip("127.0.0.3"), 5600}).size(), 1u);
    EXPECT_EQ(fleet.recipients({ip("127.0.0.3"), 5600})[0], fleet.find(ip("127.0.0.3"), 5600));
    EXPECT_EQ(fleet.recipients({ip("127.255.255.255"), 5600}).size(), 2u);
    EXPECT_EQ(fleet.recipients({ip("255.255.255.255"), 5601}).size(), 1u);
    EXPECT_TRUE(fleet.recipients({ip("127.0.0.3"), 5601}).empty());  // a device address, but not on that port
    // Two devices use 5600, yet each port is listed once, in ascending order.
    EXPECT_EQ(fleet.ports(), (std::vector<std::uint16_t>{5600, 5601}));
    DeviceProfile twin = defaultProfile(ip("127.0.0.3"));
    twin.port = 5600;
    EXPECT_THROW(fleet.add(twin), FleetError);
}

TEST_F(SimFleetTest, ControlCommands)
{
    // Completes the grid of two addresses and two ports, so the counts in the replies tell the
    // selectors apart: "all" gives 4, a bare address 2, address and port 1.
    fleet.add([] {
        DeviceProfile p = defaultProfile(ip("127.0.0.3"));
        p.port = 5601;
        return p;
    }());
    EXPECT_EQ(control.execute("list").line, "ok 4 127.0.0.2:5600 127.0.0.3:5600 127.0.0.2:5601 127.0.0.3:5601");
    EXPECT_EQ(control.execute("drop 127.0.0.2 25").line, "ok 2");  // both ports of the address
    EXPECT_EQ(fleet.find(ip("127.0.0.2"), 5601)->profile().faults.dropPercent, 25);
    EXPECT_EQ(control.execute("delay all 80").line, "ok 4");
    EXPECT_EQ(fleet.find(ip("127.0.0.3"), 5601)->profile().faults.delayMs, 80);
    EXPECT_EQ(control.execute("silent 127.0.0.3:5600 on").line, "ok 1");
    EXPECT_TRUE(fleet.find(ip("127.0.0.3"), 5600)->profile().faults.silent);
    EXPECT_EQ(control.execute("mode 127.0.0.3:5600 boot").line, "ok 1");
    EXPECT_EQ(fleet.find(ip("127.0.0.3"), 5600)->profile().mode, DeviceMode::BootLoader);

    EXPECT_EQ(control.execute("set all version=1.00.40 status1=0x2000").line, "ok 4");
    EXPECT_EQ(fleet.find(ip("127.0.0.2"), 5600)->profile().version, "1.00.40");
    // A bad field changes nothing, on any device.
    EXPECT_EQ(control.execute("set all version=2.0 model=12").line.rfind("err ", 0), 0u);
    // The fields are checked before one is applied: version=2.0 comes first and is not at fault,
    // but model=12 is refused, so the earlier 1.00.40 stays.
    EXPECT_EQ(fleet.find(ip("127.0.0.2"), 5601)->profile().version, "1.00.40");
    // A new key is used at once.
    EXPECT_EQ(control.execute("set 127.0.0.2:5600 password=pw").line, "ok 1");
    SimDevice& d = *fleet.find(ip("127.0.0.2"), 5600);
    EXPECT_EQ(d.receive(wire(sync(1, 0, 0)), {ip("127.0.0.1"), 5546}).size(), 0u);
    ASSERT_EQ(d.receive(wire(sync(1, 0, 0), DerivarChave("pw")), {ip("127.0.0.1"), 5546}).size(), 1u);

    EXPECT_EQ(control.execute("notify 127.0.0.3:5601 7 0102").line, "err 127.0.0.3:5601 has no synchronised console");
    EXPECT_EQ(control.execute("notify 127.0.0.2:5600 7 0102").line, "ok 1");
    ASSERT_EQ(sink.sent.size(), 1u);
    auto n = open(sink.sent[0].second.data, DerivarChave("pw"));
    EXPECT_EQ(n->Codigo, 7);
    // The payload bytes 01 02 are read low byte first, giving 0x0201.
    EXPECT_EQ(n->LerU16(), 0x0201);
    EXPECT_NE(control.execute("show 127.0.0.2:5600").line.find(" pending=1 "), std::string::npos);

    // In order: an odd number of hex digits, an address without a device, a percentage out of
    // range, an unknown command, and a show whose address matches two devices. A position of 0
    // from rfind means the reply starts with "err ".
    for (const char* bad :
         {"notify 127.0.0.2:5600 7 012", "drop 127.0.0.9 5", "drop all 300", "frobnicate", "show 127.0.0.2"}) {
        EXPECT_EQ(control.execute(bad).line.rfind("err ", 0), 0u) << bad;
    }
    const ControlReply quit = control.execute("quit");
    EXPECT_TRUE(quit.quit);
    EXPECT_EQ(quit.line, "ok bye");
}

// Carries the target's serial, then as many addresses as the caller lists, in the order address,
// mask, gateway; the shorter list is the short form. The id comes back in the answer's
// Identificador().
Bytes configurarIP(const NumSerie& serial, std::initializer_list<Ipv4> addresses, std::uint64_t id = 9)
{
    TComandoVTR1 c(1, 4);
    c.Pacote = id;
    c.AdicionarBytes(serial);
    for (Ipv4 a : addresses)
        c.AdicionarDWord(a);
    return wire(c);
}

TEST_F(SimFleetTest, ConfigurarIPMovesTheDeviceToItsNewAddress)
{
    // The reference is held across the move: later lookups compare against &d to show that the
    // same object is found under a new address, not a copy.
    SimDevice& d = *fleet.find(ip("127.0.0.2"), 5600);
    const Endpoint console{ip("127.0.0.1"), 5546};
    // Sent to every device on the port, as the console does when the address is unknown; one serial matches.
    std::vector<Datagram> answers;
    const Bytes request = configurarIP(d.profile().serial, {ip("127.0.0.9"), ip("255.255.0.0"), 0xFFFFFFFFu});
    const auto everyone = fleet.recipients({ip("127.255.255.255"), 5600});
    // The pointers are copied first because handling the request changes a device's address while
    // the loop is still running.
    const std::vector<SimDevice*> devices(everyone.begin(), everyone.end());
    for (SimDevice* device : devices) {
        for (Datagram& a : device->receive(request, console))
            answers.push_back(std::move(a));
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].to, console);
    auto r = open(answers[0].data);
    EXPECT_EQ(r->Subtipo, SUB_RESP_SERIE);
    EXPECT_EQ(r->Codigo, 1);
    EXPECT_EQ(r->Identificador(), 9u);
    // The server sends every answer from the address in the profile: the new one.
    EXPECT_EQ(control.execute("show 127.0.0.9:5600 net")
                  .line.rfind("ok ip=127.0.0.9 port=5600 mac=02:5a:7f:00:00:02 mask=255.255.0.0 gateway=0.0.0.0 ", 0),
              0u);
    EXPECT_EQ(fleet.find(ip("127.0.0.9"), 5600), &d);
    EXPECT_EQ(fleet.recipients({ip("127.0.0.9"), 5600}).size(), 1u);
    // Reachable only there: the old address reaches nobody on that port, the device on the other port stays.
    EXPECT_EQ(fleet.find(ip("127.0.0.2"), 5600), nullptr);
    EXPECT_TRUE(fleet.recipients({ip("127.0.0.2"), 5600}).empty());
    EXPECT_NE(fleet.find(ip("127.0.0.2"), 5601), nullptr);

    // Refused without an answer, nothing changed: another device's address on
    // the same port, addresses no device can take, a mask with holes.
    const std::vector<std::vector<Ipv4>> refused = {
        {ip("127.0.0.3")}, {ip("0.0.0.0")}, {ip("224.0.0.1")}, {0xFFFFFFFFu}, {ip("127.0.0.20"), ip("255.0.255.0")}};
    for (const auto& addresses : refused) {
        SCOPED_TRACE(IPParaTexto(addresses.front()));
        TComandoVTR1 c(1, 4);
        c.AdicionarBytes(d.profile().serial);
        for (Ipv4 a : addresses)
            c.AdicionarDWord(a);
        EXPECT_TRUE(d.receive(wire(c), console).empty());
        EXPECT_EQ(d.profile().ip, ip("127.0.0.9"));
    }
    // The short form changes the address only; a gateway after an unchanged (zero) mask sets the gateway.
    ASSERT_EQ(d.receive(configurarIP(d.profile().serial, {ip("127.0.0.10")}), console).size(), 1u);
    ASSERT_EQ(d.receive(configurarIP(d.profile().serial, {ip("127.0.0.11"), 0, ip("127.0.0.1")}), console).size(), 1u);
    EXPECT_EQ(IPParaTexto(d.profile().mask), "255.255.0.0");
    EXPECT_EQ(IPParaTexto(d.profile().gateway), "127.0.0.1");
    EXPECT_EQ(fleet.find(ip("127.0.0.11"), 5600), &d);
    EXPECT_EQ(fleet.find(ip("127.0.0.10"), 5600), nullptr);
}

// The cases run in order on one device, so the show lines report what earlier set and turnstile
// commands left behind. Inputs 0x300 appear as the low two bits of sensors=0x0007, and the
// remaining 0x0004 goes with the passage in direction 2.
TEST_F(SimFleetTest, ControlShowsAndSteersDeviceState)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set 127.0.0.3:5600 inputs=0x300 status4=0x0010 pin2=55 opt.Language=es", "ok 1"},
        {"show 127.0.0.3:5600 outputs", "ok outputs=0x00000000 inputs=0x00000300 bench=0x00000300"},
        {"show 127.0.0.3:5600 status", "ok 1=0x1000 2=0x0002 3=0x0000 4=0x0010 mode=online"},
        {"turnstile 127.0.0.3:5600 pass2 3", "ok 1"},
        {"show 127.0.0.3:5600 turnstile",
         "ok status=0x0004 passages1=0 passages2=3 unauthorised1=0 unauthorised2=0 sensors=0x0007 first=1"},
        {"show 127.0.0.3:5600 pins", "ok 0= 1= 2=55 3= typed=- refreshes=0"},
        {"show 127.0.0.3:5600 key", "ok key=default value=3A915C07E428B64F1D8372C90B66AF25"},
        {"show 127.0.0.3:5600 pwm", "ok 0=255,128,50,200 1=255,128,50,200 2=255,255,0,0 3=255,255,0,0"},
        {"show 127.0.0.3:5600 capture", "ok continuous=off frames=0 redetections=0"},
        {"show 127.0.0.3:5600 edit", "ok edit=none"},
        {"show 127.0.0.3:5600 tables", "ok count=0"},
        {"show 127.0.0.3:5600 serial", "ok received=0"},
        {"show 127.0.0.3:5600 mifare", "ok received=0 last=-"},
        {"show 127.0.0.3:5600 bogus", "err unknown section: bogus"},
        {"turnstile 127.0.0.3:5600 jump", "err expected pass1, pass2, unauth1 or unauth2"},
    };
    for (const auto& [command, expected] : cases) {
        SCOPED_TRACE(command);
        // Only the start of the reply is compared, so fields after the expected text are free to
        // vary.
        EXPECT_EQ(control.execute(command).line.substr(0, expected.size()), expected);
    }
    const std::string options = control.execute("show 127.0.0.3:5600 options").line;
    EXPECT_EQ(options.rfind("ok AcceptKbd=1 AutoGrab=0 Card=2 ", 0), 0u) << options;
    EXPECT_NE(options.find(" Language=es "), std::string::npos) << options;
    // Each entry reads number=value/default.
    const std::string configs = control.execute("show 127.0.0.3:5600 configs").line;
    EXPECT_EQ(configs.rfind("ok count=16 1=0x0000/0x0000 2=0x0001/0x0001 3=0x0008/0x0008 ", 0), 0u) << configs;
}

}  // namespace
}  // namespace zeda::sim
