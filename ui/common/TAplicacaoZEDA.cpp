#include "ui/common/TAplicacaoZEDA.h"

#include "ui/common/Mensagens.h"

#include <QIcon>

#include <exception>

namespace zeda {

TAplicacaoZEDA::TAplicacaoZEDA(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Brevanor Hardware Manager"));
    // Ties the windows to the installed menu entry and its icon (nothing
    // changes where the program is not installed).
    setDesktopFileName(QStringLiteral("zeda"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("zeda")));
}

bool TAplicacaoZEDA::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return true;
    }
}

}  // namespace zeda
