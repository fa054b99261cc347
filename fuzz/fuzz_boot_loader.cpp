// Reads arbitrary bytes as a boot loader's answer: its information record,
// with and without the MAC complement, the way the connector reads it.

#include "protocol/InfoColetor.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeda;
    TRespostaVTR1 r(Bytes(data, data + size), "10.1.0.20");
    if (!r.Valida()) return 0;
    for (const bool comComplemento : {false, true}) {
        r.Rebobinar();
        try {
            LerInfoEquipamento(r, comComplemento);
        } catch (const DatagramaDescartado&) {
        } catch (const EComunicadorVTR1&) {
        }
    }
    return 0;
}
