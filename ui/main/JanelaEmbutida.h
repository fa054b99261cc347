#pragma once

// The device list as a window for a host program to embed: a new main window
// is created and hidden, and its tool bar and list are handed over in a panel
// of their own whose native window id is returned.
//
// User-interface thread of a Qt Widgets host (a QApplication must exist).

#include <QWindow>

namespace zeda {

// 0 when the process has no QApplication. The window lives until the
// application quits.
WId criarJanelaEmbutida();

}  // namespace zeda
