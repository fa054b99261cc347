#include "app/CatalogoConfiguracao.h"

#include "protocol/wire/Codec.h"
#include "support/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cctype>

namespace zeda {

namespace {

// Model codes whose breakdowns differ in the tests window.
constexpr int MODELO_PAXEL = 5;
constexpr int MODELO_TIRSO = 7;
constexpr int MODELO_HELION = 8;

// Configuration numbers the configurations window lists.
constexpr int ULTIMA_CONFIGURACAO = 16;
// Configuration that only the tests window knows.
constexpr int CONFIGURACAO_DIGITAL = 17;

// Status 4 switched from presence bits to reader-type fields with this version.
constexpr std::string_view VERSAO_TIPO_LEITOR = "1.00.34";

// Configuration n is at index n - 1, so the order here has to follow the configuration numbers.
constexpr std::array<std::string_view, ULTIMA_CONFIGURACAO> NOMES = {
    "Catraca",
    "Ativação",
    "Contraste display",
    "Intens. backlight",
    "Tempo heartbeat",
    "Tempo resp. heartbeat",
    "Tempo resp. notif.",
    "Inversão/Envio PINs/etc.",
    "Leitura de cartões",
    "Subida de sensores",
    "Descida de sensores",
    "Edição: opções",
    "Edição: coordenadas",
    "Edição: tamanho",
    "Tempo edição",
    "Botoeira offline",
};
constexpr std::string_view NOME_DIGITAL = "Leitura de impressão digital";

// The number at the start of each text equals its index, so new modes can only go at the end. The
// field has four bits, and values beyond the list have no text: 9 to 15 in the configurations
// window, 11 to 15 in the tests window.
TVetorString modosCatraca(JanelaCatalogo janela)
{
    TVetorString modos = {
        "0-Não catraca",   "1-(não usado)",  "2-(não usado)",         "3-Normal (modo catraca)",     "4-Um solenóide",
        "5-Três sensores", "6-Mandar pulso", "7-Sensores invertidos", "8-Cadeirante modelo Digicon",
    };
    if (janela == JanelaCatalogo::Testes) {
        modos.emplace_back("9-Catraca borboleta");
        modos.emplace_back("10-Catraca dGate");
    }
    return modos;
}

// Built once, on the first call, and shared by both "Desarma" fields. Those are two bits wide, so
// the value 3 is possible but has no text.
const TVetorString& pontosDesarme()
{
    static const TVetorString pontos = {"0-Primeiro ponto", "1-Segundo ponto", "2-Terceiro ponto"};
    return pontos;
}

bool terminaComSemCaixa(std::string_view texto, std::string_view fim)
{
    if (texto.size() < fim.size()) return false;
    return std::equal(
        fim.begin(), fim.end(), texto.end() - static_cast<std::ptrdiff_t>(fim.size()), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
}

// The models whose bits 0004 and 0008 drive arrow pictograms instead of the
// two "Desarma" fields.
bool usaSetas(int modelo, std::string_view versao)
{
    return modelo == MODELO_PAXEL || (modelo == MODELO_TIRSO && terminaComSemCaixa(versao, "-C2")) ||
           (modelo == MODELO_HELION && terminaComSemCaixa(versao, "-C3"));
}

// These masks do not overlap and together cover FFFF, so the low 16 bits are determined entirely
// by the entries.
TVetorDinParametroMascara catracaBase()
{
    return {
        {"Modo operação", 0x0F00, modosCatraca(JanelaCatalogo::Configuracoes)},
        {"Sentido 1 liberado", 0x0020, {}},
        {"Sentido 2 liberado", 0x0010, {}},
        {"Desarma direto", 0x000C, pontosDesarme()},
        {"Desarma reverso", 0x0003, pontosDesarme()},
        {"Libera se cabo desconectado", 0x0040, {}},
        {"Libera se offline", 0x0080, {}},
        {"Pictograma DC-730(10)", 0x1000, {}},
        {"Emite bip se braço travado", 0x2000, {}},
        {"Acende pictograma se braço travado", 0x4000, {}},
        {"Ejeta cartão (urna) após tempo limite", 0x8000, {}},
    };
}

TVetorDinParametroMascara catracaTestes(int modelo, std::string_view versao)
{
    TVetorDinParametroMascara r = {
        {"Modo operação", 0x0F00, modosCatraca(JanelaCatalogo::Testes)},
        {"Sentido 1 liberado", 0x0020, {}},
        {"Sentido 2 liberado", 0x0010, {}},
    };
    // For these three models bits 0001 and 0002 get no field at all, and MontarValor therefore
    // keeps them as read. Bits 0004 and 0008 are kept the same way unless usaSetas gives them
    // arrow fields below.
    if (modelo != MODELO_PAXEL && modelo != MODELO_TIRSO && modelo != MODELO_HELION) {
        r.push_back({"Desarma direto", 0x000C, pontosDesarme()});
        r.push_back({"Desarma reverso", 0x0003, pontosDesarme()});
    }
    r.push_back({"Libera se cabo desconectado", 0x0040, {}});
    r.push_back({"Libera se offline", 0x0080, {}});
    r.push_back({"Emite bip se braço travado", 0x2000, {}});
    r.push_back({"Pictograma DC-730(10)", 0x1000, {}});
    if (usaSetas(modelo, versao)) {
        r.push_back({"Pictograma 2 Setas(09,10) Auto X", 0x4000, {}});
        r.push_back({"Pictograma 2 Setas(10,12) + X(11)", 0x0004, {}});
        r.push_back({"Pictograma 2 Setas(10,12) + X(11) + Azul", 0x0008, {}});
    } else {
        r.push_back({"Acende pictograma se braço travado", 0x4000, {}});
    }
    r.push_back({"Ejeta cartão (urna) após tempo limite", 0x8000, {}});
    return r;
}

TVetorDinParametroMascara ativacao(JanelaCatalogo janela)
{
    TVetorDinParametroMascara r = {
        {"Ativação geral", 0x0001, {}},
        {"Uso Interno", 0x0002, {}},
        {"Ativa teclado online", 0x0004, {}},
        {"Ativa teclado offline", 0x0008, {}},
        {"Ativa iButton online", 0x0010, {}},
        {"Ativa iButton offline", 0x0020, {}},
        {"Ativa cartão online", 0x0040, {}},
        {"Ativa cartão offline", 0x0080, {}},
        {"Modo buzzer", 0x0100, {}},
        {"Usa cartão \"engolidor\"", 0x0200, {}},
        {"Aciona disp. 12 cabo desconectado", 0x0400, {}},
        {"Aciona disp. 12 se off-line", 0x0800, {}},
        {"Backlight sempre ligado", 0x1000, {}},
    };
    // In the configurations window bit 2000 has no field, so editing there leaves it as read.
    if (janela == JanelaCatalogo::Testes) r.push_back({"LCD de 20 colunas", 0x2000, {}});
    return r;
}

TVetorDinParametroMascara inversao(JanelaCatalogo janela)
{
    TVetorDinParametroMascara r = {
        {"Envia PIN quando online (ANT.)", 0x0001, {}},        {"Envia PIN quando offline (ANT.)", 0x0002, {}},
        {"Envia PIN quando timeout (ANT.)", 0x0004, {}},       {"Envia PIN ao digitar offline (ANT.)", 0x0010, {}},
        {"Envia PIN para iButton offline (ANT.)", 0x0020, {}},
    };
    // The configurations window covers bits 0037 and the tests window covers 01F7. Bit 0008
    // belongs to no field in either, so it survives editing.
    if (janela == JanelaCatalogo::Testes) {
        r.push_back({"Inverter sensores catraca", 0x0080, {}});
        r.push_back({"Inverter sensor urna", 0x0040, {}});
        r.push_back({"Auto-reset display a cada 30 s", 0x0100, {}});
    }
    return r;
}

// Both readers use one list of texts, each with its own four bits: 0503 means "3-Cód.barra" on
// serial 1 and "5-Multi-leitor" on serial 2.
TVetorDinParametroMascara leituraCartoes()
{
    const TVetorString tipos = {
        "0-Nenhum",       "1-MiFARE Planeta",      "2-RFID",          "3-Cód.barra", "4-Cód.barra 2 (engolidor)",
        "5-Multi-leitor", "6-MiFARE SRT/Brevanor", "7-Placa escrava", "8-Duali",
    };
    return {
        {"Tipo cartão serial 1", 0x000F, tipos},
        {"Tipo cartão serial 2", 0x0F00, tipos},
        {"Reservado 1", 0x0080, {}},
        {"Reservado 2", 0x8000, {}},
    };
}

TVetorDinParametroMascara sensores(bool comSensoresGio)
{
    TVetorDinParametroMascara r;
    // Sensor i sits in bit i, so sensor 3 has the mask 0008; the entries added after the loop
    // continue the same rule.
    for (unsigned i = 0; i < 8; ++i)
        r.push_back({Format("Sensor %d", {i}), 1u << i, {}});
    r.push_back({"Sensor 8 (catraca entrada)", 0x0100, {}});
    r.push_back({"Sensor 9 (catraca saída)", 0x0200, {}});
    // Without these six entries the bits FC00 are not shown and keep the value read.
    if (comSensoresGio) {
        r.push_back({"Sensor 10", 0x0400, {}});
        r.push_back({"Sensor 11", 0x0800, {}});
        r.push_back({"Sensor 12 (GIO IN1)", 0x1000, {}});
        r.push_back({"Sensor 13 (GIO IN2)", 0x2000, {}});
        r.push_back({"Sensor 14 (GIO IN3)", 0x4000, {}});
        r.push_back({"Sensor 15 (GIO IN4)", 0x8000, {}});
    }
    return r;
}

TVetorDinParametroMascara leituraDigital()
{
    // Each field has four bits but just four texts, so the values 4 to 15 have no option to show.
    const TVetorString leitores = {"0-Auto-detecção", "1-TBS", "2-CSO", "3-GSO"};
    return {
        {"Leitor 1", 0x000F, leitores},
        {"Leitor 2", 0x00F0, leitores},
    };
}

// The breakdowns that do not depend on the window.
TVetorDinParametroMascara comuns(int n)
{
    switch (n) {
    case 9:
        return leituraCartoes();
    case 12:
        return OpcoesEdicao();
    case 13:
        // The low byte is the column and the high byte the row: 0A05 is column 5, row 10.
        return {{"Coluna", 0x00FF, {}}, {"Linha", 0xFF00, {}}};
    case 14:
        return {{"Tamanho do campo", 0x00FF, {}}};
    case 16:
        // For example, 3214 splits into device 3, sensor 2 and a time of 20, which is 2 seconds.
        return {
            {"Dispositivo(1-12)", 0xF000, {}},
            {"Sensor(0-15)", 0x0F00, {}},
            {"Tempo (x 1/10 s)", 0x00FF, {}},
        };
    default:
        // An empty list says that the number has no breakdown; LerEntradas then yields no entries
        // and MontarValor returns the word as read.
        return {};
    }
}

}  // namespace

std::string NomeConfiguracao(int n, JanelaCatalogo janela)
{
    if (n >= 1 && n <= ULTIMA_CONFIGURACAO) return std::string(NOMES[static_cast<std::size_t>(n - 1)]);
    if (n == CONFIGURACAO_DIGITAL && janela == JanelaCatalogo::Testes) return std::string(NOME_DIGITAL);
    return "???";
}

// The form without model and version, for the configurations window. It still returns fields for
// 16, although OfereceOpcoes offers that number in the tests window alone.
TVetorDinParametroMascara OpcoesConfiguracao(int n)
{
    switch (n) {
    case 1:
        return catracaBase();
    case 2:
        return ativacao(JanelaCatalogo::Configuracoes);
    case 8:
        return inversao(JanelaCatalogo::Configuracoes);
    case 10:
    case 11:
        return sensores(false);
    default:
        return comuns(n);
    }
}

// The model affects 1, 10 and 11, and the version affects 1; the other numbers ignore both.
TVetorDinParametroMascara OpcoesConfiguracao(int n, int modelo, std::string_view versao)
{
    switch (n) {
    case 1:
        return catracaTestes(modelo, versao);
    case 2:
        return ativacao(JanelaCatalogo::Testes);
    case 8:
        return inversao(JanelaCatalogo::Testes);
    case 10:
    case 11:
        return sensores(modelo == MODELO_HELION);
    case CONFIGURACAO_DIGITAL:
        return leituraDigital();
    default:
        return comuns(n);
    }
}

TVetorDinParametroMascara OpcoesStatus(int n, std::string_view versao)
{
    if (n == 2) {
        return {
            {"Falha no display", 0x0001, {}},
            {"Display detectado", 0x0002, {}},
            {"Display é gráfico", 0x0010, {}},
        };
    }
    if (n != 4) return {};

    TVetorDinParametroMascara r;
    // The same bits mean different things on each side of this version. 0002 reads as "Leitor 0
    // falhou" before it, but as reader 0 of type "2-CSO" from it on, so a wrong version text gives
    // a wrong reading.
    if (CompararVersao(versao, VERSAO_TIPO_LEITOR) < 0) {
        r = {
            {"Leitor 0 presente", 0x0001, {}},
            {"Leitor 0 falhou", 0x0002, {}},
            {"Leitor 1 presente", 0x0004, {}},
            {"Leitor 1 falhou", 0x0008, {}},
        };
    } else {
        const TVetorString tipos = {"0-ausente", "1-TBS", "2-CSO", "3-GSO"};
        r = {
            {"Tipo de leitor 0", 0x0003, tipos},
            {"Leitor 0 falhou", 0x0010, {}},
            {"Tipo de leitor 1", 0x000C, tipos},
            {"Leitor 1 falhou", 0x0020, {}},
        };
    }
    // These fields are the same for both layouts. The memory size is the top three bits in units
    // of 128 kb, so 4000 gives 2, or 256 kb.
    r.push_back({"Placa dual captura", 0x0080, {}});
    r.push_back({"Versão PLD", 0x1F00, {}});
    r.push_back({"Tam.memória (x 128 kb)", 0xE000, {}});
    return r;
}

// One field per bit from 0001 to 2000; bits 4000 and 8000 have none. The breakdown of
// configuration 12 uses this same list.
TVetorDinParametroMascara OpcoesEdicao()
{
    return {
        {"Não aceita parcial", 0x0001, {}},
        {"Não exige enter", 0x0002, {}},
        {"Cancela limpa tudo", 0x0004, {}},
        {"Cancela aborta", 0x0008, {}},
        {"Aborta quando cheio", 0x0010, {}},
        {"Oculto (senha)", 0x0020, {}},
        {"Não limpar", 0x0040, {}},
        {"Transmite automaticamente", 0x0080, {}},
        {"Exige resposta transm.[NF]", 0x0100, {}},
        {"Invisível se vazio", 0x0200, {}},
        {"Campo ativo", 0x0400, {}},
        {"Desativa no fim", 0x0800, {}},
        {"Volta default", 0x1000, {}},
        {"Notifica se abortar", 0x2000, {}},
    };
}

// Has to stay in step with the switches above: each number accepted here has a non-empty breakdown
// in the window concerned.
bool OfereceOpcoes(int n, JanelaCatalogo janela)
{
    if (n == 1 || n == 2 || (n >= 8 && n <= 14)) return true;
    return janela == JanelaCatalogo::Testes && (n == 16 || n == CONFIGURACAO_DIGITAL);
}

bool OfereceOpcoesStatus(int n)
{
    return n == 2 || n == 4;
}

// ------------------------------------------------------------ editor values

unsigned PosicaoMenorBit(std::uint32_t mascara)
{
    // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask gets
    // position 0.
    return mascara == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mascara));
}

// False for an empty mask as well as for one with several bits.
bool BitUnico(std::uint32_t mascara)
{
    return std::has_single_bit(mascara);
}

// The mask 0F00 gives 15. For a mask with gaps this is just an upper bound, which is why
// CabeNoCampo tests the bits too.
std::uint32_t MaximoCampo(std::uint32_t mascara)
{
    return mascara >> PosicaoMenorBit(mascara);
}

bool CabeNoCampo(std::uint32_t mascara, std::int64_t v)
{
    // The comparison is made in 64 bits, so a value too large for 32 bits is refused rather than
    // cut down to one that fits.
    if (v < 0 || static_cast<std::uint64_t>(v) > MaximoCampo(mascara)) return false;
    // A mask with gaps holds only the values whose bits all land inside it.
    std::uint64_t posto = static_cast<std::uint64_t>(v) << PosicaoMenorBit(mascara);
    // With the mask 0005 the limit is 5, yet 2 is refused because it would set bit 0002; 1, 4 and
    // 5 are accepted.
    return (posto & ~static_cast<std::uint64_t>(mascara)) == 0;
}

TEntradasEditor LerEntradas(const TVetorDinParametroMascara& opcoes, std::uint32_t valor)
{
    TEntradasEditor entradas;
    entradas.reserve(opcoes.size());
    for (const TParametroMascara& p : opcoes) {
        // The word 0312 with the mask 0F00 gives 0300, which moves down 8 bits to 3. Entries come
        // out in the order of the options.
        std::int64_t v = (valor & p.mask) >> PosicaoMenorBit(p.mask);
        entradas.push_back({p, v});
    }
    return entradas;
}

// Gives -1 when the value has no text, which includes each field without options. Callers must
// test for it before using the result as an index.
int IndiceOpcao(const TEntradaEditor& entrada)
{
    const auto& opcoes = entrada.parametro.options;
    if (entrada.valor < 0 || static_cast<std::uint64_t>(entrada.valor) >= opcoes.size()) return -1;
    return static_cast<int>(entrada.valor);
}

std::string TextoOpcao(const TEntradaEditor& entrada)
{
    int i = IndiceOpcao(entrada);
    return i < 0 ? std::string() : entrada.parametro.options[static_cast<std::size_t>(i)];
}

// Starts from zero and adds each field, then fills the uncovered bits from the word read. With
// 9234 read and a single entry of 5 under the mask 0F00, the field gives 0500, the rest gives 9034
// and the result is 9534.
std::uint32_t MontarValor(const TEntradasEditor& entradas, std::uint32_t valorLido)
{
    std::uint32_t cobertos = 0;
    std::uint32_t valor = 0;
    for (const TEntradaEditor& e : entradas) {
        const std::uint32_t mascara = e.parametro.mask;
        // Checked before the shift, because an oversized value would spill into a neighbouring
        // field: 16 under the mask 0F00 would set bit 1000.
        if (!CabeNoCampo(mascara, e.valor)) {
            throw EValorCampo(Format("O valor %d não cabe em \"%s\" (de 0 a %d).",
                                     {static_cast<long long>(e.valor), e.parametro.name, MaximoCampo(mascara)}));
        }
        cobertos |= mascara;
        valor |= static_cast<std::uint32_t>(e.valor) << PosicaoMenorBit(mascara);
    }
    return valor | (valorLido & ~cobertos);
}

std::uint32_t LerValorHexa(std::string_view texto)
{
    while (!texto.empty() && texto.front() == ' ')
        texto.remove_prefix(1);
    while (!texto.empty() && texto.back() == ' ')
        texto.remove_suffix(1);
    std::uint32_t valor = 0;
    auto res = std::from_chars(texto.data(), texto.data() + texto.size(), valor, 16);
    // The whole text has to be hexadecimal digits. "0x10" stops at the "x" and gives 0, as do an
    // empty text, a sign and a number over 32 bits, so a result of 0 does not prove that the text
    // was valid.
    if (texto.empty() || res.ec != std::errc() || res.ptr != texto.data() + texto.size()) return 0;
    return valor;
}

std::string TextoValorHexa(std::uint32_t valor)
{
    // Pads with zeros to at least four digits, so 16 becomes "0010"; larger values are not cut.
    return Format("%.4x", {valor});
}

// Unreadable text counts as 0. The range is not checked here, since the field's mask is not known;
// MontarValor does that.
std::int64_t LerValorCampo(std::string_view texto)
{
    std::int64_t valor = 0;
    return LerInteiro(texto, valor) ? valor : 0;
}

}  // namespace zeda
