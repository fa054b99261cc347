/*
 * Posts notifications to a queue, from the test's own thread or from workers, and checks when and
 * in what order they reach the handler. Delivery comes either from the notifier's timer, which
 * needs a running event loop, or from a direct call to drain(). The notifications count their live
 * instances in g_alive, so the tests can tell a queued, delivered or freed one apart.
 */
#include "ui/common/TNotificador.h"

#include "GuiTest.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeda {
namespace {

// Atomic because the posting threads create instances at the same time.
std::atomic<int> g_alive{0};

// A notification that counts the live instances, to see who frees them.
class Counted : public TNotificacao {
public:
    Counted(int kind, std::string text) : TNotificacao(kind, {}, std::move(text)) { ++g_alive; }
    ~Counted() override { --g_alive; }
};

std::unique_ptr<TNotificacao> note(int kind, std::string text = {})
{
    return std::make_unique<Counted>(kind, std::move(text));
}

class NotificadorTest : public ::testing::Test {
protected:
    NotificadorTest()
    {
        // The counter outlives each fixture, so it is reset before a test posts anything.
        g_alive = 0;
        m_notifier.setHandler([this](std::unique_ptr<TNotificacao> n) { m_received.push_back(std::move(n)); });
    }

    std::vector<int> kinds() const
    {
        std::vector<int> out;
        for (const auto& n : m_received)
            out.push_back(n->kind());
        return out;
    }

    TNotificador m_notifier;
    std::vector<std::unique_ptr<TNotificacao>> m_received;
};

TEST_F(NotificadorTest, TimerDeliversPostsOfTwoThreadsInQueueOrder)
{
    // Thread 1 posts kinds 1000 to 1499 and thread 2 posts 2000 to 2499, so kind / 1000 names the
    // thread and kind % 1000 the position in its sequence.
    constexpr int perThread = 500;
    constexpr std::size_t total = 2 * perThread;
    // Thread t posts kinds t*1000 + 0..perThread-1 in order.
    auto post = [this](int t) {
        for (int i = 0; i < perThread; ++i)
            m_notifier.notify(note(t * 1000 + i));
    };
    std::thread a(post, 1);
    std::thread b(post, 2);
    a.join();
    b.join();
    EXPECT_TRUE(m_received.empty());  // nothing is delivered on the posting threads

    // qWaitFor runs the event loop, which lets the timer fire.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_received.size() == total; }, 5000));
    // Indexed by thread number, so entry 0 stays unused. Only the order within a thread is
    // checked; the two sequences may interleave freely.
    int next[3] = {0, 0, 0};
    for (int kind : kinds()) {
        const int t = kind / 1000;
        EXPECT_EQ(kind % 1000, next[t]++) << "thread " << t << " out of order";
    }
}

TEST_F(NotificadorTest, WithoutHandlerNotificationsAreFreedAtTheTick)
{
    // An empty handler replaces the one the fixture installed.
    m_notifier.setHandler({});
    m_notifier.notify(note(1));
    m_notifier.notify(note(2));
    EXPECT_EQ(g_alive, 2);
    m_notifier.drain();
    EXPECT_EQ(g_alive, 0);
}

TEST_F(NotificadorTest, PostFromHandlerArrivesAtTheNextTick)
{
    m_notifier.setHandler([this](std::unique_ptr<TNotificacao> n) {
        // The post happens while drain() is delivering. It must wait for the next call, or a
        // handler that posts each time would keep one drain() from ending.
        if (n->kind() == 1) m_notifier.notify(note(3));
        m_received.push_back(std::move(n));
    });
    m_notifier.notify(note(1));
    m_notifier.notify(note(2));
    m_notifier.drain();
    EXPECT_EQ(kinds(), (std::vector<int>{1, 2}));
    m_notifier.drain();
    EXPECT_EQ(kinds(), (std::vector<int>{1, 2, 3}));
}

TEST_F(NotificadorTest, HandlerExceptionDoesNotDropTheRestOfTheBatch)
{
    gui::CapturedMessages messages;
    m_notifier.setHandler([this](std::unique_ptr<TNotificacao> n) {
        // The handler owns the notification by then, so unwinding frees it; the text of the
        // exception reaches the user as a message.
        if (n->kind() == 2) throw std::runtime_error("Falha no tratamento");
        m_received.push_back(std::move(n));
    });
    for (int k = 1; k <= 3; ++k)
        m_notifier.notify(note(k));
    m_notifier.drain();
    EXPECT_EQ(kinds(), (std::vector<int>{1, 3}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Falha no tratamento")});
    EXPECT_EQ(g_alive, 2);  // the failed one was freed
}

TEST(NotificadorLifetime, WorkerKeepingTheQueueOutlivesTheWindow)
{
    g_alive = 0;
    std::shared_ptr<INotificador> worker;
    {
        TNotificador notifier;
        // The worker shares ownership of the queue, so its pointer stays usable after the notifier
        // is destroyed.
        worker = notifier.sharedInterface();
        worker->notify(note(1));
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0);  // pending ones are discarded with the notifier
    worker->notify(note(2));
    EXPECT_EQ(g_alive, 0);  // and later posts are dropped
}

}  // namespace
}  // namespace zeda
