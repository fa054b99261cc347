// Feeds arbitrary payloads to the file-transfer receiver as type-10
// notifications, one receiver for the whole input split at 0xFF 0xFE pairs,
// so that the values one message leaves behind meet the next message.

#include "protocol/RelogioVirtual.h"
#include "protocol/TReceptorVXS.h"
#include "protocol/wire/EComunicadorVTR1.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void registrar(zeda::TReceptorVXS& receptor, const std::uint8_t* data, std::size_t size)
{
    using namespace zeda;
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(0x1234);
    w.EscreverU64(9);
    w.EscreverU16(10);
    w.EscreverBytes(Bytes(data, data + size));
    TRespostaVTR1 r(w.Extrair(), "10.1.0.20");
    const std::uint16_t antes = receptor.Recebidos();
    try {
        receptor.Registrar(r);
    } catch (const DatagramaDescartado&) {
        // A payload too short for its fields changes nothing.
        if (receptor.Recebidos() != antes) __builtin_trap();
    } catch (const EComunicadorVTR1&) {
        if (receptor.Recebidos() != antes) __builtin_trap();
    }
    receptor.Dados();
    receptor.NomeArquivo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zeda::TReceptorVXS receptor(std::make_shared<zeda::TRelogioVirtual>());
    std::size_t inicio = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xFE) {
            registrar(receptor, data + inicio, i - inicio);
            inicio = i + 2;
            ++i;
        }
    }
    registrar(receptor, data + inicio, size - inicio);
    return 0;
}
