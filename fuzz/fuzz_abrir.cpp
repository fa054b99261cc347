// Opens arbitrary bytes as a received secured datagram, both the way the
// console opens a device's answer and the way a device opens a command. The
// cipher must stay inside the buffer for every length.

#include "protocol/wire/Cipher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const zeda::TDateFormatBuilder chave;
    const zeda::Bytes entrada(data, data + size);

    zeda::Bytes d = entrada;
    zeda::AbrirDatagrama(d, chave);
    if (d.size() > entrada.size()) __builtin_trap();

    d = entrada;
    zeda::AbrirNoEquipamento(d, chave);
    if (d.size() > entrada.size()) __builtin_trap();
    return 0;
}
