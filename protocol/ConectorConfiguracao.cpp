// The device's settings: numbered configurations, named options and the
// binary tables.

#include "protocol/TConectorVTR1.h"

#include "support/Format.h"

namespace zeda {

namespace {

// A length-prefixed text; its length byte cannot count past 255.
void adicionarTextoCurto(TComandoVTR1& cmd, std::string_view texto)
{
    // Checking before anything is appended keeps the cast below from wrapping: 256 would otherwise
    // be sent as a length of 0. The callers have not sent the command yet, so a refused text never
    // reaches the device.
    if (texto.size() > 255) {
        throw EComunicadorVTR1(Format("Texto longo demais para o comando (%d bytes, máximo 255).",
                                      {static_cast<unsigned long>(texto.size())}));
    }
    cmd.AdicionarByte(static_cast<std::uint8_t>(texto.size()));
    if (!texto.empty()) {
        cmd.AdicionarBytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size()));
    }
}

// The names whose values are byte lists rather than texts.
bool valorBruto(std::string_view nome)
{
    return nome == "*" || nome == "#";
}

}  // namespace

// The answer carries no value the caller needs, so Executar drops it; a timeout or a status other
// than OK still surfaces as an exception.
void TConectorVTR1::AlterarConfiguracao(std::uint16_t numero, std::uint16_t valor, std::uint16_t flags)
{
    ExigirIniciado();
    ComandoPtr cmd = NovoComando(11);
    cmd->AdicionarWord(numero);
    cmd->AdicionarWord(valor);
    cmd->AdicionarWord(flags);
    Executar(std::move(cmd));
}

ValorConfiguracao TConectorVTR1::LerConfiguracao(std::uint16_t numero)
{
    ExigirIniciado();
    ComandoPtr cmd = NovoComando(12);
    cmd->AdicionarWord(numero);
    RespostaPtr r = EnviarComando(std::move(cmd));
    ValorConfiguracao v;
    v.Valor = r->LerU16();
    v.Padrao = r->LerU16();
    return v;
}

void TConectorVTR1::AlterarTabela(std::uint16_t tabela, ByteSpan arquivo)
{
    ComandoPtr cmd = NovoComando(22);
    cmd->AdicionarWord(1);
    cmd->AdicionarWord(tabela);
    cmd->AdicionarWord(1);
    cmd->AdicionarBytes(arquivo);
    Executar(std::move(cmd));
}

// Name and value are each limited to 255 bytes here, although LerOpcao can read back a longer
// value. The result is the word the device answers with.
std::uint16_t TConectorVTR1::GravarOpcao(const std::string& nome, const std::string& valor, std::uint16_t flags)
{
    ComandoPtr cmd = NovoComando(33);
    adicionarTextoCurto(*cmd, nome);
    adicionarTextoCurto(*cmd, valor);
    cmd->AdicionarWord(flags);
    RespostaPtr r = EnviarComando(std::move(cmd));
    return r->LerU16();
}

std::string TConectorVTR1::LerOpcao(const std::string& nome, std::uint16_t flags)
{
    ComandoPtr cmd = NovoComando(34);
    adicionarTextoCurto(*cmd, nome);
    cmd->AdicionarWord(flags);
    RespostaPtr r = EnviarComando(std::move(cmd));
    // Long values announce 255 and carry their real length next.
    std::size_t n = r->LerU8();
    // A value of 0 to 254 bytes has only the length byte. A 300-byte value arrives as 255 followed
    // by the word 300, and one of exactly 255 bytes needs that word too.
    if (n == 255) n = r->LerU16();
    if (n == 0) return {};
    // Byte lists are copied one for one into the string, so the result may hold zeros and is not
    // necessarily printable.
    if (valorBruto(nome)) {
        const Bytes b = r->LerVetorBytes(n);
        return std::string(b.begin(), b.end());
    }
    return r->LerTextoN(n);
}

}  // namespace zeda
