// The sequenced device operations of the hardware tests: display messages and
// edit fields, clock, outputs and sensors, turnstile report, PIN, serial and
// card-reader commands, modes, video capture, restarts and PWM channels.

#include "protocol/TConectorVTR1.h"

#include "support/Format.h"
#include "support/Texto.h"

namespace zeda {

namespace {

constexpr int MODELO_SEM_CATRACA = 4;

// An image file name for the display: the text is a file name, not words.
bool ehImagem(std::string_view texto)
{
    return texto.size() >= 2 && texto[0] == '\x1B' && texto[1] == '\x01';
}

// Both halves of the byte must be decimal digits: 0x59 passes, while 0x5A fails on its low half
// and 0xA0 on its high half.
bool digitosBCD(std::uint8_t b)
{
    return (b & 0x0F) <= 9 && (b >> 4) <= 9;
}

// Guards the clock in both directions: AjustarRelogio applies it before sending and LerRelogio
// after decoding. The upper limits are exclusive, so 23:59:59 passes while hour 24 or second 60 is
// refused.
bool dataHoraValida(const DataHora& d)
{
    return d.data().ok() && d.hora >= 0 && d.hora < 24 && d.minuto >= 0 && d.minuto < 60 && d.segundo >= 0 &&
           d.segundo < 60;
}

}  // namespace

// An image name goes out byte for byte on every display, since conversion could alter the file
// name. Because ehImagem is tested first, TipoDisplay() is not even asked for such a text.
void TConectorVTR1::MostrarMensagem(std::uint8_t coluna, std::uint8_t linha, std::uint16_t tempo,
                                    const std::string& texto)
{
    ExigirIniciado();
    std::string enviado = texto;
    // Only the colour displays (kind 3) show UTF-8; the others show Latin-1
    // without accents.
    if (!ehImagem(texto) && TipoDisplay() != 3) enviado = RemoverAcentos(Utf8ParaLatin1(texto));
    ComandoPtr cmd = NovoComando(3);
    cmd->AdicionarByte(coluna);
    cmd->AdicionarByte(linha);
    cmd->AdicionarWord(tempo);
    cmd->AdicionarTexto(enviado);
    // The command is handed over here; cmd must not be used afterwards.
    Executar(std::move(cmd));
}

void TConectorVTR1::LimparMensagens()
{
    ExigirIniciado();
    Executar(NovoComando(4));
}

// An invalid date throws before any command is built, so the device's clock stays as it was.
void TConectorVTR1::AjustarRelogio(const DataHora& dataHora)
{
    ExigirIniciado();
    // The device keeps the year as two BCD digits after 2000.
    if (dataHora.ano < 2000 || dataHora.ano > 2099 || !dataHoraValida(dataHora)) {
        throw EComunicadorVTR1(
            Format("Data/hora inválida para o relógio do equipamento: %.4d-%.2d-%.2d %.2d:%.2d:%.2d",
                   {dataHora.ano, dataHora.mes, dataHora.dia, dataHora.hora, dataHora.minuto, dataHora.segundo}));
    }
    ComandoPtr cmd = NovoComando(5);
    // The order is year, month, day, hour, minute, second, and LerRelogio reads the same order
    // back. Only the offset from 2000 travels: 2024 goes as 24 and 2000 as 0.
    for (const int v :
         {dataHora.ano - 2000, dataHora.mes, dataHora.dia, dataHora.hora, dataHora.minuto, dataHora.segundo})
        cmd->AdicionarBCD(static_cast<unsigned>(v));
    Executar(std::move(cmd));
}

// Has three outcomes: a valid time, a default DataHora when the seconds show an unset clock, and
// an exception for other invalid content. Callers must tell the default value from a real reading.
DataHora TConectorVTR1::LerRelogio()
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(NovoComando(6));
    // The raw bytes are kept because the digit check and the error text need them after decoding.
    std::uint8_t b[6];
    for (std::uint8_t& v : b)
        v = r->LerU8();
    r.reset();
    // A clock that was never set reports seconds beyond any minute.
    if (DeBCD(b[5]) > 60) return DataHora{};
    DataHora d;
    d.ano = 2000 + static_cast<int>(DeBCD(b[0]));
    d.mes = static_cast<int>(DeBCD(b[1]));
    d.dia = static_cast<int>(DeBCD(b[2]));
    d.hora = static_cast<int>(DeBCD(b[3]));
    d.minuto = static_cast<int>(DeBCD(b[4]));
    d.segundo = static_cast<int>(DeBCD(b[5]));
    // The digits are checked apart from the ranges: a byte such as 0x1A is refused for its low
    // digit, whatever number it decodes to.
    bool bcd = true;
    for (const std::uint8_t v : b)
        bcd = bcd && digitosBCD(v);
    if (!bcd || !dataHoraValida(d)) {
        // The bytes are printed in hexadecimal, so valid BCD reads as the usual decimal digits and
        // a bad digit stays visible.
        throw EComunicadorVTR1(
            Format("Data/hora inválida no relógio do equipamento: %.2x-%.2x-%.2x %.2x:%.2x:%.2x",
                   {unsigned{b[0]}, unsigned{b[1]}, unsigned{b[2]}, unsigned{b[3]}, unsigned{b[4]}, unsigned{b[5]}}));
    }
    return d;
}

void TConectorVTR1::Acionar(std::uint8_t dispositivo, bool ligar, std::uint16_t tempo1, std::uint16_t tempo2,
                            std::uint16_t ciclos)
{
    ExigirIniciado();
    ComandoPtr cmd = NovoComando(7);
    cmd->AdicionarByte(dispositivo);
    cmd->AdicionarByte(ligar ? 1 : 0);
    cmd->AdicionarWord(tempo1);
    cmd->AdicionarWord(tempo2);
    cmd->AdicionarWord(ciclos);
    Executar(std::move(cmd));
}

// The reads consume the answer in sequence: inputs first, then outputs, 32 bits each. Swapping the
// two lines would swap the results.
LeituraSensores TConectorVTR1::LerSensores()
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(NovoComando(8));
    LeituraSensores s;
    s.Entradas = r->LerU32();
    s.Saidas = r->LerU32();
    return s;
}

void TConectorVTR1::DefinirCampoEdicao(std::uint8_t coluna, std::uint8_t linha, std::uint8_t tamanho,
                                       std::uint16_t tempo1, std::uint16_t tempo2, std::uint16_t flags,
                                       const std::string& valorInicial)
{
    ExigirIniciado();
    ComandoPtr cmd = NovoComando(9);
    cmd->AdicionarByte(coluna);
    cmd->AdicionarByte(linha);
    cmd->AdicionarByte(tamanho);
    // This fixed byte holds a place between the size and the first time; without it every later
    // field would move by one byte.
    cmd->AdicionarByte(0);
    cmd->AdicionarWord(tempo1);
    cmd->AdicionarWord(tempo2);
    cmd->AdicionarWord(flags);
    cmd->AdicionarTexto(valorInicial);
    Executar(std::move(cmd));
}

// Model 4 gets a default report without any command being sent, so zerar has no effect there.
RelatorioCatraca TConectorVTR1::LerRelatorioCatraca(std::uint16_t zerar)
{
    ExigirIniciado();
    if (ModeloEquipamento() == MODELO_SEM_CATRACA) return RelatorioCatraca{};
    ComandoPtr cmd = NovoComando(10);
    cmd->AdicionarWord(1);
    cmd->AdicionarWord(zerar);
    RespostaPtr r = EnviarComando(std::move(cmd));
    RelatorioCatraca rel;
    // The fields are read in the order the device sends them: two 16-bit words, four 32-bit
    // counters and one byte, 21 bytes in all. A read added or dropped shifts every field after it.
    rel.PrimeiraPalavra = r->LerU16();
    rel.Status = r->LerU16();
    rel.Passagens1 = r->LerU32();
    rel.Passagens2 = r->LerU32();
    rel.NaoAutorizadas1 = r->LerU32();
    rel.NaoAutorizadas2 = r->LerU32();
    rel.Sensores = r->LerU8();
    return rel;
}

void TConectorVTR1::EnviarPin(const std::string& texto)
{
    ExigirIniciado();
    ComandoPtr cmd = NovoComando(13);
    // The length counts the bytes of the text without its terminator: "1234" announces 4.
    cmd->AdicionarWord(static_cast<std::uint16_t>(texto.size()));
    cmd->AdicionarTexto(texto);
    Executar(std::move(cmd));
}

void TConectorVTR1::ProgramarPin(std::uint16_t tipo, const std::string& pin)
{
    ComandoPtr cmd = NovoComando(14);
    cmd->AdicionarWord(tipo);
    cmd->AdicionarTexto(pin);
    Executar(std::move(cmd));
}

void TConectorVTR1::InvocarBootLoader()
{
    Executar(NovoComando(17));
}

std::string TConectorVTR1::LerPin(std::uint16_t tipo)
{
    ComandoPtr cmd = NovoComando(19);
    cmd->AdicionarWord(tipo);
    RespostaPtr r = EnviarComando(std::move(cmd));
    return r->LerTexto();
}

void TConectorVTR1::EnviarComandoSerial(std::uint16_t portaSerial, const std::string& dados)
{
    // The data travels as a terminated text: a 0 byte would cut it short
    // while the length announces the rest.
    if (dados.find('\0') != std::string::npos)
        throw EComunicadorVTR1("Dados com byte 0 não podem ser enviados pela serial.");
    ComandoPtr cmd = NovoComando(20);
    cmd->AdicionarWord(portaSerial);
    // The terminator is not counted here either: three bytes of data announce 3 and travel as
    // four.
    cmd->AdicionarWord(static_cast<std::uint16_t>(dados.size()));
    cmd->AdicionarTexto(dados);
    Executar(std::move(cmd));
}

// Both overloads send code 21, and the second word tells them apart: 1 means that block, card
// serial, key type and key follow.
void TConectorVTR1::EnviarComandoMiFARE(std::uint16_t portaSerial, std::uint8_t bloco, std::uint32_t serieCartao,
                                        std::uint8_t tipoChave, const ChaveMiFARE& chave)
{
    ComandoPtr cmd = NovoComando(21);
    cmd->AdicionarWord(portaSerial);
    cmd->AdicionarWord(1);
    cmd->AdicionarByte(bloco);
    cmd->AdicionarDWord(serieCartao);
    cmd->AdicionarByte(tipoChave);
    // The key goes as raw bytes with no length before it, so its size is part of the command's
    // layout.
    cmd->AdicionarBytes(ByteSpan(chave.data(), chave.size()));
    Executar(std::move(cmd));
}

// The short form: the second word is 0 and nothing follows it.
void TConectorVTR1::EnviarComandoMiFARE(std::uint16_t portaSerial)
{
    ComandoPtr cmd = NovoComando(21);
    cmd->AdicionarWord(portaSerial);
    cmd->AdicionarWord(0);
    Executar(std::move(cmd));
}

// IniTrans opens a transfer session through this method: it prepares the receiver before the call
// and waits for the session notification after it.
void TConectorVTR1::AlterarModo(std::uint16_t valor)
{
    ComandoPtr cmd = NovoComando(24);
    cmd->AdicionarWord(valor);
    Executar(std::move(cmd));
}

bool TConectorVTR1::CapturarVideo(std::uint16_t acao)
{
    ComandoPtr cmd = NovoComando(32);
    cmd->AdicionarWord(acao);
    RespostaPtr r = EnviarComando(std::move(cmd));
    // Any nonzero word in the answer counts as true.
    return r->LerU16() != 0;
}

void TConectorVTR1::RedetectarLeitores()
{
    Executar(NovoComando(35));
}

void TConectorVTR1::ResetDisplay()
{
    Executar(NovoComando(36));
}

void TConectorVTR1::ReiniciarEquipamento()
{
    Executar(NovoComando(37));
}

// The four values after the channel go in the order in which LerPWM reads them; change both
// methods together, or settings read and written back would land in the wrong fields.
void TConectorVTR1::AlterarPWM(std::uint16_t canal, const ParametrosPWM& pwm)
{
    ComandoPtr cmd = NovoComando(43);
    cmd->AdicionarWord(canal);
    cmd->AdicionarWord(pwm.ValorAtaque);
    cmd->AdicionarWord(pwm.ValorSustentacao);
    cmd->AdicionarWord(pwm.TempoAtaque);
    cmd->AdicionarWord(pwm.TempoDecaimento);
    Executar(std::move(cmd));
}

ParametrosPWM TConectorVTR1::LerPWM(std::uint16_t canal)
{
    ComandoPtr cmd = NovoComando(44);
    cmd->AdicionarWord(canal);
    RespostaPtr r = EnviarComando(std::move(cmd));
    ParametrosPWM p;
    // The answer starts directly with the attack value; the channel is not read back from it.
    p.ValorAtaque = r->LerU16();
    p.ValorSustentacao = r->LerU16();
    p.TempoAtaque = r->LerU16();
    p.TempoDecaimento = r->LerU16();
    return p;
}

}  // namespace zeda
