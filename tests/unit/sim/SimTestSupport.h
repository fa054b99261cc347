#pragma once

// Console-side helpers for driving a simulated device with byte vectors: build
// commands with TComandoVTR1, seal them as the console does, open answers as
// the console does.

#include <memory>
#include <string>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/Control.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim::testing {

inline Ipv4 ip(const char* text)
{
    Ipv4 v = 0;
    TextoParaIP(text, v);
    return v;
}

// Drops what control commands make a device send.
struct NullSink : DatagramSink {
    void send(SimDevice&, Datagram) override {}
};

// Where the tests' console sits.
inline const Endpoint kConsole{ip("10.1.0.50"), 5546};

// Serialises and, for the secured formats, seals with the given key.
inline Bytes wire(const TComandoVTR1& cmd, const Chave& key = CHAVE_PADRAO)
{
    Bytes b = cmd.Serializar();
    if (cmd.Formato >= 3 && cmd.Formato <= 9) {
        TDateFormatBuilder k{ByteSpan(key)};
        Selar(b, k);
    }
    return b;
}

// Opens (when secured) and parses an answer as the console does.
inline std::unique_ptr<TRespostaVTR1> open(Bytes b, const Chave& key = CHAVE_PADRAO)
{
    if (b.size() >= 2 && LerU16LE(b.data()) == PACOTE_SEGURO) {
        TDateFormatBuilder k{ByteSpan(key)};
        AbrirDatagrama(b, k);
    }
    return std::make_unique<TRespostaVTR1>(std::move(b), "sim");
}

inline TComandoVTR1 sync(std::uint64_t id, std::uint64_t packet, std::uint64_t command)
{
    TComandoVTR1 c(1, 3);
    c.Pacote = id;
    c.AdicionarInt64(packet);
    c.AdicionarInt64(command);
    return c;
}

inline TComandoVTR1 probe(const NumSerie& serial, std::uint64_t id = 0)
{
    TComandoVTR1 c(3, 4);
    c.Pacote = id;
    c.AdicionarBytes(serial);
    return c;
}

inline TComandoVTR1 sequenced(int code, std::uint64_t packet, std::uint64_t command)
{
    TComandoVTR1 c(code, 5);
    c.Pacote = packet;
    c.Sequencia = command;
    return c;
}

// A console that numbers its sequenced commands upwards (the device accepts
// any numbers above its own, also right after a restart) and opens the
// answers with its key. run() gives nothing when the device did not answer.
class TestConsole {
public:
    explicit TestConsole(SimDevice& device, Endpoint self = {ip("10.1.0.50"), 5546}) : m_device(device), m_self(self) {}

    std::unique_ptr<TRespostaVTR1> run(TComandoVTR1 c)
    {
        c.Pacote = ++m_packet;
        c.Sequencia = ++m_command;
        const std::vector<Datagram> out = m_device.receive(wire(c, key), m_self);
        if (out.size() != 1) return nullptr;
        return open(out[0].data, key);
    }

    Chave key = CHAVE_PADRAO;

private:
    SimDevice& m_device;
    Endpoint m_self;
    std::uint64_t m_packet = 1000;
    std::uint64_t m_command = 1000;
};

}  // namespace zeda::sim::testing
