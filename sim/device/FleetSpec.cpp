/*
 * Turns text into the profiles of simulated devices, or makes up a whole fleet inside a subnet.
 * Fleet text is read line by line: defaults gather up, and a device line is expanded into one or
 * more profiles by laying the defaults and then its own fields over defaultProfile. applyField
 * gives each key its meaning, so order decides when two fields write the same member. Bad input
 * throws FleetError, to which the line reader adds the line number. Addresses are kept in network
 * order and turned to host order for arithmetic.
 */
#include "sim/device/FleetSpec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "sim/device/Random.h"

namespace zeda::sim {

namespace {

using Field = std::pair<std::string, std::string>;

// The result is a view into the caller's text, so it is valid just as long as that text is
// unchanged.
std::string_view trim(std::string_view s)
{
    // The cast matters: isspace is undefined for negative values, which a plain char above 127 can
    // have.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Splits at runs of white space, so a value cannot contain a blank. The pieces are views into the
// line and must be copied to outlive it.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Marked noreturn so that value-returning callers such as flag can end with it.
[[noreturn]] void fail(std::string_view key, std::string_view value, std::string_view why)
{
    throw FleetError(std::string(key) + "=" + std::string(value) + ": " + std::string(why));
}

// The limit is tested before callers narrow the result, so their casts to 16 bits or int lose
// nothing.
std::uint64_t number(std::string_view key, std::string_view value, std::uint64_t max)
{
    std::uint64_t v = 0;
    if (!parseNumber(value, v)) fail(key, value, "not a number");
    if (v > max) fail(key, value, "out of range");
    return v;
}

bool flag(std::string_view key, std::string_view value)
{
    if (value == "1" || value == "yes" || value == "on" || value == "true") return true;
    if (value == "0" || value == "no" || value == "off" || value == "false") return false;
    fail(key, value, "expected yes or no");
}

Ipv4 address(std::string_view key, std::string_view value)
{
    Ipv4 ip = 0;
    if (!TextoParaIP(value, ip)) fail(key, value, "not an IPv4 address");
    return ip;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly N bytes as two digits each. With separators a byte takes three characters except
// the last: six bytes need 6 * 3 - 1 = 17 characters, or 12 without separators.
template <std::size_t N>
std::array<std::uint8_t, N> hexBytes(std::string_view key, std::string_view value, bool separated)
{
    std::array<std::uint8_t, N> out{};
    const std::size_t step = separated ? 3 : 2;
    if (value.size() != N * step - (separated ? 1 : 0)) fail(key, value, "wrong length");
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = hexDigit(value[i * step]);
        const int lo = hexDigit(value[i * step + 1]);
        if (hi < 0 || lo < 0) fail(key, value, "not hexadecimal");
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

// Numbered keys such as cfg12 and status3.
std::optional<int> suffixNumber(std::string_view key, std::string_view prefix)
{
    // The bare prefix gives nothing, as does a non-digit after it: "servermac" is no numbered
    // "server" key.
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
        // Giving up early keeps n far from overflow on a long run of digits; the callers check
        // their own, narrower ranges.
        if (n > 1000) return std::nullopt;
    }
    return static_cast<int>(n);
}

// Stepping to the next address and masking work on the numeric value, so they go through this and
// networkOrder.
std::uint32_t hostOrder(Ipv4 ip)
{
    return ntohl(ip);
}
Ipv4 networkOrder(std::uint32_t host)
{
    return htonl(host);
}

bool usableHost(std::uint32_t host)
{
    const std::uint32_t last = host & 0xFF;
    return last != 0 && last != 255;
}

// The next usable host address after `host`.
std::uint32_t nextHost(std::uint32_t host)
{
    do {
        ++host;
    } while (!usableHost(host));
    return host;
}

// Treats the serial as one big-endian 64-bit number, so a carry runs on into the higher bytes: a
// last byte of FF plus 1 becomes 00 and the byte before it grows by one.
void bumpSerial(NumSerie& serial, unsigned k)
{
    std::uint64_t v = 0;
    for (std::uint8_t b : serial)
        v = (v << 8) | b;
    v += k;
    for (int i = 7; i >= 0; --i) {
        serial[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

// Adds to the last three bytes only and leaves the first three alone. An ending of 00:00:ff plus 1
// gives 00:01:00; past ff:ff:ff it wraps to 00:00:00.
void bumpMac(Mac& mac, unsigned k)
{
    std::uint32_t low = (static_cast<std::uint32_t>(mac[3]) << 16) | (mac[4] << 8) | mac[5];
    low += k;
    mac[3] = static_cast<std::uint8_t>(low >> 16);
    mac[4] = static_cast<std::uint8_t>(low >> 8);
    mac[5] = static_cast<std::uint8_t>(low);
}

// Expands one device line (with the defaults in force) into its profiles.
void addDevices(const std::vector<Field>& defaults, const std::vector<Field>& fields, std::uint16_t port,
                std::vector<DeviceProfile>& out)
{
    std::optional<Ipv4> ip;
    std::uint64_t count = 1;
    bool serialGiven = false;
    bool macGiven = false;
    // A first pass for what must be known before a profile can be built. The line's own fields
    // come second and so override the defaults.
    for (const auto* list : {&defaults, &fields}) {
        for (const auto& [key, value] : *list) {
            if (key == "ip") ip = address(key, value);
            if (key == "count") count = number(key, value, 65535);
            if (key == "serial") serialGiven = true;
            if (key == "mac") macGiven = true;
        }
    }
    if (!ip) throw FleetError("a device line needs ip=");
    if (count == 0) throw FleetError("count=0");
    std::uint32_t host = hostOrder(*ip);
    for (unsigned k = 0; k < count; ++k) {
        if (k > 0) host = nextHost(host);
        DeviceProfile p = defaultProfile(networkOrder(host));
        // Set before the fields are applied, so that a port= among them wins over the default
        // port.
        p.port = port;
        for (const auto* list : {&defaults, &fields}) {
            for (const auto& [key, value] : *list) {
                if (key != "ip" && key != "count") applyField(p, key, value);
            }
        }
        // The fields give each device of the line the same serial and MAC, so k sets them apart;
        // the first device, with k = 0, keeps the value as written. Without a given value, what
        // defaultProfile chose for the address stays.
        if (serialGiven) bumpSerial(p.serial, k);
        if (macGiven) bumpMac(p.mac, k);
        out.push_back(std::move(p));
    }
}

}  // namespace

// Accepts decimal, or hexadecimal after 0x or $. On failure value is left untouched.
bool parseNumber(std::string_view text, std::uint64_t& value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    // Sixteen hexadecimal digits are just what 64 bits hold, so the shift by base 16 below cannot
    // overflow. The prefix is already removed and does not count.
    if (text.empty() || text.size() > 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = base == 16 ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        if (base == 10 && v > (UINT64_MAX - static_cast<unsigned>(d)) / 10) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    value = v;
    return true;
}

// Sets the one member, or group of members, that the key names. Some branches store before they
// check, as with port=0, so after a throw the profile may be half changed and must be discarded.
void applyField(DeviceProfile& p, std::string_view key, std::string_view value)
{
    if (key == "port") {
        p.port = static_cast<std::uint16_t>(number(key, value, 65535));
        if (p.port == 0) fail(key, value, "port 0");
    } else if (key == "serial") {
        if (!TextoParaSerie(value, p.serial)) fail(key, value, "not a serial number");
    } else if (key == "model") {
        const unsigned m = modelFromText(value);
        if (m == 0) fail(key, value, "unknown model");
        p.model = static_cast<std::uint16_t>(m);
    } else if (key == "version") {
        if (value.empty()) fail(key, value, "empty version");
        p.version = std::string(value);
    } else if (key == "hw") {
        p.hardwareVersion = static_cast<std::uint16_t>(number(key, value, 0xFFFF));
    } else if (key == "bootloader") {
        p.bootLoaderVersion = static_cast<std::uint16_t>(number(key, value, 0xFFFF));
    } else if (key == "cpu") {
        p.cpu = static_cast<std::uint16_t>(number(key, value, 0xFFFF));
    } else if (key == "mac") {
        p.mac = hexBytes<6>(key, value, true);
    } else if (key == "mask") {
        p.mask = address(key, value);
    } else if (key == "gateway") {
        // The bare forms are tested apart because suffixNumber needs at least one digit. The bare
        // key and the one numbered 0 name the same entry.
        p.gateway = address(key, value);
    } else if (key == "server" || key == "servermac" || suffixNumber(key, "server") || suffixNumber(key, "servermac")) {
        const bool isMac = key.starts_with("servermac");
        // Takes just the last digit, so "server12" would give 2; the length test on the next line
        // rejects such keys.
        const std::size_t index = key.size() == (isMac ? 9u : 6u) ? 0 : static_cast<std::size_t>(key.back() - '0');
        if (key.size() > (isMac ? 10u : 7u) || index >= NUM_SERVIDORES) fail(key, value, "server entries are 0 to 2");
        if (isMac) {
            p.servers[index].mac = hexBytes<6>(key, value, true);
        } else {
            p.servers[index].ip = address(key, value);
        }
    } else if (key == "inputs") {
        p.inputs = static_cast<std::uint32_t>(number(key, value, 0xFFFFFF));
    } else if (key.starts_with("opt.")) {
        // A length of 4 is "opt." with no name after it.
        if (key.size() == 4 || value.size() > 255) fail(key, value, "option name or value missing or too long");
        // What follows "opt." is taken as the option name without a check against known names, so
        // a misspelt one is stored, not reported.
        p.options[std::string(key.substr(4))] = std::string(value);
    } else if (const auto pin = suffixNumber(key, "pin")) {
        if (*pin >= NUM_PINS || value.size() > 31) fail(key, value, "PINs are 0 to 3, at most 31 characters");
        p.pins[static_cast<std::size_t>(*pin)] = std::string(value);
    } else if (key == "key") {
        // Other than "default", the value is 32 hexadecimal digits without separators. password=
        // writes the same member, so whichever of the two is applied last stays.
        p.key = value == "default" ? CHAVE_PADRAO : hexBytes<16>(key, value, false);
    } else if (key == "password") {
        p.key = DerivarChave(value);
    } else if (key == "mode") {
        if (value == "app") {
            p.mode = DeviceMode::Application;
        } else if (value == "boot") {
            p.mode = DeviceMode::BootLoader;
        } else {
            fail(key, value, "expected app or boot");
        }
    } else if (key == "bootend") {
        if (value == "finish") {
            p.update.bootEnd = BootEnd::Finish;
        } else if (value == "restart") {
            p.update.bootEnd = BootEnd::Restart;
        } else {
            fail(key, value, "expected finish or restart");
        }
    } else if (key == "piece") {
        p.update.pieceSize = static_cast<std::uint16_t>(number(key, value, 16384));
        if (p.update.pieceSize < 16) fail(key, value, "pieces are 16 to 16384 bytes");
    } else if (key == "listing") {
        p.update.listingFormat = static_cast<std::uint16_t>(number(key, value, 1));
    } else if (key == "lc") {
        // Items, then optionally errors after a slash. The items are stored first because they are
        // the limit for the errors: 10/3 is accepted, 10/11 is out of range.
        const std::size_t slash = value.find('/');
        p.update.lcItems = static_cast<std::uint16_t>(number(key, value.substr(0, slash), 10000));
        p.update.lcErrors = slash == std::string_view::npos
                                ? 0
                                : static_cast<std::uint16_t>(number(key, value.substr(slash + 1), p.update.lcItems));
    } else if (key == "probe") {
        p.answersProbe = flag(key, value);
    } else if (key == "clock") {
        // number reads unsigned digits only, so the sign is taken off first and put back at the
        // end: -90 is read as 90 and stored as -90. The limit is 100 years of 365 days, in
        // seconds.
        const bool negative = !value.empty() && value.front() == '-';
        const std::string_view digits =
            (!value.empty() && (value.front() == '-' || value.front() == '+')) ? value.substr(1) : value;
        const auto s = static_cast<std::int64_t>(number(key, digits, 100ull * 365 * 86400));
        p.clockOffsetSeconds = negative ? -s : s;
    } else if (key == "delay") {
        p.faults.delayMs = static_cast<int>(number(key, value, 600000));
    } else if (key == "drop") {
        p.faults.dropPercent = static_cast<int>(number(key, value, 100));
    } else if (key == "dup") {
        p.faults.dupPercent = static_cast<int>(number(key, value, 100));
    } else if (key == "silent") {
        p.faults.silent = flag(key, value);
    } else if (key == "image") {
        // grey:WxH or colour:WxH
        const std::size_t colon = value.find(':');
        // For grey:320x240 the colon is at 4 and the x at 8, so the width is the 8 - 4 - 1 = 3
        // characters from 5 and the height is the rest.
        const std::size_t x = value.find('x', colon == std::string_view::npos ? 0 : colon);
        if (colon == std::string_view::npos || x == std::string_view::npos) fail(key, value, "expected grey:WxH or colour:WxH");
        const std::string_view kind = value.substr(0, colon);
        if (kind != "grey" && kind != "colour") fail(key, value, "expected grey or colour");
        p.image.colour = kind == "colour";
        p.image.width = static_cast<std::uint16_t>(number(key, value.substr(colon + 1, x - colon - 1), 4096));
        p.image.height = static_cast<std::uint16_t>(number(key, value.substr(x + 1), 4096));
        if (p.image.width == 0 || p.image.height == 0) fail(key, value, "empty frame");
    } else if (key == "imageloss") {
        p.image.lossPercent = static_cast<int>(number(key, value, 100));
    } else if (key == "card") {
        p.card = static_cast<std::uint32_t>(number(key, value, 0xFFFFFFFF));
    } else if (key == "serialecho") {
        p.serialEcho = flag(key, value);
    } else if (key == "cardkey") {
        p.cardKey = hexBytes<6>(key, value, false);
    } else if (key == "imagecipher") {
        p.image.cipher = flag(key, value);
    } else if (const auto n = suffixNumber(key, "cfg")) {
        // Numbered from 1 in the text and from 0 in the array: cfg12=5/7 puts value 5 and default
        // 7 into configs[11]. Without a slash the default value stays as it was.
        if (*n < 1 || *n > NUM_CONFIGURACOES) fail(key, value, "configurations are 1 to 20");
        ConfigValue& c = p.configs[static_cast<std::size_t>(*n - 1)];
        const std::size_t slash = value.find('/');
        c.value = static_cast<std::uint16_t>(number(key, value.substr(0, slash), 0xFFFF));
        if (slash != std::string_view::npos) {
            c.defaultValue = static_cast<std::uint16_t>(number(key, value.substr(slash + 1), 0xFFFF));
        }
    } else if (const auto s = suffixNumber(key, "status")) {
        if (*s < 1 || *s > NUM_STATUS) fail(key, value, "status words are 1 to 4");
        p.status[static_cast<std::size_t>(*s - 1)] = static_cast<std::uint16_t>(number(key, value, 0xFFFF));
    } else {
        fail(key, value, "unknown field");
    }
}

// Returns the profiles in the order of the lines. The first error ends the reading and nothing is
// returned, so a caller gets the whole fleet or none of it.
std::vector<DeviceProfile> parseFleetFile(std::istream& in, std::uint16_t defaultPort)
{
    std::vector<DeviceProfile> out;
    std::vector<Field> defaults;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string_view text = trim(line);
        // A # counts as a comment only at the start of a line; after fields it is read as a field
        // and fails. Skipping blank lines also ensures that parts.front() below has an element.
        if (text.empty() || text.front() == '#') continue;
        try {
            std::vector<std::string_view> parts = words(text);
            const bool isDefaults = parts.front() == "defaults";
            if (isDefaults) parts.erase(parts.begin());
            std::vector<Field> fields;
            for (std::string_view part : parts) {
                // Splits at the first equals sign, so a value may itself contain one, and may be
                // empty. The copies are needed because defaults outlive the line buffer.
                const std::size_t eq = part.find('=');
                if (eq == std::string_view::npos || eq == 0)
                    throw FleetError(std::string(part) + ": expected key=value");
                fields.emplace_back(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)));
            }
            if (isDefaults) {
                // Checked now so that a bad default is reported on its own line.
                DeviceProfile probe = defaultProfile(0);
                for (const auto& [key, value] : fields) {
                    // Each device line has to bring its own address, and a count is meant for that
                    // line alone.
                    if (key == "ip" || key == "count") throw FleetError(key + " cannot be a default");
                    applyField(probe, key, value);
                }
                for (auto& f : fields) {
                    // A repeated key is removed and added at the end, not replaced in place. This
                    // keeps the latest mention last, which decides between keys that write the
                    // same member, such as key and password.
                    std::erase_if(defaults, [&](const Field& d) { return d.first == f.first; });
                    defaults.push_back(std::move(f));
                }
            } else {
                // Uses the defaults gathered so far: a defaults line has no effect on devices
                // above it.
                addDevices(defaults, fields, defaultPort, out);
            }
        } catch (const FleetError& e) {
            // Only FleetError gets the line number; other exceptions pass through unchanged.
            throw FleetError("line " + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return out;
}

Subnet parseSubnet(std::string_view text)
{
    const std::size_t slash = text.find('/');
    Subnet s;
    if (slash == std::string_view::npos || !TextoParaIP(text.substr(0, slash), s.base)) {
        throw FleetError("subnet " + std::string(text) + ": expected A.B.C.D/N");
    }
    std::uint64_t prefix = 0;
    // The bounds also keep the shift below between 2 and 24 bits; a prefix of 0 would shift by the
    // full 32, which is undefined.
    if (!parseNumber(text.substr(slash + 1), prefix) || prefix < 8 || prefix > 30) {
        throw FleetError("subnet " + std::string(text) + ": prefix must be 8 to 30");
    }
    s.prefix = static_cast<int>(prefix);
    const std::uint32_t mask = ~0u << (32 - s.prefix);
    s.base = networkOrder(hostOrder(s.base) & mask);
    return s;
}

// Addresses are handed out in rising order, skipping those in taken. Expects a subnet as
// parseSubnet returns it. A count of zero or less gives an empty fleet.
std::vector<DeviceProfile> generateFleet(const GenerateOptions& o, const std::vector<Ipv4>& taken)
{
    // 1.00.31 is listed twice, so it is drawn for about two devices in eight.
    static constexpr std::string_view kVersions[] = {"1.00.31",   "1.00.31",  "1.00.30",  "1.00.34x",
                                                     "1.00.37f1", "1.00.29q", "1.00.32r", "1.00.36"};
    const std::uint32_t mask = ~0u << (32 - o.subnet.prefix);
    const std::uint32_t base = hostOrder(o.subnet.base);
    const std::uint32_t broadcast = base | ~mask;
    const std::set<Ipv4> busy(taken.begin(), taken.end());
    // One generator serves the whole fleet, so adding, removing or reordering a draw below changes
    // the devices that a given seed produces.
    Random random(o.seed);
    std::vector<DeviceProfile> out;
    out.reserve(static_cast<std::size_t>(std::max(o.count, 0)));
    // nextHost steps before the first use, so devices start at base + 2 and base + 1 is left for
    // the gateway and first server. A /24 therefore holds up to 253 devices, .2 to .254, and a /30
    // just one.
    std::uint32_t host = base + 1;
    for (int i = 0; i < o.count; ++i) {
        do {
            host = nextHost(host);
        } while (busy.count(networkOrder(host)) && host < broadcast);
        // nextHost can jump past the broadcast address, from .254 to .1 of the next block, hence
        // the comparison with >= and not ==.
        if (host >= broadcast) {
            throw FleetError("subnet too small for " + std::to_string(o.count) + " devices");
        }
        DeviceProfile p = defaultProfile(networkOrder(host));
        p.port = o.port;
        p.model = static_cast<std::uint16_t>(1 + random.below(8));
        p.version = std::string(kVersions[random.below(std::size(kVersions))]);
        p.hardwareVersion = static_cast<std::uint16_t>(1 + random.below(4));
        p.bootLoaderVersion = static_cast<std::uint16_t>(1 + random.below(12));
        p.cpu = static_cast<std::uint16_t>(1 + random.below(3));
        p.mask = networkOrder(mask);
        p.gateway = networkOrder(base + 1);
        p.servers[0].ip = networkOrder(base + 1);
        if (random.percent(o.bootLoaderPercent)) p.mode = DeviceMode::BootLoader;
        if (random.percent(o.protectedPercent)) p.key = DerivarChave(o.password);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace zeda::sim
