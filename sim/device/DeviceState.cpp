/*
 * Works out what a simulated device's outputs, inputs, display and turnstile show at a given
 * millisecond. Nothing ticks: output programs, blinks and messages are kept as start times and
 * durations, and their state is computed when asked for. The turnstile is the exception, because a
 * rotation counts only once settleTurnstile() runs after its end, so it has to be called before
 * the counters or status bits are read. inputWord() brings the outputs, blinks and rotation
 * together into one word.
 */
#include "sim/device/DeviceState.h"

namespace zeda::sim {

namespace {

constexpr std::uint16_t SEM_LIMITE = 0xFFFF;
constexpr std::int64_t MS_POR_CENTESIMO = 10;

}  // namespace

// With time1 50, time2 30, cycles 2 and startOn true, the period is 800 ms: on for 0..499, off for
// 500..799, the same again up to 1599, then off. Zero cycles count as one. After the last cycle
// the output is off even if startOn is false.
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

// Only bits 12..15 change, since the file channel keeps its session and generation bits in the
// same word.
void setOperatingMode(DeviceState& state, std::uint16_t mode)
{
    state.status[0] = static_cast<std::uint16_t>((state.status[0] & 0x0FFF) | ((mode & 0x0F) << 12));
}

// The permitted bits are computed from the outputs on each call and not stored, so they drop by
// themselves when a release runs out. Output 6 gives bit 0 and output 5 gives bit 1.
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

void startRotation(DeviceState& state, bool direction2, std::int64_t startMs, std::int64_t durationMs)
{
    settleTurnstile(state, startMs);
    // At least 3 ms gives each third of the rotation a millisecond and keeps rotationInputs() from
    // dividing by zero.
    state.turnstile.rotation = Rotation{direction2, startMs, durationMs < 3 ? 3 : durationMs};
}

void settleTurnstile(DeviceState& state, std::int64_t nowMs)
{
    auto& r = state.turnstile.rotation;
    if (!r || nowMs < r->startMs + r->durationMs) return;
    const int saida = r->direction2 ? SAIDA_CATRACA_SENTIDO2 : SAIDA_CATRACA_SENTIDO1;
    // The release is judged at the rotation's start, so a pulse that runs out while the arm turns
    // still authorises the passage.
    const bool authorised = state.outputs.isOn(saida, r->startMs);
    registerPassage(state, r->direction2, authorised);
    if (authorised) {
        // A default program has both times 0 and startOn false, which holds the output off until
        // it is driven again.
        OutputProgram off;
        off.startMs = r->startMs + r->durationMs;
        state.outputs.drive(saida, off);
    }
    r.reset();
}

std::uint8_t turnstileSensors(const DeviceState& state, std::uint32_t inputs)
{
    std::uint8_t s = 0;
    if (inputs & (1u << 8)) s |= 0x01;
    if (inputs & (1u << 9)) s |= 0x02;
    const auto& r = state.turnstile.rotation;
    if (r ? r->direction2 : state.turnstile.lastDirection2) s |= 0x04;
    return s;
}

namespace {

constexpr int SENSOR_GIRO_ENTRADA = 8;
constexpr int SENSOR_GIRO_SAIDA = 9;

// Inputs 8 and 9 while the arm goes round: the first sensor of the direction
// for the first two thirds, the second for the last two.
std::uint32_t rotationInputs(const TurnstileState& t, std::int64_t nowMs)
{
    if (!t.rotation) return 0;
    const Rotation& r = *t.rotation;
    const std::int64_t elapsed = nowMs - r.startMs;
    if (elapsed < 0 || elapsed >= r.durationMs) return 0;
    // For 600 ms, third is 0 up to 199, 1 up to 399 and 2 up to 599; both sensors are on in the
    // middle third.
    const std::int64_t third = elapsed * 3 / r.durationMs;
    const int first = r.direction2 ? SENSOR_GIRO_SAIDA : SENSOR_GIRO_ENTRADA;
    const int second = r.direction2 ? SENSOR_GIRO_ENTRADA : SENSOR_GIRO_SAIDA;
    std::uint32_t w = 0;
    if (third <= 1) w |= 1u << first;
    if (third >= 1) w |= 1u << second;
    return w;
}

std::uint32_t blinkInputs(const DeviceState& state, std::int64_t nowMs)
{
    std::uint32_t w = 0;
    for (const auto& [line, b] : state.blinks) {
        if (b.periodMs <= 0 || nowMs < b.startMs) continue;
        std::int64_t done = (nowMs - b.startMs) / b.periodMs;
        // A finished blink keeps its last level: after 3 toggles the line stays inverted, after 4
        // it is back at the bench's level.
        if (b.toggles > 0 && done > b.toggles) done = b.toggles;
        if (done % 2 == 1) w |= 1u << line;
    }
    return w;
}

}  // namespace

std::uint32_t inputWord(const DeviceProfile& profile, const DeviceState& state, std::int64_t nowMs)
{
    // The test bench wires each output back to the input below it, so a test
    // can see a relay it drove; sensors 0..23 only. A blinking line toggles
    // the bench's level.
    const std::uint32_t bench = profile.inputs ^ blinkInputs(state, nowMs);
    return (bench | (state.outputs.word(nowMs) >> 1) | rotationInputs(state.turnstile, nowMs)) & 0x00FFFFFFu;
}

}  // namespace zeda::sim
