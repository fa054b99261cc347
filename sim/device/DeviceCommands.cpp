#include "sim/device/DeviceCommands.h"

#include <chrono>
#include <ctime>

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {

void writeVersion(const SimDevice& device, Writer& w)
{
    w.EscreverTexto(device.profile().version);
}

void writeInfoEquipamento(const SimDevice& device, Writer& w, bool withComplemento)
{
    const DeviceProfile& p = device.profile();
    w.EscreverU16(p.origin());
    w.EscreverU16(p.model);
    w.EscreverU16(p.hardwareVersion);
    w.EscreverU16(p.bootLoaderVersion);
    w.EscreverU16(p.cpu);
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
    w.EscreverBytes(p.serverMac);
    w.EscreverIP(p.serverIp);
    w.EscreverIP(p.gateway);
}

namespace {

std::uint16_t lerVersao(CommandCall& call)
{
    writeVersion(call.device, call.payload);
    return STATUS_OK;
}

std::uint16_t lerNumSerie(CommandCall& call)
{
    call.payload.EscreverBytes(call.device.profile().serial);
    return STATUS_OK;
}

std::uint16_t lerInformacoes(CommandCall& call)
{
    writeInfoEquipamento(call.device, call.payload, true);
    return STATUS_OK;
}

std::uint16_t lerConfigIP(CommandCall& call)
{
    writeConfigIP(call.device, call.payload);
    return STATUS_OK;
}

// Format 4 code 3, also the discovery probe: a word the console ignores, then the version.
std::uint16_t lerVersaoPorNumSerie(CommandCall& call)
{
    call.payload.EscreverU16(call.device.profile().model);
    writeVersion(call.device, call.payload);
    return STATUS_OK;
}

std::uint16_t lerRelogio(CommandCall& call)
{
    const auto t = call.device.clock().wallTime() + std::chrono::seconds(call.device.profile().clockOffsetSeconds);
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    const int year = tm.tm_year + 1900 - 2000;
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(year < 0 ? 0 : year % 100)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_mon + 1)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_mday)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_hour)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_min)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_sec > 59 ? 59 : tm.tm_sec)));
    return STATUS_OK;
}

ConfigValue* configuration(SimDevice& device, std::uint16_t number)
{
    if (number < 1 || number > NUM_CONFIGURACOES) return nullptr;
    return &device.profile().configs[number - 1u];
}

std::uint16_t alterarConfiguracao(CommandCall& call)
{
    const std::uint16_t number = call.params.LerU16();
    const std::uint16_t value = call.params.LerU16();
    const std::uint16_t flags = call.params.LerU16();
    ConfigValue* c = configuration(call.device, number);
    if (!c) return STATUS_ERRO_PARAMETRO;
    c->value = value;
    if (flags & 1) c->defaultValue = value;
    return STATUS_OK;
}

std::uint16_t lerConfiguracao(CommandCall& call)
{
    const ConfigValue* c = configuration(call.device, call.params.LerU16());
    // The console reads configurations upwards until this answer says there are no more.
    if (!c) return STATUS_ERRO_PARAMETRO;
    call.payload.EscreverU16(c->value);
    call.payload.EscreverU16(c->defaultValue);
    return STATUS_OK;
}

std::uint16_t lerStatus(CommandCall& call)
{
    const std::uint16_t number = call.params.LerU16();
    call.params.LerU16();  // mask: meaningful to real firmware only
    if (number < 1 || number > NUM_STATUS) return STATUS_ERRO_PARAMETRO;
    call.payload.EscreverU16(call.device.profile().status[number - 1u]);
    return STATUS_OK;
}

// The boot loader answers its identification request with code 8.
std::uint16_t bootIdentificacao(CommandCall& call)
{
    call.replyCode = 8;
    writeInfoEquipamento(call.device, call.payload, false);
    return STATUS_OK;
}

constexpr CommandEntry kCommands[] = {
    {FORMATO_LIMPO, 1, "LerVersao", lerVersao},
    {FORMATO_LIMPO, 2, "LerNumSerie", lerNumSerie},
    {FORMATO_LIMPO, 3, "LerInformacoes", lerInformacoes},
    {FORMATO_LIMPO, 4, "LerConfigIP", lerConfigIP},
    {FORMATO_SERIE, 3, "LerVersaoPorNumSerie", lerVersaoPorNumSerie},
    {FORMATO_SEQUENCIA, 6, "LerRelogio", lerRelogio},
    {FORMATO_SEQUENCIA, 11, "AlterarConfiguracao", alterarConfiguracao},
    {FORMATO_SEQUENCIA, 12, "LerConfiguracao", lerConfiguracao},
    {FORMATO_SEQUENCIA, 15, "LerStatus", lerStatus},
    {FORMATO_BOOT, 7, "Identificacao", bootIdentificacao},
};

}  // namespace

const CommandEntry* findCommand(std::uint8_t format, std::uint16_t code)
{
    for (const CommandEntry& e : kCommands) {
        if (e.format == format && e.code == code) return &e;
    }
    return nullptr;
}

}  // namespace zeda::sim
