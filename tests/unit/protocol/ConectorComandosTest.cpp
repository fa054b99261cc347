// The device operations' own rules: caches and derived queries, the address
// switch of ConfigurarIP, the key change, message folding, the clock, option
// lengths and mode changes.

#include "BancadaComandos.h"
#include "protocol/TCapturadorVTR1.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>

namespace zeda {
namespace {

using teste::BancadaComandos;
using teste::Campos;
using teste::ComandoRecebido;
using teste::mensagemDe;
using teste::RespostaFalsa;
using teste::SERIE_TEXTO;

Bytes serie()
{
    const NumSerie s{0, 1, 0x09, 0x29, 0x1A, 0x85, 0, 7};
    return Bytes(s.begin(), s.end());
}

std::uint16_t numeroStatus(const ComandoRecebido& c)
{
    return LerU16LE(c.Parametros.data());
}

// ---- Caches and derived queries ----

TEST(ConectorCaches, TipoDisplayAntigoNaoLeStatus)
{
    BancadaComandos b;
    b.dispositivo->Versao = "1.00.04";
    EXPECT_EQ(b.conector->TipoDisplay(), 0);
    EXPECT_EQ(b.Contar(5, 15), 0u);
}

TEST(ConectorCaches, TipoDisplayLeStatus2E3UmaVezPorInicio)
{
    BancadaComandos b;
    b.dispositivo->Versao = "1.00.37f1";
    b.status[2] = 0x12;
    b.status[3] = 0xBEEF;
    EXPECT_EQ(b.conector->TipoDisplay(), 3);
    EXPECT_EQ(b.conector->TipoDisplay(), 3);
    const auto lidos = b.dispositivo->Recebidos(5, 15);
    ASSERT_EQ(lidos.size(), 2u);
    EXPECT_EQ(numeroStatus(lidos[0]), 2);
    EXPECT_EQ(numeroStatus(lidos[1]), 3);
    EXPECT_EQ(b.conector->Status2Cache(), 0x12);
    EXPECT_EQ(b.conector->Status3Cache(), (std::array<std::uint8_t, 2>{0xEF, 0xBE}));
    EXPECT_EQ(b.Contar(1, 1), 1u);

    // A new start forgets them: the device may have been updated meanwhile.
    b.dispositivo->Versao = "1.00.37";
    b.status[2] = 0x02;
    b.Reiniciar();
    EXPECT_EQ(b.conector->Status2Cache(), -1);
    EXPECT_EQ(b.conector->TipoDisplay(), 2);
    EXPECT_EQ(b.Contar(5, 15), 3u);  // below "1.00.37f1": no status 3
    EXPECT_EQ(b.Contar(1, 1), 2u);
}

TEST(ConectorCaches, TipoDisplayPelosBitsDoStatus2)
{
    for (const auto& [status2, tipo] :
         {std::pair{0x00, 1}, std::pair{0x10, 1}, std::pair{0x02, 2}, std::pair{0x12, 3}}) {
        SCOPED_TRACE(status2);
        BancadaComandos b;
        b.status[2] = static_cast<std::uint16_t>(status2);
        EXPECT_EQ(b.conector->TipoDisplay(), tipo);
    }
}

TEST(ConectorCaches, ModeloForaDaFaixaNaoFicaGuardado)
{
    BancadaComandos b;
    b.modelo = 9;
    EXPECT_EQ(b.conector->ModeloEquipamento(), 0);
    EXPECT_EQ(b.conector->ModeloEquipamento(), 0);
    EXPECT_EQ(b.Contar(1, 3), 2u);
    b.modelo = 4;
    EXPECT_EQ(b.conector->ModeloEquipamento(), 4);
    EXPECT_EQ(b.conector->ModeloEquipamento(), 4);
    EXPECT_EQ(b.Contar(1, 3), 3u);
}

TEST(ConectorCaches, RelatorioCatracaDoModelo4SemTrafego)
{
    BancadaComandos b;
    b.modelo = 4;
    ASSERT_EQ(b.conector->ModeloEquipamento(), 4);
    const std::size_t antes = b.dispositivo->Recebidos().size();
    EXPECT_EQ(b.conector->LerRelatorioCatraca(ZERAR_STATUS), RelatorioCatraca{});
    b.amb.relogio->Processar();
    EXPECT_EQ(b.dispositivo->Recebidos().size(), antes);
}

TEST(ConectorCaches, PredicadosPorModeloEVersao)
{
    struct Caso {
        std::uint16_t modelo;
        const char* versao;
        bool redetectar;
        bool resetDisplay;
    };
    for (const Caso caso :
         {Caso{1, "1.00.32r", true, false}, Caso{1, "1.00.32q", false, false}, Caso{1, "1.00.34x", true, true},
          Caso{2, "1.00.40", false, false}, Caso{5, "1.00.37d6", false, false}, Caso{7, "1.00.37d7", false, true},
          Caso{8, "1.00.01", false, true}}) {
        SCOPED_TRACE(std::to_string(caso.modelo) + " " + caso.versao);
        BancadaComandos b;
        b.modelo = caso.modelo;
        b.dispositivo->Versao = caso.versao;
        EXPECT_EQ(b.conector->PodeRedetectarLeitores(), caso.redetectar);
        EXPECT_EQ(b.conector->PodeResetDisplay(), caso.resetDisplay);
    }
}

TEST(ConectorCaches, LimparServidorExigeFirmware1_00_27)
{
    BancadaComandos b;
    b.dispositivo->Versao = "1.00.26";
    EXPECT_EQ(mensagemDe([&] { b.conector->LimparServidor(SERIE_TEXTO, 0); }), "comando inválido");
    EXPECT_EQ(b.Contar(4, 2), 0u);

    b.dispositivo->Versao = "1.00.27";
    b.Reiniciar();
    b.conector->LimparServidor(SERIE_TEXTO, 0);
    EXPECT_EQ(b.Contar(4, 2), 1u);
}

// ---- ConfigurarIP ----

class ConfigurarIP : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device answers from the address it was just given.
        b.dispositivo->DefinirPolitica([this](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
            if (c.Formato == 4 && c.Codigo == 1) {
                if (!responder) return std::nullopt;
                RespostaFalsa r;
                r.De = teste::IP("10.1.0.30");
                return r;
            }
            return b.Responder(c);
        });
    }

    BancadaComandos b;
    bool responder = true;
};

TEST_F(ConfigurarIP, FormasDoPedido)
{
    struct Caso {
        const char* destino;
        Bytes pedido;
    };
    const Caso casos[] = {
        {"10.1.0.30", Campos().raw(serie()).ip("10.1.0.30").b},
        {"10.1.0.30//#", Campos().raw(serie()).ip("10.1.0.30").u32(0).u32(0xFFFFFFFF).b},
        {"10.1.0.30/255.255.0.0", Campos().raw(serie()).ip("10.1.0.30").ip("255.255.0.0").b},
        {"10.1.0.30/255.255.0.0/10.1.0.254",
         Campos().raw(serie()).ip("10.1.0.30").ip("255.255.0.0").ip("10.1.0.254").b},
        {"10.1.0.30//10.1.0.254", Campos().raw(serie()).ip("10.1.0.30").u32(0).ip("10.1.0.254").b},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.destino);
        b.conector->DefinirIP("10.1.0.20");
        const std::size_t antes = b.Contar(4, 1);
        b.conector->ConfigurarIP(SERIE_TEXTO, caso.destino);
        ASSERT_EQ(b.Contar(4, 1), antes + 1);
        EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(4, 1).Parametros, caso.pedido));
        // Sent to the old address (the device bound there got it), answered
        // from the new one, which the connector and its capture now use.
        EXPECT_EQ(b.conector->IP(), "10.1.0.30");
        EXPECT_EQ(b.conector->Captura()->IP(), "10.1.0.30");
    }
}

TEST_F(ConfigurarIP, FalhaVoltaAoEnderecoAntigo)
{
    responder = false;
    EXPECT_EQ(mensagemDe([&] { b.conector->ConfigurarIP(SERIE_TEXTO, "10.1.0.30"); }), "Timeout (cmd 4, 1)");
    EXPECT_EQ(b.conector->IP(), "10.1.0.20");
    EXPECT_EQ(b.conector->Captura()->IP(), "10.1.0.20");
    EXPECT_EQ(b.Contar(4, 1), 4u);
    // Still talking to the device where it is.
    EXPECT_EQ(b.conector->LerVersao(), "1.00.40");
}

TEST_F(ConfigurarIP, ConectorParadoIniciadoSoParaAChamada)
{
    b.conector->Finalizar();
    b.conector->ConfigurarIP(SERIE_TEXTO, "10.1.0.30");
    EXPECT_FALSE(b.conector->Iniciado());
    EXPECT_EQ(b.conector->IP(), "10.1.0.30");

    b.conector->DefinirIP("10.1.0.20");
    responder = false;
    EXPECT_EQ(mensagemDe([&] { b.conector->ConfigurarIP(SERIE_TEXTO, "10.1.0.30"); }), "Timeout (cmd 4, 1)");
    EXPECT_FALSE(b.conector->Iniciado());
    EXPECT_EQ(b.conector->IP(), "10.1.0.20");
}

TEST_F(ConfigurarIP, TextosInvalidosNaoEnviam)
{
    EXPECT_EQ(mensagemDe([&] { b.conector->ConfigurarIP("x", "10.1.0.30"); }), "Número de série inválido: x");
    EXPECT_EQ(mensagemDe([&] { b.conector->ConfigurarIP(SERIE_TEXTO, "10.1.0/255.0.0.0"); }),
              "Endereço IP inválido: 10.1.0");
    EXPECT_EQ(b.Contar(4, 1), 0u);
    EXPECT_EQ(b.conector->IP(), "10.1.0.20");
}

// ---- Key change ----

Chave chaveNova()
{
    Chave k{};
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = static_cast<std::uint8_t>(0x40 + i);
    return k;
}

TEST(ConectorChave, ChaveDeTamanhoErradoNaoEnvia)
{
    BancadaComandos b;
    const Chave k = chaveNova();
    EXPECT_EQ(mensagemDe([&] { b.conector->AlterarChave(ByteSpan(k.data(), 15)); }), "Invalid key");
    b.amb.relogio->Processar();
    EXPECT_TRUE(b.dispositivo->Recebidos().empty());
}

TEST(ConectorChave, RespostaJaVemNaChaveNova)
{
    BancadaComandos b;
    const Chave nova = chaveNova();
    b.dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Formato == 5 && c.Codigo == 23) b.dispositivo->DefinirChave(nova);
        return b.Responder(c);
    });
    b.conector->AlterarChave(nova);

    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 23).Parametros, Campos().u16(1).u16(1).raw(nova).b));
    EXPECT_EQ(b.conector->ChaveAtual(), nova);
    EXPECT_FALSE(b.conector->TemChavePendente());
    // Synchronised first, under the old key; the change was sent once.
    const auto todos = b.dispositivo->Recebidos();
    ASSERT_GE(todos.size(), 3u);
    EXPECT_EQ(todos[todos.size() - 2].Formato, 3);
    EXPECT_EQ(b.Contar(5, 23), 1u);

    // Confirming sends the key now in use, and the device understands it.
    b.conector->ConfirmarChave();
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 23).Parametros, Campos().u16(2).u16(1).raw(nova).b));
}

TEST(ConectorChave, SemRespostaVoltaAChaveAntiga)
{
    for (const bool privada : {false, true}) {
        SCOPED_TRACE(privada ? "chave própria" : "chave padrão");
        BancadaComandos b;
        Chave antiga = CHAVE_PADRAO;
        if (privada) {
            antiga.fill(0x11);
            b.conector->DefinirChaveConector(antiga);
            b.dispositivo->DefinirChave(antiga);
        }
        b.dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
            if (c.Formato == 5 && c.Codigo == 23) return std::nullopt;
            return b.Responder(c);
        });
        const Chave nova = chaveNova();
        // The synchronisations go out under both keys; the device answers
        // them under the old one, which the connector keeps.
        EXPECT_EQ(mensagemDe([&] { b.conector->AlterarChave(nova); }), "Timeout (cmd 5, 23)");
        EXPECT_EQ(b.conector->ChaveAtual(), antiga);
        EXPECT_FALSE(b.conector->TemChavePendente());
        // The device still holds the old key and still understands us.
        b.cargas[{5, 12}] = Campos().u16(5).u16(6).b;
        EXPECT_EQ(b.conector->LerConfiguracao(3), (ValorConfiguracao{5, 6}));
    }
}

// A device that holds one key: what it cannot open under it reads as noise
// and goes unanswered, as on a real device. `roteiro` sees every key change
// it opened (by its number of arrival, from 1) and says whether the device
// switches and whether its answer gets lost.
struct TrocaNaRede {
    const char* nome;
    // (arrival) -> {switches, answer lost}
    std::function<std::pair<bool, bool>(int)> roteiro;
    const char* mensagem;
    bool dispositivoComNova;
};

void PrintTo(const TrocaNaRede& c, std::ostream* os)
{
    *os << c.nome;
}

class ConectorChaveSobPerda : public ::testing::TestWithParam<TrocaNaRede> {};

TEST_P(ConectorChaveSobPerda, ConectorEEquipamentoFicamComAMesmaChave)
{
    const TrocaNaRede& caso = GetParam();
    BancadaComandos b;
    const Chave nova = chaveNova();
    bool comNova = false;
    int chegadas = 0;
    b.dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        if (c.Tipo == PACOTE_SEGURO && c.Formato != 3 && c.Formato != 5) return std::nullopt;  // noise
        if (c.Formato == 5 && c.Codigo == 23) {
            const auto [troca, perdida] = caso.roteiro(++chegadas);
            if (troca && !comNova) {
                b.dispositivo->DefinirChave(nova);
                comNova = true;
            }
            if (perdida) return std::nullopt;
        }
        return b.Responder(c);
    });
    EXPECT_EQ(mensagemDe([&] { b.conector->AlterarChave(nova); }), caso.mensagem);
    EXPECT_EQ(comNova, caso.dispositivoComNova);
    EXPECT_EQ(b.conector->ChaveAtual(), comNova ? nova : CHAVE_PADRAO);
    // Whatever happened, the next command is understood.
    b.cargas[{5, 12}] = Campos().u16(5).u16(6).b;
    EXPECT_EQ(b.conector->LerConfiguracao(3), (ValorConfiguracao{5, 6}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConectorChaveSobPerda,
    ::testing::Values(
        // The first transmission is lost: the second, under the new key, is
        // noise to the device; the third, under the old key, takes.
        TrocaNaRede{"PrimeiroEnvioPerdido", [](int n) { return std::pair{n > 1, n == 1}; }, "(sem erro)",
                    true},
        // The device switched and its answer was lost: the repeat under the
        // new key is answered.
        TrocaNaRede{"RespostaPerdida", [](int n) { return std::pair{true, n == 1}; }, "(sem erro)", true},
        // Every answer lost: the synchronisation under both keys finds the
        // device on the new key, so the change stands.
        TrocaNaRede{"TodasAsRespostasPerdidas", [](int) { return std::pair{true, true}; }, "(sem erro)",
                    true},
        // The device never takes it: the connector stays on the old key.
        TrocaNaRede{"NuncaChega", [](int) { return std::pair{false, true}; }, "Timeout (cmd 5, 23)", false}),
    [](const ::testing::TestParamInfo<TrocaNaRede>& info) { return std::string(info.param.nome); });

// ---- Messages ----

TEST(ConectorMensagem, TextoDobradoConformeODisplay)
{
    const std::string acao = "A\xC3\xA7\xC3\xA3o";  // "Ação" in UTF-8
    const std::string imagem = "\x1B\x01logo.bmp";
    struct Caso {
        std::uint16_t status2;
        std::string texto;
        std::string enviado;
    };
    const Caso casos[] = {
        {0x02, acao, "Acao"},                            // kind 2: Latin-1 without accents
        {0x00, "Pre\xC3\xA7o \xE2\x82\xAC", "Preco ?"},  // kind 1; the euro sign is outside Latin-1
        {0x12, acao, acao},                              // kind 3: UTF-8 as given
        {0x02, imagem, imagem},                          // an image file name goes as it is
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.enviado);
        BancadaComandos b;
        b.status[2] = caso.status2;
        b.conector->MostrarMensagem(4, 2, MENSAGEM_SEM_LIMITE, caso.texto);
        EXPECT_TRUE(
            teste::ParametrosIguais(b.Ultimo(5, 3).Parametros, Campos().u8(4).u8(2).u16(0xFFFF).zstr(caso.enviado).b));
    }
}

// ---- Clock ----

TEST(ConectorRelogio, ValoresDoRelogio)
{
    struct Caso {
        Bytes bcd;
        std::string erro;  // empty: no error
        DataHora esperado;
    };
    const Caso casos[] = {
        {{0x24, 0x02, 0x29, 0x00, 0x00, 0x00}, "", DataHora{2024, 2, 29, 0, 0, 0, 0}},
        {{0x24, 0x06, 0x15, 0x10, 0x20, 0x61}, "", DataHora{}},  // never set
        {{0x24, 0x13, 0x01, 0x10, 0x20, 0x30}, "Data/hora inválida no relógio do equipamento: 24-13-01 10:20:30", {}},
        {{0x23, 0x02, 0x29, 0x10, 0x20, 0x30}, "Data/hora inválida no relógio do equipamento: 23-02-29 10:20:30", {}},
        {{0x24, 0x01, 0x1A, 0x10, 0x20, 0x30}, "Data/hora inválida no relógio do equipamento: 24-01-1A 10:20:30", {}},
        {{0x24, 0x01, 0x01, 0x10, 0x20, 0x60}, "Data/hora inválida no relógio do equipamento: 24-01-01 10:20:60", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.erro);
        BancadaComandos b;
        b.cargas[{5, 6}] = caso.bcd;
        DataHora lido{1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(mensagemDe([&] { lido = b.conector->LerRelogio(); }), caso.erro.empty() ? "(sem erro)" : caso.erro);
        if (caso.erro.empty()) {
            EXPECT_EQ(lido, caso.esperado);
        }
    }
}

// ---- Options ----

TEST(ConectorOpcoes, ListaDeNomesComTamanhoLongo)
{
    BancadaComandos b;
    std::string nomes;
    for (int i = 0; nomes.size() < 300; ++i)
        nomes += "opcao" + std::to_string(i) + std::string(1, '\0');
    b.cargas[{5, 34}] = Campos().u8(255).u16(static_cast<std::uint16_t>(nomes.size())).raw(nomes).u8(0x55).b;
    EXPECT_EQ(b.conector->LerOpcao("#", OPCAO_LISTAR_NOMES), nomes);
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 34).Parametros, Campos().u8(1).raw("#").u16(3).b));
}

// ---- Operating mode ----

TEST(ConectorModo, ModoPeloStatus1)
{
    for (const auto& [status1, modo] : {std::pair{0x0000, 1}, std::pair{0x0FFF, 1}, std::pair{0x1000, 0},
                                        std::pair{0x2ABC, 2}, std::pair{0x3000, 3}}) {
        SCOPED_TRACE(status1);
        BancadaComandos b;
        b.status[1] = static_cast<std::uint16_t>(status1);
        EXPECT_EQ(b.conector->ModoOperacao(), modo);
    }
    BancadaComandos b;
    b.status[1] = 0x4000;
    EXPECT_EQ(mensagemDe([&] { b.conector->ModoOperacao(); }), "Unknown mode");
}

TEST(ConectorModo, MudarModoEsperaOEquipamento)
{
    BancadaComandos b;
    // Each round trip takes 10 ms of the virtual clock.
    b.amb.rede->DefinirFalhas({0, 0, 5, 5});
    int leituras = 0;
    b.dispositivo->DefinirPolitica([&](const ComandoRecebido& c) -> std::optional<RespostaFalsa> {
        // Off-line for the first two reads, then in mode index 2.
        if (c.Formato == 5 && c.Codigo == 15) b.status[1] = ++leituras > 2 ? 0x2000 : 0x0000;
        return b.Responder(c);
    });
    b.conector->MudarModo(2);
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 24).Parametros, Campos().u16(MODO_INDICE_2).b));
    EXPECT_EQ(leituras, 3);
}

TEST(ConectorModo, MudarModoDesisteDepoisDe500ms)
{
    BancadaComandos b;
    b.amb.rede->DefinirFalhas({0, 0, 5, 5});
    b.status[1] = 0x1000;  // stays on-line
    b.conector->MudarModo(3);
    // The wait counts from the answer, 5 ms after the device got the request;
    // each read reaches the device 5 ms after it leaves.
    const std::int64_t inicio = b.Ultimo(5, 24).Quando + 5;
    const auto leituras = b.dispositivo->Recebidos(5, 15);
    EXPECT_TRUE(teste::ParametrosIguais(b.Ultimo(5, 24).Parametros, Campos().u16(MODO_INDICE_3).b));
    ASSERT_GE(leituras.size(), 40u);
    // No read leaves after the 500 ms; the last one left just before.
    EXPECT_LT(leituras.back().Quando - 5 - inicio, 500);
    EXPECT_GE(leituras.back().Quando - 5 - inicio, 490);

    // An index outside 0..3 sends nothing.
    b.conector->MudarModo(4);
    EXPECT_EQ(b.Contar(5, 24), 1u);
}

}  // namespace
}  // namespace zeda
