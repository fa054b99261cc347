#pragma once

// The console's application object. An exception that escapes a window's
// event or handler is caught here and its message shown (showException), so
// the window stays usable instead of the process ending.
//
// Created once by main on the user-interface thread.

#include <QApplication>

namespace zeda {

class TAplicacaoZEDA : public QApplication {
public:
    TAplicacaoZEDA(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zeda
