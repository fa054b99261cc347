// Device notifications named by what a user does at the device (a key typed,
// a card shown, a heartbeat, an access record), so that a test need not know
// their datagram layout.

#include <charconv>

#include "sim/device/ControlSupport.h"

namespace zeda::sim::control {

namespace {

// Codes of the notification datagrams.
constexpr std::uint16_t TECLADO = 1;
constexpr std::uint16_t IBUTTON = 2;
constexpr std::uint16_t VIDA = 5;
constexpr std::uint16_t VIDA_SINCRONIZADA = 8;
constexpr std::uint16_t ACESSO = 11;
constexpr std::uint16_t CARTAO = 12;

// Texts travel as one word: "%XX" stands for byte XX (a space is %20, a
// backspace %08, a percent sign %25).
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned v = 0;
        const char* first = text.data() + i + 1;
        if (i + 2 >= text.size() || std::from_chars(first, first + 2, v, 16).ptr != first + 2) {
            throw CommandError("bad %XX escape in " + std::string(text));
        }
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

std::int64_t signedNumber(std::string_view text, std::int64_t min, std::int64_t max)
{
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || v < min || v > max) {
        throw CommandError("bad number: " + std::string(text));
    }
    return v;
}

std::uint64_t hex64(std::string_view text)
{
    std::uint64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (text.empty() || r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
        throw CommandError("expected up to 16 hex digits: " + std::string(text));
    }
    return v;
}

void textBytes(Writer& w, const std::string& text)
{
    w.EscreverBytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

std::optional<NamedNotification> namedNotification(const Words& w)
{
    need(w, 3);
    const std::string_view kind = w[2];
    Writer p;
    if (kind == "keypad") {
        need(w, 4);
        p.EscreverTexto(unescape(w[3]));
        p.EscreverU16(static_cast<std::uint16_t>(w.size() > 4 ? number(w[4], 0xFFFF) : 0));
        return NamedNotification{TECLADO, p.Extrair()};
    }
    if (kind == "ibutton") {
        need(w, 4);
        p.EscreverU64(hex64(w[3]));
        return NamedNotification{IBUTTON, p.Extrair()};
    }
    if (kind == "heartbeat") {
        if (w.size() > 3 && w[3] != "sync") throw CommandError("expected sync or nothing after heartbeat");
        return NamedNotification{w.size() > 3 ? VIDA_SINCRONIZADA : VIDA, {}};
    }
    if (kind == "card") {
        // card READER CODE TEXT|- [HEX]: reader counted from 1, the reader
        // code as the device sends it, the card's bytes.
        need(w, 5);
        p.EscreverU16(static_cast<std::uint16_t>(number(w[3], 0x10000) - 1));
        p.EscreverU16(static_cast<std::uint16_t>(number(w[4], 0xFFFF)));
        p.EscreverU8(0);
        const Bytes card = w.size() > 6 ? hexPayload(w[6]) : Bytes{};
        if (card.size() > 255) throw CommandError("card bytes: at most 255");
        p.EscreverU8(static_cast<std::uint8_t>(card.size()));
        p.EscreverBytes(card);
        const std::string text = w[5] == "-" ? std::string() : unescape(w[5]);
        p.EscreverU16(static_cast<std::uint16_t>(text.size()));
        textBytes(p, text);
        return NamedNotification{CARTAO, p.Extrair()};
    }
    if (kind == "record") {
        // record DAYS MINUTES PERSON KIND [IC] [SECONDS]
        need(w, 7);
        p.EscreverU16(0);
        p.EscreverU16(static_cast<std::uint16_t>(number(w[3], 0xFFFF)));
        p.EscreverU16(static_cast<std::uint16_t>(number(w[4], 0xFFFF)));
        p.EscreverU32(static_cast<std::uint32_t>(signedNumber(w[5], INT32_MIN, INT32_MAX)));
        p.EscreverU8(static_cast<std::uint8_t>(number(w[6], 255)));
        p.EscreverU8(0);
        p.EscreverU8(static_cast<std::uint8_t>(w.size() > 7 ? number(w[7], 255) : 0));
        p.EscreverU8(static_cast<std::uint8_t>(w.size() > 8 ? number(w[8], 59) : 0));
        p.EscreverU32(0);
        return NamedNotification{ACESSO, p.Extrair()};
    }
    return std::nullopt;
}

std::string_view notifyHelp()
{
    return "notify DEV|all TYPE [HEX|-] | notify DEV|all keypad TEXT [VALUE] | notify DEV|all ibutton HEX | "
           "notify DEV|all card READER CODE TEXT|- [HEX] | notify DEV|all heartbeat [sync] | "
           "notify DEV|all record DAYS MINUTES PERSON KIND [IC] [SECONDS]";
}

}  // namespace zeda::sim::control
