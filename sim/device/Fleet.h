#pragma once

// The simulated devices of one process and the indexes the server needs:
// by (address, port) for unicast, by port for broadcasts. Owned and used by
// the one thread that runs the fleet.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sim/device/SimDevice.h"

namespace zeda::sim {

// Devices that take a new address (ConfigurarIP) are indexed under it at once.
class Fleet : private AddressRegistry {
public:
    Fleet(const Clock& clock, DeviceTiming timing = {});
    ~Fleet() override;
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    // Throws FleetError when a device already sits at that address and port.
    SimDevice& add(DeviceProfile profile);

    std::size_t size() const { return m_devices.size(); }
    SimDevice& at(std::size_t i) { return *m_devices[i]; }
    const SimDevice& at(std::size_t i) const { return *m_devices[i]; }

    SimDevice* find(Ipv4 ip, std::uint16_t port) const;
    // Every device with this address, whatever its port.
    std::vector<SimDevice*> withAddress(Ipv4 ip) const;
    // The ports the fleet listens on.
    std::vector<std::uint16_t> ports() const;

    // The devices a datagram sent to `to` reaches: the one at that address and
    // port; nobody at an address a device has left; otherwise, when the
    // address is no device's (a broadcast, or the host's own address), every
    // device on that port.
    std::span<SimDevice* const> recipients(const Endpoint& to) const;

private:
    bool addressFree(const SimDevice& device, Ipv4 ip) const override;
    void addressChanged(SimDevice& device, Ipv4 oldIp) override;

    static std::uint64_t keyOf(Ipv4 ip, std::uint16_t port) { return (static_cast<std::uint64_t>(ip) << 16) | port; }

    const Clock& m_clock;
    DeviceTiming m_timing;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::unordered_map<std::uint64_t, SimDevice*> m_byEndpoint;
    std::unordered_multiset<Ipv4> m_addresses;  // one entry per device
    std::unordered_set<Ipv4> m_vacated;         // left by a device that took a new address
    std::map<std::uint16_t, std::vector<SimDevice*>> m_byPort;
};

}  // namespace zeda::sim
