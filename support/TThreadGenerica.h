#pragma once

// A worker thread that runs one callback.
//
// The creator owns the object; destroying it requests termination and waits
// for the callback to return. requestTerminate, terminateRequested, finished
// and tag may be called from any thread; waitFor from any thread but the
// worker itself. sleepUnlessTerminated is for the callback's own thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace zeda {

class TThreadGenerica final {
public:
    // The callback receives the thread object so it can watch for a
    // terminate request; what it captures is the creator's business.
    using Callback = std::function<void(TThreadGenerica& thread)>;

    // Starts the thread at once; the callback runs exactly once.
    TThreadGenerica(int tag, Callback callback);
    ~TThreadGenerica();

    TThreadGenerica(const TThreadGenerica&) = delete;
    TThreadGenerica& operator=(const TThreadGenerica&) = delete;

    // Replaces "free on terminate": the thread owns its object, runs
    // detached and frees it when the callback returns. Nobody outside the
    // callback can reach the object, so nothing can dangle; the callback must
    // not outlive what it captures (nor run past the end of main).
    static void startDetached(int tag, Callback callback);

    void requestTerminate();
    bool terminateRequested() const { return m_terminate.load(); }
    // Waits until the callback has returned. Safe to call more than once.
    void waitFor();
    bool finished() const { return m_finished.load(); }
    int tag() const { return m_tag; }
    // An exception that escaped the callback, kept instead of ending the
    // process; valid once finished() is true.
    std::exception_ptr fatalException() const;

    // Sleeps for `duration` or until a terminate request, whichever comes
    // first. Returns false when termination was requested.
    bool sleepUnlessTerminated(std::chrono::milliseconds duration);

private:
    struct NotStarted {};
    TThreadGenerica(int tag, Callback callback, NotStarted);
    void run();

    const int m_tag;
    Callback m_callback;
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_finished{false};
    std::exception_ptr m_fatal;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::mutex m_joinMutex;
    std::thread m_thread;  // last: starts after every other member exists
};

}  // namespace zeda
