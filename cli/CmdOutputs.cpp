// relay, outputs off, pulse, and pwm get and set.

#include <iostream>

#include "app/PainelDispositivos.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"

namespace zeda::cli {
namespace {

// Every argument is checked before Connect, so a mistyped command throws a UsageError without
// opening a connection. The three actions differ only in the values handed to Acionar at the end:
// the switch state, the first time and the number of cycles.
int runRelay(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() < 3) throw UsageError("usage: relay ADDR DEVICE on|off|pulse HUNDREDTHS");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // The devices drive outputs 1 to 16 (LEDs, backlight, buzzer, relays).
    const auto device = static_cast<std::uint8_t>(ParseNumber(args[1], "output number", 1, 16));
    const std::string& action = args[2];
    // These starting values are already those of "on", which is why its branch below is empty.
    // Changing one of them changes what "on" sends.
    bool on = true;
    std::uint16_t time = 0;
    std::uint16_t cycles = 1;
    if (action == "on" && args.size() == 3) {
        // Both times 0: the output stays on until it is switched off.
    } else if (action == "off" && args.size() == 3) {
        on = false;
        // Off differs from on in two values, the state and the cycle count: on sends true with 1
        // cycle, off sends false with 0.
        cycles = 0;
    } else if (action == "pulse" && args.size() == 4) {
        // The range starts at 1 because a time of 0 with one cycle is what "on" sends, which would
        // leave the output on. For example "relay ADDR 3 pulse 50" ends in Acionar(3, true, 50, 0,
        // 1), half a second on.
        time = static_cast<std::uint16_t>(ParseNumber(args[3], "pulse length (hundredths of a second)", 1, 65535));
    } else {
        // Reached for an unknown action and also for a known one with the wrong number of
        // arguments, such as "on 50" or "pulse" without a length.
        throw UsageError("usage: relay ADDR DEVICE on|off|pulse HUNDREDTHS");
    }
    auto c = Connect(opts, addr);
    SynchroniseBefore(opts, *c, 5, 7);
    c->Acionar(device, on, time, 0, cycles);
    return 0;
}

// The switch-everything-off of the tests window: outputs 1..8 off, then the
// display messages cleared.
int runOutputsOff(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: outputs off ADDR...");
    // The whole address list is parsed before ForEachDevice starts, so one malformed address stops
    // the command before a device is switched.
    return ForEachDevice(
        opts, ParseDeviceAddresses(args),
        [&](TConectorVTR1& c, const DeviceAddress& addr) {
            // The line below is written only once this call has returned. If it throws, no success
            // message appears for that device.
            DesligarSaidas(c);
            std::cout << AddressText(addr) << ": "
                      << Tr("saídas 1 a 8 desligadas e mensagens apagadas", "outputs 1 to 8 off and messages cleared")
                      << "\n";
        },
        true);
}

// A pulse train on any output number: TIME1 hundredths in the start state,
// TIME2 in the other, CYCLES times, then off.
int runPulse(const GlobalOptions& opts, std::vector<std::string>& args)
{
    // The options are taken out of args first, so that the count below sees only ADDR and DEVICE,
    // wherever the options stood on the line.
    const auto time1 = TakeOption(args, "--time1");
    const auto time2 = TakeOption(args, "--time2");
    const auto cycles = TakeOption(args, "--cycles");
    const bool startOff = TakeSwitch(args, "--start-off");
    // Has to follow the four calls above: run earlier, it would meet the options of this command
    // while they are still in args.
    RejectUnknownOptions(args);
    if (args.size() != 2) {
        throw UsageError(
            "usage: pulse ADDR DEVICE [--time1 HUNDREDTHS] [--time2 HUNDREDTHS] [--cycles N] [--start-off]");
    }
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    Acionamento a;
    // Accepts the full range of a byte, unlike relay, which stops at 16. The check keeps the cast
    // from cutting a larger number short.
    a.dispositivo = static_cast<std::uint8_t>(ParseNumber(args[1], "output number", 0, 255));
    a.ligar = !startOff;
    // Without the option the time is 100 hundredths, one second. Zero is accepted here, while a
    // relay pulse must last at least 1.
    a.tempo1 =
        static_cast<std::uint16_t>(time1 ? ParseNumber(*time1, "time 1 (hundredths of a second)", 0, 65535) : 100);
    a.tempo2 =
        static_cast<std::uint16_t>(time2 ? ParseNumber(*time2, "time 2 (hundredths of a second)", 0, 65535) : 100);
    // For example "--time1 50 --cycles 4" gives half a second on and the default second off, four
    // times: 6 seconds in all.
    a.ciclos = static_cast<std::uint16_t>(cycles ? ParseNumber(*cycles, "cycles", 0, 65535) : 1);
    auto c = Connect(opts, addr);
    SynchroniseBefore(opts, *c, 5, 7);
    Enviar(*c, a);
    return 0;
}

// Shared by pwm get and pwm set so that both accept the same channels. The range is checked before
// the narrowing cast, which therefore loses nothing.
std::uint16_t channelOf(const std::string& text)
{
    return static_cast<std::uint16_t>(ParseNumber(text, "PWM channel", 0, 3));
}

int runPwmGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: pwm get ADDR CHANNEL");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::uint16_t channel = channelOf(args[1]);
    // The object returned by Connect is a temporary of this statement. The parameters are held by
    // value in p, so they can be written out after it is gone.
    const ParametrosPWM p = Connect(opts, addr)->LerPWM(channel);
    WriteRecords(std::cout, opts.format,
                 {{NumberField("channel", "Canal", channel), NumberField("attack", "Ataque", p.ValorAtaque),
                   NumberField("sustain", "Sustentação", p.ValorSustentacao),
                   NumberField("attack_ms", "Tempo ataque (ms)", p.TempoAtaque),
                   NumberField("decay_ms", "Tempo decaimento (ms)", p.TempoDecaimento)}});
    return 0;
}

// There is no partial change: all four profile values must be given. To alter just one, read the
// others with pwm get first and pass them back in the same order.
int runPwmSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 6) throw UsageError("usage: pwm set ADDR CHANNEL ATTACK SUSTAIN ATTACK_MS DECAY_MS");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::uint16_t channel = channelOf(args[1]);
    ParametrosPWM p;
    p.ValorAtaque = static_cast<std::uint16_t>(ParseNumber(args[2], "attack value", 0, 65535));
    p.ValorSustentacao = static_cast<std::uint16_t>(ParseNumber(args[3], "sustain value", 0, 65535));
    p.TempoAtaque = static_cast<std::uint16_t>(ParseNumber(args[4], "attack time (ms)", 0, 65535));
    p.TempoDecaimento = static_cast<std::uint16_t>(ParseNumber(args[5], "decay time (ms)", 0, 65535));
    // Runs only after the channel and the four values have passed their checks, so a bad last
    // argument does not leave a half-applied profile.
    Connect(opts, addr)->AlterarPWM(channel, p);
    return 0;
}

}  // namespace

// Appends to the list and leaves what is already in it. Each usage text is repeated in the
// UsageError of its handler, so a change of syntax has to be made in both places. The words of a
// two-word name such as "pwm get" are not in args: the handlers find ADDR at args[0].
void RegisterOutputCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"relay", "relay ADDR DEVICE on|off|pulse HUNDREDTHS",
                   Tr("liga ou desliga uma saída (1..16), ou dá a ela um pulso de HUNDREDTHS centésimos de segundo",
                      "switch an output (1..16) on or off, or give it one pulse of HUNDREDTHS of a second"),
                   runRelay});
    out.push_back({"outputs off", "outputs off ADDR...",
                   Tr("desliga as saídas 1 a 8 e apaga as mensagens do display",
                      "switch outputs 1 to 8 off and clear the display messages"),
                   runOutputsOff});
    out.push_back({"pulse", "pulse ADDR DEVICE [--time1 H] [--time2 H] [--cycles N] [--start-off]",
                   Tr("trem de pulsos numa saída: H centésimos ligada (padrão 100), H desligada (100), N ciclos (1); "
                      "--start-off começa desligada",
                      "pulse train on an output: on for H hundredths (default 100), off for H (100), N cycles (1); "
                      "--start-off starts off"),
                   runPulse});
    out.push_back({"pwm get", "pwm get ADDR CHANNEL",
                   Tr("lê um canal PWM (0 solenoide 1, 1 solenoide 2, 2 dispositivo 7, 3 dispositivo 8)",
                      "read a PWM channel (0 solenoid 1, 1 solenoid 2, 2 device 7, 3 device 8)"),
                   runPwmGet});
    out.push_back(
        {"pwm set", "pwm set ADDR CHANNEL ATTACK SUSTAIN ATTACK_MS DECAY_MS",
         Tr("altera um canal PWM até o equipamento reiniciar", "change a PWM channel until the device restarts"),
         runPwmSet});
}

}  // namespace zeda::cli
