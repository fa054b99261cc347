/*
 * Resolves a command's format and code to the function that answers it, and builds three answer
 * payloads from the device profile. findCommand searches a constant table; the handler in the row
 * it returns then works on a CommandCall, reading parameters and writing the answer through it.
 * The write functions only read the device and append to the given Writer, so the order of their
 * calls is the layout on the wire.
 */
#include "sim/device/DeviceCommands.h"

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {

void writeVersion(const SimDevice& device, Writer& w)
{
    w.EscreverTexto(device.profile().version);
}

void writeInfoEquipamento(const SimDevice& device, Writer& w, bool withComplemento)
{
    const DeviceProfile& p = device.profile();
    // The origin follows the current mode: 1 from the application, 20 from the boot loader.
    w.EscreverU16(p.origin());
    w.EscreverU16(p.model);
    w.EscreverU16(p.hardwareVersion);
    w.EscreverU16(p.bootLoaderVersion);
    w.EscreverU16(p.cpu);
    // The serial number closes the part common to both forms; the optional MAC bytes come after
    // it, so the fields before them keep their offsets.
    w.EscreverBytes(p.serial);
    // The application completes the record with the first half of its MAC.
    if (withComplemento) w.EscreverBytes(ByteSpan(p.mac.data(), 3));
}

void writeConfigIP(const SimDevice& device, Writer& w)
{
    const DeviceProfile& p = device.profile();
    w.EscreverBytes(p.mac);
    w.EscreverIP(p.ip);
    w.EscreverIP(p.mask);
    // Only server entry 0 is reported, its MAC ahead of its address as for the device itself; the
    // other entries have no place in this record.
    w.EscreverBytes(p.servers[0].mac);
    w.EscreverIP(p.servers[0].ip);
    // Written even when it is 0 (no gateway), which keeps the record's length constant.
    w.EscreverIP(p.gateway);
}

namespace {

using namespace handlers;

// A code has meaning only together with its format: code 3 is LerInformacoes,
// LerVersaoPorNumSerie, MostrarMensagem or ProximoBloco depending on the format. Keep each pair
// unique, since the search stops at the first match and a second row would never be reached.
constexpr CommandEntry kCommands[] = {
    {FORMATO_LIMPO, 1, "LerVersao", lerVersao},
    {FORMATO_LIMPO, 2, "LerNumSerie", lerNumSerie},
    {FORMATO_LIMPO, 3, "LerInformacoes", lerInformacoes},
    {FORMATO_LIMPO, 4, "LerConfigIP", lerConfigIP},
    {FORMATO_SERIE, 1, "ConfigurarIP", configurarIP},
    {FORMATO_SERIE, 2, "AlterarConfiguracaoServidor", alterarConfiguracaoServidor},
    {FORMATO_SERIE, 3, "LerVersaoPorNumSerie", lerVersaoPorNumSerie},
    {FORMATO_SEQUENCIA, 3, "MostrarMensagem", mostrarMensagem},
    {FORMATO_SEQUENCIA, 4, "LimparMensagens", limparMensagens},
    {FORMATO_SEQUENCIA, 5, "AjustarRelogio", ajustarRelogio},
    {FORMATO_SEQUENCIA, 6, "LerRelogio", lerRelogio},
    {FORMATO_SEQUENCIA, 7, "Acionar", acionar},
    {FORMATO_SEQUENCIA, 8, "LerSensores", lerSensores},
    {FORMATO_SEQUENCIA, 9, "DefinirCampoEdicao", definirCampoEdicao},
    {FORMATO_SEQUENCIA, 10, "LerRelatorioCatraca", lerRelatorioCatraca},
    {FORMATO_SEQUENCIA, 11, "AlterarConfiguracao", alterarConfiguracao},
    {FORMATO_SEQUENCIA, 12, "LerConfiguracao", lerConfiguracao},
    {FORMATO_SEQUENCIA, 13, "EnviarPin", enviarPin},
    {FORMATO_SEQUENCIA, 14, "ProgramarPin", programarPin},
    {FORMATO_SEQUENCIA, 15, "LerStatus", lerStatus},
    {FORMATO_SEQUENCIA, 17, "InvocarBootLoader", invocarBootLoader},
    {FORMATO_SEQUENCIA, 19, "LerPin", lerPin},
    {FORMATO_SEQUENCIA, 20, "EnviarComandoSerial", enviarComandoSerial},
    {FORMATO_SEQUENCIA, 21, "EnviarComandoMiFARE", enviarComandoMiFARE},
    {FORMATO_SEQUENCIA, 22, "AlterarTabela", alterarTabela},
    {FORMATO_SEQUENCIA, 23, "AlterarChave/ConfirmarChave", chave},
    {FORMATO_SEQUENCIA, 24, "AlterarModo", alterarModo},
    {FORMATO_SEQUENCIA, CODIGO_TRANSFERENCIA, "Transferencia", transferencia},
    {FORMATO_SEQUENCIA, 32, "CapturarVideo", capturarVideo},
    {FORMATO_SEQUENCIA, 33, "GravarOpcao", gravarOpcao},
    {FORMATO_SEQUENCIA, 34, "LerOpcao", lerOpcao},
    {FORMATO_SEQUENCIA, 35, "RedetectarLeitores", redetectarLeitores},
    {FORMATO_SEQUENCIA, 36, "ResetDisplay", resetDisplay},
    {FORMATO_SEQUENCIA, 37, "ReiniciarEquipamento", reiniciarEquipamento},
    {FORMATO_SEQUENCIA, 43, "AlterarPWM", alterarPWM},
    {FORMATO_SEQUENCIA, 44, "LerPWM", lerPWM},
    {FORMATO_BOOT, 1, "PrimeiroBloco", bootPrimeiroBloco},
    {FORMATO_BOOT, 3, "ProximoBloco", bootProximoBloco},
    {FORMATO_BOOT, 5, "EncerrarBootLoader", bootEncerrar},
    {FORMATO_BOOT, 7, "Identificacao", bootIdentificacao},
};

}  // namespace

// The pointer refers to the constant table, so it stays valid for the whole run and must not be
// freed. A pair without a row, such as FORMATO_BOOT with code 2, gives nullptr.
const CommandEntry* findCommand(std::uint8_t format, std::uint16_t code)
{
    for (const CommandEntry& e : kCommands) {
        if (e.format == format && e.code == code) return &e;
    }
    return nullptr;
}

}  // namespace zeda::sim
