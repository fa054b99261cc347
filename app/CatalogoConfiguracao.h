#pragma once

// The catalogue of the devices' numbered 16-bit configurations and status
// words: the display name of each configuration, and the breakdown of a value
// into named single-bit options and multi-bit fields, some with option texts.
// Also the value arithmetic of the pop-up editor that shows a breakdown, kept
// apart from any window so that the window is only a view over it.
//
// Reentrant, no shared state: any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

using TVetorString = std::vector<std::string>;

// One entry of a breakdown. A mask with exactly one bit set is a single-bit
// option (a check box); any other mask is a field whose value is
// (value AND mask) shifted right by the position of the mask's lowest set bit.
struct TParametroMascara {
    std::string name;
    std::uint32_t mask = 0;  // only the low 16 bits are used
    TVetorString options;    // texts for the field values 0, 1, 2 ...; empty for none
};

// A breakdown, in display order.
using TVetorDinParametroMascara = std::vector<TParametroMascara>;

// The window that asks: the tests window knows a few entries (and
// configuration 17) that the configurations window does not.
enum class JanelaCatalogo { Configuracoes, Testes };

// Caption of the pop-up editor over the edit-field flags (configuration 12).
inline constexpr std::string_view TITULO_OPCOES_EDICAO = "Opções de edição";

// Display name of configuration n; "???" for a number the window does not know
// (the configurations window knows 1..16, the tests window 1..17).
std::string NomeConfiguracao(int n, JanelaCatalogo janela = JanelaCatalogo::Configuracoes);

// Base breakdown of configuration n, as the configurations window shows it;
// empty when n has none.
TVetorDinParametroMascara OpcoesConfiguracao(int n);

// Breakdown of configuration n as the tests window shows it for a connected
// device: the base entries plus those that depend on the device's model code
// (1..8, 0 when unknown) and firmware version text.
TVetorDinParametroMascara OpcoesConfiguracao(int n, int modelo, std::string_view versao);

// Breakdown of status word n (only 2 and 4 have one; status 4 depends on the
// firmware version, compared as an ordinal byte string).
TVetorDinParametroMascara OpcoesStatus(int n, std::string_view versao);

// Breakdown of configuration 12, the edit-field flags.
TVetorDinParametroMascara OpcoesEdicao();

// Whether the window offers the pop-up editor for configuration n. The
// configurations window does not offer it for 16, although 16 has a breakdown.
bool OfereceOpcoes(int n, JanelaCatalogo janela);
// Whether the tests window offers the pop-up editor for status word n.
bool OfereceOpcoesStatus(int n);

// ------------------------------------------------------------ editor values

// Position of the lowest set bit of a mask; 0 for an empty mask.
unsigned PosicaoMenorBit(std::uint32_t mascara);
// True when exactly one bit is set: the entry is a check box, not a field.
bool BitUnico(std::uint32_t mascara);
// Largest value the entry holds: 1 for a single-bit option, (mask shifted
// right by its lowest bit) for a field.
std::uint32_t MaximoCampo(std::uint32_t mascara);
// Whether v, placed at the mask's lowest bit, lands entirely inside the mask.
bool CabeNoCampo(std::uint32_t mascara, std::int64_t v);

// A value typed into the editor that its entry's mask cannot hold.
class EValorCampo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of a breakdown with the value the editor currently shows for it.
struct TEntradaEditor {
    TParametroMascara parametro;
    // 0 or 1 for a single-bit option, the field's value otherwise. Signed, so
    // that a negative number typed by the user reaches MontarValor and is
    // refused there instead of wrapping into the field.
    std::int64_t valor = 0;
};
using TEntradasEditor = std::vector<TEntradaEditor>;

// Splits a value into the breakdown's entries.
TEntradasEditor LerEntradas(const TVetorDinParametroMascara& opcoes, std::uint32_t valor);

// Index of the option text that matches the entry's value, -1 when the entry
// has no option texts or the value is beyond them.
int IndiceOpcao(const TEntradaEditor& entrada);
// That option text, empty when there is none.
std::string TextoOpcao(const TEntradaEditor& entrada);

// Rebuilds the value from the (edited) entries. Bits that no entry covers are
// taken from valorLido, the value the editor was opened with, so that bits this
// window does not know about survive an edit. Throws EValorCampo, naming the
// entry, when an entry's value does not fit its mask.
std::uint32_t MontarValor(const TEntradasEditor& entradas, std::uint32_t valorLido);

// The edit control's text read as hexadecimal; 0 when it does not parse.
std::uint32_t LerValorHexa(std::string_view texto);
// A value as the edit control shows it: at least four upper-case hex digits.
std::string TextoValorHexa(std::uint32_t valor);
// A field's edit read as a number (decimal, or hexadecimal after "$"); 0 when
// it is empty or not a number.
std::int64_t LerValorCampo(std::string_view texto);

}  // namespace zeda
