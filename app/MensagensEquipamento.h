#pragma once

// The display, clock and keypad work of the tests window's message page and of
// zeda-cli's display, pin and keypad commands: escape decoding of message
// texts, the device's colour words, the clock's display format, the edit
// field, the message colours, the active display and the remote keypad, each
// as the sequence of device operations it takes.
//
// The pure functions may be called from any thread; the operations run on the
// caller's thread over a started connector and throw what it throws
// (EComunicadorVTR1).

#include "protocol/RegistrosComando.h"
#include "support/DataHora.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeda {

class TConectorVTR1;

// A text the user typed that cannot be used as it stands (a bad escape, a
// number or date that does not parse); the message is Portuguese and meant
// for the user as it stands.
class ETextoInvalido : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// ---------------------------------------------------------------- models

// A POS terminal (stored images, message colours, active display,
// calibration): model 5 with firmware from "1.00.36w9" whose version names
// "-POS". `modelo` may carry the high bit; versions compare as plain text.
bool EquipamentoPOS(int modelo, std::string_view versao);
// Whether the device defines an input field on its display: the small models,
// and the larger ones (4, 5, 7, 8) from firmware "1.00.36w9"; the third model
// never.
bool TemCampoEdicao(int modelo, std::string_view versao);

// ---------------------------------------------------------------- texts

// Decodes "\\", "\a", "\b", "\n", "\r" and "\xHH" in a byte string. Throws
// ETextoInvalido "Escape inválido: \c" for another character after the
// backslash, "Escape inválido: \" for a backslash at the end and
// "Escape inválido: \x.." (what follows, up to two characters) for "\x"
// without two hexadecimal digits.
std::string DecodificarEscapes(std::string_view texto);

// The message text with escapes, as the device is sent it: the UTF-8 text's
// bytes decoded, then read as Windows-1252 characters and written as UTF-8
// again. So "\xE7" stands for "ç", while a character typed outside ASCII is
// encoded twice.
std::string TextoComEscapes(std::string_view utf8);

// A whole decimal number (an optional sign, then digits only, within int);
// anything else throws ETextoInvalido "\"...\" não é um número inteiro válido.".
int InteiroEstrito(std::string_view texto);

// ---------------------------------------------------------------- clock

// The clock's display format: the short date format with its first "mmmm"
// and then its first "mmm" (any case) turned into "mm", a blank, and the
// short time format, with ":ss" added when it shows no seconds. The formats
// use FormatarPadraoDataHora's letters.
std::string FormatoRelogio(std::string_view dataCurta, std::string_view horaCurta);

// Reads a date and time typed in that format: each run of pattern letters
// takes one number of at most as many digits as the field allows (years two
// or four), any other character must match itself (blanks are free). Throws
// ETextoInvalido "\"...\" não é uma data e hora válida." for a text that does
// not fit or a date or time that does not exist.
DataHora LerDataHoraFormato(std::string_view texto, std::string_view formato);

// ---------------------------------------------------------------- colours

// A window colour holds red in its low byte, then green, then blue
// (0x00BBGGRR). The device keeps the high nibble of each component in a
// 12-bit word: red in bits 0..3, green in 4..7, blue in 8..11.
std::uint16_t PalavraDaCor(std::uint32_t cor);
// Back: each nibble becomes its component's high nibble, the low nibble 0.
std::uint32_t CorDaPalavra(std::uint16_t palavra);

// Configurations of the message page.
inline constexpr std::uint16_t CFG_TECLADO_REMOTO = 8;
inline constexpr std::uint16_t CFG_OPCOES_EDICAO = 12;
inline constexpr std::uint16_t CFG_COORDENADAS_EDICAO = 13;
inline constexpr std::uint16_t CFG_TAMANHO_EDICAO = 14;
inline constexpr std::uint16_t CFG_TEMPO_EDICAO = 15;
inline constexpr std::uint16_t CFG_DISPLAY_ATIVO = 18;
inline constexpr std::uint16_t CFG_COR_TEXTO = 19;
inline constexpr std::uint16_t CFG_COR_FUNDO = 20;

struct CoresMensagem {
    std::uint32_t Texto = 0xFFFFFF;  // window colours
    std::uint32_t Fundo = 0x000000;
};

// Reads configurations 19 and 20.
CoresMensagem LerCoresMensagem(TConectorVTR1& conector);
// Writes 19 and then 20 until the next restart, keeping the bits 12..15 each
// holds now.
void DefinirCoresMensagem(TConectorVTR1& conector, const CoresMensagem& cores);

// Active display (configuration 18's low two bits).
inline constexpr int DISPLAY_USUARIO = 1;
inline constexpr int DISPLAY_CLIENTE = 2;
inline constexpr int DISPLAY_AMBOS = 3;
int LerDisplayAtivo(TConectorVTR1& conector);
// Clears the six low bits of configuration 18 and puts `display` in them.
void DefinirDisplayAtivo(TConectorVTR1& conector, int display);

// A stored image: the text that names a file to the message command.
std::string TextoImagem(std::string_view nomeArquivo);

// ---------------------------------------------------------------- edit field

struct CampoEdicao {
    int Linha = 5;
    int Coluna = 1;
    int Tamanho = 15;
    int Tempo1 = 0;
    int Tempo2 = 0;
    std::uint16_t Opcoes = 0x0680;
    std::string ValorInicial;
};

// Defines the field (size's low 8 bits). With `salvarPadrao` it also writes
// permanently 12 := options, 13 := line * 256 + column, 14 := size & 0xFF
// and 15 := time 1.
void DefinirCampo(TConectorVTR1& conector, const CampoEdicao& campo, bool salvarPadrao);
// Reads 12 to 15, current values or defaults, into options, line, column,
// size and time 1; the other members keep what `base` holds.
CampoEdicao LerCampo(TConectorVTR1& conector, bool padrao, CampoEdicao base = {});

// ---------------------------------------------------------------- remote keypad

// The code a keypad key sends.
inline constexpr int TECLA_ESQUERDA = 76;  // "<"
inline constexpr int TECLA_DIREITA = 82;   // ">"
inline constexpr int TECLA_CIMA = 85;      // "^"
inline constexpr int TECLA_BAIXO = 68;     // "v"
inline constexpr int TECLA_ENTRA = 10;     // "#"
inline constexpr int TECLA_CANCELA = 8;    // "*"
inline constexpr std::uint16_t TECLADO_ATUALIZAR = 0x7777;

// The code of a key as the CLI and the digits edit write it ("0".."9", "<",
// ">", "^", "v", "*", "#"); -1 for any other character.
int CodigoTecla(char tecla);
// Presses key `codigo` (configuration 8 := 0x8800 + code).
void EnviarTecla(TConectorVTR1& conector, int codigo);
// Asks the device to refresh the remote keypad's screen (8 := 0x7777).
void AtualizarTecladoRemoto(TConectorVTR1& conector);

}  // namespace zeda
