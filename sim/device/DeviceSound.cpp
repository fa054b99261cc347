// The device's audio port: the console's sound commands in, piece requests
// out to where the sound came from.

#include "sim/device/SimDevice.h"

namespace zeda::sim {

namespace {
// Trailing noise of a request, as the devices add it.
constexpr std::size_t kRequestNoise = 5;
}  // namespace

std::vector<Datagram> SimDevice::receiveAudio(ByteSpan data, const Endpoint& from)
{
    std::vector<Datagram> out;
    ++m_counters.received;
    std::optional<ComandoAudio> command;
    if (m_profile.mode == DeviceMode::Application) command = AbrirComandoAudio(data, *m_key);
    if (!command) {
        ++m_counters.ignored;
        return out;
    }
    if (command->Subtipo == SUB_AUDIO_INICIO) m_soundConsole = from;
    std::vector<PieceRequest> requests;
    m_sound.receive(*command, m_clock.nowMs(), requests);
    sendPieceRequests(requests, out);
    return out;
}

void SimDevice::sendPieceRequests(const std::vector<PieceRequest>& requests, std::vector<Datagram>& out)
{
    if (!m_soundConsole) return;
    for (const PieceRequest& r : requests)
        out.push_back({*m_soundConsole, PedidoAudio(m_random.next(), r.number, r.piece, *m_key, kRequestNoise)});
}

}  // namespace zeda::sim
