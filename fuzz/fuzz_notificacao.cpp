// Converts arbitrary payloads as notifications of every kind: the first two
// bytes are the kind, the third picks the firmware version and model the
// conversion may ask for, the rest is the payload, behind a real header.

#include "protocol/TNotificacaoVTR1.h"
#include "protocol/wire/EComunicadorVTR1.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeda;
    if (size < 3) return 0;
    static const char* const versoes[] = {"", "1.00.40", "3.02.07", "9.99.99", "x", "1.0"};
    const std::string versao = versoes[data[2] % 6];
    const int modelo = data[2] >> 4;

    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(1);
    w.EscreverU64(1);
    w.EscreverU16(static_cast<std::uint16_t>(data[0] << 8 | data[1]));
    w.EscreverBytes(Bytes(data + 3, data + size));
    TRespostaVTR1 r(w.Extrair(), "10.1.0.20");
    if (!r.Valida()) __builtin_trap();  // the header above is always well formed
    try {
        NotificacaoPtr n = ConverterNotificacao(
            r, [&] { return versao; }, [&] { return modelo; });
        if (n && n->IP.empty()) __builtin_trap();
    } catch (const DatagramaDescartado&) {
    } catch (const EComunicadorVTR1&) {
    }
    return 0;
}
