#include "ui/main/JanelaEmbutida.h"

#include "ui/main/TFormZEDAPrincipal.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace zeda {
namespace {

// Keeps the windows handed to the host and frees them when the application
// quits, while the toolkit is still up.
class DonoJanelasEmbutidas : public QObject {
public:
    explicit DonoJanelasEmbutidas(QApplication& app) : QObject(&app)
    {
        connect(&app, &QCoreApplication::aboutToQuit, this, [this] { m_janelas.clear(); });
    }

    TFormZEDAPrincipal& nova()
    {
        m_janelas.push_back(std::make_unique<TFormZEDAPrincipal>());
        return *m_janelas.back();
    }

private:
    std::vector<std::unique_ptr<TFormZEDAPrincipal>> m_janelas;
};

}  // namespace

WId criarJanelaEmbutida()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return 0;
    // A child of the application, so it goes with it.
    static QPointer<DonoJanelasEmbutidas> dono;
    if (!dono) dono = new DonoJanelasEmbutidas(*app);
    return dono->nova().embutir();
}

}  // namespace zeda
