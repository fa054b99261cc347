/*
 * Runs real threads through TThreadGenerica: start at construction, waiting, termination by the
 * destructor, an escaped exception, and a detached object that frees itself. Results come back
 * through captured locals, so these must outlive the callback, and the tests read them once a
 * wait, a destructor or a future has ordered the access.
 */
#include "support/TThreadGenerica.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zeda {
namespace {

TEST(TThreadGenerica, RunsTheCallbackOnceOnItsOwnThread)
{
    std::atomic<int> calls{0};
    // These plain variables need no lock because the test reads them after waitFor, when the
    // callback has ended.
    std::thread::id worker;
    int seenTag = 0;
    TThreadGenerica* seenThread = nullptr;
    TThreadGenerica thread(42, [&](TThreadGenerica& self) {
        ++calls;
        worker = std::this_thread::get_id();
        seenTag = self.tag();
        seenThread = &self;
    });
    thread.waitFor();
    thread.waitFor();  // a second wait is harmless
    EXPECT_TRUE(thread.finished());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(seenTag, 42);
    EXPECT_EQ(seenThread, &thread);
    EXPECT_EQ(thread.fatalException(), nullptr);
}

TEST(TThreadGenerica, DestructionEndsAWaitingLoop)
{
    std::promise<void> started;
    std::atomic<bool> sawTerminate{false};
    {
        TThreadGenerica thread(0, [&](TThreadGenerica& self) {
            started.set_value();
            // An hour-long sleep: only the terminate request can end it.
            while (self.sleepUnlessTerminated(std::chrono::hours(1))) {
            }
            sawTerminate = self.terminateRequested();
        });
        // Keeps the scope open until the callback has begun, so that the terminate request made on
        // destruction meets a running callback.
        started.get_future().wait();
    }
    EXPECT_TRUE(sawTerminate.load());
}

TEST(TThreadGenerica, KeepsAnEscapedException)
{
    TThreadGenerica thread(0, [](TThreadGenerica&) { throw std::runtime_error("falhou"); });
    thread.waitFor();
    ASSERT_NE(thread.fatalException(), nullptr);
    EXPECT_THROW(std::rethrow_exception(thread.fatalException()), std::runtime_error);
}

TEST(TThreadGenerica, DetachedThreadFreesItself)
{
    auto sentinel = std::make_shared<int>(7);
    std::weak_ptr<int> watch = sentinel;
    std::promise<int> ran;
    TThreadGenerica::startDetached(5,
                                   [sentinel, &ran](TThreadGenerica& self) { ran.set_value(self.tag() + *sentinel); });
    // Leaves the callback's capture as the sole owner, so the weak pointer expires just when the
    // callback is destroyed.
    sentinel.reset();
    // 5 + 7 = 12. The future can be ready while the callback is still returning, hence the polling
    // below, with up to 5000 pauses of 1 ms.
    EXPECT_EQ(ran.get_future().get(), 12);
    // The callback (and its captures) go away with the object once it returns.
    for (int i = 0; i < 5000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace zeda
