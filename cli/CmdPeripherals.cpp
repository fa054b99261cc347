// serial, mifare and pwm test: the peripherals behind a device, as the tests
// window drives them: bytes out of one of its serial ports, a block read (or
// its cancel) on its contactless card reader, and a PWM channel's output
// driven once with the turnstile kept off while a solenoid is tested.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>

#include "app/PerifericosTestes.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// The port of the card reader the window starts with.
constexpr const char* MIFARE_DEFAULT_PORT = "2";

// Bytes written in hexadecimal, one argument or many ("4E 0D0A" is 4E 0D 0A).
std::string bytesOf(const std::vector<std::string>& args)
{
    std::string bytes;
    for (const std::string& arg : args) {
        // The cast to unsigned char is required: isxdigit is undefined for negative values, which
        // a plain char can hold for accented letters. For an empty argument all_of is true, hence
        // the separate test for it below.
        const bool hex =
            std::all_of(arg.begin(), arg.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        // Each argument must hold whole pairs on its own. Digits are not joined across arguments,
        // so "4 E" is refused although "4E" is fine.
        if (arg.empty() || arg.size() % 2 != 0 || !hex)
            throw UsageError(Format(Tr("\"%s\" não são bytes em hexadecimal (pares de dígitos)",
                                       "\"%s\" is not bytes in hexadecimal (pairs of digits)"),
                                    {arg}));
        // Two digits make one byte: "4E" becomes 78. As the digits were checked above, stoi cannot
        // fail here.
        for (std::size_t i = 0; i < arg.size(); i += 2)
            bytes += static_cast<char>(std::stoi(arg.substr(i, 2), nullptr, 16));
    }
    // The search runs on the converted bytes, not on the digits. "1001" has two zeros side by side
    // but gives 10 and 01, and passes, while "1000" gives a 00 and is refused.
    if (bytes.find('\0') != std::string::npos)
        throw UsageError(
            Tr("o byte 00 não pode ser enviado pela serial", "the byte 00 cannot be sent out of a serial port"));
    return bytes;
}

int runSerial(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() < 3) throw UsageError("usage: serial ADDR PORT HEX...");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const auto port = static_cast<std::uint16_t>(ParseNumber(args[1], "serial port", 0, 65535));
    // Everything after PORT is data, so the bytes may be split over as many arguments as is
    // convenient. They are converted before Connect, and a bad one stops the command before
    // anything is sent.
    const std::string bytes = bytesOf(std::vector<std::string>(args.begin() + 2, args.end()));
    auto c = Connect(opts, addr);
    SynchroniseBefore(opts, *c, 5, 20);
    c->EnviarComandoSerial(port, bytes);
    // Table output gets a sentence in the user's language, the other formats a record with the
    // same three values. The count is of bytes, not arguments: "4E 0D0A" reports 3.
    if (opts.format == OutputFormat::Table)
        std::cout << Format(Tr("%s: %d bytes enviados pela serial %d", "%s: %d bytes sent out of serial port %d"),
                            {AddressText(addr), static_cast<int>(bytes.size()), static_cast<int>(port)})
                  << "\n";
    else
        WriteRecords(std::cout, opts.format,
                     {{TextField("address", "Endereço", AddressText(addr)), NumberField("port", "Serial", port),
                       NumberField("bytes", "Bytes", static_cast<long long>(bytes.size()))}});
    return 0;
}

// A key as 12 hexadecimal digits or as the window writes it ("FF FF FF FF FF FF").
std::string keyText(const std::string& text)
{
    // Only the length decides. A text already written with spaces has 17 characters and passes
    // through, as does one of a wrong length, so that LerComandoCartao can judge it.
    if (text.size() != 12) return text;
    std::string spaced;
    // The space goes before each pair but the first: "A1B2C3D4E5F6" becomes "A1 B2 C3 D4 E5 F6".
    for (std::size_t i = 0; i < 12; i += 2)
        spaced += (i ? " " : "") + text.substr(i, 2);
    return spaced;
}

// Serves both read and cancel. The arguments are reduced to the fields of the tests window,
// LerComandoCartao turns these into a command, and only a command it accepts leads to a
// connection.
int runMifare(const GlobalOptions& opts, std::vector<std::string>& args)
{
    // The options are taken out before the arguments are counted, because the counts below are
    // what tells the forms apart.
    const std::string port = TakeOption(args, "--reader-port").value_or(MIFARE_DEFAULT_PORT);
    const std::string card = TakeOption(args, "--card").value_or("0");
    std::string keyType = TakeOption(args, "--key-type").value_or("A");
    RejectUnknownOptions(args);
    const char* usage = "usage: mifare ADDR read BLOCK [KEY] [--key-type A|B] [--card HEX] [--reader-port N] | "
                        "mifare ADDR cancel [--reader-port N]";
    if (args.size() < 2) throw UsageError(usage);
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // Lets "--key-type b" through as B. The lambda takes an unsigned char because toupper, like
    // isxdigit, is undefined for negative values.
    std::transform(keyType.begin(), keyType.end(), keyType.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    if (keyType != "A" && keyType != "B") throw UsageError(Tr("o tipo de chave é A ou B", "the key type is A or B"));
    // Index 0 means cancel and 1 means read. A cancel keeps these starting values, so it goes
    // through the same conversion with block 0 and the factory key.
    int index = 0;
    int block = 0;
    std::string key = CHAVE_MIFARE_FABRICA;
    // Three arguments read with the factory key, four with the key given: "ADDR read 4" leaves key
    // as it was set above.
    if (args[1] == "read" && (args.size() == 3 || args.size() == 4)) {
        index = 1;
        block = ParseNumber(args[2], "block", 0, 15);
        if (args.size() == 4) key = keyText(args[3]);
    } else if (args[1] != "cancel" || args.size() != 2) {
        throw UsageError(usage);
    }
    // Eight hexadecimal digits are 32 bits, the most that is accepted. The default "0" passes this
    // check like a number typed by the user.
    const bool hexCard = !card.empty() && card.size() <= 8 && std::all_of(card.begin(), card.end(), [](char ch) {
        return std::isxdigit(static_cast<unsigned char>(ch));
    });
    if (!hexCard)
        throw UsageError(Format(Tr("\"%s\" não é um número de cartão em hexadecimal (até 8 dígitos)",
                                   "\"%s\" is not a card number in hexadecimal (up to 8 digits)"),
                                {card}));
    const int portNumber = ParseNumber(port, "serial port", 0, 65535);
    ComandoCartao command;
    try {
        // The port and block go in as text because that is the form LerComandoCartao takes. Both
        // were parsed to numbers first, so it receives plain decimal digits within range.
        command = LerComandoCartao(std::to_string(portNumber), index, std::to_string(block), card, keyType, key);
    } catch (const EEntradaTestes& e) {
        // Only the key is left to refuse here.
        throw UsageError(Translated(e.what()));
    }
    auto c = Connect(opts, addr);
    SynchroniseBefore(opts, *c, 5, 21);
    EnviarComandoCartao(*c, command);
    // The port and block reported are those of the finished command, not of the arguments, so the
    // output shows what was really sent.
    if (opts.format == OutputFormat::Table) {
        std::cout << (index == 1 ? Format(Tr("%s: leitura do bloco %d pedida ao leitor da serial %d",
                                             "%s: read of block %d asked of the reader on serial port %d"),
                                          {AddressText(addr), static_cast<int>(command.Bloco),
                                           static_cast<int>(command.Porta)})
                                 : Format(Tr("%s: leitura cancelada no leitor da serial %d",
                                             "%s: read cancelled on the reader on serial port %d"),
                                          {AddressText(addr), static_cast<int>(command.Porta)}))
                  << "\n";
    } else {
        WriteRecords(std::cout, opts.format,
                     {{TextField("address", "Endereço", AddressText(addr)),
                       TextField("command", "Comando", index == 1 ? "read" : "cancel"),
                       NumberField("port", "Serial", command.Porta), NumberField("block", "Bloco", command.Bloco)}});
    }
    return 0;
}

int runPwmTest(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: pwm test ADDR CHANNEL");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // The upper limit follows CANAIS_PWM, so with 4 channels the last valid number would be 3.
    const int channel = ParseNumber(args[1], "PWM channel", 0, CANAIS_PWM - 1);
    // Installed before the output is driven, because the wait inside the test relies on it: a stop
    // request should end the sleep early and let TestarCanalPWM go on to its end.
    InstallStopHandler();
    auto c = Connect(opts, addr);
    // The test lasts what the channel's own profile needs, plus two seconds.
    const ParametrosPWM pwm = c->LerPWM(static_cast<std::uint16_t>(channel));
    // The length is in hundredths of a second, so the callback below multiplies it by 10 for
    // milliseconds: 250 becomes a wait of 2500 ms. The product is computed as an int and cannot
    // overflow.
    const std::uint16_t length = DuracaoTestePWM(pwm.TempoAtaque, pwm.TempoDecaimento);
    // The window holds the turnstile off until the user closes its message;
    // here the turnstile comes back once the output has been driven.
    const bool turnstileOff = TestarCanalPWM(*c, channel, pwm.TempoAtaque, pwm.TempoDecaimento,
                                             [&] { SleepUnlessStopped(std::chrono::milliseconds(length * 10)); });
    if (opts.format == OutputFormat::Table) {
        // The number shown is the output, not the channel: by the help text below it is 5 +
        // channel, so channel 2 is output 7.
        std::cout << Format(Tr("%s: saída %d acionada por %d centésimos", "%s: output %d driven for %d hundredths"),
                            {AddressText(addr), static_cast<int>(DispositivoPWM(channel)), static_cast<int>(length)});
        // The note is added only when TestarCanalPWM says it had switched the turnstile off. The
        // record form carries the same fact as turnstile_paused.
        if (turnstileOff)
            std::cout << Tr(" (catraca desligada durante o teste e religada)",
                            " (turnstile switched off during the test and back on)");
        std::cout << "\n";
    } else {
        WriteRecords(
            std::cout, opts.format,
            {{TextField("address", "Endereço", AddressText(addr)), NumberField("channel", "Canal", channel),
              NumberField("output", "Saída", DispositivoPWM(channel)), NumberField("hundredths", "Centésimos", length),
              BoolField("turnstile_paused", "Catraca desligada", turnstileOff)}});
    }
    return 0;
}

}  // namespace

// The mifare entry covers two forms under one name because runMifare itself tells read from
// cancel. "pwm test" is registered here, apart from pwm get and pwm set, which
// RegisterOutputCommands adds.
void RegisterPeripheralCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"serial", "serial ADDR PORT HEX...",
                   Tr("envia bytes (em hexadecimal) por uma porta serial do equipamento; 06 é o ACK, 0F o NAK",
                      "send bytes (in hexadecimal) out of one of the device's serial ports; 06 is ACK, 0F NAK"),
                   runSerial});
    out.push_back(
        {"mifare",
         "mifare ADDR read BLOCK [KEY] [--key-type A|B] [--card HEX] [--reader-port N] | mifare ADDR cancel [--reader-port N]",
         Tr("pede ao leitor de cartões sem contato a leitura de um bloco (0..15; chave de fábrica por "
            "padrão, porta 2) ou cancela a leitura pendente",
            "ask the contactless card reader to read a block (0..15; factory key by default, port 2) or "
            "cancel the pending read"),
         runMifare});
    out.push_back({"pwm test", "pwm test ADDR CHANNEL",
                   Tr("aciona a saída de um canal PWM (5 + canal) pelo tempo do seu perfil mais 2 s; um solenoide "
                      "é testado com a catraca desligada, religada ao fim",
                      "drive a PWM channel's output (5 + channel) for its profile's time plus 2 s; a solenoid is "
                      "tested with the turnstile switched off and back on after"),
                   runPwmTest});
}

}  // namespace zeda::cli
