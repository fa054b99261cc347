#pragma once

// Building the list of device profiles: from a fleet file (one device, or a
// run of devices, per line of key=value fields) and from generation flags
// (count, subnet, seed). Pure functions; any thread.

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/device/DeviceProfile.h"

namespace zeda::sim {

// A fleet description that cannot be used; the message names the line and field.
class FleetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a fleet file. Lines: blank, "# comment", "defaults key=value ..."
// (applies to the device lines after it) or "ip=A key=value ..." (see
// sim/README.md for the keys). Throws FleetError.
// Devices without port= get defaultPort.
std::vector<DeviceProfile> parseFleetFile(std::istream& in, std::uint16_t defaultPort = PORTA_COMANDOS);

// Applies one key=value field to a profile; used by the file reader and by
// the control command that changes a device at run time. Throws FleetError
// with the field in its message.
void applyField(DeviceProfile& profile, std::string_view key, std::string_view value);

struct Subnet {
    Ipv4 base = 0;  // network order
    int prefix = 0;
};
// "10.77.0.0/16"; throws FleetError.
Subnet parseSubnet(std::string_view text);

struct GenerateOptions {
    int count = 0;
    Subnet subnet;
    std::uint64_t seed = 1;
    std::uint16_t port = PORTA_COMANDOS;
    int bootLoaderPercent = 0;  // share of devices left in their boot loader
    int protectedPercent = 0;   // share of devices keyed from `password`
    std::string password = "senha";
};

// Devices at consecutive host addresses of the subnet from base + 2 (base + 1
// is left to the console or gateway), skipping addresses ending in .0 and
// .255 and those in `taken`; models, versions and hardware vary with the seed.
// Throws FleetError when the subnet is too small.
std::vector<DeviceProfile> generateFleet(const GenerateOptions& options, const std::vector<Ipv4>& taken = {});

// Integer fields: decimal, or hexadecimal after "0x" or "$".
bool parseNumber(std::string_view text, std::uint64_t& value);

}  // namespace zeda::sim
