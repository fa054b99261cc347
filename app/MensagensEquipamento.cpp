/*
 * Translates between what a user types or sees and what a device's numbered configuration settings
 * hold: escaped text, integers, dates, colours, the edit field and remote key presses. The text
 * and colour converters are pure, while the functions taking a TConectorVTR1 read and write
 * settings through it. Where a setting shares its word with other bits, the writer first reads the
 * current value and replaces just its own part. Bad text is reported by throwing ETextoInvalido,
 * and an unknown key by -1.
 */
#include "app/MensagensEquipamento.h"

#include "app/RegistroDriver.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"

#include <cctype>
#include <climits>

namespace zeda {

namespace {

int digitoHexa(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char minuscula(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Replaces the first run of `de` (any case) with "mm".
void trocarPrimeiro(std::string& formato, std::string_view de)
{
    // Just the format's side is folded to lower case, so `de` must be given in lower case. Without
    // a match the format stays as it was.
    for (std::size_t i = 0; i + de.size() <= formato.size(); ++i) {
        bool igual = true;
        for (std::size_t j = 0; j < de.size() && igual; ++j)
            igual = minuscula(formato[i + j]) == de[j];
        if (igual) {
            formato.replace(i, de.size(), "mm");
            return;
        }
    }
}

[[noreturn]] void dataInvalida(std::string_view texto)
{
    throw ETextoInvalido(Format("\"%s\" não é uma data e hora válida.", {std::string(texto)}));
}

std::uint16_t lerValor(TConectorVTR1& conector, std::uint16_t numero, bool padrao)
{
    const ValorConfiguracao v = conector.LerConfiguracao(numero);
    return padrao ? v.Padrao : v.Valor;
}

bool conjuntoB(int codigo)
{
    return codigo == 4 || codigo == 5 || codigo == 7 || codigo == 8;
}

}  // namespace

// ---------------------------------------------------------------- models

bool EquipamentoPOS(int modelo, std::string_view versao)
{
    // Bit 7 of the model is ignored, so 5 and 0x85 count as the same. Versions are compared as
    // text, character by character, not as numbers.
    return (modelo & 0x7F) == 5 && versao >= std::string_view("1.00.36w9") &&
           versao.find("-POS") != std::string_view::npos;
}

bool TemCampoEdicao(int modelo, std::string_view versao)
{
    // Codes 4, 5, 7 and 8 depend on the version, code 3 has no edit field, and the other codes
    // have one whatever the version.
    const int codigo = modelo & 0x7F;
    if (conjuntoB(codigo)) return versao >= std::string_view("1.00.36w9");
    return codigo != 3;
}

// ---------------------------------------------------------------- texts

std::string DecodificarEscapes(std::string_view texto)
{
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\\') {
            saida.push_back(texto[i]);
            continue;
        }
        // A backslash at the very end has no character to escape.
        if (i + 1 >= texto.size()) throw ETextoInvalido("Escape inválido: \\");
        const char c = texto[++i];
        switch (c) {
        case '\\':
            saida.push_back('\\');
            break;
        case 'a':
            saida.push_back('\a');
            break;
        case 'b':
            saida.push_back('\b');
            break;
        case 'n':
            saida.push_back('\n');
            break;
        case 'r':
            saida.push_back('\r');
            break;
        case 'x': {
            // The start is at most the text's size, so substr can't throw; it returns fewer than
            // two characters near the end, which the size test catches. For "\x41" the digits give
            // 4 * 16 + 1 = 65, and the index then skips both.
            const std::string_view resto = texto.substr(i + 1, 2);
            if (resto.size() < 2 || digitoHexa(resto[0]) < 0 || digitoHexa(resto[1]) < 0) {
                throw ETextoInvalido(Format("Escape inválido: \\x%s", {std::string(resto)}));
            }
            saida.push_back(static_cast<char>(digitoHexa(resto[0]) * 16 + digitoHexa(resto[1])));
            i += 2;
            break;
        }
        default:
            // The character as typed, whole when it is a UTF-8 sequence.
            std::size_t fim = i + 1;
            // UTF-8 continuation bytes have 10 as their top bits; taking them along keeps the
            // error message from cutting a character in half.
            while (fim < texto.size() && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80)
                ++fim;
            throw ETextoInvalido(Format("Escape inválido: \\%s", {std::string(texto.substr(i, fim - i))}));
        }
    }
    return saida;
}

std::string TextoComEscapes(std::string_view utf8)
{
    return Windows1252ParaUtf8(DecodificarEscapes(utf8));
}

int InteiroEstrito(std::string_view texto)
{
    std::size_t i = 0;
    bool negativo = false;
    if (!texto.empty() && (texto[0] == '-' || texto[0] == '+')) {
        negativo = texto[0] == '-';
        i = 1;
    }
    long long valor = 0;
    bool algum = false;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c < '0' || c > '9') {
            // Clearing the flag makes "12a" fail below, as do an empty text and a lone sign, which
            // never set it.
            algum = false;
            break;
        }
        algum = true;
        valor = valor * 10 + (c - '0');
        // Stops before long digit strings can overflow. The extra 1 lets 2147483648 through,
        // needed for "-2147483648"; without the minus sign the range test below refuses it.
        if (valor > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negativo) valor = -valor;
    if (!algum || i != texto.size() || valor > INT_MAX || valor < INT_MIN) {
        throw ETextoInvalido(Format("\"%s\" não é um número inteiro válido.", {std::string(texto)}));
    }
    return static_cast<int>(valor);
}

// ---------------------------------------------------------------- clock

std::string FormatoRelogio(std::string_view dataCurta, std::string_view horaCurta)
{
    std::string data(dataCurta);
    // The longer run goes first: replacing "mmm" inside "mmmm" would leave "mmm". A month name
    // thus becomes a number, "dd/mmm/yyyy" turning into "dd/mm/yyyy".
    trocarPrimeiro(data, "mmmm");
    trocarPrimeiro(data, "mmm");
    std::string hora(horaCurta);
    std::string horaMinuscula;
    for (const char c : hora)
        horaMinuscula.push_back(minuscula(c));
    // Seconds are added when the short time lacks them, so "HH:mm" becomes "HH:mm:ss".
    if (horaMinuscula.find("ss") == std::string::npos) hora += ":ss";
    return data + " " + hora;
}

// Walks the format with f and the text with t. A run of one letter reads a number, a space matches
// any number of spaces, even none, and other characters must match exactly. With "dd/mm/yyyy
// hh:mm:ss", the text "05/03/2024 14:07:09" gives month 3 and minute 7.
DataHora LerDataHoraFormato(std::string_view texto, std::string_view formato)
{
    DataHora d;
    std::size_t t = 0;
    bool depoisHora = false;
    const auto pularBrancos = [&] {
        while (t < texto.size() && texto[t] == ' ')
            ++t;
    };
    for (std::size_t f = 0; f < formato.size();) {
        const char letra = minuscula(formato[f]);
        if (letra != 'y' && letra != 'm' && letra != 'd' && letra != 'h' && letra != 'n' && letra != 's') {
            if (formato[f] == ' ') {
                pularBrancos();
            } else {
                if (t >= texto.size() || texto[t] != formato[f]) dataInvalida(texto);
                ++t;
            }
            ++f;
            continue;
        }
        std::size_t corrida = 0;
        while (f + corrida < formato.size() && minuscula(formato[f + corrida]) == letra)
            ++corrida;
        f += corrida;
        pularBrancos();
        // The length of the letter run doesn't set the digit count: "d" and "dd" both take one or
        // two digits, and a year takes up to four.
        const std::size_t maximo = letra == 'y' ? 4 : 2;
        std::size_t lidos = 0;
        int valor = 0;
        while (t < texto.size() && lidos < maximo && texto[t] >= '0' && texto[t] <= '9') {
            valor = valor * 10 + (texto[t] - '0');
            ++t;
            ++lidos;
        }
        if (lidos == 0) dataInvalida(texto);
        switch (letra) {
        case 'y':
            // One or two digits count from 2000, so "24" is 2024; three or four are taken as
            // written.
            d.ano = lidos <= 2 ? 2000 + valor : valor;
            break;
        case 'm':
            (depoisHora ? d.minuto : d.mes) = valor;
            break;
        case 'd':
            d.dia = valor;
            break;
        case 'h':
            d.hora = valor;
            break;
        case 'n':
            d.minuto = valor;
            break;
        default:
            d.segundo = valor;
            break;
        }
        // Separators don't touch this flag, so an "m" run is minutes exactly when the letter run
        // before it was hours. Any other field clears it, making a later "m" the month again.
        depoisHora = letra == 'h';
    }
    pularBrancos();
    // Ranges are checked once all fields are known, since a day's validity depends on its month
    // and year. Text left over after the format also fails.
    if (t != texto.size() || !d.data().ok() || d.hora > 23 || d.minuto > 59 || d.segundo > 59) dataInvalida(texto);
    return d;
}

// ---------------------------------------------------------------- colours

std::uint16_t PalavraDaCor(std::uint32_t cor)
{
    const std::uint32_t vermelho = cor & 0xFF;
    const std::uint32_t verde = (cor >> 8) & 0xFF;
    const std::uint32_t azul = (cor >> 16) & 0xFF;
    // Keeps the top four bits of each component, red lowest: 0xC08040 has red 0x40, green 0x80 and
    // blue 0xC0, and gives 0x0C84.
    return static_cast<std::uint16_t>((vermelho >> 4) | ((verde >> 4) << 4) | ((azul >> 4) << 8));
}

std::uint32_t CorDaPalavra(std::uint16_t palavra)
{
    // Each four-bit value returns to the top half of its byte with the low half zero, so a round
    // trip rounds down: 0xFFFFFF comes back as 0xF0F0F0.
    const std::uint32_t vermelho = (palavra & 0x00Fu) << 4;
    const std::uint32_t verde = ((palavra & 0x0F0u) >> 4) << 4;
    const std::uint32_t azul = ((palavra & 0xF00u) >> 8) << 4;
    return vermelho | (verde << 8) | (azul << 16);
}

CoresMensagem LerCoresMensagem(TConectorVTR1& conector)
{
    CoresMensagem cores;
    cores.Texto = CorDaPalavra(conector.LerConfiguracao(CFG_COR_TEXTO).Valor);
    cores.Fundo = CorDaPalavra(conector.LerConfiguracao(CFG_COR_FUNDO).Valor);
    return cores;
}

void DefinirCoresMensagem(TConectorVTR1& conector, const CoresMensagem& cores)
{
    for (const auto& [numero, cor] : {std::pair{CFG_COR_TEXTO, cores.Texto}, std::pair{CFG_COR_FUNDO, cores.Fundo}}) {
        // A colour fills the low 12 bits, and the top four are carried over from the present
        // value: 0xA123 with colour word 0x0C84 becomes 0xAC84.
        const std::uint16_t atual = conector.LerConfiguracao(numero).Valor;
        conector.AlterarConfiguracao(numero, static_cast<std::uint16_t>((atual & 0xF000) | PalavraDaCor(cor)), 0);
    }
}

int LerDisplayAtivo(TConectorVTR1& conector)
{
    return conector.LerConfiguracao(CFG_DISPLAY_ATIVO).Valor & 0x3;
}

void DefinirDisplayAtivo(TConectorVTR1& conector, int display)
{
    const std::uint16_t atual = conector.LerConfiguracao(CFG_DISPLAY_ATIVO).Valor;
    // Replaces the low six bits and keeps the upper ten; LerDisplayAtivo looks at the lowest two.
    conector.AlterarConfiguracao(CFG_DISPLAY_ATIVO, static_cast<std::uint16_t>((atual & 0xFFC0) | (display & 0x3F)), 0);
}

std::string TextoImagem(std::string_view nomeArquivo)
{
    return std::string("\x1B\x01") + std::string(nomeArquivo);
}

// ---------------------------------------------------------------- edit field

void DefinirCampo(TConectorVTR1& conector, const CampoEdicao& campo, bool salvarPadrao)
{
    // The masks cut values to the field's width instead of refusing them: 300 as a byte becomes
    // 44.
    const auto u8 = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto u16 = [](int v) { return static_cast<std::uint16_t>(v & 0xFFFF); };
    conector.DefinirCampoEdicao(u8(campo.Coluna), u8(campo.Linha), u8(campo.Tamanho), u16(campo.Tempo1),
                                u16(campo.Tempo2), campo.Opcoes, campo.ValorInicial);
    // Up to here the field is sent to the device but its settings are unchanged. Tempo2 and
    // ValorInicial are not among the values stored below.
    if (!salvarPadrao) return;
    conector.AlterarConfiguracao(CFG_OPCOES_EDICAO, campo.Opcoes, FLAG_PERMANENTE);
    // Row in the high byte, column in the low one: row 2, column 5 gives 517, or 0x0205. LerCampo
    // splits it the same way.
    conector.AlterarConfiguracao(CFG_COORDENADAS_EDICAO, u16(campo.Linha * 256 + campo.Coluna), FLAG_PERMANENTE);
    conector.AlterarConfiguracao(CFG_TAMANHO_EDICAO, u16(campo.Tamanho & 0xFF), FLAG_PERMANENTE);
    conector.AlterarConfiguracao(CFG_TEMPO_EDICAO, u16(campo.Tempo1), FLAG_PERMANENTE);
}

// `base` is taken by value and supplies the members that have no setting read here, Tempo2 and
// ValorInicial; the others are overwritten.
CampoEdicao LerCampo(TConectorVTR1& conector, bool padrao, CampoEdicao base)
{
    base.Opcoes = lerValor(conector, CFG_OPCOES_EDICAO, padrao);
    const std::uint16_t coordenadas = lerValor(conector, CFG_COORDENADAS_EDICAO, padrao);
    base.Linha = coordenadas >> 8;
    base.Coluna = coordenadas & 0xFF;
    base.Tamanho = lerValor(conector, CFG_TAMANHO_EDICAO, padrao) & 0xFF;
    base.Tempo1 = lerValor(conector, CFG_TEMPO_EDICAO, padrao);
    return base;
}

// ---------------------------------------------------------------- remote keypad

int CodigoTecla(char tecla)
{
    switch (tecla) {
    case '<':
        return TECLA_ESQUERDA;
    case '>':
        return TECLA_DIREITA;
    case '^':
        return TECLA_CIMA;
    case 'v':
        return TECLA_BAIXO;
    case '#':
        return TECLA_ENTRA;
    case '*':
        return TECLA_CANCELA;
    default:
        // A digit's code is its own character code, '5' giving 53. The caller must check for -1
        // before using the result as a key.
        return tecla >= '0' && tecla <= '9' ? tecla : -1;
    }
}

void EnviarTecla(TConectorVTR1& conector, int codigo)
{
    // The code is added to 0x8800, so key '5' (0x35) is written as 0x8835. It isn't checked here:
    // -1 from CodigoTecla would give 0x87FF.
    conector.AlterarConfiguracao(CFG_TECLADO_REMOTO, static_cast<std::uint16_t>(0x8800 + codigo), 0);
}

void AtualizarTecladoRemoto(TConectorVTR1& conector)
{
    conector.AlterarConfiguracao(CFG_TECLADO_REMOTO, TECLADO_ATUALIZAR, 0);
}

}  // namespace zeda
