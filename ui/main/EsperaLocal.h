#pragma once

// Waiting inside a window action without freezing the window: a pause, and a
// blocking routine run on a worker thread, each while a local event loop keeps
// painting and timers going. User input waits until the action is over, so
// nothing the user does can start a second action in the middle of one.
//
// User-interface thread only; the routine given to ExecutarAguardando runs on
// a worker thread of its own.

#include <functional>

namespace zeda {

// Returns after `ms` milliseconds (at once for 0 or less).
void EsperarSemBloquear(int ms);

// Runs `rotina` on a worker thread and returns when it has ended; an exception
// it throws is thrown again here.
void ExecutarAguardando(const std::function<void()>& rotina);

}  // namespace zeda
