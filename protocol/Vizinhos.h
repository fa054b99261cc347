#pragma once

// The kernel's IPv4 neighbour (ARP) table: resolving a device's MAC address
// and clearing the table. Reentrant; any thread. Each call opens its own
// rtnetlink socket.

#include "protocol/wire/Codec.h"

namespace zeda {

// The MAC address of a neighbour. When the table has no usable entry, a small
// UDP datagram to the address's discard port makes the kernel resolve it and
// the table is read again for a short while. All zeros when it stays
// unresolved (or the address is not on a local network).
Mac ResolverMacVizinho(Ipv4 endereco);

// Deletes every dynamic IPv4 entry of every interface. Throws EPermissaoNegada
// when the process lacks the right to do so, EComunicadorVTR1 for other
// failures.
void LimparTabelaVizinhos();

}  // namespace zeda
