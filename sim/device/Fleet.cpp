/*
 * Owns the devices and finds the ones a datagram reaches, through tables by endpoint, by address
 * and by port. Only add and addressChanged modify these tables, and both must keep them in step
 * with the device profiles.
 */
#include "sim/device/Fleet.h"

#include "sim/device/FleetSpec.h"

namespace zeda::sim {

Fleet::Fleet(const Clock& clock, DeviceTiming timing) : m_clock(clock), m_timing(timing)
{
}

Fleet::~Fleet() = default;

SimDevice& Fleet::add(DeviceProfile profile)
{
    const std::uint64_t key = keyOf(profile.ip, profile.port);
    // Tested before anything is created, so a refused device leaves the tables as they were.
    if (m_byEndpoint.count(key)) {
        throw FleetError("two devices at " + IPParaTexto(profile.ip) + ":" + std::to_string(profile.port));
    }
    auto device = std::make_unique<SimDevice>(std::move(profile), m_clock, m_timing);
    SimDevice* raw = device.get();
    m_devices.push_back(std::move(device));
    m_byEndpoint.emplace(key, raw);
    m_addresses.insert(raw->profile().ip);
    m_byPort[raw->profile().port].push_back(raw);
    raw->setRegistry(this);
    return *raw;
}

bool Fleet::addressFree(const SimDevice& device, Ipv4 ip) const
{
    const SimDevice* holder = find(ip, device.profile().port);
    return holder == nullptr || holder == &device;
}

// Runs after the profile holds the new address, which is read from the device; only the old one is
// passed in.
void Fleet::addressChanged(SimDevice& device, Ipv4 oldIp)
{
    const std::uint16_t port = device.profile().port;
    m_byEndpoint.erase(keyOf(oldIp, port));
    m_byEndpoint.emplace(keyOf(device.profile().ip, port), &device);
    const auto old = m_addresses.find(oldIp);
    // Erasing through the iterator removes one entry. Erasing by value would also drop other
    // devices that share the address on other ports.
    if (old != m_addresses.end()) m_addresses.erase(old);
    m_addresses.insert(device.profile().ip);
    // A device that moved is no longer reachable at its old address, as on a real network.
    if (!m_addresses.count(oldIp)) m_vacated.insert(oldIp);
    m_vacated.erase(device.profile().ip);
}

SimDevice* Fleet::find(Ipv4 ip, std::uint16_t port) const
{
    const auto it = m_byEndpoint.find(keyOf(ip, port));
    return it == m_byEndpoint.end() ? nullptr : it->second;
}

std::vector<SimDevice*> Fleet::withAddress(Ipv4 ip) const
{
    std::vector<SimDevice*> out;
    for (const auto& d : m_devices) {
        if (d->profile().ip == ip) out.push_back(d.get());
    }
    return out;
}

std::vector<std::uint16_t> Fleet::ports() const
{
    std::vector<std::uint16_t> out;
    for (const auto& entry : m_byPort)
        out.push_back(entry.first);
    return out;
}

// The span points into the tables, so a later add or address change can invalidate it.
std::span<SimDevice* const> Fleet::recipients(const Endpoint& to) const
{
    // A device's address is never treated as a broadcast, even if no device there uses this port.
    if (m_addresses.count(to.ip)) {
        const auto it = m_byEndpoint.find(keyOf(to.ip, to.port));
        if (it == m_byEndpoint.end()) return {};
        return std::span<SimDevice* const>(&it->second, 1);
    }
    if (m_vacated.count(to.ip)) return {};
    const auto it = m_byPort.find(to.port);
    if (it == m_byPort.end()) return {};
    return it->second;
}

}  // namespace zeda::sim
