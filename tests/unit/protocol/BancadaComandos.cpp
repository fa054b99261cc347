/*
 * Puts one fake device and one started connector on the in-memory network, so that a test sets an
 * answer, calls the connector and then looks at what the device got. The device passes its
 * commands to Responder, which reads the test's public maps on each call, so answers can change
 * between commands. Campos builds the bytes of canned payloads and expected parameters.
 */
#include "BancadaComandos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace zeda::teste {

Campos& Campos::u8(std::uint8_t v)
{
    b.push_back(v);
    return *this;
}

Campos& Campos::u16(std::uint16_t v)
{
    // Low byte first: 0x1234 becomes 34 12, and u32 orders its two halves the same way.
    return u8(static_cast<std::uint8_t>(v & 0xFF)).u8(static_cast<std::uint8_t>(v >> 8));
}

Campos& Campos::u32(std::uint32_t v)
{
    return u16(static_cast<std::uint16_t>(v & 0xFFFF)).u16(static_cast<std::uint16_t>(v >> 16));
}

Campos& Campos::ip(const char* texto)
{
    Ipv4 endereco = 0;
    TextoParaIP(texto, endereco);
    // First octet first, whatever the host's byte order.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&endereco);
    return raw(ByteSpan(p, 4));
}

Campos& Campos::zstr(std::string_view texto)
{
    return raw(texto).u8(0);
}

Campos& Campos::raw(std::string_view texto)
{
    b.insert(b.end(), texto.begin(), texto.end());
    return *this;
}

Campos& Campos::raw(ByteSpan bytes)
{
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}

std::string mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EComunicadorVTR1& e) {
        return e.what();
    }
    return "(sem erro)";
}

::testing::AssertionResult ParametrosIguais(const Bytes& recebidos, const Bytes& esperado)
{
    auto hex = [](const Bytes& bs) {
        std::ostringstream s;
        for (const std::uint8_t v : bs)
            s << std::hex << static_cast<int>(v) << ' ';
        return s.str();
    };
    const bool prefixo =
        recebidos.size() >= esperado.size() && std::equal(esperado.begin(), esperado.end(), recebidos.begin());
    // Evaluated only when the prefix matched, because the start offset would lie past the end of a
    // shorter `recebidos`. With 01 02 expected, 01 02 00 00 passes and 01 02 00 03 fails.
    const bool resto = prefixo && std::all_of(recebidos.begin() + static_cast<std::ptrdiff_t>(esperado.size()),
                                              recebidos.end(), [](std::uint8_t v) { return v == 0; });
    if (prefixo && resto) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "recebido [" << hex(recebidos) << "], esperado [" << hex(esperado) << "]";
}

BancadaComandos::BancadaComandos()
{
    dispositivo = std::make_unique<DispositivoFalso>(amb.rede, "10.1.0.20");
    dispositivo->DefinirPolitica([this](const ComandoRecebido& c) { return Responder(c); });
    conector = std::make_unique<TConectorVTR1>("10.1.0.20");
    conector->DefinirEsvaziarFila(false);
    conector->Iniciar();
}

BancadaComandos::~BancadaComandos()
{
    // Both go before the members are destroyed: the device's policy reads `cargas` and `status`,
    // which are declared later and would otherwise be gone first.
    conector.reset();
    dispositivo.reset();
}

namespace {

RespostaFalsa comCarga(Bytes carga)
{
    RespostaFalsa r;
    r.Carga = std::move(carga);
    return r;
}

}  // namespace

std::optional<RespostaFalsa> BancadaComandos::Responder(const ComandoRecebido& c)
{
    const auto canned = cargas.find({c.Formato, c.Codigo});
    // Looked up first, so a canned payload wins even over identification and status.
    if (canned != cargas.end()) return comCarga(canned->second);
    if (c.Formato == 1 && c.Codigo == 3) return comCarga(CargaIdentificacao(dispositivo->Serie, modelo));
    if (c.Formato == 5 && c.Codigo == 15 && c.Parametros.size() >= 2) {
        const std::uint16_t numero = LerU16LE(c.Parametros.data());
        // A number the test never set reads as 0, since operator[] inserts a zero entry.
        return comCarga(Campos().u16(status[numero]).b);
    }
    return dispositivo->RespostaPadrao(c);
}

ComandoRecebido BancadaComandos::Ultimo(int formato, int codigo) const
{
    const std::vector<ComandoRecebido> recebidos = dispositivo->Recebidos(formato, codigo);
    if (recebidos.empty()) throw std::runtime_error("nothing received for that command");
    return recebidos.back();
}

std::size_t BancadaComandos::Contar(int formato, int codigo) const
{
    return dispositivo->Recebidos(formato, codigo).size();
}

void BancadaComandos::Reiniciar()
{
    conector->Finalizar();
    conector->Iniciar();
}

}  // namespace zeda::teste
