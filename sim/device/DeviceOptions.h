#pragma once

// Named options of a simulated device (GravarOpcao / LerOpcao): a small
// catalogue per model with defaults, stored (permanent) values in the
// profile and values set until restart in the running state. PWM options
// also set their channel. Used on the fleet's thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/Codec.h"
#include "sim/device/DeviceProfile.h"
#include "sim/device/DeviceState.h"

namespace zeda::sim {

// Results of GravarOpcao.
inline constexpr std::uint16_t OPCAO_ACEITA = 0;
inline constexpr std::uint16_t OPCAO_USA_DEFAULT = 1;
inline constexpr std::uint16_t OPCAO_DESCONHECIDA = 2;

enum class OptionKind { Number, Text, Pwm };

struct OptionDefinition {
    std::string_view name;
    std::string_view defaultValue;
    OptionKind kind;
    std::uint32_t limit;  // Number: highest value; Text: longest length; Pwm: unused
};

// The model's catalogue, in the order the device lists it.
std::vector<OptionDefinition> optionCatalogue(unsigned model);

// "a,s,t1,t2" (decimal or 0x hexadecimal, each 0..65535): the value form of the PWMn options.
std::optional<PwmChannel> parsePwm(std::string_view text);
std::string pwmText(const PwmChannel& channel);

// The options of one device: its model's catalogue plus any other name the
// fleet file stored (free text, empty default).
class OptionSet {
public:
    OptionSet(DeviceProfile& profile, DeviceState& state);

    std::vector<std::string> names() const;
    // The option's own name for a name as a console wrote it (letter case and
    // trailing blanks ignored); nothing when the device has no such option.
    std::optional<std::string> find(std::string_view name) const;
    std::string defaultValue(const std::string& name) const;
    std::string stored(const std::string& name) const;
    std::string effective(const std::string& name) const;
    // Returns OPCAO_ACEITA, OPCAO_USA_DEFAULT (empty or unacceptable value:
    // the default is used instead) or OPCAO_DESCONHECIDA.
    std::uint16_t write(std::string_view name, std::string_view value, bool permanent);
    // Back to the stored values, as after a restart.
    void restart();

private:
    std::optional<OptionDefinition> definitionOf(const std::string& name) const;
    void applySideEffects(const std::string& name, const std::string& value);

    DeviceProfile& m_profile;
    DeviceState& m_state;
};

// The answer of LerOpcao: a length byte (255: a u16 length follows), then the bytes.
void writeOptionAnswer(Writer& w, ByteSpan bytes);

}  // namespace zeda::sim
