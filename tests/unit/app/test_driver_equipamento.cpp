#include "app/DriverEquipamento.h"

#include "BancadaDriver.h"
#include "EquipamentoFirmwareFalso.h"
#include "app/RegistroDriver.h"
#include "support/Caminhos.h"
#include "support/Format.h"
#include "tests/unit/protocol/BancadaComandos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zeda {
namespace {

using teste::EquipamentoFirmwareFalso;
using teste::SERIE_TEXTO;

const char* const kIP = "10.1.0.20";

const std::string kArquivo = "[IPData]\r\n"
                             "DeviceIP=10.1.0.20\r\n"
                             "DeviceMAC=02:00:00:00:00:20\r\n"
                             "DeviceMask=255.255.255.0\r\n"
                             "ServerIP=10.1.0.9\r\n"
                             "ServerMAC=00:aa:bb:cc:dd:ee\r\n"
                             "[Devices]\r\n"
                             "Value1=12\r\n"
                             "Default1=10\r\n"
                             "Value2=300\r\n"
                             "Default2=100\r\n";

// A worker that asks to stop once `limite` returns true.
class TrabalhadorTeste final : public TThreadTerminavel {
public:
    explicit TrabalhadorTeste(std::function<bool()> limite) : m_limite(std::move(limite)) {}
    // The condition is evaluated anew on each call, so a test can tie the stop to what the device
    // has received so far.
    bool DeveParar() const override { return m_limite(); }

private:
    std::function<bool()> m_limite;
};

// The driver routines against one simulated device at 10.1.0.20.
class DriverTest : public teste::BancadaDriver {
protected:
    std::string gravarArquivo(const std::string& conteudo)
    {
        const std::string caminho = CaminhoArquivoConfigEquipamento(SERIE_TEXTO);
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }

    bool registrou(const std::string& linha) { return Registrou(linha); }
    int contar(const std::string& linha) { return Contar(linha); }
    void umaTransmissaoPorComando() { UmaTransmissaoPorComando(); }

    // The server and configuration writes the device received, in order.
    std::vector<std::string> escritas() { return teste::Escritas(equipamento); }

    EquipamentoFirmwareFalso equipamento{amb.rede, kIP};
};

TEST_F(DriverTest, LerArquivoIniBlanksTheServerThenWritesDefaultAndValueUpToTheFirstGap)
{
    const std::string caminho = gravarArquivo(kArquivo + "Value4=7\r\nDefault4=7\r\n");
    PrepararConectorDriver(kIP, PORTA_COMANDOS);
    IniciarConectorDriver();

    const DadosIP dados = LerArquivoIni(caminho, SERIE_TEXTO, false);
    EXPECT_EQ(escritas(), (std::vector<std::string>{"servidor 0.0.0.0 #0", "config 1 = 10 permanente", "config 1 = 12",
                                                    "config 2 = 100 permanente", "config 2 = 300"}));
    EXPECT_EQ(dados.IPServidor, teste::IP("10.1.0.9"));
    EXPECT_EQ(dados.MACServidor, (Mac{0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    EXPECT_EQ(dados.IP, teste::IP("10.1.0.20"));

    // IP only: the server is blanked and nothing else is written.
    LerArquivoIni(caminho, SERIE_TEXTO, true);
    EXPECT_EQ(escritas().size(), 6u);
    EXPECT_EQ(escritas().back(), "servidor 0.0.0.0 #0");
}

TEST_F(DriverTest, RestaurarConfiguracoesPutsTheServerBackEvenWhenAWriteFails)
{
    gravarArquivo(kArquivo);
    std::atomic<int> recusas{1};
    equipamento.Recusar = [&recusas](const teste::ComandoRecebido& c) -> std::optional<std::uint16_t> {
        const bool config2 = c.Formato == 5 && c.Codigo == 11 && LerU16LE(c.Parametros.data()) == 2;
        if (config2 && recusas.fetch_sub(1) > 0) return 3;
        return std::nullopt;
    };

    EXPECT_TRUE(RestaurarConfiguracoes(3, kIP, PORTA_COMANDOS, false, SERIE_TEXTO));
    EXPECT_EQ(escritas(),
              (std::vector<std::string>{"servidor 0.0.0.0 #0", "config 1 = 10 permanente", "config 1 = 12",
                                        "config 2 = 100 permanente",  // refused
                                        "servidor 10.1.0.9 #0",       // the server goes back all the same
                                        "servidor 0.0.0.0 #0", "config 1 = 10 permanente", "config 1 = 12",
                                        "config 2 = 100 permanente", "config 2 = 300", "servidor 10.1.0.9 #0"}));
    EXPECT_TRUE(registrou("-- LerArquivoIni - AlterarConfiguracao(2): ERRO Status 3 (Cmd. 5, 11)"));
    EXPECT_TRUE(registrou("== RestaurarConfiguracoes: ERRO - mais 2 tentativas"));
    EXPECT_TRUE(registrou("== RestaurarConfiguracoes: OK"));
    EXPECT_FALSE(ConectorDriver().Iniciado());
}

TEST_F(DriverTest, RestaurarConfiguracoesGivesUpAfterItsAttemptsWithTheServerBack)
{
    gravarArquivo(kArquivo);
    equipamento.Recusar = [](const teste::ComandoRecebido& c) -> std::optional<std::uint16_t> {
        if (c.Formato == 5 && c.Codigo == 11) return 3;
        return std::nullopt;
    };
    EXPECT_FALSE(RestaurarConfiguracoes(2, kIP, PORTA_COMANDOS, false, SERIE_TEXTO));
    const std::vector<std::string> e = escritas();
    EXPECT_EQ(std::count(e.begin(), e.end(), "servidor 10.1.0.9 #0"), 2);
    EXPECT_EQ(e.back(), "servidor 10.1.0.9 #0");
    EXPECT_TRUE(registrou("== RestaurarConfiguracoes: ERRO - mais 0 tentativas"));
    EXPECT_FALSE(registrou("== RestaurarConfiguracoes: OK"));
}

TEST_F(DriverTest, RestaurarConfiguracoesWithoutTheDeviceFileFailsWithoutTouchingTheDevice)
{
    EXPECT_FALSE(RestaurarConfiguracoes(3, kIP, PORTA_COMANDOS, false, SERIE_TEXTO));
    EXPECT_TRUE(escritas().empty());
    EXPECT_FALSE(registrou("== RestaurarConfiguracoes: OK"));
}

TEST_F(DriverTest, ResetarEquipamentoGivesUpOnASilentDeviceAfterThreeCycles)
{
    // The device starts in its boot loader and ignores the request to leave it, so the application
    // never answers.
    equipamento.DefinirBootLoader(true);
    equipamento.IgnorarEncerrar = true;
    // The counts below equal the number of commands only while each command is transmitted once.
    umaTransmissaoPorComando();

    const ResultadoReset r = ResetarEquipamento(kIP, PORTA_COMANDOS, nullptr);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Versao, "");
    // Three cycles of 6 requests to leave give 18, and three cycles of 20 version queries give 60.
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(10, 5).size(), 18u);
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(1, 1).size(), 60u);
    EXPECT_EQ(contar("-- -- falhou após 20 tentativas"), 3);
    EXPECT_TRUE(registrou("== ResetarEquipamento 10.1.0.20"));
}

TEST_F(DriverTest, ResetarEquipamentoStopsWhenTheWorkerMustStop)
{
    equipamento.DefinirBootLoader(true);
    equipamento.IgnorarEncerrar = true;
    umaTransmissaoPorComando();
    const TrabalhadorTeste trabalhador([this] { return equipamento.Dispositivo().Recebidos(1, 1).size() >= 5; });

    EXPECT_FALSE(ResetarEquipamento(kIP, PORTA_COMANDOS, &trabalhador).Sucesso);
    // The stop takes effect at the fifth of 20 queries, within the first cycle, so the 6 requests
    // to leave are those of one cycle and not 12.
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(1, 1).size(), 5u);
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(10, 5).size(), 6u);
}

TEST_F(DriverTest, ResetarEquipamentoReturnsTheVersionOfTheApplicationThatAnswered)
{
    equipamento.DefinirBootLoader(true);
    umaTransmissaoPorComando();

    const ResultadoReset r = ResetarEquipamento(kIP, PORTA_COMANDOS, nullptr);
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.Versao, "1.00.41");
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(10, 5).size(), 6u);
    // The number counts failed queries before the answer, so 0 means that the first one succeeded.
    EXPECT_TRUE(registrou("-- -- OK após 0 tentativas: v = 1.00.41"));
    EXPECT_FALSE(ConectorDriver().Iniciado());
}

TEST_F(DriverTest, AlterarIpServidorTriesTenTimesThenRaisesTheLastError)
{
    equipamento.Ignorar = [](const teste::ComandoRecebido& c) { return c.Formato == 4 && c.Codigo == 2; };
    umaTransmissaoPorComando();
    EXPECT_EQ(teste::mensagemDe([] { AlterarIpServidor(SERIE_TEXTO, kIP, PORTA_COMANDOS, nullptr, false); }),
              "Timeout (cmd 4, 2)");
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(4, 2).size(), 10u);
    for (int restantes = 9; restantes >= 1; --restantes)
        EXPECT_TRUE(registrou(Format("-- AlterarIpServidor: ERRO - mais %d tentativas", {restantes}))) << restantes;
    EXPECT_FALSE(registrou("-- AlterarIpServidor: ERRO - mais 0 tentativas"));
    EXPECT_FALSE(ConectorDriver().Iniciado());

    // A worker that must stop ends the attempts early, quietly.
    const TrabalhadorTeste trabalhador([this] { return equipamento.Dispositivo().Recebidos(4, 2).size() >= 13; });
    EXPECT_EQ(teste::mensagemDe([&] { AlterarIpServidor(SERIE_TEXTO, kIP, PORTA_COMANDOS, &trabalhador, false); }),
              "(sem erro)");
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(4, 2).size(), 13u);
}

TEST_F(DriverTest, AProtectedDeviceAnswersUnderThePasswordKeyWhichStaysForThatDevice)
{
    DefinirSenhaEquipamento("segredo");
    equipamento.Dispositivo().DefinirChave(DerivarChaveSenha("segredo"));

    AlterarIpServidor(SERIE_TEXTO, kIP, PORTA_COMANDOS, nullptr, false);
    EXPECT_TRUE(registrou("-- AlterarIpServidor: ERRO - mais 9 tentativas"));
    EXPECT_TRUE(registrou("-- AlterarIpServidor: OK"));
    EXPECT_FALSE(registrou("-- AlterarIpServidor: ERRO - mais 8 tentativas"));

    // Started again, the connector speaks under the password's key at once.
    IniciarConectorDriver();
    EXPECT_EQ(teste::mensagemDe([] { ConectorDriver().AlterarConfiguracaoServidor(SERIE_TEXTO, TInfoIP{}, 0); }),
              "(sem erro)");
    FinalizarConectorDriver();

    // Another device starts from the default key again.
    PrepararConectorDriver("10.1.0.21", PORTA_COMANDOS);
    PrepararConectorDriver(kIP, PORTA_COMANDOS);
    IniciarConectorDriver();
    EXPECT_EQ(teste::mensagemDe([] { ConectorDriver().AlterarConfiguracaoServidor(SERIE_TEXTO, TInfoIP{}, 0); }),
              "Timeout (cmd 4, 2)");
}

TEST_F(DriverTest, InvocarBootLoaderWaitsUntilTheBootLoaderAnswers)
{
    EXPECT_TRUE(InvocarBootLoader(kIP, PORTA_COMANDOS, false));
    EXPECT_TRUE(equipamento.EmBootLoader());
    // A device that restarts as asked gets the request just once.
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(5, 17).size(), 1u);
    EXPECT_TRUE(registrou("-- aguardando resposta boot loader"));
    EXPECT_TRUE(registrou("-- AguardarRespostaBootLoader: OK"));
    EXPECT_FALSE(ConectorDriver().Iniciado());
}

TEST_F(DriverTest, InvocarBootLoaderAsksAgainWhileTheApplicationAnswersThenFails)
{
    // The application acknowledges the request but never restarts.
    equipamento.Recusar = [](const teste::ComandoRecebido& c) -> std::optional<std::uint16_t> {
        // Status 0 acknowledges the command without the device acting on it, so it goes on running
        // its application.
        if (c.Formato == 5 && c.Codigo == 17) return 0;
        return std::nullopt;
    };
    EXPECT_FALSE(InvocarBootLoader(kIP, PORTA_COMANDOS, false));
    // Four requests stand against three countdown lines, with 2, 1 and 0 left.
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(5, 17).size(), 4u);
    for (int restantes = 2; restantes >= 0; --restantes) {
        EXPECT_TRUE(registrou(Format("-- AguardarRespostaBootLoader: SEM RESPOSTA, tentativas = %d", {restantes})))
            << restantes;
    }
    EXPECT_TRUE(registrou("== InvocarBootLoader: FALHOU"));
    EXPECT_FALSE(ConectorDriver().Iniciado());
}

}  // namespace
}  // namespace zeda
