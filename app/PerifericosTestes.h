#pragma once

// What the tests window and zeda-cli say to the peripherals behind a device:
// the serial command's bytes, the card reader's command read from its fields,
// the PWM channels' values in decimal or hexadecimal, the permanent option
// that stores a channel, and the test that drives a channel's output.
//
// The parsing routines are pure (any thread) and throw EEntradaTestes with
// the message the user sees. TestarCanalPWM drives a connector and runs on
// the connector owner's thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "protocol/RegistrosComando.h"

namespace zeda {

class TConectorVTR1;

// A field that does not hold what it must; nothing was sent.
class EEntradaTestes : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A strict integer: decimal, or hexadecimal after "$"; otherwise
// "\"TEXT\" não é um número inteiro válido.". Outside minimo..maximo:
// "Valor deve estar entre MIN e MAX".
std::int64_t LerInteiroCampo(const std::string& texto, std::int64_t minimo, std::int64_t maximo);

// Serial commands.
inline constexpr char SERIAL_ACK = 0x06;
// The devices take 0x0F as the negative acknowledgement of their serial
// peripherals (not the ASCII NAK, 0x15).
inline constexpr char SERIAL_NAK = 0x0F;

// The card reader's commands, by the index of the chosen item.
enum class AcaoCartao { Cancelar, Ler, Nenhuma };

struct ComandoCartao {
    AcaoCartao Acao = AcaoCartao::Nenhuma;
    std::uint16_t Porta = 0;
    std::uint8_t Bloco = 0;
    std::uint32_t Cartao = 0;
    std::uint8_t TipoChave = 0;  // 0 A, 1 B
    ChaveMiFARE Chave{};
};

// The factory key of the cards, as the field starts.
inline constexpr const char* CHAVE_MIFARE_FABRICA = "FF FF FF FF FF FF";

// Six pairs of hexadecimal digits, each followed by one space but the last;
// what follows the sixth pair is not looked at. Nothing otherwise.
std::optional<ChaveMiFARE> LerChaveMiFARE(const std::string& texto);

// The fields of the card-reader group, read in the window's order: the port,
// the command (index of the chosen item, -1 for a typed text; 3 or above
// "Comando não suportado ainda"), the block (0..15), the card (hexadecimal),
// the key type ("A" or "B") and the key ("Chave inválida"). Index 2 (write)
// and -1 read every field and send nothing.
ComandoCartao LerComandoCartao(const std::string& porta, int indiceComando, const std::string& bloco,
                               const std::string& cartao, const std::string& tipoChave, const std::string& chave);
// Sends what the command asks for (nothing for AcaoCartao::Nenhuma).
void EnviarComandoCartao(TConectorVTR1& conector, const ComandoCartao& comando);

// PWM channels 0..3 drive output devices 5..8.
inline constexpr int CANAIS_PWM = 4;
inline constexpr std::uint8_t DispositivoPWM(int canal)
{
    return static_cast<std::uint8_t>(5 + canal);
}

// A value as the panel shows it: 4 upper-case hexadecimal digits or decimal.
std::string TextoValorPWM(std::uint16_t valor, bool hexa);
// A value as typed in that base; nothing for a text that is no number.
std::optional<std::int64_t> LerValorPWM(const std::string& texto, bool hexa);
// A value edit's text moved from one base to the other; empty when the text
// does not parse in the base it was shown in.
std::string TrocarBaseValorPWM(const std::string& texto, bool eraHexa);
// A value that must fit 0..65535: "Valor inválido" or
// "Valor deve estar entre 0 e 65535".
std::uint16_t LerValorPWMValidado(const std::string& texto, bool hexa);

// The permanent option that stores a channel: "PWMc" and
// "A,S,TA,TD" (values as 0x%.4x with hexa).
struct OpcaoPWM {
    std::string Nome;
    std::string Valor;
};
OpcaoPWM MontarOpcaoPWM(int canal, const ParametrosPWM& pwm, bool hexa);

// How long the test drives a channel's output, in hundredths of a second.
std::uint16_t DuracaoTestePWM(std::uint16_t tempoAtaque, std::uint16_t tempoDecaimento);

// Drives the channel's output for DuracaoTestePWM. For the two solenoids a
// turnstile function that is on (configuration 1, bits 8..11) is switched off
// first and `aguardar` is called once the output is driven; the function is
// switched back on when it returns, or throws. Returns whether the turnstile
// had to be switched off. Channels outside 0..3 do nothing.
bool TestarCanalPWM(TConectorVTR1& conector, int canal, std::uint16_t tempoAtaque, std::uint16_t tempoDecaimento,
                    const std::function<void()>& aguardar);

}  // namespace zeda
