#pragma once

// What the devices page of the tests window and the CLI share about a
// device's inputs and outputs: reading the numeric fields of an output
// command strictly, the turnstile report as the page shows it, the reset
// flags of that report, the timed direction buttons of the turnstile as a
// small state machine, and the switch-everything-off sequence.
//
// Plain values and functions; any thread. DesligarSaidas runs on the thread
// that owns the connector.

#include "protocol/RegistrosComando.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

class TConectorVTR1;

inline constexpr int NUM_SENSORES = 24;      // inputs 0..23
inline constexpr int NUM_SAIDAS_PAINEL = 8;  // output frames 1..8
inline constexpr int NUM_BITS_STATUS_CATRACA = 9;

// Output devices that release the turnstile in direction 1 and 2.
inline constexpr std::uint8_t DISPOSITIVO_SENTIDO1 = 5;
inline constexpr std::uint8_t DISPOSITIVO_SENTIDO2 = 6;

// One Acionar command: times in hundredths of a second.
struct Acionamento {
    std::uint8_t dispositivo = 0;
    bool ligar = false;
    std::uint16_t tempo1 = 0;
    std::uint16_t tempo2 = 0;
    std::uint16_t ciclos = 0;

    bool operator==(const Acionamento&) const = default;
};

void Enviar(TConectorVTR1& conector, const Acionamento& acionamento);

// The number in a field (decimal, or hexadecimal after "$"), within
// minimo..maximo. Throws std::invalid_argument with a message for the user
// otherwise (an out-of-range number would reach the device cut short).
int LerNumeroCampo(std::string_view texto, int minimo, int maximo);

// The pulse train of the launcher: device, start state, both times and the
// cycles, each read strictly from its field.
Acionamento LerTremPulso(std::string_view dispositivo, bool iniciaLigado, std::string_view tempo1,
                         std::string_view tempo2, std::string_view ciclos);

// Output frame's command when its title box is checked: the time only when
// "tempo:" is checked.
Acionamento LigarSaida(std::uint8_t dispositivo, bool comTempo, std::string_view tempo);
Acionamento DesligarSaida(std::uint8_t dispositivo);

// Off for outputs 1..8 in order, then the display messages cleared.
void DesligarSaidas(TConectorVTR1& conector);

// Reset flags of the turnstile report from its five reset boxes.
std::uint16_t FlagsZerarCatraca(bool passagens1, bool passagens2, bool naoAutorizadas1, bool naoAutorizadas2,
                                bool status);

// The turnstile report as the page shows it.
struct VisaoCatraca {
    std::array<std::uint32_t, 4> contadores{};  // passages 1, 2, unauthorised 1, 2
    std::string status;                         // four upper-case hex digits
    std::array<bool, NUM_BITS_STATUS_CATRACA> bitsStatus{};
    bool sensor1 = false;
    bool sensor2 = false;
    bool sentido = false;
    bool girando = false;  // either rotation sensor on
    bool permitido1 = false;
    bool permitido2 = false;
};
VisaoCatraca InterpretarRelatorio(const RelatorioCatraca& relatorio);

// The three toggle buttons that drive the turnstile for a time.
struct BotoesCatraca {
    bool sentido1 = false;
    bool sentido2 = false;
    bool ambos = false;

    bool operator==(const BotoesCatraca&) const = default;
};

enum class TimerCatraca { Manter, Reiniciar, Parar };

// What one button event asks for: the commands in order, what to do with the
// release timer (interval 10 x the time, in ms) and the buttons afterwards.
struct PassosCatraca {
    std::vector<Acionamento> comandos;
    TimerCatraca timer = TimerCatraca::Manter;
    BotoesCatraca botoes;
};

enum class BotaoCatraca { Sentido1, Sentido2, Ambos };

// The user pressed a button down (abaixado) or released it; antes is the
// state before the click. tempo: the "por:" time in hundredths.
PassosCatraca ClicarBotaoCatraca(const BotoesCatraca& antes, BotaoCatraca botao, bool abaixado, std::uint16_t tempo);
// The release timer fired: every button up, nothing sent.
PassosCatraca ExpirarTimerCatraca();
// After a report: buttons of a direction no longer permitted come up.
BotoesCatraca BotoesAposRelatorio(const BotoesCatraca& antes, const VisaoCatraca& visao);

}  // namespace zeda
