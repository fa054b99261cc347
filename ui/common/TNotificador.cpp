/*
 * Gathers notifications from several threads in a mutex-guarded queue and delivers them from a
 * timer tick. The queue is a shared object of its own, so it can outlive the notifier; once
 * closed, it discards whatever is posted.
 */
#include "ui/common/TNotificador.h"

#include "ui/common/Mensagens.h"

namespace zeda {

TNotificacao::TNotificacao(int kind, std::shared_ptr<void> object, std::string text)
    : m_kind(kind), m_object(std::move(object)), m_text(std::move(text))
{
}

TNotificacao::~TNotificacao() = default;

// ---------------------------------------------------------------- FilaNotificacoes

void FilaNotificacoes::notify(std::unique_ptr<TNotificacao> notification)
{
    if (!notification) return;
    std::lock_guard lock(m_mutex);
    if (!m_closed) m_queue.push_back(std::move(notification));
    // A dropped notification is freed after the lock is released (parameters outlive locals).
}

std::vector<std::unique_ptr<TNotificacao>> FilaNotificacoes::takeAll()
{
    std::vector<std::unique_ptr<TNotificacao>> batch;
    std::lock_guard lock(m_mutex);
    batch.reserve(m_queue.size());
    for (auto& n : m_queue)
        batch.push_back(std::move(n));
    m_queue.clear();
    return batch;
}

void FilaNotificacoes::close()
{
    // Declared before the lock, so it is destroyed after the mutex is released and the destructors
    // of dropped notifications don't run under it.
    std::deque<std::unique_ptr<TNotificacao>> dropped;
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_queue);
}

// ---------------------------------------------------------------- TNotificador

TNotificador::TNotificador(QObject* owner) : QObject(owner), m_queue(std::make_shared<FilaNotificacoes>())
{
    m_timer.setInterval(INTERVALO_MS);
    connect(&m_timer, &QTimer::timeout, this, &TNotificador::drain);
    m_timer.start();
}

TNotificador::~TNotificador()
{
    // Releasing the pointer would not be enough: workers holding sharedInterface() keep the queue
    // alive and could go on filling it.
    m_queue->close();
}

void TNotificador::notify(std::unique_ptr<TNotificacao> notification)
{
    m_queue->notify(std::move(notification));
}

void TNotificador::drain()
{
    if (m_draining) return;
    auto batch = m_queue->takeAll();
    if (batch.empty()) return;
    // Set only after the early returns, so an empty tick cannot leave it on.
    m_draining = true;
    std::vector<std::exception_ptr> errors;
    for (auto& notification : batch) {
        if (!m_handler) {
            notification.reset();
            continue;
        }
        try {
            m_handler(std::move(notification));
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    // Cleared before the errors are shown, so ticks arriving during that time can deliver again.
    m_draining = false;
    for (const auto& error : errors)
        showException(error);
}

}  // namespace zeda
