#include "sim/device/DeviceState.h"

namespace zeda::sim {

namespace {

constexpr std::uint16_t SEM_LIMITE = 0xFFFF;
constexpr std::int64_t MS_POR_CENTESIMO = 10;

}  // namespace

bool OutputProgram::isOn(std::int64_t nowMs) const
{
    if (time1 == 0 && time2 == 0) return startOn;
    const std::int64_t period = (static_cast<std::int64_t>(time1) + time2) * MS_POR_CENTESIMO;
    const std::int64_t total = period * (cycles == 0 ? 1 : cycles);
    const std::int64_t elapsed = nowMs - startMs;
    if (elapsed < 0 || elapsed >= total) return false;
    const bool firstPhase = elapsed % period < static_cast<std::int64_t>(time1) * MS_POR_CENTESIMO;
    return firstPhase ? startOn : !startOn;
}

void Outputs::drive(int device, const OutputProgram& program)
{
    if (device < 1 || device > NUM_SAIDAS) return;
    m_programs[static_cast<std::size_t>(device)] = program;
}

bool Outputs::isOn(int device, std::int64_t nowMs) const
{
    if (device < 1 || device > NUM_SAIDAS) return false;
    const auto& p = m_programs[static_cast<std::size_t>(device)];
    return p && p->isOn(nowMs);
}

std::uint32_t Outputs::word(std::int64_t nowMs) const
{
    std::uint32_t w = 0;
    for (int d = 1; d <= NUM_SAIDAS; ++d) {
        if (isOn(d, nowMs)) w |= 1u << d;
    }
    return w;
}

const std::optional<OutputProgram>& Outputs::program(int device) const
{
    static const std::optional<OutputProgram> none;
    if (device < 1 || device > NUM_SAIDAS) return none;
    return m_programs[static_cast<std::size_t>(device)];
}

bool DisplayMessage::visible(std::int64_t nowMs) const
{
    if (cleared) return false;
    if (time == SEM_LIMITE || time == 0) return true;
    return nowMs - shownMs < static_cast<std::int64_t>(time) * MS_POR_CENTESIMO;
}

void setOperatingMode(DeviceState& state, std::uint16_t mode)
{
    state.status[0] = static_cast<std::uint16_t>((state.status[0] & 0x0FFF) | ((mode & 0x0F) << 12));
}

std::uint16_t turnstileStatus(const DeviceState& state, std::int64_t nowMs)
{
    std::uint16_t s = state.turnstile.statusBits;
    if (state.outputs.isOn(SAIDA_CATRACA_SENTIDO2, nowMs)) s |= 0x0001;
    if (state.outputs.isOn(SAIDA_CATRACA_SENTIDO1, nowMs)) s |= 0x0002;
    return s;
}

void registerPassage(DeviceState& state, bool direction2, bool authorised)
{
    TurnstileState& t = state.turnstile;
    if (authorised) {
        ++(direction2 ? t.passages2 : t.passages1);
        t.statusBits |= direction2 ? 0x0004 : 0x0008;
    } else {
        ++(direction2 ? t.unauthorised2 : t.unauthorised1);
        t.statusBits |= direction2 ? 0x0010 : 0x0020;
    }
    t.lastDirection2 = direction2;
}

std::uint8_t turnstileSensors(const DeviceState& state, std::uint32_t inputs)
{
    std::uint8_t s = 0;
    if (inputs & (1u << 8)) s |= 0x01;
    if (inputs & (1u << 9)) s |= 0x02;
    if (state.turnstile.lastDirection2) s |= 0x04;
    return s;
}

std::uint32_t inputWord(const DeviceProfile& profile, const DeviceState& state, std::int64_t nowMs)
{
    // The test bench wires each output back to the input below it, so a test
    // can see a relay it drove; sensors 0..23 only.
    return (profile.inputs | (state.outputs.word(nowMs) >> 1)) & 0x00FFFFFFu;
}

}  // namespace zeda::sim
