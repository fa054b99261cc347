#pragma once

// Errors of the session layer that callers tell apart from the other
// EComunicadorVTR1 failures.

#include <cstdint>
#include <string>

#include "protocol/wire/EComunicadorVTR1.h"

namespace zeda {

// A local UDP port could not be bound because another socket holds it (the
// windows show their "port in use" view for it).
class EPortaEmUso : public EComunicadorVTR1 {
public:
    EPortaEmUso(const std::string& message, std::uint16_t porta) : EComunicadorVTR1(message), m_porta(porta) {}
    std::uint16_t Porta() const { return m_porta; }

private:
    std::uint16_t m_porta;
};

// The system refused an operation that needs administrator rights (clearing
// the neighbour table).
class EPermissaoNegada : public EComunicadorVTR1 {
public:
    explicit EPermissaoNegada(const std::string& message) : EComunicadorVTR1(message) {}
};

}  // namespace zeda
