#pragma once

// Hands small notifications from worker threads to a window on the window's
// own thread. Workers post (notify) from any thread; a 100 ms timer on the
// thread that created the notifier takes the whole pending batch under the
// queue's lock and passes each notification, in arrival order, to the
// handler outside the lock.
//
// TNotificador: created, given its handler and destroyed on the owner's
// (user-interface) thread; notify from any thread. Workers that may outlive
// the window hold sharedInterface(): posts after the notifier is gone are
// dropped.

#include <QObject>
#include <QTimer>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zeda {

// Base of every notification; descendants add fields of their own. The
// meaning of kind belongs to whoever posts it.
class TNotificacao {
public:
    explicit TNotificacao(int kind, std::shared_ptr<void> object = {}, std::string text = {});
    virtual ~TNotificacao();

    int kind() const { return m_kind; }
    const std::string& text() const { return m_text; }
    // The attached object, released with the notification.
    const std::shared_ptr<void>& object() const { return m_object; }
    template <class T> std::shared_ptr<T> objectAs() const { return std::static_pointer_cast<T>(m_object); }

private:
    int m_kind;
    std::shared_ptr<void> m_object;
    std::string m_text;
};

// What a worker needs of a notifier. Any thread.
class INotificador {
public:
    virtual ~INotificador() = default;
    // Appends the notification; the notifier takes it.
    virtual void notify(std::unique_ptr<TNotificacao> notification) = 0;
};

// The locked queue behind a notifier. Any thread.
class FilaNotificacoes final : public INotificador {
public:
    void notify(std::unique_ptr<TNotificacao> notification) override;
    // Takes every pending notification, oldest first.
    std::vector<std::unique_ptr<TNotificacao>> takeAll();
    // Drops what is pending; later posts are dropped too.
    void close();

private:
    std::mutex m_mutex;
    std::deque<std::unique_ptr<TNotificacao>> m_queue;
    bool m_closed = false;
};

class TNotificador final : public QObject, public INotificador {
    Q_OBJECT

public:
    // Takes each notification; runs on the owner's thread.
    using Handler = std::function<void(std::unique_ptr<TNotificacao> notification)>;

    static constexpr int INTERVALO_MS = 100;

    // The timer starts at once on the calling thread.
    explicit TNotificador(QObject* owner = nullptr);
    ~TNotificador() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void notify(std::unique_ptr<TNotificacao> notification) override;
    // The same queue for a worker that keeps it beyond the window's life.
    std::shared_ptr<INotificador> sharedInterface() const { return m_queue; }

    // One timer tick: delivers the pending batch (without a handler the
    // notifications are dropped). Owner's thread. A handler that posts again
    // sees its notification at the next tick; a tick that comes while a
    // handler runs a nested event loop (a modal dialog) waits, so the order
    // holds. A handler's exception is shown after the rest of the batch.
    // A handler must not destroy the notifier directly (deleteLater does).
    void drain();

private:
    std::shared_ptr<FilaNotificacoes> m_queue;
    QTimer m_timer;
    Handler m_handler;
    bool m_draining = false;
};

}  // namespace zeda
