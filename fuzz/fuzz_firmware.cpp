// The checks a firmware file meets on its way: the console's model check of
// the file name against the devices chosen (first line of the input: the
// name; second: model names separated by commas), and the device side's
// check of the image (the whole input, for every model and both length rules).

#include "app/ConferenciaFirmware.h"
#include "sim/device/FirmwareImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void modelos(std::string_view texto)
{
    const std::size_t fimNome = texto.find('\n');
    const std::string_view arquivo = texto.substr(0, fimNome);
    std::vector<zeda::EquipamentoFirmware> equipamentos;
    if (fimNome != std::string_view::npos) {
        std::string_view resto = texto.substr(fimNome + 1);
        resto = resto.substr(0, resto.find('\n'));
        while (!resto.empty() && equipamentos.size() < 16) {
            const std::size_t virgula = resto.find(',');
            equipamentos.push_back({"1:2:3:4", std::string(resto.substr(0, virgula)), "1.00.40"});
            if (virgula == std::string_view::npos) break;
            resto.remove_prefix(virgula + 1);
        }
    }
    const std::optional<std::string> recusa = zeda::ConferirModeloFirmware(equipamentos, arquivo);
    if (recusa && recusa->empty()) __builtin_trap();  // a refusal always says why
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    modelos(std::string_view(reinterpret_cast<const char*>(data), size));

    const zeda::ByteSpan imagem(data, size);
    for (unsigned modelo = 0; modelo < 12; ++modelo) {
        zeda::sim::checkFirmwareHeader(imagem, modelo);
        for (const bool semCauda : {false, true}) {
            const zeda::sim::FirmwareCheck c = zeda::sim::checkFirmware(imagem, modelo, semCauda);
            if (c.verdict == zeda::sim::FirmwareVerdict::Valid && size < zeda::sim::FIRMWARE_MIN_SIZE)
                __builtin_trap();
        }
    }
    return 0;
}
