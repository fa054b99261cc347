#include "support/TThreadGenerica.h"

#include <memory>
#include <utility>

namespace zeda {

TThreadGenerica::TThreadGenerica(int tag, Callback callback)
    : m_tag(tag), m_callback(std::move(callback)), m_thread([this] { run(); })
{
}

TThreadGenerica::TThreadGenerica(int tag, Callback callback, NotStarted) : m_tag(tag), m_callback(std::move(callback))
{
}

TThreadGenerica::~TThreadGenerica()
{
    // A detached object is destroyed by its own thread, which has nothing to join.
    if (m_thread.joinable()) {
        requestTerminate();
        waitFor();
    }
}

void TThreadGenerica::startDetached(int tag, Callback callback)
{
    std::unique_ptr<TThreadGenerica> self(new TThreadGenerica(tag, std::move(callback), NotStarted{}));
    // The closure owns the object and is destroyed on the worker when run() returns.
    std::thread worker([owned = std::move(self)] { owned->run(); });
    worker.detach();
}

void TThreadGenerica::run()
{
    try {
        if (m_callback) m_callback(*this);
    } catch (...) {
        m_fatal = std::current_exception();
    }
    m_finished.store(true);
}

void TThreadGenerica::requestTerminate()
{
    m_terminate.store(true);
    // Taking the lock orders the flag before a sleeper's check, so the
    // notification cannot slip between its check and its wait.
    {
        std::lock_guard lock(m_mutex);
    }
    m_wake.notify_all();
}

void TThreadGenerica::waitFor()
{
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

std::exception_ptr TThreadGenerica::fatalException() const
{
    return m_finished.load() ? m_fatal : nullptr;
}

bool TThreadGenerica::sleepUnlessTerminated(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_terminate.load(); });
}

}  // namespace zeda
