// Inputs, outputs, turnstile and the peripherals behind the device: serial
// ports, card reader, camera, fingerprint readers and PWM channels.

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"

namespace zeda::sim::handlers {

namespace {

// The controller board has no turnstile report.
constexpr std::uint16_t MODELO_SEM_CATRACA = 4;

// Status word 4 moved its reader fields at this version.
constexpr std::string_view VERSAO_TIPOS_LEITOR = "1.00.34";

enum : std::uint16_t {
    ZERAR_PASSAGENS1 = 0x01,
    ZERAR_PASSAGENS2 = 0x02,
    ZERAR_NAO_AUTORIZADAS1 = 0x04,
    ZERAR_NAO_AUTORIZADAS2 = 0x08,
    ZERAR_STATUS = 0x10,
};

enum : std::uint16_t { VIDEO_QUADRO = 0, VIDEO_CONTINUO_LIGA = 1, VIDEO_CONTINUO_DESLIGA = 2, VIDEO_CONSULTA = 3 };

}  // namespace

// Device 1..16, start state, time 1, time 2 (hundredths), cycles.
std::uint16_t acionar(CommandCall& call)
{
    const std::uint8_t device = call.params.LerU8();
    const std::uint8_t start = call.params.LerU8();
    OutputProgram p;
    p.time1 = call.params.LerU16();
    p.time2 = call.params.LerU16();
    p.cycles = call.params.LerU16();
    if (device < 1 || device > NUM_SAIDAS || start > 1) return STATUS_ERRO_PARAMETRO;
    p.startOn = start == 1;
    p.startMs = call.device.nowMs();
    DeviceState& s = call.device.state();
    // A rotation is judged against the release that was in force when it began.
    settleTurnstile(s, p.startMs);
    s.outputs.drive(device, p);
    const bool release = device == SAIDA_CATRACA_SENTIDO1 || device == SAIDA_CATRACA_SENTIDO2;
    if (release && p.startOn && call.device.profile().turnstileAuto && !s.turnstile.rotation) {
        startRotation(s, device == SAIDA_CATRACA_SENTIDO2, p.startMs + ESPERA_ROTACAO_AUTOMATICA_MS, ROTACAO_PADRAO_MS);
    }
    return STATUS_OK;
}

std::uint16_t lerSensores(CommandCall& call)
{
    const std::int64_t now = call.device.nowMs();
    DeviceState& s = call.device.state();
    settleTurnstile(s, now);
    call.payload.EscreverU32(inputWord(call.device.profile(), s, now));
    call.payload.EscreverU32(s.outputs.word(now));
    return STATUS_OK;
}

// Answers the counters as they were, then resets what the flags ask for.
std::uint16_t lerRelatorioCatraca(CommandCall& call)
{
    const std::uint16_t first = call.params.LerU16();
    const std::uint16_t reset = call.params.LerU16();
    if (call.device.profile().model == MODELO_SEM_CATRACA) return STATUS_COMANDO_INVALIDO;
    DeviceState& s = call.device.state();
    TurnstileState& t = s.turnstile;
    const std::int64_t now = call.device.nowMs();
    settleTurnstile(s, now);
    t.firstWord = first;
    call.payload.EscreverU16(first);
    call.payload.EscreverU16(turnstileStatus(s, now));
    call.payload.EscreverU32(t.passages1);
    call.payload.EscreverU32(t.passages2);
    call.payload.EscreverU32(t.unauthorised1);
    call.payload.EscreverU32(t.unauthorised2);
    call.payload.EscreverU8(turnstileSensors(s, inputWord(call.device.profile(), s, now)));
    if (reset & ZERAR_PASSAGENS1) t.passages1 = 0;
    if (reset & ZERAR_PASSAGENS2) t.passages2 = 0;
    if (reset & ZERAR_NAO_AUTORIZADAS1) t.unauthorised1 = 0;
    if (reset & ZERAR_NAO_AUTORIZADAS2) t.unauthorised2 = 0;
    if (reset & ZERAR_STATUS) t.statusBits = 0;
    return STATUS_OK;
}

// Passed on to the serial port; the simulator keeps the latest few.
std::uint16_t enviarComandoSerial(CommandCall& call)
{
    SerialCommand c;
    c.port = call.params.LerU16();
    c.length = call.params.LerU16();
    const std::string data = call.params.LerTexto();
    c.data.assign(data.begin(), data.end());
    DeviceState& s = call.device.state();
    s.serialCommands.push_back(std::move(c));
    if (s.serialCommands.size() > SERIAL_COMMANDS_KEPT) s.serialCommands.pop_front();
    ++s.serialCommandsReceived;
    if (call.device.profile().serialEcho) {
        // The text form of the reader notification: reader (counted from 0),
        // reader code 3 (a serial reader of texts), form 1, the text.
        Writer w;
        w.EscreverU16(static_cast<std::uint16_t>(c.port > 0 ? c.port - 1 : 0));
        w.EscreverU16(3);
        w.EscreverU16(1);
        w.EscreverU16(0);
        w.EscreverTexto(data);
        call.notifications.emplace_back(NOTIFICACAO_CARTAO_LEITOR, w.Extrair());
    }
    return STATUS_OK;
}

namespace {

// The card reader's answer to a block read, in the card notification's
// reader-data form: the reader (counted from 0), reader code 1 (MiFARE), form
// 2, then read status 1 with the card's number (little-endian), one block and
// its number, or read status 2 (the key did not open the block).
Bytes mifareNotification(const MifareCommand& c, std::uint32_t card, bool opened)
{
    Writer w;
    w.EscreverU16(static_cast<std::uint16_t>(c.port > 0 ? c.port - 1 : 0));
    w.EscreverU16(1);
    w.EscreverU16(2);
    w.EscreverU16(0);
    w.EscreverU16(opened ? 1 : 2);
    if (opened) {
        w.EscreverU16(0);
        w.EscreverU16(0);
        w.EscreverU32(card);
        w.EscreverU16(1);
        w.EscreverU16(c.block);
        w.EscreverBytes(MifareBlock(card, c.block));
    }
    return w.Extrair();
}

}  // namespace

// Read a block (command 1) or cancel (command 0). A read of the card on the
// reader (card 0: whichever is there) is answered by a card notification.
std::uint16_t enviarComandoMiFARE(CommandCall& call)
{
    MifareCommand c;
    c.port = call.params.LerU16();
    c.command = call.params.LerU16();
    if (c.command == 1) {
        c.block = call.params.LerU8();
        c.card = call.params.LerU32();
        c.keyType = call.params.LerU8();
        const Bytes key = call.params.LerVetorBytes(c.key.size());
        std::copy(key.begin(), key.end(), c.key.begin());
        if (c.block > 15 || c.keyType > 1) return STATUS_ERRO_PARAMETRO;
    } else if (c.command != 0) {
        return STATUS_ERRO_PARAMETRO;
    }
    DeviceState& s = call.device.state();
    s.lastMifare = c;
    ++s.mifareCommandsReceived;
    const DeviceProfile& p = call.device.profile();
    if (c.command == 1 && p.card && (c.card == 0 || c.card == *p.card))
        call.notifications.emplace_back(NOTIFICACAO_CARTAO_LEITOR, mifareNotification(c, *p.card, c.key == p.cardKey));
    return STATUS_OK;
}

// The answer word: 1 for a frame taken, else whether continuous video is on.
std::uint16_t capturarVideo(CommandCall& call)
{
    const std::uint16_t action = call.params.LerU16();
    DeviceState& s = call.device.state();
    switch (action) {
    case VIDEO_QUADRO:
        ++s.framesRequested;
        call.device.images().request();
        call.payload.EscreverU16(1);
        return STATUS_OK;
    case VIDEO_CONTINUO_LIGA:
        s.continuousVideo = true;
        break;
    case VIDEO_CONTINUO_DESLIGA:
        s.continuousVideo = false;
        break;
    case VIDEO_CONSULTA:
        break;
    default:
        return STATUS_ERRO_PARAMETRO;
    }
    call.payload.EscreverU16(s.continuousVideo ? 1 : 0);
    return STATUS_OK;
}

// Re-detection recovers readers that had failed.
std::uint16_t redetectarLeitores(CommandCall& call)
{
    DeviceState& s = call.device.state();
    const bool newLayout = CompararVersao(call.device.profile().version, VERSAO_TIPOS_LEITOR) >= 0;
    const std::uint16_t failed = newLayout ? 0x0030 : 0x000A;
    s.status[3] = static_cast<std::uint16_t>(s.status[3] & ~failed);
    ++s.readerRedetections;
    return STATUS_OK;
}

// Until restart; the permanent values are the PWMn options.
std::uint16_t alterarPWM(CommandCall& call)
{
    const std::uint16_t channel = call.params.LerU16();
    PwmChannel c;
    c.attack = call.params.LerU16();
    c.sustain = call.params.LerU16();
    c.attackTime = call.params.LerU16();
    c.decayTime = call.params.LerU16();
    if (channel >= NUM_CANAIS_PWM) return STATUS_ERRO_PARAMETRO;
    call.device.state().pwm[channel] = c;
    return STATUS_OK;
}

std::uint16_t lerPWM(CommandCall& call)
{
    const std::uint16_t channel = call.params.LerU16();
    if (channel >= NUM_CANAIS_PWM) return STATUS_ERRO_PARAMETRO;
    const PwmChannel& c = call.device.state().pwm[channel];
    call.payload.EscreverU16(c.attack);
    call.payload.EscreverU16(c.sustain);
    call.payload.EscreverU16(c.attackTime);
    call.payload.EscreverU16(c.decayTime);
    return STATUS_OK;
}

}  // namespace zeda::sim::handlers

namespace zeda::sim {

Bytes MifareBlock(std::uint32_t card, std::uint8_t block)
{
    Bytes b(16);
    for (std::size_t j = 0; j < b.size(); ++j)
        b[j] = static_cast<std::uint8_t>(block * 16 + j);
    if (block == 0) {
        for (std::size_t j = 0; j < 4; ++j)
            b[j] = static_cast<std::uint8_t>(card >> (8 * j));
    }
    return b;
}

}  // namespace zeda::sim
