// Parses arbitrary bytes as a per-device configuration file, reads it, saves
// what was read back into it and reads it again.
// Aborts when what was saved does not read back as it was saved.

#include "app/ArquivoConfigEquipamento.h"
#include "app/ArquivoIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace zeda;

void check(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ArquivoIni ini = ArquivoIni::DeTexto(bytes);
    const ConteudoConfigEquipamento lido = LerConfigEquipamento(ini);

    EscreverConfigEquipamento(ini, lido.Dados, lido.Configuracoes);
    const ConteudoConfigEquipamento relido = LerConfigEquipamento(ArquivoIni::DeTexto(ini.Texto()));
    check(relido.Dados == lido.Dados);
    check(relido.Configuracoes == lido.Configuracoes);

    // The network-only save drops every configuration and nothing else.
    EscreverConfigEquipamento(ini, lido.Dados, {});
    const ConteudoConfigEquipamento soRede = LerConfigEquipamento(ArquivoIni::DeTexto(ini.Texto()));
    check(soRede.Dados == lido.Dados);
    check(soRede.Configuracoes.empty());
    return 0;
}
