#include "ui/main/EsperaLocal.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace zeda {

void EsperarSemBloquear(int ms)
{
    if (ms <= 0) return;
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

void ExecutarAguardando(const std::function<void()>& rotina)
{
    QEventLoop laco;
    std::atomic<bool> terminou{false};
    std::exception_ptr erro;
    std::thread trabalhador([&] {
        try {
            rotina();
        } catch (...) {
            erro = std::current_exception();
        }
        terminou.store(true);
        // Queued, so a quit that comes before the loop runs is not lost.
        QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop also ends when the application quits; the worker is still
    // waited for, since the routine uses what this frame owns.
    while (!terminou.load()) {
        if (laco.exec(QEventLoop::ExcludeUserInputEvents) != 0) break;
    }
    trabalhador.join();
    if (erro) std::rethrow_exception(erro);
}

}  // namespace zeda
