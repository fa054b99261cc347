// sound: plays a WAV file on a device's loudspeaker, serving the device's
// piece requests until it has been sent the end of the sound. The result
// names the sound's bytes and the pieces sent, repeats included.

#include <chrono>
#include <iostream>

#include "app/ArquivoSom.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "protocol/wire/ComandosAudio.h"

namespace zeda::cli {
namespace {

// How often the wait looks at Ctrl-C.
constexpr int WAIT_STEP_MS = 200;
// Without --seconds the device gets the sound's playing time and this much more.
constexpr int DEFAULT_MARGIN_SECONDS = 10;

int runSound(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto seconds = TakeOption(args, "--seconds");
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: sound ADDR FILE.wav [--seconds S]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string& file = args[1];
    const int limitSeconds = seconds ? ParseInt(*seconds, "seconds", 1, 86400) : 0;
    // A file that is no sound is refused before anything is sent.
    SomWav wav;
    try {
        wav = LerSomWav(file);
    } catch (const EArquivoSom& e) {
        throw UsageError(e.what());
    }
    const auto playing = static_cast<long long>(wav.Amostras.size() / AUDIO_TAXA);
    const auto limit = std::chrono::seconds(seconds ? limitSeconds : playing + 1 + DEFAULT_MARGIN_SECONDS);

    InstallStopHandler();
    auto c = Connect(opts, addr);
    c->EnviarSom(ByteSpan(wav.Amostras));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended && !StopRequested() && std::chrono::steady_clock::now() < deadline)
        ended = c->AguardarFimSom(WAIT_STEP_MS);
    const EstadoSom sent = c->EstadoAudio();
    if (!ended) {
        std::cerr << AddressText(addr) << ": "
                  << (StopRequested() ? std::string("cancelled")
                                      : "the device did not ask for the end of the sound within " +
                                            std::to_string(limit.count()) + " s")
                  << " (" << sent.BytesEnviados << " of " << sent.Tamanho << " bytes sent)\n";
        return 1;
    }
    if (opts.format == OutputFormat::Table) {
        std::cout << AddressText(addr) << ": " << file << " -> " << sent.Tamanho << " bytes, " << sent.PedacosEnviados
                  << " pieces sent (audio number " << sent.Numero << ")\n";
    } else {
        WriteRecords(
            std::cout, opts.format,
            {{TextField("address", "Endereço", AddressText(addr)), TextField("file", "Arquivo", file),
              NumberField("bytes", "Bytes", static_cast<long long>(sent.Tamanho)),
              NumberField("pieces", "Pedaços", sent.PedacosEnviados), NumberField("audio", "Áudio", sent.Numero)}});
    }
    return 0;
}

}  // namespace

void RegisterSoundCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"sound", "sound ADDR FILE.wav [--seconds S]",
                   "play a WAV file on the device (8-bit samples as they are, other depths by the high byte of "
                   "each 16-bit sample), serving its piece requests until it is sent the end; S seconds at most "
                   "(default: the sound's length + 10)",
                   runSound});
}

}  // namespace zeda::cli
