#pragma once

// A started connector facing one fake device whose answers the test sets per
// command (canned payloads, the model it reports, its status words), and a
// small builder for the byte layouts of requests and answers.

#include "Ambiente.h"
#include "protocol/TConectorVTR1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeda::teste {

// Builds a byte layout field by field (little-endian, as on the wire).
class Campos {
public:
    Campos& u8(std::uint8_t v);
    Campos& u16(std::uint16_t v);
    Campos& u32(std::uint32_t v);
    Campos& ip(const char* texto);
    Campos& zstr(std::string_view texto);  // bytes then 0
    Campos& raw(std::string_view texto);
    Campos& raw(ByteSpan bytes);
    Bytes b;
};

// The message of the EComunicadorVTR1 that `f` raises, or "(sem erro)".
std::string mensagemDe(const std::function<void()>& f);

class BancadaComandos {
public:
    BancadaComandos();
    ~BancadaComandos();

    // The default answers, after the test's canned payloads: identification
    // with `modelo`, status words from `status`, the rest as the fake device
    // answers by default.
    std::optional<RespostaFalsa> Responder(const ComandoRecebido& c);
    // What reached the device for (formato, codigo), opened; the last one.
    ComandoRecebido Ultimo(int formato, int codigo) const;
    std::size_t Contar(int formato, int codigo) const;
    // Clears the caches.
    void Reiniciar();

    AmbienteRede amb;
    std::unique_ptr<DispositivoFalso> dispositivo;
    std::unique_ptr<TConectorVTR1> conector;
    std::map<std::pair<int, int>, Bytes> cargas;
    std::map<std::uint16_t, std::uint16_t> status;
    std::uint16_t modelo = 1;
};

// Whether the opened parameters are `esperado` followed only by the cipher's
// zero padding.
::testing::AssertionResult ParametrosIguais(const Bytes& recebidos, const Bytes& esperado);

}  // namespace zeda::teste
