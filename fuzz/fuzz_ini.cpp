// Parses arbitrary bytes as the settings file, loads the general settings and
// the device entries from it, writes them back and loads them again.
// Aborts when an unchanged file is not written back byte for byte, or when
// saved settings do not load back as they were saved.

#include "app/ArquivoIni.h"
#include "app/ConfiguracaoZEDA.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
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
    check(ini.Texto() == bytes);

    const TConfiguracaoGeralZEDA config = LerConfiguracaoGeral(ini);
    const TListaConfigVTR1 entradas = LerConfigsVTR1(ini);
    for (const TConfiguracaoRede& rede : config.Redes)
        check(ValidarRede(rede.Endereco, rede.Mascara) == VereditoRede::Valida);
    check(RedesComoPares(config.Redes).size() == config.Redes.size());

    try {
        EscreverConfiguracaoGeral(ini, config);
        const TConfiguracaoGeralZEDA relida = LerConfiguracaoGeral(ArquivoIni::DeTexto(ini.Texto()));
        check(relida.Portas == config.Portas);
        // A repeated address keeps one line, so only a list without repeats
        // must come back whole.
        bool repeated = false;
        for (std::size_t i = 0; i < config.Redes.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j)
                repeated = repeated || config.Redes[i].Endereco == config.Redes[j].Endereco;
        }
        if (!repeated) check(relida.Redes == config.Redes);
    } catch (const std::invalid_argument&) {
        // A value read from the file that cannot be written back as a line.
    }

    for (const TConfiguracaoVTR1& entrada : entradas) {
        try {
            ini.EscreverValor(SECAO_COLETORES, entrada.NumSerie, TextoConfigVTR1(entrada));
            check(ini.LerValor(SECAO_COLETORES, entrada.NumSerie).has_value());
        } catch (const std::invalid_argument&) {
            // A serial number that is no valid key (empty, with "=", ...).
        }
    }
    check(ArquivoIni::DeTexto(ini.Texto()).Texto() == ini.Texto());
    return 0;
}
