#pragma once

// The communicator's debug hook as one owner at a time holds it: a tests
// window switches it on to list every datagram the process sends and
// receives, and only the window that holds it can switch it off. A window that
// takes it from another lets that one know, so its switch can show it lost it.
//
// Instalar and Remover from the user-interface thread (the owners' thread;
// `aoPerder` runs there, inside the Instalar that takes the hook). `destino`
// runs on the communicator's send and receive paths: it must only queue.

#include "app/TextoNotificacao.h"

#include <functional>

namespace zeda::GanchoDepuracao {

using Destino = std::function<void(const DatagramaDepuracao& datagrama)>;

// Replaces any hook; the former owner's aoPerder is called first.
void Instalar(const void* dono, Destino destino, std::function<void()> aoPerder = {});
// Removes the hook when `dono` holds it; false when it held nothing.
bool Remover(const void* dono);
// The owner of the hook in place, or null.
const void* Dono();

}  // namespace zeda::GanchoDepuracao
