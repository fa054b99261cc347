#include "sim/device/SimDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "protocol/wire/EComunicadorVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/DeviceCommands.h"
#include "sim/device/DeviceOptions.h"

namespace zeda::sim {

namespace {

// Type of the notification a protected device sends back for a probe sealed
// with the factory key: the console reads it as "answered, not the default key".
constexpr std::uint16_t NOTIFICACAO_CHAVE_PROPRIA = 4;

std::uint64_t seedFor(const DeviceProfile& p)
{
    std::uint64_t s = 0;
    std::memcpy(&s, p.serial.data(), sizeof s);
    return s ^ (static_cast<std::uint64_t>(p.ip) << 17) ^ p.port;
}

}  // namespace

const TDateFormatBuilder& factoryKey()
{
    static const TDateFormatBuilder key;
    return key;
}

std::optional<SecuredCommand> parseSecuredCommand(ByteSpan opened)
{
    try {
        Reader r(opened);
        if (r.LerU16() != PACOTE_SEGURO) return std::nullopt;
        SecuredCommand c;
        c.subtype = r.LerU16();
        c.pacote = r.LerU64();
        switch (c.subtype) {
        case SUB_SINCRONIZAR:
        case SUB_CMD_SERIE:
            c.code = r.LerU16();
            break;
        case SUB_CMD_SEQUENCIA:
            c.sequencia = r.LerU64();
            c.code = r.LerU16();
            break;
        case SUB_CONFIRMACAO:
            c.referencia = r.LerU64();
            c.sequencia = r.LerU64();
            c.code = r.LerU16();
            break;
        default:
            return std::nullopt;
        }
        c.paramsOffset = r.Posicao();
        return c;
    } catch (const DatagramaDescartado&) {
        return std::nullopt;
    }
}

SimDevice::SimDevice(DeviceProfile profile, const Clock& clock, DeviceTiming timing)
    : m_profile(std::move(profile)), m_clock(clock), m_timing(timing),
      m_key(std::make_unique<TDateFormatBuilder>(ByteSpan(m_profile.key))), m_random(seedFor(m_profile)), m_files(*this)
{
    powerOn();
}

SimDevice::~SimDevice() = default;

void SimDevice::restart()
{
    // Leaving the boot loader ends an image that came without a header.
    if (std::optional<ReceivedFirmware> data = m_bootLoader.leave()) recordFirmware(std::move(*data), true);
    m_files.reset();
    m_oldKey.reset();
    m_console.reset();
    m_lastPacket = 0;
    m_lastCommand = 0;
    m_cached.reset();
    m_pending.clear();
    m_sound.stop();
    for (ConfigValue& c : m_profile.configs)
        c.value = c.defaultValue;
    powerOn();
}

void SimDevice::powerOn()
{
    m_state = DeviceState{};
    for (int n = 1; n <= NUM_STATUS; ++n)
        m_state.status[static_cast<std::size_t>(n - 1)] = m_profile.powerOnStatus(n);
    OptionSet(m_profile, m_state).restart();
    if (m_readerLossStarts != 0 && m_profile.mode == DeviceMode::Application) {
        m_state.status[3] = static_cast<std::uint16_t>(m_state.status[3] & ~m_readerLossMask);
        if (m_readerLossStarts > 0) --m_readerLossStarts;
    }
}

std::int64_t SimDevice::deviceTimeSeconds() const
{
    const auto since = m_clock.wallTime().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count() + m_profile.clockOffsetSeconds;
}

void SimDevice::recordFirmware(ReceivedFirmware firmware, bool accepted)
{
    if (firmware.check.verdict == FirmwareVerdict::Valid) {
        m_profile.version = firmware.check.version;
        ++m_firmwareLog.installed;
    }
    if (accepted) {
        // An armed reader loss shows from the next application start on.
        UpdateFaults& f = m_profile.updateFaults;
        if (f.readerLossMask != 0 && f.readerLossStarts != 0) {
            m_readerLossMask = f.readerLossMask;
            m_readerLossStarts = f.readerLossStarts;
            f.readerLossMask = 0;
            f.readerLossStarts = 0;
        }
    }
    ++m_firmwareLog.received;
    m_firmwareLog.last = std::move(firmware);
}

void SimDevice::setMode(DeviceMode mode)
{
    if (mode == m_profile.mode) return;
    m_profile.mode = mode;
    restart();
}

void SimDevice::setKey(const Chave& key)
{
    m_oldKey.reset();
    m_profile.key = key;
    m_key->DefinirChave(ByteSpan(key));
}

void SimDevice::changeKeyFromTransfer(const Chave& key)
{
    auto old = std::make_unique<TDateFormatBuilder>(ByteSpan(m_profile.key));
    setKey(key);
    m_oldKey = std::move(old);
}

void SimDevice::applyProfile(DeviceProfile profile)
{
    const DeviceMode mode = profile.mode;
    profile.mode = m_profile.mode;
    const DeviceProfile old = std::exchange(m_profile, std::move(profile));
    setKey(m_profile.key);
    for (int n = 1; n <= NUM_STATUS; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (old.status[i] != m_profile.status[i] || old.model != m_profile.model) {
            m_state.status[i] = m_profile.powerOnStatus(n);
        }
    }
    if (old.options != m_profile.options || old.model != m_profile.model) {
        OptionSet(m_profile, m_state).restart();
    }
    setMode(mode);
}

bool SimDevice::changeAddress(Ipv4 ip)
{
    if (ip == m_profile.ip) return true;
    if (m_registry && !m_registry->addressFree(*this, ip)) return false;
    const Ipv4 old = m_profile.ip;
    m_profile.ip = ip;
    if (m_registry) m_registry->addressChanged(*this, old);
    return true;
}

void SimDevice::finish(AfterAnswer action)
{
    switch (action) {
    case AfterAnswer::Nothing:
        break;
    case AfterAnswer::Restart:
        restart();
        break;
    case AfterAnswer::EnterBootLoader:
        setMode(DeviceMode::BootLoader);
        break;
    case AfterAnswer::LeaveBootLoader:
        setMode(DeviceMode::Application);
        break;
    }
}

std::vector<Datagram> SimDevice::receive(ByteSpan data, const Endpoint& from)
{
    std::vector<Datagram> out;
    ++m_counters.received;
    m_lastSender = from;
    if (data.size() >= 2) {
        const std::uint16_t kind = LerU16LE(data.data());
        if (m_profile.mode == DeviceMode::BootLoader) {
            if (kind == PACOTE_BOOT) receiveClear(data, from, FORMATO_BOOT, out);
        } else if (kind == PACOTE_COMANDO) {
            receiveClear(data, from, FORMATO_LIMPO, out);
        } else if (kind == PACOTE_SEGURO) {
            receiveSecured(data, from, out);
        } else if (kind == PACOTE_VAZIO) {
            // The bare "##" is an echo request.
            out.push_back({from, Bytes{'#', '#'}});
        }
    }
    if (out.empty()) {
        ++m_counters.ignored;
    } else {
        m_counters.answered += out.size();
    }
    return out;
}

void SimDevice::receiveClear(ByteSpan data, const Endpoint& from, std::uint8_t format, std::vector<Datagram>& out)
{
    if (data.size() < 4) return;
    const std::uint16_t code = LerU16LE(data.data() + 2);
    const CommandEntry* entry = findCommand(format, code);
    if (!entry) return;
    Reader params(data, 4);
    Writer payload;
    CommandCall call(*this, params, payload, code);
    try {
        if (entry->handler(call) != STATUS_OK) return;
    } catch (const DatagramaDescartado&) {
        return;
    }
    Writer w;
    w.EscreverU16(format == FORMATO_BOOT ? PACOTE_RESPOSTA_BOOT : PACOTE_RESPOSTA);
    w.EscreverU16(call.replyCode);
    w.EscreverBytes(payload.Buffer());
    out.push_back({from, w.Extrair()});
    finish(call.after);
}

void SimDevice::receiveSecured(ByteSpan data, const Endpoint& from, std::vector<Datagram>& out)
{
    Bytes opened;
    std::optional<SecuredCommand> cmd;
    for (const TDateFormatBuilder* key : {m_key.get(), m_oldKey.get()}) {
        if (!key) continue;
        opened.assign(data.begin(), data.end());
        AbrirNoEquipamento(opened, *key);
        cmd = parseSecuredCommand(opened);
        if (cmd && acceptable(*cmd, opened)) {
            // Under the new key: the console has switched, the old key is done with.
            if (key == m_key.get()) m_oldKey.reset();
            break;
        }
        cmd.reset();
    }
    if (!cmd) {
        // Our key did not open it; a protected device still recognises the
        // discovery probe sealed with the factory key.
        if (!m_profile.hasDefaultKey()) answerFactoryKeyProbe(data, from, out);
        return;
    }
    switch (cmd->subtype) {
    case SUB_SINCRONIZAR:
        synchronise(*cmd, opened, from, out);
        break;
    case SUB_CMD_SERIE:
        bySerial(*cmd, opened, from, out);
        break;
    case SUB_CMD_SEQUENCIA:
        sequenced(*cmd, opened, from, out);
        break;
    case SUB_CONFIRMACAO:
        acknowledged(*cmd);
        break;
    default:
        break;
    }
}

// A datagram opened with the wrong key reads as noise; these checks keep the
// device from acting on it.
bool SimDevice::acceptable(const SecuredCommand& cmd, ByteSpan opened) const
{
    switch (cmd.subtype) {
    case SUB_SINCRONIZAR:
        return cmd.code == 1;
    case SUB_CMD_SERIE:
        // Every command of this format starts with the serial number of the device it is meant for.
        return opened.size() >= cmd.paramsOffset + m_profile.serial.size() &&
               std::equal(m_profile.serial.begin(), m_profile.serial.end(), opened.begin() + cmd.paramsOffset);
    case SUB_CMD_SEQUENCIA:
    case SUB_CONFIRMACAO:
        return true;
    default:
        return false;
    }
}

void SimDevice::answerFactoryKeyProbe(ByteSpan data, const Endpoint& from, std::vector<Datagram>& out)
{
    Bytes opened(data.begin(), data.end());
    AbrirNoEquipamento(opened, factoryKey());
    const std::optional<SecuredCommand> cmd = parseSecuredCommand(opened);
    if (!cmd || cmd->subtype != SUB_CMD_SERIE || cmd->code != 3 || !acceptable(*cmd, opened)) return;
    if (!m_profile.answersProbe) return;
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(cmd->pacote);
    w.EscreverU64(0);
    w.EscreverU16(NOTIFICACAO_CHAVE_PROPRIA);
    out.push_back({from, seal(w, factoryKey())});
}

void SimDevice::synchronise(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from,
                            std::vector<Datagram>& out)
{
    Reader params(opened, cmd.paramsOffset);
    std::uint64_t consolePacket = 0;
    std::uint64_t consoleCommand = 0;
    try {
        consolePacket = params.LerU64();
        consoleCommand = params.LerU64();
    } catch (const DatagramaDescartado&) {
        return;
    }
    // The device's own numbers are the ones agreed: the console adopts them.
    // Taking the console's numbers instead would make the command that
    // triggered the synchronisation (already numbered by the console) look
    // like one the device had seen, and it would never be answered.
    (void)consolePacket;
    (void)consoleCommand;
    m_console = from;

    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_RESP_SINCRONIZAR);
    w.EscreverU64(++m_deviceValue);
    w.EscreverU64(cmd.pacote);
    w.EscreverU16(cmd.code);
    w.EscreverU64(m_lastPacket);
    w.EscreverU64(m_lastCommand);
    out.push_back({from, seal(w, *m_key)});
    m_oldKey.reset();
}

void SimDevice::bySerial(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from, std::vector<Datagram>& out)
{
    if (cmd.code == 3 && !m_profile.answersProbe) return;
    const CommandEntry* entry = findCommand(FORMATO_SERIE, cmd.code);
    if (!entry) return;
    Reader params(opened, cmd.paramsOffset + m_profile.serial.size());
    Writer payload;
    CommandCall call(*this, params, payload, cmd.code);
    try {
        if (entry->handler(call) != STATUS_OK) return;
    } catch (const DatagramaDescartado&) {
        return;
    }
    // A device that just took a new address answers from it: the server
    // sends from the address in the profile when the datagram leaves.
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_RESP_SERIE);
    w.EscreverU64(++m_deviceValue);
    w.EscreverU64(cmd.pacote);
    w.EscreverU16(cmd.code);
    w.EscreverBytes(payload.Buffer());
    out.push_back({from, seal(w, *m_key)});
    m_oldKey.reset();
    finish(call.after);
}

// Every transmission of a sequenced command carries a fresh packet number and
// every new command the next command number; a retransmission keeps its
// command number. So: a packet number not above the last one accepted is a
// replay or a network duplicate (ignored); a command number below the last
// one is stale (ignored); the last command again, from the console it came
// from, is a retransmission whose answer was lost (the cached answer goes out
// again, the command is not run twice); a higher number is a new command.
void SimDevice::sequenced(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from, std::vector<Datagram>& out)
{
    const std::uint64_t packet = cmd.pacote;
    const std::uint64_t command = cmd.sequencia;
    if (packet <= m_lastPacket) return;
    if (command < m_lastCommand) return;
    if (command == m_lastCommand) {
        if (!m_cached || m_cached->command != command || !(m_cached->to == from)) return;
        m_lastPacket = packet;
        ++m_counters.repeatsAnswered;
        out.push_back({from, m_cached->sealed});
        return;
    }
    m_lastPacket = packet;
    m_lastCommand = command;

    std::uint16_t status = STATUS_COMANDO_INVALIDO;
    Writer payload;
    Reader params(opened, cmd.paramsOffset);
    CommandCall call(*this, params, payload, cmd.code);
    auto refused = m_profile.faults.refuse.find(cmd.code);
    if (refused != m_profile.faults.refuse.end() && refused->second > 0) {
        // A fault the test armed: the command fails as a bad parameter would.
        if (--refused->second == 0) m_profile.faults.refuse.erase(refused);
        status = STATUS_ERRO_PARAMETRO;
    } else if (const CommandEntry* entry = findCommand(FORMATO_SEQUENCIA, cmd.code)) {
        try {
            status = entry->handler(call);
        } catch (const DatagramaDescartado&) {
            status = STATUS_ERRO_PARAMETRO;
        }
        if (status != STATUS_OK) {
            payload = Writer();
            call.after = AfterAnswer::Nothing;
        }
    }
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_RESP_SEQUENCIA);
    w.EscreverU64(++m_deviceValue);
    w.EscreverU64(packet);
    w.EscreverU64(command);
    w.EscreverU16(status);
    w.EscreverBytes(payload.Buffer());
    // Sealed with the key in force now, so a key change is answered under the
    // new key. After a key change through the transfer channel the console
    // switches only when it sends a command that awaits an answer, and it
    // awaits none to the transfer commands: those are answered under the old
    // key until then, and the first other answer completes the switch.
    const bool oldKeyAnswer = m_oldKey && cmd.code == CODIGO_TRANSFERENCIA;
    Bytes sealed = seal(w, oldKeyAnswer ? *m_oldKey : *m_key);
    if (!oldKeyAnswer) m_oldKey.reset();
    m_cached = CachedAnswer{command, from, sealed};
    out.push_back({from, std::move(sealed)});
    if (!call.transfer.empty() || cmd.code == CODIGO_TRANSFERENCIA) m_transferOwner = from;
    for (const VxsMessage& m : call.transfer)
        sendNotification(from, NOTIFICACAO_TRANSFERENCIA, m.payload, out, m.installFirmware);
    for (const auto& [type, notification] : call.notifications)
        notify(type, notification, out);
    finish(call.after);
}

Bytes SimDevice::seal(Writer& plaintext, const TDateFormatBuilder& key)
{
    Bytes bytes = plaintext.Extrair();
    SelarNoEquipamento(bytes, key, static_cast<std::size_t>(m_random.below(16)));
    return bytes;
}

}  // namespace zeda::sim
