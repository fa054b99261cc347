// Display, clock and keypad commands.

#include <chrono>
#include <ctime>
#include <string>

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"

namespace zeda::sim::handlers {

namespace {

// The keypad edit of the tests window holds at most this many characters.
constexpr std::size_t MAX_PIN = 31;

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Each half of the byte must be a decimal digit: 0x59 gives 59, while 0x5A is rejected and leaves
// `out` untouched.
bool fromBcd(std::uint8_t b, unsigned& out)
{
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return false;
    out = (b >> 4) * 10u + (b & 0x0Fu);
    return true;
}

// The month indexes the table, so it must already be known to lie in 1..12. February has 29 days
// in 2000 and 2024 but 28 in 2023.
unsigned daysIn(unsigned year, unsigned month)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::uint16_t mostrarMensagem(CommandCall& call)
{
    const std::uint8_t column = call.params.LerU8();
    const std::uint8_t line = call.params.LerU8();
    const std::uint16_t time = call.params.LerU16();
    const Bytes text = bytesOf(call.params.LerTexto());
    DeviceState& s = call.device.state();
    // A new message at the same column and line replaces the old one, including its cleared mark.
    s.messages[{column, line}] = DisplayMessage{text, time, call.device.nowMs(), false};
    ++s.messagesReceived;
    return STATUS_OK;
}

std::uint16_t limparMensagens(CommandCall& call)
{
    // Entries are marked, not erased, so what was shown stays available in the state.
    for (auto& entry : call.device.state().messages)
        entry.second.cleared = true;
    return STATUS_OK;
}

// Year-2000, month, day, hour, minute, second in BCD; the device keeps the
// difference from the host clock, so its clock runs on.
std::uint16_t ajustarRelogio(CommandCall& call)
{
    std::array<unsigned, 6> v{};
    for (unsigned& field : v) {
        if (!fromBcd(call.params.LerU8(), field)) return STATUS_ERRO_PARAMETRO;
    }
    const unsigned year = 2000 + v[0];
    const unsigned month = v[1];
    const unsigned day = v[2];
    // The order matters: the month is checked before daysIn uses it as an index.
    if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return STATUS_ERRO_PARAMETRO;
    if (v[3] > 23 || v[4] > 59 || v[5] > 59) return STATUS_ERRO_PARAMETRO;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    tm.tm_year = static_cast<int>(year) - 1900;
    tm.tm_mon = static_cast<int>(month) - 1;
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = static_cast<int>(v[3]);
    tm.tm_min = static_cast<int>(v[4]);
    tm.tm_sec = static_cast<int>(v[5]);
    // Lets mktime decide whether daylight saving applies in the host's time zone; lerRelogio
    // converts back with the same local rules.
    tm.tm_isdst = -1;
    const std::time_t wanted = std::mktime(&tm);
    // -1 is mktime's failure value; as a real time it would lie just before 1970, which years from
    // 2000 on cannot reach.
    if (wanted == static_cast<std::time_t>(-1)) return STATUS_ERRO_PARAMETRO;
    const std::time_t host = std::chrono::system_clock::to_time_t(call.device.clock().wallTime());
    // Setting 12:05:00 while the host shows 12:00:00 stores 300. The host time comes from the
    // device's Clock, so a manually moved clock works as well.
    call.device.profile().clockOffsetSeconds = static_cast<std::int64_t>(wanted) - static_cast<std::int64_t>(host);
    return STATUS_OK;
}

std::uint16_t lerRelogio(CommandCall& call)
{
    const auto t = call.device.clock().wallTime() + std::chrono::seconds(call.device.profile().clockOffsetSeconds);
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // Only two digits travel: 2024 is sent as 0x24, years before 2000 as 0, and 2100 wraps to 0.
    const int year = tm.tm_year + 1900 - 2000;
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(year < 0 ? 0 : year % 100)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_mon + 1)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_mday)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_hour)));
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_min)));
    // tm_sec may be 60 in a leap second, a value ajustarRelogio would refuse.
    call.payload.EscreverU8(ParaBCD(static_cast<unsigned>(tm.tm_sec > 59 ? 59 : tm.tm_sec)));
    return STATUS_OK;
}

std::uint16_t definirCampoEdicao(CommandCall& call)
{
    EditField f;
    f.column = call.params.LerU8();
    f.line = call.params.LerU8();
    f.size = call.params.LerU8();
    f.reserved = call.params.LerU8();
    f.time1 = call.params.LerU16();
    f.time2 = call.params.LerU16();
    f.flags = call.params.LerU16();
    f.initial = bytesOf(call.params.LerTexto());
    // The new field replaces the former one whole, so nothing of an earlier edit remains.
    call.device.state().editField = std::move(f);
    return STATUS_OK;
}

// As if typed on the keypad; typing the PIN of kind 0 or 1 switches the
// device on-line or off-line, which is what those PINs are for.
std::uint16_t enviarPin(CommandCall& call)
{
    call.params.LerU16();  // the length the console counted; the text ends at its 0 byte
    const std::string text = call.params.LerTexto();
    DeviceState& s = call.device.state();
    // Keys are added to those typed before, whether or not they match a PIN.
    s.keysTyped.insert(s.keysTyped.end(), text.begin(), text.end());
    const auto& pins = call.device.profile().pins;
    // The test for empty text keeps a PIN that is itself empty from matching. If both PINs are
    // equal, the first comparison wins and the device goes on-line.
    if (!text.empty() && text == pins[0]) {
        setOperatingMode(s, MODO_ONLINE);
    } else if (!text.empty() && text == pins[1]) {
        setOperatingMode(s, MODO_OFFLINE);
    }
    return STATUS_OK;
}

std::uint16_t programarPin(CommandCall& call)
{
    const std::uint16_t kind = call.params.LerU16();
    const std::string pin = call.params.LerTexto();
    // Kinds run from 0 to NUM_PINS - 1. A PIN of 31 characters is stored, one of 32 is refused and
    // the old PIN stays.
    if (kind >= NUM_PINS || pin.size() > MAX_PIN) return STATUS_ERRO_PARAMETRO;
    call.device.profile().pins[kind] = pin;
    return STATUS_OK;
}

std::uint16_t lerPin(CommandCall& call)
{
    const std::uint16_t kind = call.params.LerU16();
    // Checked before the array access, and before anything is written to the payload.
    if (kind >= NUM_PINS) return STATUS_ERRO_PARAMETRO;
    call.payload.EscreverTexto(call.device.profile().pins[kind]);
    return STATUS_OK;
}

// Starts the display afresh: messages gone, a display fault forgotten.
std::uint16_t resetDisplay(CommandCall& call)
{
    DeviceState& s = call.device.state();
    for (auto& entry : s.messages)
        entry.second.cleared = true;
    // Clears bit 0 alone and keeps the other bits of this status word: 0x0005 becomes 0x0004.
    s.status[1] = static_cast<std::uint16_t>(s.status[1] & ~0x0001u);
    ++s.displayResets;
    return STATUS_OK;
}

}  // namespace zeda::sim::handlers
