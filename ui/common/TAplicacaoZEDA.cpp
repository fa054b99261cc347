#include "ui/common/TAplicacaoZEDA.h"

#include "ui/common/Mensagens.h"

#include <exception>

namespace zeda {

TAplicacaoZEDA::TAplicacaoZEDA(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Brevanor Hardware Manager"));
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
