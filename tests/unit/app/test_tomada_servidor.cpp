/*
 * Drives TTomadaServidor against a scripted device and checks the exact order of what it sends:
 * read the configuration, clear the server, run the operation, write the former server back. The
 * fake appends each call to one text list and the operations under test append to the same list,
 * so a single vector comparison proves both content and order. The fixture starts with another
 * machine as the server and with fixed workstation addresses, so a test changes just the fields
 * its case needs. The last test stands apart and asks the real machine for its addresses.
 */
#include "app/TomadaServidor.h"

#include "protocol/wire/Codec.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

using teste::IP;

// Records what the takeover sends, in order, as text; any step can fail.
class FakeDevice final : public IEquipamentoServidor {
public:
    ConfigIP LerConfigIP() override
    {
        // Recorded before the throw, so a failed read still shows in the list.
        calls.push_back("read");
        if (failRead) throw EComunicadorVTR1("Timeout (cmd 1, 4)");
        return data;
    }
    void AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info) override
    {
        std::string call = "server " + numSerie + " ";
        call += info ? IPParaTexto(info->IP) + " " + MACParaTexto(ByteSpan(info->MAC.data(), info->MAC.size()))
                     : std::string("none");
        calls.push_back(call);
        // The index is compared before it grows: on a fresh fake, 0 fails the clearing and 1 the
        // restore, while -1 matches no call.
        if (serverCalls++ == failServerCall) throw EComunicadorVTR1("Timeout (cmd 4, 2)");
    }

    ConfigIP data;
    bool failRead = false;
    int failServerCall = -1;  // index of the server call that fails
    int serverCalls = 0;
    std::vector<std::string> calls;
};

class TomadaServidorTest : public ::testing::Test {
protected:
    TomadaServidorTest()
    {
        device.data.IP = IP("10.0.0.7");
        device.data.IPServidor = IP("10.0.0.99");
        device.data.MACServidor = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    }

    TTomadaServidor takeover()
    {
        // The local addresses come from a function given here, so the outcome does not depend on
        // the network of the machine running the tests.
        return TTomadaServidor(device, "1:2:3:4", [] { return std::vector<Ipv4>{IP("127.0.0.1"), IP("10.0.0.1")}; });
    }

    FakeDevice device;
    const std::string clear = "server 1:2:3:4 none";
    // Must match the server address and MAC set in the constructor, in the fake's text form.
    const std::string restore = "server 1:2:3:4 10.0.0.99 00:11:22:33:44:55";
};

TEST_F(TomadaServidorTest, AnotherServerIsClearedForTheOperationAndGivenBackAfterIt)
{
    TTomadaServidor t = takeover();
    t.Executar([&] { device.calls.push_back("operation"); });
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read", clear, "operation", restore}));
    // Still true after the restore: it tells that a takeover happened, not that one is in force.
    EXPECT_TRUE(t.ServidorTomado());
    EXPECT_EQ(t.DadosSalvos().IPServidor, IP("10.0.0.99"));
}

TEST_F(TomadaServidorTest, TheFormerServerIsGivenBackWhenTheOperationFails)
{
    TTomadaServidor t = takeover();
    EXPECT_THROW(t.Executar([&] {
        device.calls.push_back("operation");
        throw EComunicadorVTR1("Erro de parâmetro (cmd 5, 11)");
    }),
                 EComunicadorVTR1);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read", clear, "operation", restore}));
    EXPECT_TRUE(t.FalhaRestauracao().empty());
}

TEST_F(TomadaServidorTest, ThisWorkstationAsServerIsLeftAlone)
{
    // This is the second local address, so the comparison has to look beyond the first.
    device.data.IPServidor = IP("10.0.0.1");
    TTomadaServidor t = takeover();
    t.Executar([&] { device.calls.push_back("operation"); });
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read", "operation"}));
    EXPECT_FALSE(t.ServidorTomado());

    // Also when the operation fails: nothing was taken, nothing is sent.
    device.calls.clear();
    // The same object runs again and reads the configuration afresh.
    EXPECT_THROW(t.Executar([] { throw EComunicadorVTR1("x"); }), EComunicadorVTR1);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read"}));
}

TEST_F(TomadaServidorTest, NoServerAtAllIsTakenOverAndRestoredAsNone)
{
    // Address 0 is not a local one, so it is taken over too. The restore then sends explicit
    // zeros, which the fake writes differently from the "none" of the clearing.
    device.data.IPServidor = 0;
    device.data.MACServidor = {};
    takeover().Executar([] {});
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read", clear, "server 1:2:3:4 0.0.0.0 00:00:00:00:00:00"}));
}

TEST_F(TomadaServidorTest, AFailureBeforeTheOperationEndsTheCall)
{
    bool ran = false;
    device.failRead = true;
    EXPECT_THROW(takeover().Executar([&] { ran = true; }), EComunicadorVTR1);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read"}));

    device.failRead = false;
    device.failServerCall = 0;  // the clearing
    device.calls.clear();
    EXPECT_THROW(takeover().Executar([&] { ran = true; }), EComunicadorVTR1);
    // A failed clearing is not followed by a restore.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"read", clear}));
    EXPECT_FALSE(ran);
}

TEST_F(TomadaServidorTest, AFailedRestoreIsReported)
{
    // After a successful operation the restore's failure is the error.
    device.failServerCall = 1;
    TTomadaServidor t = takeover();
    try {
        t.Executar([] {});
        FAIL() << "no exception";
    } catch (const EComunicadorVTR1& e) {
        EXPECT_STREQ(e.what(), "Timeout (cmd 4, 2)");
    }

    // After a failed operation its own error is thrown and the restore's kept.
    device.serverCalls = 0;
    // With the counter back at 0 the restore is call 1 again and fails; left at 2, the calls would
    // be 2 and 3 and both would succeed.
    try {
        t.Executar([] { throw EComunicadorVTR1("Operação falhou (cmd 5, 11)"); });
        FAIL() << "no exception";
    } catch (const EComunicadorVTR1& e) {
        EXPECT_STREQ(e.what(), "Operação falhou (cmd 5, 11)");
    }
    EXPECT_EQ(t.FalhaRestauracao(), "Timeout (cmd 4, 2)");
}

TEST(EnderecosIPLocais, IncludeLoopback)
{
    const std::vector<Ipv4> locais = EnderecosIPLocais();
    Ipv4 loopback = 0;
    ASSERT_TRUE(TextoParaIP("127.0.0.1", loopback));
    // Only loopback is looked for, since the other addresses vary by machine.
    EXPECT_NE(std::find(locais.begin(), locais.end(), loopback), locais.end());
}

}  // namespace
}  // namespace zeda
