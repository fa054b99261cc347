/*
 * Keeps the named options of a device, checking what is written and choosing which value is in
 * force. A name from outside goes through find first, which yields the spelling the other methods
 * expect. Reading then falls through three layers: an override in the running state, the stored
 * value in the profile, the catalogue default. Writing changes one of the first two layers and
 * restart drops the overrides; both pass PWM values on to their channels.
 */
#include "sim/device/DeviceOptions.h"

#include <algorithm>
#include <cctype>

#include "sim/device/FleetSpec.h"

namespace zeda::sim {

namespace {

// Every default has to pass acceptable() for its own row, because write() puts it in place of a
// refused value without checking it again.
constexpr OptionDefinition kCommon[] = {
    {"AcceptKbd", "1", OptionKind::Number, 1},
    {"AutoGrab", "0", OptionKind::Number, 1},
    {"Card", "2", OptionKind::Number, 8},
    {"Contrast", "8", OptionKind::Number, 15},
    {"HBIinterval", "30", OptionKind::Number, 3600},
    {"HBTimeout", "10", OptionKind::Number, 600},
    {"HideTyping", "0", OptionKind::Number, 1},
    {"Language", "pt", OptionKind::Text, 16},
    {"MasterPwd", "0000", OptionKind::Text, 16},
    {"Mode", "0", OptionKind::Number, 3},
    {"MonitorDown", "0", OptionKind::Number, 65535},
    {"MonitorUp", "0", OptionKind::Number, 65535},
    {"Printer", "0", OptionKind::Number, 2},
    {"RelayTime", "300", OptionKind::Number, 65535},
    {"SendImage", "0", OptionKind::Number, 1},
    {"SendTemplate", "0", OptionKind::Number, 1},
    {"PWM0", "255,128,50,200", OptionKind::Pwm, 0},
    {"PWM1", "255,128,50,200", OptionKind::Pwm, 0},
    {"PWM2", "255,255,0,0", OptionKind::Pwm, 0},
    {"PWM3", "255,255,0,0", OptionKind::Pwm, 0},
};

// The capture panel of the larger models writes these.
constexpr OptionDefinition kCapture[] = {
    {"Debug.CapLive", "0", OptionKind::Number, 1},
    {"Debug.CapFixAdjust", "0", OptionKind::Number, 1},
    {"Debug.CapGain", "255", OptionKind::Number, 255},
    {"Debug.CapExposure", "100000", OptionKind::Number, 255000},
};

// Longest value for an option that is in the profile but not in the catalogue.
constexpr std::size_t kTextLimit = 255;

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, so a char above 127 has to become
               // unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool acceptable(const OptionDefinition& definition, std::string_view value)
{
    switch (definition.kind) {
    case OptionKind::Number: {
        // Digits only: this keeps out signs, blanks and the 0x form that parseNumber would
        // otherwise take.
        if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        std::uint64_t v = 0;
        return parseNumber(value, v) && v <= definition.limit;
    }
    case OptionKind::Text:
        return !value.empty() && value.size() <= definition.limit;
    case OptionKind::Pwm:
        return parsePwm(value).has_value();
    }
    return false;
}

// PWM0..PWM3 give their channel.
std::optional<std::size_t> pwmChannelOf(std::string_view name)
{
    // The match is exact in letter case, which suffices because callers pass names from names() or
    // find(), where the catalogue spelling wins over "pwm0" from a fleet file.
    if (name.size() == 4 && name.substr(0, 3) == "PWM" && name[3] >= '0' && name[3] < '0' + NUM_CANAIS_PWM) {
        return static_cast<std::size_t>(name[3] - '0');
    }
    return std::nullopt;
}

}  // namespace

std::vector<OptionDefinition> optionCatalogue(unsigned model)
{
    std::vector<OptionDefinition> out(std::begin(kCommon), std::end(kCommon));
    // Model 5 thus lists 24 options, the 20 common ones first; model 1 lists only the 20.
    if (isSetB(model)) out.insert(out.end(), std::begin(kCapture), std::end(kCapture));
    return out;
}

std::optional<PwmChannel> parsePwm(std::string_view text)
{
    std::array<std::uint16_t, 4> v{};
    std::size_t field = 0;
    while (field < v.size()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        std::uint64_t n = 0;
        // The range is tested before narrowing, as 65536 would otherwise be stored as 0.
        if (!parseNumber(part, n) || n > 0xFFFF) return std::nullopt;
        v[field++] = static_cast<std::uint16_t>(n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Too few fields leave the loop early: "255,128" stops with field at 2 and yields nothing.
    if (field != v.size() || text.find(',') != std::string_view::npos) return std::nullopt;
    return PwmChannel{v[0], v[1], v[2], v[3]};
}

std::string pwmText(const PwmChannel& c)
{
    // Always decimal, so a field given as 0xFF reads back as 255.
    return std::to_string(c.attack) + "," + std::to_string(c.sustain) + "," + std::to_string(c.attackTime) + "," +
           std::to_string(c.decayTime);
}

// Holds references only: the profile and state must outlive the set, and writes change them
// directly.
OptionSet::OptionSet(DeviceProfile& profile, DeviceState& state) : m_profile(profile), m_state(state)
{
}

std::vector<std::string> OptionSet::names() const
{
    std::vector<std::string> out;
    for (const OptionDefinition& s : optionCatalogue(m_profile.model))
        out.emplace_back(s.name);
    for (const auto& entry : m_profile.options) {
        // Skips a stored name that differs from a listed one only in letter case, so "contrast" in
        // the fleet file does not appear beside "Contrast".
        const bool known =
            std::any_of(out.begin(), out.end(), [&](const std::string& n) { return sameName(n, entry.first); });
        if (!known) out.push_back(entry.first);
    }
    return out;
}

std::optional<std::string> OptionSet::find(std::string_view name) const
{
    name = trimRight(name);
    // A name that was empty or all blanks can match nothing.
    if (name.empty()) return std::nullopt;
    for (const std::string& n : names()) {
        if (sameName(n, name)) return n;
    }
    return std::nullopt;
}

std::optional<OptionDefinition> OptionSet::definitionOf(const std::string& name) const
{
    for (const OptionDefinition& s : optionCatalogue(m_profile.model)) {
        // Exact comparison, so the name must already have the catalogue's spelling. The returned
        // copy outlives the temporary catalogue because its views point at string literals.
        if (s.name == name) return s;
    }
    return std::nullopt;
}

std::string OptionSet::defaultValue(const std::string& name) const
{
    const auto s = definitionOf(name);
    // Options outside the catalogue default to an empty string.
    return s ? std::string(s->defaultValue) : std::string();
}

std::string OptionSet::stored(const std::string& name) const
{
    // The fleet file may write a catalogue name in another letter case.
    for (const auto& [n, v] : m_profile.options) {
        if (sameName(n, name)) return v;
    }
    return defaultValue(name);
}

std::string OptionSet::effective(const std::string& name) const
{
    // Overrides are keyed by the spelling find() returned; another letter case would miss them and
    // show the stored value.
    const auto it = m_state.optionOverrides.find(name);
    return it != m_state.optionOverrides.end() ? it->second : stored(name);
}

std::uint16_t OptionSet::write(std::string_view name, std::string_view value, bool permanent)
{
    // An unknown name is refused before anything changes, so a write cannot create an option.
    const std::optional<std::string> found = find(name);
    if (!found) return OPCAO_DESCONHECIDA;
    const std::optional<OptionDefinition> s = definitionOf(*found);
    const OptionDefinition freeText{*found, "", OptionKind::Text, kTextLimit};
    const bool ok = acceptable(s ? *s : freeText, value);
    // A refused value still causes a write: "99" for Contrast exceeds 15, so "8" takes effect and
    // the result is OPCAO_USA_DEFAULT.
    const std::string v = ok ? std::string(value) : defaultValue(*found);
    if (permanent) {
        // Removes the entry under whatever letter case it was stored; otherwise two spellings
        // would coexist and stored() would return whichever sorts first.
        std::erase_if(m_profile.options, [&](const auto& entry) { return sameName(entry.first, *found); });
        m_profile.options[*found] = v;
        // An older override would hide the new permanent value from effective().
        m_state.optionOverrides.erase(*found);
    } else {
        m_state.optionOverrides[*found] = v;
    }
    applySideEffects(*found, v);
    return ok ? OPCAO_ACEITA : OPCAO_USA_DEFAULT;
}

void OptionSet::restart()
{
    m_state.optionOverrides.clear();
    // Reapplying the stored values returns a PWM channel changed by a temporary write to its
    // permanent setting.
    for (const std::string& name : names())
        applySideEffects(name, stored(name));
}

void OptionSet::applySideEffects(const std::string& name, const std::string& value)
{
    if (const auto channel = pwmChannelOf(name)) {
        // Stored values from a fleet file arrive here unchecked on restart; one that does not
        // parse leaves its channel as it was.
        if (const auto pwm = parsePwm(value)) m_state.pwm[*channel] = *pwm;
    }
}

void writeOptionAnswer(Writer& w, ByteSpan bytes)
{
    // Longer answers than a u16 can count cannot occur with the catalogue; cut them rather than lie about the length.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF);
    // 255 is the marker for the long form, so it cannot be a short length: 254 bytes take one
    // length byte, while 255 bytes take the marker and then a u16 of 255.
    if (n < 255) {
        w.EscreverU8(static_cast<std::uint8_t>(n));
    } else {
        w.EscreverU8(255);
        w.EscreverU16(static_cast<std::uint16_t>(n));
    }
    w.EscreverBytes(bytes.first(n));
}

}  // namespace zeda::sim
