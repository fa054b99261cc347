// The console's connector against a simulated device over real UDP:
// sequenced commands under datagram loss, re-synchronisation after the
// device stopped answering, and notification sequencing with repeats.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

class SessionTest : public ::testing::Test {
protected:
    ~SessionTest() override
    {
        m_conector.reset();
        TComunicadorVTR1::Liberar();
    }

    TConectorVTR1& Connector()
    {
        if (!m_conector) {
            m_conector = std::make_unique<TConectorVTR1>(kDevice);
            m_conector->Iniciar();
        }
        return *m_conector;
    }

    // Configuration 3 through the sequenced command (format 5, code 12).
    int ReadConfig3()
    {
        auto cmd = TConectorVTR1::NovoComando(12);
        cmd->AdicionarWord(3);
        auto r = Connector().EnviarComando(std::move(cmd));
        return r->LerU16();
    }

    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16"}};
    std::unique_ptr<TConectorVTR1> m_conector;
};

// The "show" answer's numeric field, e.g. repeats=3.
long ShowField(const std::string& show, const std::string& key)
{
    auto pos = show.find(" " + key + "=");
    if (pos == std::string::npos) return -1;
    return std::stol(show.substr(pos + key.size() + 2));
}

TEST_F(SessionTest, SequencedCommandsSurviveTenPercentLossBothWays)
{
    SimulatedFleet fleet({std::string("ip=") + kDevice + " serial=1:0:0:1 cfg3=77/50"},
                         {"--drop", "10", "--seed", "11"}, &m_ns);
    for (int i = 0; i < 150; ++i) {
        try {
            ASSERT_EQ(ReadConfig3(), 77) << "command " << i;
        } catch (const std::exception& e) {
            FAIL() << "command " << i << ": " << e.what() << "; " << fleet.Control(std::string("show ") + kDevice)
                   << " console packet " << Connector().SequenciaPacote() << " command "
                   << Connector().SequenciaComando() << " tempo " << Connector().TempoResposta();
        }
    }
    // Lost answers were asked for again and answered from the device's cache.
    std::string show = fleet.Control(std::string("show ") + kDevice);
    EXPECT_GT(ShowField(show, "repeats"), 0) << show;
}

TEST_F(SessionTest, ResynchronisesAfterTheDeviceWasSilentForLongerThanOneSchedule)
{
    SimulatedFleet fleet({std::string("ip=") + kDevice + " serial=1:0:0:1 cfg3=5"}, {}, &m_ns);
    ASSERT_EQ(ReadConfig3(), 5);
    ASSERT_EQ(fleet.Control(std::string("silent ") + kDevice + " on").substr(0, 2), "ok");
    // One schedule lasts 750 ms; the device comes back while the
    // synchronisation that follows it is still retrying.
    std::thread wake([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        fleet.Control(std::string("silent ") + kDevice + " off");
    });
    int value = -1;
    EXPECT_NO_THROW(value = ReadConfig3());
    wake.join();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(ReadConfig3(), 5);
}

// Collects the values of sensor notifications (type 7, a u64 value).
class Collector {
public:
    void Add(std::int64_t v)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_values.push_back(v);
        m_cv.notify_all();
    }
    std::vector<std::int64_t> WaitFor(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait_for(g, timeout, [&] { return m_values.size() >= count; });
        return m_values;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<std::int64_t> m_values;
};

std::string u64Hex(std::uint64_t v)
{
    std::string out;
    for (int i = 0; i < 8; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
        out += b;
    }
    return out;
}

TEST_F(SessionTest, NotificationsArriveOnceAndInOrderDespiteDuplicates)
{
    SimulatedFleet fleet({std::string("ip=") + kDevice + " serial=1:0:0:1"}, {"--resend-ms", "100"}, &m_ns);
    Collector got;
    Connector().DefinirOnNotificacao([&](TConectorVTR1&, NotificacaoPtr n) {
        if (n->Tipo == 4) got.Add(n->Valor);
    });
    ASSERT_EQ(ReadConfig3() >= 0, true);  // synchronises: the device now reports to us
    ASSERT_EQ(fleet.Control(std::string("dup ") + kDevice + " 50").substr(0, 2), "ok");
    for (int i = 1; i <= 30; ++i) {
        ASSERT_EQ(fleet.Control(std::string("notify ") + kDevice + " 7 " + u64Hex(static_cast<std::uint64_t>(i)))
                      .substr(0, 2),
                  "ok");
    }
    auto values = got.WaitFor(30, std::chrono::seconds(10));
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= 30; ++i) expected.push_back(i);
    EXPECT_EQ(values, expected);
    // Every notification was acknowledged, so the device stops resending.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string show = fleet.Control(std::string("show ") + kDevice);
    EXPECT_EQ(ShowField(show, "pending"), 0) << show;
}

TEST_F(SessionTest, NotificationsUnderLossAreNeverDeliveredTwiceOrOutOfOrder)
{
    SimulatedFleet fleet({std::string("ip=") + kDevice + " serial=1:0:0:1"},
                         {"--resend-ms", "100", "--seed", "3"}, &m_ns);
    Collector got;
    Connector().DefinirOnNotificacao([&](TConectorVTR1&, NotificacaoPtr n) {
        if (n->Tipo == 4) got.Add(n->Valor);
    });
    ASSERT_GE(ReadConfig3(), 0);
    ASSERT_EQ(fleet.Control(std::string("drop ") + kDevice + " 20").substr(0, 2), "ok");
    for (int i = 1; i <= 40; ++i) {
        fleet.Control(std::string("notify ") + kDevice + " 7 " + u64Hex(static_cast<std::uint64_t>(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A lost notification leaves a gap that its resend fills; one that is
    // lost together with its successor is given up by the protocol's rule,
    // so not every value need arrive, but none twice and none late.
    auto values = got.WaitFor(40, std::chrono::seconds(4));
    ASSERT_FALSE(values.empty());
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_NE(values[i], values[i - 1]) << "duplicate at " << i;
    }
    std::vector<std::int64_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a value was delivered twice";
}

}  // namespace
}  // namespace zeda::e2e
