// The fleet's audio port: one wildcard socket; IP_PKTINFO tells which
// device a sound command was sent to. The device's piece requests leave from
// its command port, through its faults, like everything else it sends.

#include <algorithm>

#include "sim/device/FleetServer.h"

namespace zeda::sim {

namespace {
// Datagrams read before timers and other sockets get a turn.
constexpr int kAudioBatch = 256;
}  // namespace

void FleetServer::receiveAudio()
{
    for (int n = 0; n < kAudioBatch; ++n) {
        Endpoint from;
        Ipv4 destination = 0;
        const std::optional<ByteSpan> data = readDatagram(m_audio.get(), from, destination);
        if (!data) return;
        ++m_stats.audioReceived;
        // Sounds are sent to one device: a broadcast reaches nobody.
        for (SimDevice* device : m_fleet.withAddress(destination)) {
            const FaultSettings& faults = device->profile().faults;
            if (faults.silent) continue;
            if (m_random.percent(faults.dropPercent)) {
                ++m_stats.dropped;
                continue;
            }
            for (const Datagram& d : device->receiveAudio(*data, from))
                schedule(*device, d, 0);
            if (const auto due = device->nextDeadlineMs()) m_nextDevicePollMs = std::min(m_nextDevicePollMs, *due);
        }
    }
}

}  // namespace zeda::sim
