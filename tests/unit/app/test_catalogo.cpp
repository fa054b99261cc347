/*
 * Checks the catalogue that splits a 16-bit configuration or status value into named fields, and
 * the arithmetic that reads and edits them. A breakdown is a list of fields, each with a mask and
 * perhaps option texts; LerEntradas turns a breakdown and a value into entries, the editor changes
 * an entry's number, and MontarValor puts the entries back over the value first read. Asking with
 * just a number gives the configurations window's breakdown, while adding a model and version
 * gives the tests window's. The catalogue tests pin masks, names and order, and the editor tests
 * build on those same breakdowns.
 */
#include "app/CatalogoConfiguracao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Keeps the order of the fields, so comparing two results also compares the order in which the
// windows show them.
std::vector<std::string> nomes(const TVetorDinParametroMascara& opcoes)
{
    std::vector<std::string> r;
    for (const auto& p : opcoes)
        r.push_back(p.name);
    return r;
}

// The pointer leads into the given list, so the list must outlive it; callers that use the result
// pass a named variable. contem may be given a temporary, since it drops the pointer before
// returning.
const TParametroMascara* achar(const TVetorDinParametroMascara& opcoes, const std::string& nome)
{
    for (const auto& p : opcoes)
        if (p.name == nome) return &p;
    return nullptr;
}

bool contem(const TVetorDinParametroMascara& opcoes, const std::string& nome)
{
    return achar(opcoes, nome) != nullptr;
}

// Every breakdown the two windows can ask for, with a label for failures.
struct Breakdown {
    std::string rotulo;
    TVetorDinParametroMascara opcoes;
};

std::vector<Breakdown> todosOsBreakdowns()
{
    std::vector<Breakdown> r;
    // Models 7 and 8 appear with and without the version suffix that changes their turnstile
    // fields, so both shapes get checked.
    const std::vector<std::pair<int, std::string>> equipamentos = {
        {0, ""}, {1, "1.00.31"}, {5, "2.00.01"}, {7, "1.0-C2"}, {7, "1.0"}, {8, "1.0-c3"}, {8, "1.0"},
    };
    // Runs past both ends of the known numbers, so unknown ones are asked for as well. That makes
    // 22 numbers times 8 forms plus 24 status forms, 200 breakdowns in all; the empty ones pass
    // the structure test without a check.
    for (int n = -1; n <= 20; ++n) {
        r.push_back({"config " + std::to_string(n), OpcoesConfiguracao(n)});
        for (const auto& [modelo, versao] : equipamentos) {
            r.push_back({"config " + std::to_string(n) + " model " + std::to_string(modelo) + " " + versao,
                         OpcoesConfiguracao(n, modelo, versao)});
        }
    }
    for (int n = 0; n <= 5; ++n) {
        for (const char* versao : {"", "1.00.33", "1.00.34", "2.0"})
            r.push_back({"status " + std::to_string(n) + " " + versao, OpcoesStatus(n, versao)});
    }
    return r;
}

TEST(CatalogoNomes, EveryNumberAndTheUnknown)
{
    const std::vector<std::pair<int, std::string>> casos = {
        {1, "Catraca"},
        {2, "Ativação"},
        {3, "Contraste display"},
        {4, "Intens. backlight"},
        {5, "Tempo heartbeat"},
        {6, "Tempo resp. heartbeat"},
        {7, "Tempo resp. notif."},
        {8, "Inversão/Envio PINs/etc."},
        {9, "Leitura de cartões"},
        {10, "Subida de sensores"},
        {11, "Descida de sensores"},
        {12, "Edição: opções"},
        {13, "Edição: coordenadas"},
        {14, "Edição: tamanho"},
        {15, "Tempo edição"},
        {16, "Botoeira offline"},
    };
    for (const auto& [n, nome] : casos) {
        EXPECT_EQ(NomeConfiguracao(n), nome) << n;
        EXPECT_EQ(NomeConfiguracao(n, JanelaCatalogo::Testes), nome) << n;
    }
    // Number 17 has a name in the tests window alone; the other window treats it like an unknown
    // number.
    EXPECT_EQ(NomeConfiguracao(17, JanelaCatalogo::Testes), "Leitura de impressão digital");
    EXPECT_EQ(NomeConfiguracao(17), "???");
    for (int n : {-1, 0, 18, 1000}) {
        EXPECT_EQ(NomeConfiguracao(n), "???") << n;
        EXPECT_EQ(NomeConfiguracao(n, JanelaCatalogo::Testes), "???") << n;
    }
}

// Properties the pop-up editor relies on, checked over every breakdown: the
// masks are 16-bit and disjoint (else one field's edit would change another's),
// option texts belong to multi-bit fields that can hold them all, and each
// option text starts with the value it stands for.
TEST(CatalogoBreakdowns, StructureOfEveryBreakdown)
{
    for (const auto& [rotulo, opcoes] : todosOsBreakdowns()) {
        SCOPED_TRACE(rotulo);
        // Collects the bits taken so far, so each mask is compared with all the fields before it.
        std::uint32_t usados = 0;
        std::set<std::string> vistos;
        for (const auto& p : opcoes) {
            SCOPED_TRACE(p.name);
            EXPECT_FALSE(p.name.empty());
            EXPECT_TRUE(vistos.insert(p.name).second) << "repeated name";
            EXPECT_NE(p.mask, 0u);
            EXPECT_EQ(p.mask & ~0xFFFFu, 0u);
            EXPECT_EQ(p.mask & usados, 0u) << "overlapping masks";
            usados |= p.mask;
            if (!p.options.empty()) {
                EXPECT_FALSE(BitUnico(p.mask));
                // A field of n bits holds one more value than its maximum: mask 0x0F00 goes up to
                // 15 and can name 16 options.
                EXPECT_LE(p.options.size(), MaximoCampo(p.mask) + 1u);
                // The editor uses the position of an option as the field's value, so the text at
                // index 10 must start with "10-". Inserting an option in the middle would shift
                // the values of those after it, and this check would catch it.
                for (std::size_t i = 0; i < p.options.size(); ++i)
                    EXPECT_EQ(p.options[i].rfind(std::to_string(i) + "-", 0), 0u) << p.options[i];
            }
        }
    }
}

TEST(CatalogoBreakdowns, PlainNumbersHaveNoBreakdown)
{
    for (int n : {0, 3, 4, 5, 6, 7, 15, 18}) {
        EXPECT_TRUE(OpcoesConfiguracao(n).empty()) << n;
        EXPECT_TRUE(OpcoesConfiguracao(n, 8, "1.0-C3").empty()) << n;
    }
    // Empty only without a model: the tests window does break down number 17.
    EXPECT_TRUE(OpcoesConfiguracao(17).empty());
    EXPECT_TRUE(OpcoesStatus(1, "1.00.34").empty());
    EXPECT_TRUE(OpcoesStatus(3, "1.00.34").empty());
}

// The tests window offers the editor exactly where a breakdown exists; the
// configurations window leaves out 16, which has one.
TEST(CatalogoBreakdowns, OfferedWhereABreakdownExists)
{
    for (int n = -1; n <= 20; ++n) {
        // Model 1 with an empty version stands for the tests window here, and the form without a
        // model for the configurations window. For numbers outside the catalogue both sides are
        // false.
        EXPECT_EQ(OfereceOpcoes(n, JanelaCatalogo::Testes), !OpcoesConfiguracao(n, 1, "").empty()) << n;
        EXPECT_EQ(OfereceOpcoes(n, JanelaCatalogo::Configuracoes), !OpcoesConfiguracao(n).empty() && n != 16) << n;
    }
    for (int n = -1; n <= 6; ++n)
        EXPECT_EQ(OfereceOpcoesStatus(n), !OpcoesStatus(n, "1.00.34").empty()) << n;
}

TEST(CatalogoBreakdowns, SampleEntries)
{
    const auto catraca = OpcoesConfiguracao(1);
    EXPECT_EQ(nomes(catraca), (std::vector<std::string>{
                                  "Modo operação", "Sentido 1 liberado", "Sentido 2 liberado", "Desarma direto",
                                  "Desarma reverso", "Libera se cabo desconectado", "Libera se offline",
                                  "Pictograma DC-730(10)", "Emite bip se braço travado",
                                  "Acende pictograma se braço travado", "Ejeta cartão (urna) após tempo limite"}));
    // The editor tests below address these fields by position, so a change of order here breaks
    // them too: 0 is the operation mode in bits 8 to 11, 3 the two-bit field in bits 2 and 3.
    EXPECT_EQ(catraca[0].mask, 0x0F00u);
    EXPECT_EQ(catraca[0].options.size(), 9u);
    EXPECT_EQ(catraca[0].options[8], "8-Cadeirante modelo Digicon");
    EXPECT_EQ(catraca[3].mask, 0x000Cu);
    EXPECT_EQ(catraca[4].options, (TVetorString{"0-Primeiro ponto", "1-Segundo ponto", "2-Terceiro ponto"}));

    const auto ativacao = OpcoesConfiguracao(2);
    ASSERT_EQ(ativacao.size(), 13u);
    EXPECT_EQ(ativacao[9].name, "Usa cartão \"engolidor\"");
    EXPECT_EQ(ativacao[9].mask, 0x0200u);

    const auto cartoes = OpcoesConfiguracao(9);
    ASSERT_EQ(cartoes.size(), 4u);
    EXPECT_EQ(cartoes[1].mask, 0x0F00u);
    EXPECT_EQ(cartoes[1].options[6], "6-MiFARE SRT/Brevanor");
    EXPECT_EQ(cartoes[0].options, cartoes[1].options);

    EXPECT_EQ(OpcoesConfiguracao(10).size(), 10u);
    EXPECT_EQ(OpcoesConfiguracao(10)[9].name, "Sensor 9 (catraca saída)");
    // Rising and falling sensors share their field names; the two configurations differ in
    // meaning, not in layout.
    EXPECT_EQ(nomes(OpcoesConfiguracao(11)), nomes(OpcoesConfiguracao(10)));

    const auto edicao = OpcoesEdicao();
    ASSERT_EQ(edicao.size(), 14u);
    EXPECT_EQ(edicao.back().name, "Notifica se abortar");
    EXPECT_EQ(edicao.back().mask, 0x2000u);
    EXPECT_EQ(nomes(OpcoesConfiguracao(12)), nomes(edicao));
    EXPECT_EQ(TITULO_OPCOES_EDICAO, "Opções de edição");

    const auto botoeira = OpcoesConfiguracao(16);
    ASSERT_EQ(botoeira.size(), 3u);
    EXPECT_EQ(botoeira[0].name, "Dispositivo(1-12)");
    EXPECT_EQ(botoeira[0].mask, 0xF000u);
    EXPECT_EQ(botoeira[2].mask, 0x00FFu);

    const auto status2 = OpcoesStatus(2, "");
    EXPECT_EQ(nomes(status2), (std::vector<std::string>{"Falha no display", "Display detectado", "Display é gráfico"}));
}

// What the tests window adds on top of the base breakdown, for any device.
TEST(CatalogoJanelaTestes, EntriesForEveryDevice)
{
    const auto catraca = OpcoesConfiguracao(1, 1, "1.00.31");
    // Two options more than the base breakdown, which stops at 8. The field has four bits, so 10
    // fits without touching its mask.
    ASSERT_EQ(catraca[0].options.size(), 11u);
    EXPECT_EQ(catraca[0].options[10], "10-Catraca dGate");
    // The tests window lists the DC-730 pictogram after the beep.
    const auto ordem = nomes(catraca);
    auto posicao = [&](const std::string& n) { return std::find(ordem.begin(), ordem.end(), n) - ordem.begin(); };
    EXPECT_EQ(posicao("Pictograma DC-730(10)"), posicao("Emite bip se braço travado") + 1);

    // Bit 13 of this configuration is named in the tests window and has no field in the other one,
    // which therefore has to keep the bit untouched when it edits the value.
    EXPECT_FALSE(contem(OpcoesConfiguracao(2), "LCD de 20 colunas"));
    ASSERT_TRUE(contem(OpcoesConfiguracao(2, 1, ""), "LCD de 20 colunas"));
    EXPECT_EQ(OpcoesConfiguracao(2, 1, "").back().mask, 0x2000u);

    const auto inversao = OpcoesConfiguracao(8, 1, "");
    ASSERT_EQ(inversao.size(), 8u);
    EXPECT_EQ(inversao[5].name, "Inverter sensores catraca");
    EXPECT_EQ(inversao[6].mask, 0x0040u);
    EXPECT_EQ(OpcoesConfiguracao(8).size(), 5u);

    const auto digital = OpcoesConfiguracao(17, 1, "");
    ASSERT_EQ(digital.size(), 2u);
    EXPECT_EQ(digital[1].mask, 0x00F0u);
    EXPECT_EQ(digital[1].options, (TVetorString{"0-Auto-detecção", "1-TBS", "2-CSO", "3-GSO"}));
}

TEST(CatalogoJanelaTestes, EntriesByModelAndVersion)
{
    struct Caso {
        int modelo;
        const char* versao;
        bool desarme;
        bool setas;
    };
    // The suffix counts only at the end of the version and in either case: model 7 gets the arrows
    // with "-C2" or "-c2" but not with "-C2x". It must also suit the model, as model 8 wants
    // "-C3", and it changes nothing for models 1 and 4. Models 7 and 8 without their suffix get
    // neither group of fields.
    const Caso casos[] = {
        {0, "", true, false},        {1, "1.00.31-C3", true, false}, {6, "1.0", true, false},
        {5, "1.0", false, true},     {7, "1.0-C2", false, true},     {7, "1.0-c2", false, true},
        {7, "1.0-C3", false, false}, {7, "1.0-C2x", false, false},   {8, "1.0-c3", false, true},
        {8, "1.0-C2", false, false}, {8, "", false, false},          {4, "1.0-C3", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + " " + c.versao);
        const auto catraca = OpcoesConfiguracao(1, c.modelo, c.versao);
        EXPECT_EQ(contem(catraca, "Desarma direto"), c.desarme);
        EXPECT_EQ(contem(catraca, "Desarma reverso"), c.desarme);
        EXPECT_EQ(contem(catraca, "Pictograma 2 Setas(10,12) + X(11) + Azul"), c.setas);
        EXPECT_EQ(contem(catraca, "Acende pictograma se braço travado"), !c.setas);
        if (c.setas) {
            EXPECT_EQ(achar(catraca, "Pictograma 2 Setas(09,10) Auto X")->mask, 0x4000u);
            // This bit lies inside the mask 0x000C of "Desarma direto", so the two groups can
            // never be offered together: their fields would overlap and one edit would change the
            // other.
            EXPECT_EQ(achar(catraca, "Pictograma 2 Setas(10,12) + X(11)")->mask, 0x0004u);
        }
        // Sensors 10 to 15 exist on model 8 only.
        EXPECT_EQ(OpcoesConfiguracao(10, c.modelo, c.versao).size(), c.modelo == 8 ? 16u : 10u);
        EXPECT_EQ(OpcoesConfiguracao(11, c.modelo, c.versao).size(), c.modelo == 8 ? 16u : 10u);
    }
    // With 16 sensors and disjoint 16-bit masks, each sensor has exactly one bit and none is left
    // free.
    EXPECT_EQ(OpcoesConfiguracao(10, 8, "").back().name, "Sensor 15 (GIO IN4)");
}

TEST(CatalogoStatus, Status4FollowsTheVersion)
{
    const std::vector<std::string> antigos = {"Leitor 0 presente",     "Leitor 0 falhou",    "Leitor 1 presente",
                                              "Leitor 1 falhou",       "Placa dual captura", "Versão PLD",
                                              "Tam.memória (x 128 kb)"};
    const std::vector<std::string> novos = {"Tipo de leitor 0",      "Leitor 0 falhou",    "Tipo de leitor 1",
                                            "Leitor 1 falhou",       "Placa dual captura", "Versão PLD",
                                            "Tam.memória (x 128 kb)"};
    // Ordinal byte comparison: "1.00.4" comes after "1.00.34", "1.00.100" before it.
    const std::vector<std::pair<std::string, bool>> casos = {
        {"", false},       {"1.00.33", false}, {"1.00.100", false}, {"0.99", false},
        {"1.00.34", true}, {"1.00.4", true},   {"1.00.34b", true},  {"2.0", true},
    };
    // The first differing character decides. After "1.00." the 4 of "1.00.4" is greater than the 3
    // of "1.00.34", while the 1 of "1.00.100" is smaller. The two lists differ in the first and
    // third names, where a presence flag gives way to a reader type.
    for (const auto& [versao, comTipo] : casos)
        EXPECT_EQ(nomes(OpcoesStatus(4, versao)), comTipo ? novos : antigos) << versao;

    const auto novo = OpcoesStatus(4, "1.00.34");
    EXPECT_EQ(novo[0].mask, 0x0003u);
    EXPECT_EQ(novo[1].mask, 0x0010u);
    EXPECT_EQ(novo[2].options, (TVetorString{"0-ausente", "1-TBS", "2-CSO", "3-GSO"}));
    EXPECT_EQ(novo[5].mask, 0x1F00u);
    EXPECT_EQ(novo[6].mask, 0xE000u);
}

// ------------------------------------------------------------ editor values

TEST(EditorOpcoes, MaskArithmetic)
{
    EXPECT_EQ(PosicaoMenorBit(0x0F00), 8u);
    EXPECT_EQ(PosicaoMenorBit(0x0001), 0u);
    EXPECT_EQ(PosicaoMenorBit(0x8000), 15u);
    EXPECT_TRUE(BitUnico(0x8000));
    EXPECT_FALSE(BitUnico(0x000C));
    // The largest value is the mask moved down to bit 0: 0x0F00 becomes 0xF, and 0xE000 moved by
    // 13 becomes 7.
    EXPECT_EQ(MaximoCampo(0x0F00), 15u);
    EXPECT_EQ(MaximoCampo(0xE000), 7u);
    EXPECT_EQ(MaximoCampo(0x0040), 1u);
    // A mask with a gap holds only the values whose bits all land inside it.
    EXPECT_TRUE(CabeNoCampo(0x0005, 5));
    // 2 is below 5 but needs bit 1, which the mask lacks, so comparing with a maximum would not be
    // enough.
    EXPECT_FALSE(CabeNoCampo(0x0005, 2));
    EXPECT_FALSE(CabeNoCampo(0x0005, -1));
}

TEST(EditorOpcoes, ReadsEntriesOfAValue)
{
    // In 0x0321 the mode field holds 3. The low byte 0x21 has two bits set, and they give the 1 in
    // "Sentido 1 liberado" and the 1 in "Desarma reverso"; the fields between them read 0.
    const auto entradas = LerEntradas(OpcoesConfiguracao(1), 0x0321);
    ASSERT_EQ(entradas.size(), 11u);
    EXPECT_EQ(entradas[0].valor, 3);
    EXPECT_EQ(IndiceOpcao(entradas[0]), 3);
    EXPECT_EQ(TextoOpcao(entradas[0]), "3-Normal (modo catraca)");
    EXPECT_EQ(entradas[1].valor, 1);  // Sentido 1 liberado
    EXPECT_EQ(entradas[2].valor, 0);  // Sentido 2 liberado
    EXPECT_EQ(entradas[3].valor, 0);  // Desarma direto
    EXPECT_EQ(entradas[4].valor, 1);  // Desarma reverso
    EXPECT_EQ(TextoOpcao(entradas[4]), "1-Segundo ponto");
    // A field without options has no text to show, even when its value is 1.
    EXPECT_EQ(TextoOpcao(entradas[1]), "");

    // The high byte 0xA5 is 10100101 in binary: its top three bits, 101, give the memory size 5
    // and its lower five, 00101, give the version 5. The two lowest bits of 0xC2 give the reader
    // type 2.
    const auto status = LerEntradas(OpcoesStatus(4, "1.00.34"), 0xA5C2);
    EXPECT_EQ(status[0].valor, 2);     // Tipo de leitor 0
    EXPECT_EQ(status[5].valor, 0x05);  // Versão PLD
    EXPECT_EQ(status[6].valor, 5);     // Tam.memória
}

TEST(EditorOpcoes, ReadThenRebuildGivesTheSameValue)
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 gerador(20240607);
    std::vector<TVetorDinParametroMascara> breakdowns = {OpcoesConfiguracao(1),      OpcoesConfiguracao(1, 8, "1.0-C3"),
                                                         OpcoesConfiguracao(2),      OpcoesConfiguracao(16),
                                                         OpcoesStatus(4, "1.00.34"), OpcoesStatus(2, "")};
    for (const auto& b : breakdowns) {
        // The value goes in twice, once to be split and once as the base to write over. Bits that
        // no field covers come back through the base, which is why even 0xFFFF survives a
        // breakdown with gaps.
        for (std::uint32_t v : {0x0000u, 0xFFFFu, 0x0321u, 0x2400u})
            EXPECT_EQ(MontarValor(LerEntradas(b, v), v), v);
        for (int i = 0; i < 200; ++i) {
            std::uint32_t v = gerador() & 0xFFFF;
            ASSERT_EQ(MontarValor(LerEntradas(b, v), v), v) << std::hex << v;
        }
    }
}

TEST(EditorOpcoes, EditingOneEntryChangesOnlyItsBits)
{
    const auto breakdown = OpcoesConfiguracao(1);
    for (std::uint32_t original : {0x0000u, 0xFFFFu, 0x0321u}) {
        for (std::size_t i = 0; i < breakdown.size(); ++i) {
            SCOPED_TRACE(breakdown[i].name);
            auto entradas = LerEntradas(breakdown, original);
            const std::uint32_t mascara = breakdown[i].mask;
            // Turns the field fully on or fully off, whichever differs from its current state.
            // With 0x0321 the mode goes from 3 to 0 and the result is 0x0021. The check on the
            // mask below expects the maximum to set each of its bits.
            entradas[i].valor = entradas[i].valor == 0 ? MaximoCampo(mascara) : 0;
            const std::uint32_t novo = MontarValor(entradas, original);
            EXPECT_EQ((novo ^ original) & ~mascara, 0u);
            EXPECT_EQ(novo & mascara, entradas[i].valor == 0 ? 0u : mascara);
        }
    }
}

TEST(EditorOpcoes, FieldValueBeyondTheOptionsStillWrites)
{
    auto entradas = LerEntradas(OpcoesConfiguracao(1), 0x0000);
    // 12 is beyond the option texts, which end at 8, but within the field's limit of 15. No option
    // is selected and no text shown, yet the value is written: 12 moved up by 8 bits is 0x0C00.
    entradas[0].valor = LerValorCampo("12");
    EXPECT_EQ(IndiceOpcao(entradas[0]), -1);
    EXPECT_EQ(TextoOpcao(entradas[0]), "");
    EXPECT_EQ(TextoValorHexa(MontarValor(entradas, 0x0000)), "0C00");
}

TEST(EditorOpcoes, BitsNoEntryCoversAreKept)
{
    const auto ativacao = OpcoesConfiguracao(2);
    // Bits 10 and 13 belong to no field of this breakdown. Switching on the first field of 0x2400
    // must give 0x2401, not 0x0001.
    for (std::uint32_t lido : {0x0400u, 0x2400u}) {
        auto entradas = LerEntradas(ativacao, lido);
        entradas[0].valor = 1;  // Ativação geral
        EXPECT_EQ(MontarValor(entradas, lido), lido | 0x0001u);
    }
}

TEST(EditorOpcoes, ValueThatDoesNotFitIsRefused)
{
    const auto base = LerEntradas(OpcoesConfiguracao(1), 0x0321);
    struct Caso {
        std::size_t entrada;
        std::int64_t valor;
        bool aceito;
    };
    // Each accepted value is the field's maximum and is paired with the first one too large: 15
    // and 16 for four bits, 1 and 2 for one bit, 3 and 4 for two.
    const Caso casos[] = {
        {0, 15, true}, {0, 16, false}, {0, -1, false}, {1, 1, true}, {1, 2, false}, {3, 3, true}, {3, 4, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.entrada) + ": " + std::to_string(c.valor));
        // A fresh copy for each case, so that a refused value does not spoil the next one.
        auto entradas = base;
        entradas[c.entrada].valor = c.valor;
        if (c.aceito) {
            EXPECT_NO_THROW(MontarValor(entradas, 0x0321));
            continue;
        }
        try {
            MontarValor(entradas, 0x0321);
            ADD_FAILURE() << "accepted";
        } catch (const EValorCampo& e) {
            const std::string msg = e.what();
            // The message must name both the field and the value typed, so that the user can tell
            // which entry to correct.
            EXPECT_NE(msg.find(entradas[c.entrada].parametro.name), std::string::npos) << msg;
            EXPECT_NE(msg.find(std::to_string(c.valor)), std::string::npos) << msg;
        }
    }
    try {
        auto entradas = base;
        entradas[0].valor = 16;
        MontarValor(entradas, 0x0321);
        ADD_FAILURE() << "accepted";
    } catch (const EValorCampo& e) {
        EXPECT_STREQ(e.what(), "O valor 16 não cabe em \"Modo operação\" (de 0 a 15).");
    }
}

TEST(EditorOpcoes, TextsOfTheEditControls)
{
    // The whole text has to be hexadecimal, apart from spaces around it: "12g" reads as 0 and not
    // as 0x12, and neither a sign nor a 0x prefix is accepted. Either letter case works.
    const std::vector<std::pair<std::string, std::uint32_t>> hexa = {
        {"0321", 0x0321}, {"ffff", 0xFFFF}, {" 1A ", 0x1A}, {"", 0}, {"zz", 0}, {"12g", 0}, {"-5", 0}, {"0x10", 0},
    };
    for (const auto& [texto, valor] : hexa)
        EXPECT_EQ(LerValorHexa(texto), valor) << texto;
    // Padded to four upper-case digits, so a value of 0 is still shown at full width.
    EXPECT_EQ(TextoValorHexa(0x0C00), "0C00");
    EXPECT_EQ(TextoValorHexa(0xABCD), "ABCD");
    EXPECT_EQ(TextoValorHexa(0), "0000");

    // Text that is no number becomes 0, but "-1" stays -1, so MontarValor can refuse it instead of
    // writing a 0 the user did not type. A leading $ marks hexadecimal: 1F is 31.
    const std::vector<std::pair<std::string, std::int64_t>> campo = {
        {"12", 12}, {"", 0}, {"abc", 0}, {"-1", -1}, {"$1F", 31},
    };
    for (const auto& [texto, valor] : campo)
        EXPECT_EQ(LerValorCampo(texto), valor) << texto;
}

}  // namespace
}  // namespace zeda
