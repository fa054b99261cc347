// The system server's leader/follower receive on loopback: a waiting thread
// that leads handles what arrives on its own thread, hands to the listener
// what it may not handle without reordering anything, and gives the sockets
// back promptly when woken or stopped.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "protocol/ServidorUdp.h"

using namespace zeda;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a real UDP server on loopback and tells by thread id who handled a datagram. The fixture's
// receive function notes first bytes and thread ids in a Registro, which the tests compare with
// the thread that called Liderar. Where a second thread has to act during the lead, the condition
// given to Liderar doubles as a signal: being asked, it sets an atomic flag that the other thread
// waits for. Deadlines are absolute steady-clock milliseconds, so a test adds its limit to
// agoraMs().
std::int64_t agoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// What the receive function saw: each datagram's first byte and the thread
// that handled it.
struct Registro {
    // Needed because the receive function may run on the leader's or the listener's thread while a
    // test polls Tamanho(). It is not recursive, so a test that holds it reads the vectors
    // directly.
    std::mutex lock;
    // Grows in step with threads: entry i of both describes the same datagram.
    std::vector<std::uint8_t> ordem;
    std::vector<std::thread::id> threads;

    void Anotar(const TDatagramaUdp& d)
    {
        std::lock_guard<std::mutex> g(lock);
        ordem.push_back(d.Dados.empty() ? 0 : d.Dados[0]);
        threads.push_back(std::this_thread::get_id());
    }
    std::size_t Tamanho()
    {
        std::lock_guard<std::mutex> g(lock);
        return ordem.size();
    }
};

class LiderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_servidor = RedeSistema()->CriarServidor();
        m_servidor->AdicionarSocket(htonl(INADDR_LOOPBACK), 0, 0, 0);
        m_servidor->Iniciar([this](TDatagramaUdp& d) { m_registro.Anotar(d); });
        m_cliente = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(m_cliente, 0);
    }
    void TearDown() override
    {
        // Stopped here because m_registro is declared after m_servidor and so destroyed before it,
        // while the receive function writes to it. Tests that stop the server themselves reach
        // this as a second call.
        m_servidor->Parar();
        ::close(m_cliente);
    }

    void Enviar(std::uint8_t marca)
    {
        sockaddr_in para{};
        para.sin_family = AF_INET;
        para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        para.sin_port = htons(m_servidor->PortaLocal(0));
        const std::uint8_t dados[4] = {marca, 1, 2, 3};
        // A failed assertion returns only from Enviar, so the caller goes on and its own checks or
        // deadline end the test.
        ASSERT_EQ(::sendto(m_cliente, dados, sizeof dados, 0, reinterpret_cast<sockaddr*>(&para), sizeof para), 4);
    }

    std::unique_ptr<IServidorUdp> m_servidor;
    Registro m_registro;
    int m_cliente = -1;
};

const FiltroLider kTudo = [](const TDatagramaUdp&) { return true; };

}  // namespace

TEST_F(LiderTest, TheLeaderHandlesWhatArrivesOnItsOwnThreadUntilItsConditionHolds)
{
    const auto eu = std::this_thread::get_id();
    std::atomic<bool> liderando{false};
    std::thread remetente([&] {
        // Sending earlier could let the listener's thread take a datagram, and the thread check
        // below would fail.
        while (!liderando)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::uint8_t i = 1; i <= 3; ++i)
            Enviar(i);
    });
    const bool liderou = m_servidor->Liderar(
        [&] {
            liderando = true;  // asked only once it leads
            return m_registro.Tamanho() >= 3;
        },
        agoraMs() + 5000, kTudo);
    // Joined before the assertions: a failing ASSERT returns at once, and destroying a joinable
    // std::thread ends the process.
    remetente.join();
    ASSERT_TRUE(liderou);
    std::lock_guard<std::mutex> g(m_registro.lock);
    EXPECT_EQ(m_registro.ordem, (std::vector<std::uint8_t>{1, 2, 3}));
    for (const auto& t : m_registro.threads)
        EXPECT_EQ(t, eu);
}

TEST_F(LiderTest, ARefusedDatagramAndEveryOneAfterItGoToTheListenerInOrder)
{
    const auto eu = std::this_thread::get_id();
    std::atomic<bool> liderando{false};
    std::thread remetente([&] {
        while (!liderando)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::uint8_t i = 1; i <= 5; ++i)
            Enviar(i);
    });
    // The leader takes 1 and 2; 3 is not for it, so 3, 4 and 5 go to the
    // listener, after 1 and 2 and in their order.
    const bool liderou = m_servidor->Liderar(
        [&] {
            liderando = true;
            // The condition never holds, so before the deadline only the refusal of datagram 3 can
            // end this lead.
            return false;
        },
        agoraMs() + 5000, [](const TDatagramaUdp& d) { return d.Dados[0] < 3; });
    remetente.join();
    // The result does not say whether the condition held: a refusal gives false, yet in the next
    // test a lead that runs to its deadline gives true with a condition that is never met.
    EXPECT_FALSE(liderou);
    const auto ate = Clock::now() + std::chrono::seconds(5);
    // The listener handles 3 to 5 on its own thread, possibly after Liderar has returned, so they
    // are polled for, up to 5 s.
    while (m_registro.Tamanho() < 5 && Clock::now() < ate)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> g(m_registro.lock);
    ASSERT_EQ(m_registro.ordem, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_registro.threads[0], eu);
    EXPECT_EQ(m_registro.threads[1], eu);
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_NE(m_registro.threads[i], eu);
}

TEST_F(LiderTest, AfterTheLeaderTheListenerReceivesAgain)
{
    EXPECT_TRUE(m_servidor->Liderar([] { return false; }, agoraMs() + 20, kTudo));
    Enviar(7);
    const auto ate = Clock::now() + std::chrono::seconds(5);
    while (m_registro.Tamanho() < 1 && Clock::now() < ate)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> g(m_registro.lock);
    ASSERT_EQ(m_registro.ordem, (std::vector<std::uint8_t>{7}));
    EXPECT_NE(m_registro.threads[0], std::this_thread::get_id());
}

TEST_F(LiderTest, OnlyOneThreadLeadsAndNoneWhileStopped)
{
    std::atomic<bool> soltar{false};
    std::atomic<bool> liderando{false};
    auto primeiro = std::async(std::launch::async, [&] {
        return m_servidor->Liderar(
            [&] {
                liderando = true;  // asked only once it leads
                return soltar.load();
            },
            agoraMs() + 5000, kTudo);
    });
    while (!liderando)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(m_servidor->Liderar([] { return false; }, agoraMs() + 5000, kTudo));
    // Set before the wake-up, so that a condition asked after it already finds true.
    soltar = true;
    m_servidor->AcordarLider();
    EXPECT_TRUE(primeiro.get());

    m_servidor->Parar();
    const auto t = Clock::now();
    EXPECT_FALSE(m_servidor->Liderar([] { return false; }, agoraMs() + 5000, kTudo));
    // The refusal must come straight away, not after waiting out the 5 s deadline.
    EXPECT_LT(Clock::now() - t, std::chrono::seconds(1));
}

TEST_F(LiderTest, WakingOrStoppingEndsALeaderAtOnce)
{
    // Both rounds share one server, so the stopping round comes last: the server is not started
    // again after Parar.
    for (const bool parar : {false, true}) {
        SCOPED_TRACE(parar ? "stopped" : "woken");
        std::atomic<bool> liderando{false};
        auto lider = std::async(std::launch::async, [&] {
            const auto t = Clock::now();
            m_servidor->Liderar(
                [&] {
                    liderando = true;
                    return false;
                },
                agoraMs() + 10000, kTudo);
            return Clock::now() - t;
        });
        while (!liderando)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (parar) {
            m_servidor->Parar();
        } else {
            m_servidor->AcordarLider();
        }
        // Without the wake-up it would lead until its deadline, 10 s away.
        EXPECT_LT(lider.get(), std::chrono::seconds(2));
    }
}
