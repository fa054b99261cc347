/*
 * Builds output commands from typed fields and runs the logic of the turnstile buttons. Text goes
 * through LerNumeroCampo into an Acionamento, which Enviar hands to the connector. The button
 * functions touch neither device nor timer: they take the previous state and return a new one, and
 * ClicarBotaoCatraca and ExpirarTimerCatraca also return the commands and timer action for the
 * caller to carry out. InterpretarRelatorio turns a report into the view that BotoesAposRelatorio
 * uses to raise buttons.
 */
#include "app/PainelDispositivos.h"

#include "protocol/TConectorVTR1.h"
#include "support/Format.h"

#include <stdexcept>

namespace zeda {

void Enviar(TConectorVTR1& conector, const Acionamento& a)
{
    conector.Acionar(a.dispositivo, a.ligar, a.tempo1, a.tempo2, a.ciclos);
}

int LerNumeroCampo(std::string_view texto, int minimo, int maximo)
{
    std::string limpo(texto);
    while (!limpo.empty() && limpo.back() == ' ')
        limpo.pop_back();
    while (!limpo.empty() && limpo.front() == ' ')
        limpo.erase(limpo.begin());
    std::int64_t valor = 0;
    if (!LerInteiro(limpo, valor)) {
        // Quotes the text as typed, blanks included, rather than the trimmed copy.
        throw std::invalid_argument(Format("\"%s\" não é um número inteiro válido.", {std::string(texto)}));
    }
    // The range is tested on the 64-bit value, before narrowing; cut to 16 bits first, 65537 would
    // pass as 1.
    if (valor < minimo || valor > maximo) {
        throw std::out_of_range(
            Format("O valor %d está fora da faixa de %d a %d.", {static_cast<long long>(valor), minimo, maximo}));
    }
    return static_cast<int>(valor);
}

namespace {

constexpr int MAXIMO_U8 = 0xFF;
constexpr int MAXIMO_U16 = 0xFFFF;

// The 0..65535 range makes the cast lossless.
std::uint16_t campo16(std::string_view texto)
{
    return static_cast<std::uint16_t>(LerNumeroCampo(texto, 0, MAXIMO_U16));
}

}  // namespace

Acionamento LerTremPulso(std::string_view dispositivo, bool iniciaLigado, std::string_view tempo1,
                         std::string_view tempo2, std::string_view ciclos)
{
    Acionamento a;
    // Fields are read in this order, so with several bad ones the message is about the first.
    a.dispositivo = static_cast<std::uint8_t>(LerNumeroCampo(dispositivo, 0, MAXIMO_U8));
    a.ligar = iniciaLigado;
    a.tempo1 = campo16(tempo1);
    a.tempo2 = campo16(tempo2);
    a.ciclos = campo16(ciclos);
    return a;
}

Acionamento LigarSaida(std::uint8_t dispositivo, bool comTempo, std::string_view tempo)
{
    // `tempo` is not parsed when `comTempo` is false, so unusable text in an unchecked field
    // raises no error. A timed or untimed switch-on counts as one cycle.
    return {dispositivo, true, comTempo ? campo16(tempo) : std::uint16_t{0}, 0, 1};
}

Acionamento DesligarSaida(std::uint8_t dispositivo)
{
    return {dispositivo, false, 0, 0, 0};
}

void DesligarSaidas(TConectorVTR1& conector)
{
    // Outputs are numbered from 1, hence the inclusive upper bound.
    for (int d = 1; d <= NUM_SAIDAS_PAINEL; ++d)
        Enviar(conector, DesligarSaida(static_cast<std::uint8_t>(d)));
    conector.LimparMensagens();
}

std::uint16_t FlagsZerarCatraca(bool passagens1, bool passagens2, bool naoAutorizadas1, bool naoAutorizadas2,
                                bool status)
{
    std::uint16_t f = 0;
    if (passagens1) f |= ZERAR_PASSAGENS_1;
    if (passagens2) f |= ZERAR_PASSAGENS_2;
    if (naoAutorizadas1) f |= ZERAR_NAO_AUTORIZADAS_1;
    if (naoAutorizadas2) f |= ZERAR_NAO_AUTORIZADAS_2;
    if (status) f |= ZERAR_STATUS;
    return f;
}

VisaoCatraca InterpretarRelatorio(const RelatorioCatraca& r)
{
    VisaoCatraca v;
    v.contadores = {r.Passagens1, r.Passagens2, r.NaoAutorizadas1, r.NaoAutorizadas2};
    v.status = Format("%.4x", {int{r.Status}});
    // Bit n lands at index n: 0x0005 sets entries 0 and 2. Bits from 9 up are visible just in the
    // hexadecimal text.
    for (int n = 0; n < NUM_BITS_STATUS_CATRACA; ++n)
        v.bitsStatus[static_cast<std::size_t>(n)] = (r.Status >> n) & 1;
    v.sensor1 = (r.Sensores & CATRACA_SENSOR1) != 0;
    v.sensor2 = (r.Sensores & CATRACA_SENSOR2) != 0;
    v.sentido = (r.Sensores & CATRACA_SENSOR_SENTIDO) != 0;
    // Derived from the two fields above, so it must come after them.
    v.girando = v.sensor1 || v.sensor2;
    v.permitido1 = (r.Status & CATRACA_LIBERADA_1) != 0;
    v.permitido2 = (r.Status & CATRACA_LIBERADA_2) != 0;
    return v;
}

namespace {

Acionamento ligarCatraca(std::uint8_t dispositivo, std::uint16_t tempo)
{
    return {dispositivo, true, tempo, 0, 1};
}

}  // namespace

PassosCatraca ClicarBotaoCatraca(const BotoesCatraca& antes, BotaoCatraca botao, bool abaixado, std::uint16_t tempo)
{
    PassosCatraca p;
    p.botoes = antes;
    // A click on a single direction always raises `ambos`, even when the other direction stays
    // down.
    p.botoes.ambos = false;
    if (botao == BotaoCatraca::Ambos) {
        if (abaixado) {
            p.comandos = {ligarCatraca(DISPOSITIVO_SENTIDO1, tempo), ligarCatraca(DISPOSITIVO_SENTIDO2, tempo)};
            p.timer = TimerCatraca::Reiniciar;
            // Marks the direction buttons down too, so that a later click on one of them starts
            // from the true state of both.
            p.botoes = {true, true, true};
        } else {
            p.comandos = {DesligarSaida(DISPOSITIVO_SENTIDO1), DesligarSaida(DISPOSITIVO_SENTIDO2)};
            // Looked at while the direction buttons are still down, as the
            // page always did: the timer then releases them again, harmlessly.
            if (!antes.sentido1 && !antes.sentido2) p.timer = TimerCatraca::Parar;
            p.botoes = {};
        }
        return p;
    }
    const bool um = botao == BotaoCatraca::Sentido1;
    const std::uint8_t dispositivo = um ? DISPOSITIVO_SENTIDO1 : DISPOSITIVO_SENTIDO2;
    (um ? p.botoes.sentido1 : p.botoes.sentido2) = abaixado;
    if (abaixado) {
        p.comandos = {ligarCatraca(dispositivo, tempo)};
        // Both directions share one timer, so pressing the second restarts the wait for the first
        // as well.
        p.timer = TimerCatraca::Reiniciar;
    } else {
        p.comandos = {DesligarSaida(dispositivo)};
        // Uses the updated buttons: after Ambos, releasing Sentido1 leaves Sentido2 down and the
        // timer running, and releasing Sentido2 then stops it.
        if (!p.botoes.sentido1 && !p.botoes.sentido2) p.timer = TimerCatraca::Parar;
    }
    return p;
}

PassosCatraca ExpirarTimerCatraca()
{
    // The default buttons are all up and the command list is empty. The switch-on commands already
    // carried their time to the device.
    PassosCatraca p;
    p.timer = TimerCatraca::Parar;
    return p;
}

BotoesCatraca BotoesAposRelatorio(const BotoesCatraca& antes, const VisaoCatraca& visao)
{
    BotoesCatraca b = antes;
    // `ambos` needs both permissions: with all three down and direction 1 no longer permitted,
    // just `sentido2` stays down. A report can raise buttons but not press them.
    if (!visao.permitido1) b.sentido1 = b.ambos = false;
    if (!visao.permitido2) b.sentido2 = b.ambos = false;
    return b;
}

}  // namespace zeda
