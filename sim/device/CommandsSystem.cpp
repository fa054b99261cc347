// Settings and system commands: numeric configurations, status words,
// operating modes, keys, named options, tables, restarts.

#include <string>

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"
#include "sim/device/DeviceOptions.h"

namespace zeda::sim::handlers {

namespace {

constexpr std::uint16_t PERMANENTE = 0x0001;

// The remote keypad of the tests window talks through configuration 8.
constexpr std::uint16_t CONFIG_TECLADO_REMOTO = 8;
constexpr std::uint16_t TECLADO_ATUALIZAR = 0x7777;
constexpr std::uint16_t TECLADO_TECLA = 0x8800;

enum : std::uint16_t { CHAVE_ALTERAR = 1, CHAVE_CONFIRMAR = 2 };

enum : std::uint16_t {
    MODO_TRANSFERENCIA = 1,
    MODO_PARA_OFFLINE = 2,
    MODO_PARA_ONLINE = 3,
    MODO_PARA_INDICE2 = 4,
    MODO_PARA_INDICE3 = 5,
    MODO_CALIBRACAO = 6,
};

ConfigValue* configuration(SimDevice& device, std::uint16_t number)
{
    if (number < 1 || number > configCount(device.profile().model)) return nullptr;
    return &device.profile().configs[number - 1u];
}

std::string readShortText(Reader& r)
{
    const std::size_t n = r.LerU8();
    const Bytes b = r.LerVetorBytes(n);
    return std::string(b.begin(), b.end());
}

void appendText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

std::uint16_t alterarConfiguracao(CommandCall& call)
{
    const std::uint16_t number = call.params.LerU16();
    const std::uint16_t value = call.params.LerU16();
    const std::uint16_t flags = call.params.LerU16();
    ConfigValue* c = configuration(call.device, number);
    if (!c) return STATUS_ERRO_PARAMETRO;
    if (number == CONFIG_TECLADO_REMOTO && !(flags & PERMANENTE)) {
        // Keys and screen refreshes of the remote keypad are not settings.
        DeviceState& s = call.device.state();
        if (value == TECLADO_ATUALIZAR) {
            ++s.keypadRefreshes;
            return STATUS_OK;
        }
        if ((value & 0xFF00) == TECLADO_TECLA) {
            s.keysTyped.push_back(static_cast<std::uint8_t>(value & 0xFF));
            return STATUS_OK;
        }
    }
    c->value = value;
    if (flags & PERMANENTE) c->defaultValue = value;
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
    call.payload.EscreverU16(call.device.state().status[number - 1u]);
    return STATUS_OK;
}

std::uint16_t invocarBootLoader(CommandCall& call)
{
    call.after = AfterAnswer::EnterBootLoader;
    return STATUS_OK;
}

// u16 1, table number, u16 1, then the whole file. The opened datagram still
// carries the zero padding of its last cipher block, which the device cannot
// tell from the file, so the stored table ends with it.
std::uint16_t alterarTabela(CommandCall& call)
{
    const std::uint16_t kind = call.params.LerU16();
    const std::uint16_t table = call.params.LerU16();
    const std::uint16_t whole = call.params.LerU16();
    Bytes data = call.params.LerResto();
    if (kind != 1 || whole != 1 || data.empty()) return STATUS_ERRO_PARAMETRO;
    call.device.profile().tables[table] = std::move(data);
    return STATUS_OK;
}

// Sub-operation 1 installs a new key before the answer is sealed, so the
// answer already travels under it; 2 confirms the key in use.
std::uint16_t chave(CommandCall& call)
{
    const std::uint16_t sub = call.params.LerU16();
    const std::uint16_t one = call.params.LerU16();
    const Bytes bytes = call.params.LerVetorBytes(16);
    Chave key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    if (one != 1) return STATUS_ERRO_PARAMETRO;
    switch (sub) {
    case CHAVE_ALTERAR:
        call.device.setKey(key);
        return STATUS_OK;
    case CHAVE_CONFIRMAR:
        return ChavesIguais(key, call.device.profile().key) ? STATUS_OK : STATUS_ERRO_OPERACAO;
    default:
        return STATUS_ERRO_PARAMETRO;
    }
}

std::uint16_t alterarModo(CommandCall& call)
{
    const std::uint16_t value = call.params.LerU16();
    DeviceState& s = call.device.state();
    switch (value) {
    case MODO_TRANSFERENCIA:
        if (!hasFileChannel(call.device.profile().model)) return STATUS_NAO_DISPONIVEL;
        call.transfer = call.device.fileChannel().open();
        return STATUS_OK;
    case MODO_PARA_OFFLINE:
        setOperatingMode(s, MODO_OFFLINE);
        return STATUS_OK;
    case MODO_PARA_ONLINE:
        setOperatingMode(s, MODO_ONLINE);
        return STATUS_OK;
    case MODO_PARA_INDICE2:
        setOperatingMode(s, MODO_INDICE2);
        return STATUS_OK;
    case MODO_PARA_INDICE3:
        setOperatingMode(s, MODO_INDICE3);
        return STATUS_OK;
    case MODO_CALIBRACAO:
        ++s.calibrations;
        return STATUS_OK;
    default:
        return STATUS_ERRO_PARAMETRO;
    }
}

std::uint16_t gravarOpcao(CommandCall& call)
{
    const std::string name = readShortText(call.params);
    const std::string value = readShortText(call.params);
    const std::uint16_t flags = call.params.LerU16();
    OptionSet options(call.device.profile(), call.device.state());
    call.payload.EscreverU16(options.write(name, value, (flags & PERMANENTE) != 0));
    return STATUS_OK;
}

// "#" lists the option names, "*" every name=value; any other name gives its
// value, effective (flags 0) or stored (flags 1). Texts end with a 0 byte.
std::uint16_t lerOpcao(CommandCall& call)
{
    const std::string name = readShortText(call.params);
    const std::uint16_t flags = call.params.LerU16();
    const OptionSet options(call.device.profile(), call.device.state());
    const bool storedValue = (flags & 1) != 0;
    Bytes answer;
    if (name == "#") {
        for (const std::string& n : options.names())
            appendText(answer, n);
    } else if (name == "*") {
        for (const std::string& n : options.names())
            appendText(answer, n + "=" + (storedValue ? options.stored(n) : options.effective(n)));
    } else {
        const std::optional<std::string> found = options.find(name);
        if (!found) return STATUS_ERRO_PARAMETRO;
        appendText(answer, storedValue ? options.stored(*found) : options.effective(*found));
    }
    writeOptionAnswer(call.payload, answer);
    return STATUS_OK;
}

std::uint16_t transferencia(CommandCall& call)
{
    if (!hasFileChannel(call.device.profile().model)) return STATUS_COMANDO_INVALIDO;
    return call.device.fileChannel().command(call.params, call.transfer);
}

std::uint16_t reiniciarEquipamento(CommandCall& call)
{
    call.after = AfterAnswer::Restart;
    return STATUS_OK;
}

}  // namespace zeda::sim::handlers
