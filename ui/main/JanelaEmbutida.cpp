#include "ui/main/JanelaEmbutida.h"

#include "ui/main/TFormZEDAPrincipal.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace zeda {
namespace {

// Keeps the windows handed to the host and frees them while the toolkit is
// still up: when the application quits, or at the start of its destruction
// for a host that never ran its event loop.
class DonoJanelasEmbutidas : public QObject {
public:
    explicit DonoJanelasEmbutidas(QApplication& app) : QObject(&app)
    {
        connect(&app, &QCoreApplication::aboutToQuit, this, [this] { fechar(); });
    }

    void fechar() { m_janelas.clear(); }

    TFormZEDAPrincipal& nova()
    {
        m_janelas.push_back(std::make_unique<TFormZEDAPrincipal>());
        return *m_janelas.back();
    }

private:
    std::vector<std::unique_ptr<TFormZEDAPrincipal>> m_janelas;
};

QPointer<DonoJanelasEmbutidas> g_dono;

}  // namespace

WId criarJanelaEmbutida()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return 0;
    if (!g_dono) {
        // A child of the application, so it goes with it.
        g_dono = new DonoJanelasEmbutidas(*app);
        qAddPostRoutine([] {
            if (g_dono) g_dono->fechar();
        });
    }
    return g_dono->nova().embutir();
}

}  // namespace zeda
