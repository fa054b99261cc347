/*
 * Turns the text of input fields into card-reader commands and PWM settings, and drives a
 * connector with the results. The strict parsers come first and either return nothing or throw
 * EEntradaTestes, so a bad card field stops LerComandoCartao before EnviarComandoCartao has
 * anything to send. PWM values pass through the same base-aware parser whether they are converted,
 * range-checked or mirrored. The channel test is the one routine that changes device state it must
 * put back: it reads a configuration, clears some bits, drives the output, waits and restores.
 */
#include "app/PerifericosTestes.h"

#include <cctype>
#include <charconv>

#include "protocol/TConectorVTR1.h"
#include "support/Format.h"

namespace zeda {

namespace {

// The turnstile function of configuration 1; a solenoid cannot be tested
// while the turnstile drives it.
constexpr std::uint16_t CONFIG_CATRACA = 1;
constexpr std::uint16_t BITS_CATRACA = 0x0F00;

bool ehDigitoHexa(char c)
{
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::optional<std::int64_t> lerNaBase(const std::string& texto, int base)
{
    std::int64_t valor = 0;
    const char* fim = texto.data() + texto.size();
    const auto [resto, erro] = std::from_chars(texto.data(), fim, valor, base);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is refused
    // only because the end was not reached. Overflow arrives through the error code.
    if (erro != std::errc() || resto != fim || texto.empty()) return std::nullopt;
    // from_chars takes a sign in base 10 only; "+" and spaces are refused in both.
    return valor;
}

std::string foraDaFaixa(std::int64_t minimo, std::int64_t maximo)
{
    return Format("Valor deve estar entre %d e %d", {static_cast<long long>(minimo), static_cast<long long>(maximo)});
}

}  // namespace

std::int64_t LerInteiroCampo(const std::string& texto, std::int64_t minimo, std::int64_t maximo)
{
    std::int64_t valor = 0;
    if (!LerInteiro(texto, valor)) throw EEntradaTestes(Format("\"%s\" não é um número inteiro válido.", {texto}));
    if (valor < minimo || valor > maximo) throw EEntradaTestes(foraDaFaixa(minimo, maximo));
    return valor;
}

std::optional<ChaveMiFARE> LerChaveMiFARE(const std::string& texto)
{
    ChaveMiFARE chave{};
    for (std::size_t i = 0; i < chave.size(); ++i) {
        const std::size_t p = 3 * i;
        // The size test must come first, as it guards both index reads. The last pair starts at
        // 15, so a key needs at least 17 characters.
        if (texto.size() < p + 2 || !ehDigitoHexa(texto[p]) || !ehDigitoHexa(texto[p + 1])) return std::nullopt;
        if (i < chave.size() - 1 && (texto.size() < p + 3 || texto[p + 2] != ' ')) return std::nullopt;
        chave[i] = static_cast<std::uint8_t>(*lerNaBase(texto.substr(p, 2), 16));
    }
    return chave;
}

ComandoCartao LerComandoCartao(const std::string& porta, int indiceComando, const std::string& bloco,
                               const std::string& cartao, const std::string& tipoChave, const std::string& chave)
{
    ComandoCartao c;
    c.Porta = static_cast<std::uint16_t>(LerInteiroCampo(porta, 0, 65535));
    if (indiceComando >= 3) throw EEntradaTestes("Comando não suportado ainda");
    c.Bloco = static_cast<std::uint8_t>(LerInteiroCampo(bloco, 0, 15));
    // Eight hexadecimal digits at most keep the number within 32 bits (FFFFFFFF is 4294967295), so
    // the cast below loses nothing.
    const auto numero = cartao.size() <= 8 ? lerNaBase(cartao, 16) : std::nullopt;
    if (!numero || *numero < 0) throw EEntradaTestes(Format("\"%s\" não é um número hexadecimal válido.", {cartao}));
    c.Cartao = static_cast<std::uint32_t>(*numero);
    c.TipoChave = tipoChave == "B" ? 1 : 0;
    const auto lida = LerChaveMiFARE(chave);
    if (!lida) throw EEntradaTestes("Chave inválida");
    c.Chave = *lida;
    // Index 2 and negative indexes end up as Nenhuma, but only after every field has been
    // validated.
    c.Acao = indiceComando == 0 ? AcaoCartao::Cancelar : indiceComando == 1 ? AcaoCartao::Ler : AcaoCartao::Nenhuma;
    return c;
}

void EnviarComandoCartao(TConectorVTR1& conector, const ComandoCartao& comando)
{
    switch (comando.Acao) {
    case AcaoCartao::Cancelar:
        conector.EnviarComandoMiFARE(comando.Porta);
        break;
    case AcaoCartao::Ler:
        conector.EnviarComandoMiFARE(comando.Porta, comando.Bloco, comando.Cartao, comando.TipoChave, comando.Chave);
        break;
    case AcaoCartao::Nenhuma:
        break;
    }
}

std::string TextoValorPWM(std::uint16_t valor, bool hexa)
{
    return hexa ? Format("%.4x", {static_cast<unsigned>(valor)}) : std::to_string(valor);
}

std::optional<std::int64_t> LerValorPWM(const std::string& texto, bool hexa)
{
    // Base 16 parsing accepts a leading minus, so it is refused here; only decimal text can yield
    // a negative value.
    if (hexa && !texto.empty() && texto[0] == '-') return std::nullopt;
    return lerNaBase(texto, hexa ? 16 : 10);
}

std::string TrocarBaseValorPWM(const std::string& texto, bool eraHexa)
{
    const auto valor = LerValorPWM(texto, eraHexa);
    if (!valor) return {};
    // A negative number has no hexadecimal form here, so "-5" stays "-5". Otherwise "00ff" becomes
    // "255".
    if (*valor < 0) return std::to_string(*valor);
    return eraHexa ? std::to_string(*valor) : Format("%.4x", {static_cast<long long>(*valor)});
}

std::uint16_t LerValorPWMValidado(const std::string& texto, bool hexa)
{
    const auto valor = LerValorPWM(texto, hexa);
    if (!valor) throw EEntradaTestes("Valor inválido");
    // The range is checked before narrowing, since 65536 would otherwise become 0.
    if (*valor < 0 || *valor > 65535) throw EEntradaTestes(foraDaFaixa(0, 65535));
    return static_cast<std::uint16_t>(*valor);
}

OpcaoPWM MontarOpcaoPWM(int canal, const ParametrosPWM& pwm, bool hexa)
{
    const unsigned ataque = pwm.ValorAtaque;
    const unsigned sustentacao = pwm.ValorSustentacao;
    const std::string valores =
        hexa ? Format("0x%.4x,0x%.4x", {ataque, sustentacao}) : Format("%d,%d", {ataque, sustentacao});
    // Channel 2 with values 255 and 128 and times 500 and 300 gives "PWM2" and, in decimal,
    // "255,128,500,300".
    return {"PWM" + std::to_string(canal), Format("%s,%d,%d", {valores, static_cast<unsigned>(pwm.TempoAtaque),
                                                               static_cast<unsigned>(pwm.TempoDecaimento)})};
}

std::uint16_t DuracaoTestePWM(std::uint16_t tempoAtaque, std::uint16_t tempoDecaimento)
{
    // Times of 500 and 300 give 2800 / 10 = 280 hundredths. The sum is computed as int, and even
    // two times of 65535 give 13307, which fits the result.
    return static_cast<std::uint16_t>((tempoAtaque + tempoDecaimento + 2000) / 10);
}

bool TestarCanalPWM(TConectorVTR1& conector, int canal, std::uint16_t tempoAtaque, std::uint16_t tempoDecaimento,
                    const std::function<void()>& aguardar)
{
    if (canal < 0 || canal >= CANAIS_PWM) return false;
    const std::uint16_t duracao = DuracaoTestePWM(tempoAtaque, tempoDecaimento);
    std::uint16_t catraca = 0;
    if (canal <= 1) {
        const std::uint16_t v = conector.LerConfiguracao(CONFIG_CATRACA).Valor;
        if ((v & BITS_CATRACA) != 0) {
            conector.AlterarConfiguracao(CONFIG_CATRACA, static_cast<std::uint16_t>(v & ~BITS_CATRACA),
                                         FLAG_ATE_REINICIAR);
            // Set only once the change has succeeded, and never zero because a masked bit was on,
            // so zero can mean "nothing to restore". A value of 0x0312 is written as 0x0012 and
            // later restored whole.
            catraca = v;
        }
    }
    if (catraca == 0) {
        conector.Acionar(DispositivoPWM(canal), true, duracao, 0, 1);
        return false;
    }
    // The turnstile goes back to work whatever happens to the test.
    try {
        conector.Acionar(DispositivoPWM(canal), true, duracao, 0, 1);
        // The restore follows as soon as this returns, so the callback has to last as long as the
        // output is driven. Without a callback the restore is immediate.
        if (aguardar) aguardar();
    } catch (...) {
        try {
            conector.AlterarConfiguracao(CONFIG_CATRACA, catraca, FLAG_ATE_REINICIAR);
        } catch (...) {
            // The test's own failure is the one worth reporting.
        }
        throw;
    }
    // Kept outside the try block so that a failed restore reaches the caller instead of triggering
    // a second attempt in the handler.
    conector.AlterarConfiguracao(CONFIG_CATRACA, catraca, FLAG_ATE_REINICIAR);
    return true;
}

}  // namespace zeda
