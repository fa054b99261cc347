// Every device operation against a fake device: the exact request it sends
// and what it makes of a canned answer.

#include "BancadaComandos.h"

#include <gtest/gtest.h>

namespace zeda {
namespace {

using teste::BancadaComandos;
using teste::Campos;
using teste::mensagemDe;
using teste::SERIE;
using teste::SERIE_TEXTO;

// One row of the table: the command that should reach the device, the answer to play back and the
// call that causes both. The same operation may have several rows, so the name has to tell the
// variants apart in a failure trace.
struct Caso {
    const char* nome;
    int formato;
    int codigo;
    // Compared with the received parameters as a whole, so a missing, extra or reordered field
    // fails. Empty means the operation must send no parameters.
    Bytes pedido;                                  // request fields after the header
    // Empty means nothing is installed and the bench answers in its default way.
    Bytes carga;                                   // the device's answer payload
    // Receives a connector that is already started; checks on returned values live inside this
    // function, as the test loop only looks at the request.
    std::function<void(TConectorVTR1&)> executar;  // calls the operation and checks its result
};

// Builds the table when called. The rows outlive this function's locals, so lambdas that need
// chaveCartao or tabela capture them by value; a reference would dangle once the table is
// returned.
std::vector<Caso> casos()
{
    const Bytes serie(SERIE.begin(), SERIE.end());
    const ChaveMiFARE chaveCartao{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    // Has a zero byte in the middle on purpose: all five bytes must arrive, so the table cannot
    // travel as zero-terminated text.
    const Bytes tabela{1, 2, 3, 0, 5};
    return {
        {"LerNumSerie", 1, 2, {}, serie, [](TConectorVTR1& c) { EXPECT_EQ(c.LerNumSerie(), SERIE_TEXTO); }},
        {"LerInformacoes",
         1,
         3,
         {},
         teste::CargaIdentificacao(SERIE, 5),
         [](TConectorVTR1& c) {
             // The canned payload is built from the same serial number and model 5, so both fields
             // must come back unchanged from their places in the answer.
             const InfoEquipamento i = c.LerInformacoes();
             EXPECT_EQ(i.Modelo, 5);
             EXPECT_EQ(i.NumSerie, SERIE);
         }},
        {"LerConfigIP longa",
         1,
         4,
         {},
         teste::CargaRede(teste::IP("10.1.0.20")),
         [](TConectorVTR1& c) {
             // The long answer has enough bytes for the gateway, which the short answer in the
             // next row lacks.
             const ConfigIP r = c.LerConfigIP();
             EXPECT_EQ(IPParaTexto(r.IP), "10.1.0.20");
             EXPECT_EQ(IPParaTexto(r.Mascara), "255.255.255.0");
             EXPECT_EQ(IPParaTexto(r.IPServidor), "10.1.0.1");
             EXPECT_EQ(IPParaTexto(r.Gateway), "10.1.0.254");
         }},
        {"LerConfigIP curta",
         1,
         4,
         {},
         Campos().raw("MACDEV").ip("10.1.0.21").ip("255.0.0.0").raw("MACSRV").ip("10.1.0.2").u16(7).b,
         [](TConectorVTR1& c) {
             // This payload is 6 + 4 + 4 + 6 + 4 = 24 bytes up to the server address, plus a final
             // word. A gateway takes four bytes and two remain, so it must read as 0 instead of
             // failing or using a partial value.
             const ConfigIP r = c.LerConfigIP();
             EXPECT_EQ(IPParaTexto(r.IP), "10.1.0.21");
             EXPECT_EQ(r.MACServidor, (Mac{'M', 'A', 'C', 'S', 'R', 'V'}));
             EXPECT_EQ(IPParaTexto(r.IPServidor), "10.1.0.2");
             EXPECT_EQ(r.Gateway, 0u);  // two bytes left: no gateway
         }},
        {"LerVersaoPorNumSerie", 4, 3, serie, Campos().u16(9).zstr("1.00.33").b,
         [](TConectorVTR1& c) {
             // A 16-bit value, here 9, comes before the text in the answer and has to be skipped,
             // or the version would start with its bytes.
             EXPECT_EQ(c.LerVersaoPorNumSerie(SERIE_TEXTO), "1.00.33");
             EXPECT_EQ(c.Versao(), "1.00.33");  // cached
         }},
        {"AlterarConfiguracaoServidor",
         4,
         2,
         Campos().raw(serie).ip("10.1.0.5").raw("\x01\x02\x03\x04\x05\x06").u16(2).b,
         {},
         [](TConectorVTR1& c) {
             // The address goes out before the MAC, whatever the order of assignment here, and the
             // last argument follows as a word. The next row passes no server: the same ten bytes
             // of address and MAC are then sent as zeros, whereas LimparServidor fills them with
             // 0xFF.
             TInfoIP info;
             info.IP = teste::IP("10.1.0.5");
             info.MAC = {1, 2, 3, 4, 5, 6};
             c.AlterarConfiguracaoServidor(SERIE_TEXTO, info, 2);
         }},
        {"AlterarConfiguracaoServidor sem servidor",
         4,
         2,
         Campos().raw(serie).u32(0).u32(0).u16(0).u16(1).b,
         {},
         [](TConectorVTR1& c) { c.AlterarConfiguracaoServidor(SERIE_TEXTO, std::nullopt, 1); }},
        {"LimparServidor",
         4,
         2,
         Campos().raw(serie).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(0xFFFF).u16(1).b,
         {},
         [](TConectorVTR1& c) { c.LimparServidor(SERIE_TEXTO, 1); }},
        {"LimparMensagens", 5, 4, {}, {}, [](TConectorVTR1& c) { c.LimparMensagens(); }},
        {"AjustarRelogio",
         5,
         5,
         {0x24, 0x03, 0x09, 0x14, 0x05, 0x59},
         {},
         [](TConectorVTR1& c) {
             // The request holds six BCD bytes, two decimal digits each, so 2024 goes as 0x24 and
             // the 870 ms are dropped. They are not rounded: second 59 stays 0x59.
             c.AjustarRelogio(DataHora{2024, 3, 9, 14, 5, 59, 870});
         }},
        {"LerRelogio",
         5,
         6,
         {},
         {0x24, 0x12, 0x31, 0x23, 0x59, 0x58},
         [](TConectorVTR1& c) {
             // The reverse conversion: 0x23 is hour 23, not 35, and year 0x24 becomes 2024. The
             // answer has no milliseconds, so they read as 0.
             EXPECT_EQ(c.LerRelogio(), (DataHora{2024, 12, 31, 23, 59, 58, 0}));
         }},
        {"Acionar pulso",
         5,
         7,
         Campos().u8(3).u8(1).u16(150).u16(0).u16(1).b,
         {},
         [](TConectorVTR1& c) { c.Acionar(3, true, 150, 0, 1); }},
        {"LerSensores",
         5,
         8,
         {},
         Campos().u32(0x00800001).u32(0x86).b,
         [](TConectorVTR1& c) {
             EXPECT_EQ(c.LerSensores(), (LeituraSensores{0x00800001, 0x86}));
         }},
        {"DefinirCampoEdicao",
         5,
         9,
         Campos().u8(2).u8(1).u8(8).u8(0).u16(100).u16(200).u16(0x0680).zstr("12").b,
         {},
         [](TConectorVTR1& c) { c.DefinirCampoEdicao(2, 1, 8, 100, 200, 0x0680, "12"); }},
        {"LerRelatorioCatraca", 5, 10, Campos().u16(1).u16(ZERAR_PASSAGENS_1 | ZERAR_STATUS).b,
         Campos().u16(7).u16(0x0105).u32(10).u32(20).u32(3).u32(4).u8(5).b,
         [](TConectorVTR1& c) {
             // The request starts with a fixed word 1 and then the combined flags. The values
             // differ from one another, so two swapped counters in the answer would show up in the
             // comparison.
             EXPECT_EQ(c.LerRelatorioCatraca(ZERAR_PASSAGENS_1 | ZERAR_STATUS),
                       (RelatorioCatraca{7, 0x0105, 10, 20, 3, 4, 5}));
         }},
        {"AlterarConfiguracao",
         5,
         11,
         Campos().u16(40).u16(3).u16(1).b,
         {},
         [](TConectorVTR1& c) { c.AlterarConfiguracao(40, 3, FLAG_PERMANENTE); }},
        {"LerConfiguracao", 5, 12, Campos().u16(40).b, Campos().u16(3).u16(1).b,
         [](TConectorVTR1& c) {
             EXPECT_EQ(c.LerConfiguracao(40), (ValorConfiguracao{3, 1}));
         }},
        {"EnviarPin", 5, 13, Campos().u16(4).zstr("1234").b, {}, [](TConectorVTR1& c) { c.EnviarPin("1234"); }},
        {"ProgramarPin",
         5,
         14,
         Campos().u16(2).zstr("9876").b,
         {},
         [](TConectorVTR1& c) { c.ProgramarPin(2, "9876"); }},
        {"LerStatus", 5, 15, Campos().u16(4).u16(0x00F0).b, Campos().u16(0x1234).b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.LerStatus(4, 0x00F0), 0x1234); }},
        {"InvocarBootLoader", 5, 17, {}, {}, [](TConectorVTR1& c) { c.InvocarBootLoader(); }},
        {"LerPin", 5, 19, Campos().u16(1).b, Campos().zstr("4321").b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.LerPin(1), "4321"); }},
        {"EnviarComandoSerial",
         5,
         20,
         Campos().u16(1).u16(3).zstr("AT\r").b,
         {},
         [](TConectorVTR1& c) { c.EnviarComandoSerial(1, "AT\r"); }},
        {"EnviarComandoMiFARE leitura",
         5,
         21,
         Campos().u16(0).u16(1).u8(4).u32(0xA1B2C3D4).u8(1).raw(chaveCartao).b,
         {},
         [chaveCartao](TConectorVTR1& c) { c.EnviarComandoMiFARE(0, 4, 0xA1B2C3D4, 1, chaveCartao); }},
        {"EnviarComandoMiFARE cancelamento",
         5,
         21,
         Campos().u16(2).u16(0).b,
         {},
         [](TConectorVTR1& c) { c.EnviarComandoMiFARE(2); }},
        {"AlterarTabela",
         5,
         22,
         Campos().u16(1).u16(7).u16(1).raw(tabela).b,
         {},
         [tabela](TConectorVTR1& c) { c.AlterarTabela(7, tabela); }},
        {"ConfirmarChave",
         5,
         23,
         Campos().u16(2).u16(1).raw(CHAVE_PADRAO).b,
         {},
         [](TConectorVTR1& c) { c.ConfirmarChave(); }},
        {"AlterarModo", 5, 24, Campos().u16(6).b, {}, [](TConectorVTR1& c) { c.AlterarModo(MODO_CALIBRACAO_DISPLAY); }},
        {"CapturarVideo ligado", 5, 32, Campos().u16(1).b, Campos().u16(0x100).b,
         [](TConectorVTR1& c) { EXPECT_TRUE(c.CapturarVideo(VIDEO_CONTINUO_LIGAR)); }},
        {"CapturarVideo recusado", 5, 32, Campos().u16(0).b, Campos().u16(0).b,
         [](TConectorVTR1& c) { EXPECT_FALSE(c.CapturarVideo(VIDEO_QUADRO)); }},
        {"GravarOpcao", 5, 33, Campos().u8(6).raw("volume").u8(1).raw("7").u16(1).b, Campos().u16(2).b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.GravarOpcao("volume", "7", FLAG_PERMANENTE), OPCAO_DESCONHECIDA); }},
        {"LerOpcao texto", 5, 34, Campos().u8(6).raw("volume").u16(0).b, Campos().u8(4).raw("7").u8(0).raw("xy").b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.LerOpcao("volume", OPCAO_VALOR_EFETIVO), "7"); }},
        {"LerOpcao vazia", 5, 34, Campos().u8(3).raw("som").u16(1).b, Campos().u8(0).b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.LerOpcao("som", OPCAO_VALOR_GRAVADO), ""); }},
        {"LerOpcao bruta", 5, 34, Campos().u8(1).raw("*").u16(0).b, Campos().u8(4).raw("a").u8(0).raw("b").u8(0).b,
         [](TConectorVTR1& c) { EXPECT_EQ(c.LerOpcao("*", 0), std::string("a\0b\0", 4)); }},
        {"RedetectarLeitores", 5, 35, {}, {}, [](TConectorVTR1& c) { c.RedetectarLeitores(); }},
        {"ResetDisplay", 5, 36, {}, {}, [](TConectorVTR1& c) { c.ResetDisplay(); }},
        {"ReiniciarEquipamento", 5, 37, {}, {}, [](TConectorVTR1& c) { c.ReiniciarEquipamento(); }},
        {"AlterarPWM",
         5,
         43,
         Campos().u16(1).u16(500).u16(200).u16(30).u16(40).b,
         {},
         [](TConectorVTR1& c) {
             // The four values follow the index in the order of the structure's fields; LerPWM
             // below reads them back in that same order.
             c.AlterarPWM(1, ParametrosPWM{500, 200, 30, 40});
         }},
        {"LerPWM", 5, 44, Campos().u16(2).b, Campos().u16(900).u16(300).u16(20).u16(10).b,
         [](TConectorVTR1& c) {
             EXPECT_EQ(c.LerPWM(2), (ParametrosPWM{900, 300, 20, 10}));
         }},
    };
}

// Runs each row on a bench of its own, so that a version, model or sequence number kept by one
// connector cannot hide or add traffic in the next row.
TEST(ConectorOperacoes, PedidoERespostaDeCadaOperacao)
{
    for (const Caso& caso : casos()) {
        SCOPED_TRACE(caso.nome);
        BancadaComandos b;
        // Keyed by format and code, so other commands sent along the way, such as a
        // synchronisation, still get the bench's usual answers.
        if (!caso.carga.empty()) b.cargas[{caso.formato, caso.codigo}] = caso.carga;
        caso.executar(*b.conector);
        // Exactly one: a repeat would mean the first answer was not accepted. Counting by format
        // and code leaves helper commands out. ASSERT ends the whole test here, because without a
        // received command there is no request to compare below.
        ASSERT_EQ(b.Contar(caso.formato, caso.codigo), 1u);
        EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(caso.formato, caso.codigo).Parametros, caso.pedido));
    }
}

// Covers two kinds of refusal on a stopped connector: operations that check the state first and
// give the general message, and those that go on to the send, whose message names the destination.
TEST(ConectorOperacoes, OperacoesQueExigemConectorIniciado)
{
    BancadaComandos b;
    b.conector->Finalizar();
    // Arguments are valid, so that the stopped state is the one reason for refusing. Results are
    // ignored, since each call is expected to throw.
    const std::vector<std::pair<const char*, std::function<void(TConectorVTR1&)>>> operacoes = {
        {"LerVersao", [](TConectorVTR1& c) { c.LerVersao(); }},
        {"LerNumSerie", [](TConectorVTR1& c) { c.LerNumSerie(); }},
        {"LerVersaoPorNumSerie", [](TConectorVTR1& c) { c.LerVersaoPorNumSerie(SERIE_TEXTO); }},
        {"MostrarMensagem", [](TConectorVTR1& c) { c.MostrarMensagem(0, 0, 10, "x"); }},
        {"LimparMensagens", [](TConectorVTR1& c) { c.LimparMensagens(); }},
        {"AjustarRelogio",
         [](TConectorVTR1& c) {
             // A date the clock accepts; one out of range, as in the next test, could be refused
             // for its own sake and hide the check meant here.
             c.AjustarRelogio(DataHora{2024, 1, 1, 0, 0, 0, 0});
         }},
        {"LerRelogio", [](TConectorVTR1& c) { c.LerRelogio(); }},
        {"Acionar", [](TConectorVTR1& c) { c.Acionar(1, false, 0, 0, 0); }},
        {"LerSensores", [](TConectorVTR1& c) { c.LerSensores(); }},
        {"DefinirCampoEdicao", [](TConectorVTR1& c) { c.DefinirCampoEdicao(0, 0, 1, 0, 0, 0, ""); }},
        {"LerRelatorioCatraca", [](TConectorVTR1& c) { c.LerRelatorioCatraca(); }},
        {"AlterarConfiguracao", [](TConectorVTR1& c) { c.AlterarConfiguracao(1, 1, 0); }},
        {"LerConfiguracao", [](TConectorVTR1& c) { c.LerConfiguracao(1); }},
        {"EnviarPin", [](TConectorVTR1& c) { c.EnviarPin("1"); }},
    };
    for (const auto& caso : operacoes) {
        SCOPED_TRACE(caso.first);
        EXPECT_EQ(mensagemDe([&] { caso.second(*b.conector); }), "Comunicação não iniciada.");
    }
    // The others reach the send, which refuses on its own terms.
    EXPECT_EQ(mensagemDe([&] { b.conector->LerStatus(1); }), "Env. cmd. para *: sem comunicação.");
    // Lets the virtual clock deliver whatever is due before looking at the device, so a request
    // still on its way would be seen.
    b.amb.relogio->Processar();
    EXPECT_TRUE(b.dispositivo->Recebidos().empty());
}

// Input that cannot be represented in the request has to fail with a message that says why,
// instead of being cut or altered on the way.
TEST(ConectorOperacoes, EntradasRecusadasAntesDeEnviar)
{
    BancadaComandos b;
    // The explicit length 3 keeps the zero byte in the string; built from the literal alone it
    // would end after "A". Serial data goes out as zero-terminated text, so the device would
    // likewise see just "A".
    EXPECT_EQ(mensagemDe([&] { b.conector->EnviarComandoSerial(1, std::string("A\0B", 3)); }),
              "Dados com byte 0 não podem ser enviados pela serial.");
    // The name is preceded by its length in one byte. 255 is the largest that fits; 256 would wrap
    // to 0.
    EXPECT_EQ(mensagemDe([&] { b.conector->GravarOpcao(std::string(256, 'n'), "1", 0); }),
              "Texto longo demais para o comando (256 bytes, máximo 255).");
    EXPECT_EQ(mensagemDe([&] {
                  // A real calendar date, but the year is sent as two digits and read back as
                  // 20xx, so 2100 would return as 2000.
                  b.conector->AjustarRelogio(DataHora{2100, 1, 1, 0, 0, 0, 0});
              }),
              "Data/hora inválida para o relógio do equipamento: 2100-01-01 00:00:00");
    // The serial number is parsed before the request is sent, so the absent server and the value 0
    // play no part in this error.
    EXPECT_EQ(mensagemDe([&] { b.conector->AlterarConfiguracaoServidor("12:x", std::nullopt, 0); }),
              "Número de série inválido: 12:x");
    EXPECT_TRUE(b.dispositivo->Recebidos().empty());
}

}  // namespace
}  // namespace zeda
