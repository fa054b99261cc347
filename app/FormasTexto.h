#pragma once

// Text forms of device addresses ("192.168.0.50" or "192.168.0.50:6000") and
// MAC addresses ("00:0a:0b:0c:0d:0e") used by the windows, the settings and
// the per-device configuration file.
//
// Pure functions: any thread.

#include "protocol/wire/Codec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zeda {

struct EnderecoPorta {
    std::string IP;  // the text before the first ":", as given
    std::uint16_t Porta = PORTA_COMANDOS;
    bool Valido = false;  // IP is a dotted IPv4 address and the port was good
};

// A UDP port written as decimal digits only, 0 to 65535.
bool LerPorta(std::string_view texto, std::uint16_t& porta);

// "ip" gives port 5546; "ip:port" needs a decimal port from 0 to 65535,
// otherwise the port is 5546 and the result is invalid.
EnderecoPorta LerEnderecoPorta(std::string_view texto);

// The IP alone for port 5546, else "ip:port".
std::string FormatarEnderecoPorta(std::string_view ip, std::uint16_t porta);

// Six lower-case hexadecimal pairs joined by ":".
std::string FormatarMAC(const Mac& mac);

// Reads the pairs at offsets 0, 3, 6, 9, 12 and 15 whatever the separators
// are; a pair that is missing or not hexadecimal gives 0. A pair cut short by
// the end of the text is read from the digit that is there.
Mac LerMAC(std::string_view texto);

}  // namespace zeda
