// The function a host program calls to embed the device list. Everything
// else in this library stays hidden.

#include "ui/main/JanelaEmbutida.h"

extern "C" __attribute__((visibility("default"))) WId CriarJanelaEmbutida()
{
    return zeda::criarJanelaEmbutida();
}
