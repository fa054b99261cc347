// Parses arbitrary bytes as a received datagram and drains its payload with
// every reader, the way the receive paths and the command set do.

#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

#include <cstddef>
#include <cstdint>

namespace {

using zeda::TRespostaVTR1;

// One reader per step; each call either moves forward, throws, or (Espiar)
// is followed by a one-byte read, so the loop always ends.
void drainWith(TRespostaVTR1& r, int reader)
{
    r.Rebobinar();
    try {
        while (r.Restantes() > 0) {
            switch (reader) {
            case 0:
                r.LerU8();
                break;
            case 1:
                r.LerBCD();
                break;
            case 2:
                r.LerU16();
                break;
            case 3:
                r.LerU32();
                break;
            case 4:
                r.LerU64();
                break;
            case 5:
                r.LerU64Carga();
                break;
            case 6:
                r.LerIP();
                break;
            case 7:
                r.LerTexto();
                break;
            case 8:
                r.LerTextoN(3);
                break;
            case 9:
                r.LerBytes(5);
                break;
            case 10:
                r.LerVetorBytes(7);
                break;
            case 11:
                r.LerResto();
                break;
            default:
                r.Espiar(9);
                r.LerU8();
                break;
            }
        }
    } catch (const zeda::DatagramaDescartado&) {
    } catch (const zeda::EComunicadorVTR1&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TRespostaVTR1 r(zeda::Bytes(data, data + size), "127.0.0.1");
    if (!r.Valida()) return 0;
    try {
        r.TipoComando();
        r.Identificador();
    } catch (const zeda::EComunicadorVTR1&) {
        // Notifications and audio requests answer no command.
    }
    for (int reader = 0; reader <= 12; ++reader)
        drainWith(r, reader);
    return 0;
}
