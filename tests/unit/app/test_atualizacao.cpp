/*
 * Runs the firmware update worker against fake devices and checks three sides of each run: the
 * result it returns, what it told its observer, and what the device and the configuration file
 * ended up with. A run test sets up the device, then the observer, then the worker, whose
 * parameters name a firmware file written for that test. The worker calls the observer as it goes,
 * and the observer's hooks let a test abort at a chosen block or leave a question open. Three ways
 * of sending the image are covered: numbered 128-byte blocks, file transfer and TFTP. Much of the
 * checking concerns the device's server address, which is blanked for the update and has to come
 * back, or else be named in the recovery commands.
 */
#include "app/TThreadAtualizacao.h"

#include "BancadaDriver.h"
#include "EquipamentoFirmwareFalso.h"
#include "ServidorTftpTeste.h"
#include "app/CodigosAtualizacao.h"
#include "app/RegistroDriver.h"
#include "tests/unit/protocol/EquipamentoTransferencia.h"
#include "support/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeda {
namespace {

namespace fs = std::filesystem;
using teste::EquipamentoFirmwareFalso;
using teste::SERIE_TEXTO;

const std::string kPerguntaArquivoAntigo = "Deseja restaurar as configurações de um arquivo antigo?";
const std::string kFalhaLeitores =
    "Os leitores de impressão digital podem não estar funcionando. Favor resetar a placa.";

// ---------------------------------------------------------------- pure rules

TEST(Atualizacao, FamiliesComeFromTheModelText)
{
    struct Caso {
        const char* modelo;
        bool tftp;
        bool arquivos;
    };
    // The whole name decides, not its beginning: "VT-R3 Plus" is listed in its own right, while
    // "VT-Gate2" belongs to neither family. A model in neither family is updated by blocks.
    const Caso casos[] = {
        {"VT-R1", false, false},  {"VT-R2", false, false},    {"VT-R3", true, false}, {"VT-R3 Plus", true, false},
        {"VT-Gate", true, false}, {"ORIM40", false, true},    {"PAXEL", false, true}, {"TIRSO", false, true},
        {"Helion", false, true},  {"VT-Gate2", false, false}, {"", false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(EhFamiliaTFTP(c.modelo), c.tftp) << c.modelo;
        EXPECT_EQ(EhFamiliaArquivos(c.modelo), c.arquivos) << c.modelo;
    }
}

TEST(Atualizacao, CaptureStatusKeepsTheReadersOfBeforeAndAnActiveHighBit)
{
    struct Caso {
        const char* versao;
        std::uint16_t antes;
        std::uint16_t depois;
        bool ok;
    };
    // Two conditions have to hold: every reader bit set before is still set, and at least one of
    // bits 13 to 15 is set after. 0x2005 to 0x2004 loses bit 0 and fails the first; 0x2005 to
    // 0x1005 keeps both readers but has 0x1005 & 0xE000 = 0 and fails the second.
    const Caso casos[] = {
        {"1.00.40", 0x2005, 0x2005, true},  {"1.00.40", 0x2005, 0x200F, true},   // a reader more is fine
        {"1.00.40", 0x2005, 0x2004, false}, {"1.00.40", 0x200A, 0x2002, false},  // a reader lost
        {"1.00.33", 0x200A, 0x2000, true},  // bits 1 and 3 are not readers before 1.00.34
        {"1.00.33", 0x2001, 0x2000, false}, {"1.00.40", 0x0000, 0x2000, true},   // nothing to keep
        {"1.00.40", 0x2005, 0x1005, false}, {"1.00.40", 0x2005, 0x0005, false},  // high bits 13-15 all clear
        {"1.00.40", 0x8005, 0x8005, true},  {"1.00.34", 0x2008, 0x2000, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(StatusCapturaOK(false, false, c.versao, c.antes, c.depois), c.ok)
            << c.versao << " " << std::hex << c.antes << " -> " << c.depois;
    }
    // Either of the first two flags waives the check altogether, so even a status of 0 passes.
    EXPECT_TRUE(StatusCapturaOK(true, false, "1.00.40", 0x2005, 0));
    EXPECT_TRUE(StatusCapturaOK(false, true, "1.00.40", 0x2005, 0));
    // The mask is 0xE000 for the high bits plus the reader bits: 0x0005 up to version 1.00.33 and
    // 0x000F from 1.00.34 on. A letter after the number does not lift 1.00.33 over that limit.
    EXPECT_EQ(MascaraStatusCaptura("1.00.33z"), 0xE005);
    EXPECT_EQ(MascaraStatusCaptura("1.00.34"), 0xE00F);
}

// ---------------------------------------------------------------- runs

// Records what the worker reports; answers questions as told.
class ObservadorTeste final : public IObservadorAtualizacao {
public:
    // Keeps every report in order; Finais() reduces them to the last one of each step.
    void NotificarEtapa(int etapa, int estado, const std::string& texto) override
    {
        std::lock_guard g(m_lock);
        m_etapas.push_back({etapa, estado, texto});
    }
    void NotificarProgresso(int maximo, int posicao) override
    {
        // Called without the lock and within the worker's own call, so an abort made in the hook
        // is in place before the worker goes on from that position.
        if (AoProgresso) AoProgresso(maximo, posicao);
    }
    // Records the text before answering, so the question can be seen even when it stays open. The
    // lock is released first, which keeps the notification and the answer from running under it.
    void Perguntar(std::shared_ptr<TPergunta> pergunta) override
    {
        {
            std::lock_guard g(m_lock);
            m_perguntas.push_back(pergunta->Texto());
        }
        m_perguntou.notify_all();
        if (Resposta) pergunta->Responder(*Resposta);
    }
    // An aborted run does not get here, so an empty m_fim is how the tests recognise one.
    void NotificarFim(bool falhou, const std::string& texto) override
    {
        std::lock_guard g(m_lock);
        m_fim = std::make_pair(falhou, texto);
    }
    // Kept as a list, so that a test can tell one result from a repeated one.
    void NotificarResultado(const ResultadoAtualizacao& resultado) override
    {
        std::lock_guard g(m_lock);
        m_resultados.push_back(resultado);
    }
    std::vector<ResultadoAtualizacao> Resultados() const
    {
        std::lock_guard g(m_lock);
        return m_resultados;
    }

    // The last report of each step: "concluída", "falhou: text", ... or ""
    // for a step never reported.
    std::vector<std::string> Finais() const
    {
        std::lock_guard g(m_lock);
        // Starts with an empty text per step, and later reports overwrite earlier ones. State 1
        // without text becomes "concluída"; state 2 with text "x" becomes "falhou: x".
        std::vector<std::string> r(NUMERO_ETAPAS);
        for (const Etapa& e : m_etapas) {
            static const char* const nomes[] = {"executando", "concluída", "falhou"};
            // A step index outside the range throws through at(). The state indexes the names
            // directly and has to be 0, 1 or 2.
            r.at(static_cast<std::size_t>(e.indice)) =
                std::string(nomes[e.estado]) + (e.texto.empty() ? "" : ": " + e.texto);
        }
        return r;
    }
    std::vector<std::string> Perguntas() const
    {
        std::lock_guard g(m_lock);
        return m_perguntas;
    }
    // Returns at once if a question has already been recorded, because the predicate looks at the
    // list and not at the notification. Gives false after 30 seconds without one.
    bool AguardarPergunta()
    {
        std::unique_lock g(m_lock);
        return m_perguntou.wait_for(g, std::chrono::seconds(30), [this] { return !m_perguntas.empty(); });
    }
    std::optional<std::pair<bool, std::string>> Fim() const
    {
        std::lock_guard g(m_lock);
        return m_fim;
    }

    // Set this and AoProgresso before the run starts: the worker's calls read both without the
    // lock.
    std::optional<bool> Resposta = true;  // nothing: the question stays open
    std::function<void(int maximo, int posicao)> AoProgresso;

private:
    struct Etapa {
        int indice;
        int estado;
        std::string texto;
    };
    // Needed because a run started with Iniciar reports from another thread while the test reads.
    mutable std::mutex m_lock;
    std::condition_variable m_perguntou;
    std::vector<Etapa> m_etapas;
    std::vector<std::string> m_perguntas;
    std::optional<std::pair<bool, std::string>> m_fim;
    std::vector<ResultadoAtualizacao> m_resultados;
};

// Adds the firmware image to the driver bench. The same bytes are kept in memory and written to
// disk, so what a device received can be compared with what was sent.
class AtualizacaoTest : public teste::BancadaDriver {
protected:
    // A firmware file whose every byte differs from its neighbours'.
    std::string gravarFirmware(std::size_t tamanho)
    {
        m_firmware.resize(tamanho);
        // The i / 256 term is what tells distant blocks apart. 256 * 7 is a multiple of 256, so
        // without it blocks 0 and 2 would be identical and a swapped block would go unnoticed;
        // with it, byte 0 is 0 and byte 256 is 1.
        for (std::size_t i = 0; i < tamanho; ++i)
            m_firmware[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        // The name is the same for every call, so a second call in one test overwrites the first
        // file.
        const std::string caminho = Pasta() + "/firmware.bin";
        std::ofstream(caminho, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_firmware.data()), static_cast<std::streamsize>(tamanho));
        return caminho;
    }

    // The image bytes the device should have received as block k, counted from 0. The block must
    // lie wholly in the image: with 1000 bytes, k goes up to 6.
    Bytes bloco(std::size_t k) const
    {
        return Bytes(m_firmware.begin() + static_cast<std::ptrdiff_t>(k * 128),
                     m_firmware.begin() + static_cast<std::ptrdiff_t>((k + 1) * 128));
    }

    // Also writes the firmware file and replaces m_firmware, so compare with m_firmware before
    // calling it again. The family flags and EmBootLoader keep their defaults, which means an
    // update by blocks of a device in its application; tests for other cases set them afterwards.
    ParametrosAtualizacao parametros(const char* ip, std::size_t tamanho = 1000)
    {
        ParametrosAtualizacao p;
        p.NumSerie = SERIE_TEXTO;
        p.IP = ip;
        p.ArquivoFirmware = gravarFirmware(tamanho);
        return p;
    }

    // The image of the last gravarFirmware call.
    Bytes m_firmware;
};

// For runs in which each step ends well and without a remark. Tests copy it and change the steps
// that differ.
const std::vector<std::string> kTodasConcluidas(NUMERO_ETAPAS, "concluída");

TEST_F(AtualizacaoTest, AVtR1InItsApplicationGoesThroughEveryStepByBlocks)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.DefinirConfiguracao(1, 12, 12);
    // Value and default differ here, so the order and kind of the two restoring writes show up
    // below.
    equipamento.DefinirConfiguracao(2, 300, 100);
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_TRUE(r.Concluida);
    EXPECT_FALSE(r.Falhou);
    EXPECT_EQ(r.Mensagem, "1.00.41");
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Atualizado);
    EXPECT_EQ(r.VersaoAntes, "1.00.40");
    EXPECT_EQ(r.VersaoDepois, "1.00.41");
    EXPECT_TRUE(r.ServidorDevolvido);
    EXPECT_TRUE(r.Recuperacao.empty());
    // The observer hears the same outcome the result carries: no failure, and the new version as
    // the text.
    EXPECT_EQ(observador.Fim(), std::make_pair(false, std::string("1.00.41")));
    ASSERT_EQ(observador.Resultados().size(), 1u);
    EXPECT_EQ(observador.Resultados()[0].Desfecho, DesfechoAtualizacao::Atualizado);
    EXPECT_EQ(observador.Finais(), kTodasConcluidas);
    EXPECT_TRUE(observador.Perguntas().empty());

    // 1000 bytes: seven whole blocks, the tail of 104 bytes stays behind.
    const std::vector<Bytes> blocos = equipamento.Blocos();
    ASSERT_EQ(blocos.size(), 7u);
    for (std::size_t k = 0; k < blocos.size(); ++k)
        EXPECT_EQ(blocos[k], bloco(k)) << k;

    // The file was saved before the server was blanked, so it holds the real server and not
    // 0.0.0.0.
    const ConteudoConfigEquipamento salvo = LerArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(SERIE_TEXTO));
    EXPECT_EQ(salvo.Configuracoes, (std::vector<ConfiguracaoSalva>{{12, 12}, {300, 100}}));
    EXPECT_EQ(salvo.Dados.IPServidor, teste::IP("10.1.0.1"));
    const std::vector<std::string> escritas = teste::Escritas(equipamento);
    // Guards the end() - 6 below, which would point before the start of a shorter list.
    ASSERT_GE(escritas.size(), 6u);
    // For each configuration the permanent write carries the default and the plain write after it
    // the current value: for number 2, first 100 and then 300. The server comes last, once the
    // configurations are in place.
    EXPECT_EQ(std::vector<std::string>(escritas.end() - 6, escritas.end()),
              (std::vector<std::string>{"servidor 0.0.0.0 #0", "config 1 = 12 permanente", "config 1 = 12",
                                        "config 2 = 100 permanente", "config 2 = 300", "servidor 10.1.0.1 #0"}));
    EXPECT_TRUE(Registrou(">>> Iniciando atualização 1:2345:6789:7, IP 10.1.0.20, arquivo: firmware.bin"));
    EXPECT_TRUE(Registrou("-- (antes: status captura = 2005)"));
    EXPECT_TRUE(Registrou("<<< FIM ATUALIZAÇÃO 1:2345:6789:7: 1.00.41"));
}

TEST_F(AtualizacaoTest, AReaderLostAfterTheUpdateIsRetriedThriceThenFailsTheRun)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    // 0x2005 before and 0x2004 after: bit 0, a reader, is gone while the high bit is still active,
    // so it is the reader rule that fails.
    equipamento.Status4Depois = 0x2004;
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_TRUE(r.Falhou);
    EXPECT_EQ(r.Mensagem, kFalhaLeitores);
    // The log counts down 3, 2, 1, and each line must appear exactly once.
    for (int restantes = 3; restantes >= 1; --restantes)
        EXPECT_EQ(Contar(Format("-- (status captura = 2004): ERRADO - mais %d tentativas", {restantes})), 1);
    EXPECT_EQ(equipamento.Dispositivo().Recebidos(5, 17).size(), 4u);  // step 2 and three retries
    EXPECT_TRUE(Registrou("** STATUS CAPTURA - não conseguiu restaurar"));
    // The configurations are restored all the same.
    EXPECT_EQ(observador.Finais()[ETAPA_RESTAURAR_CONFIGURACOES], "concluída");
}

TEST_F(AtualizacaoTest, AnAbortDuringTheBlocksBringsTheDeviceBackWithItsServerAndConfigurations)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.DefinirConfiguracao(1, 12, 12);
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);
    // The hook needs the worker, so it is set after the worker is built and before it runs. A
    // maximum of 7 singles out the progress of the blocks, as 1000 bytes make seven of them.
    observador.AoProgresso = [&trabalhador](int maximo, int posicao) {
        if (maximo == 7 && posicao == 3) trabalhador.Abortar();
    };

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_FALSE(r.Concluida);
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Abortado);
    EXPECT_EQ(r.Etapa, ETAPA_ATUALIZAR_FIRMWARE);
    // An abort gives no end report, in contrast to a failure, which gives one with true.
    EXPECT_FALSE(observador.Fim().has_value());
    ASSERT_EQ(observador.Resultados().size(), 1u);  // the viewer still learns how it ended
    // The transfer stops short: the last three of the seven blocks are not sent.
    EXPECT_EQ(equipamento.Blocos().size(), 4u);
    const std::vector<std::string> finais = observador.Finais();
    EXPECT_EQ(finais[ETAPA_ATUALIZAR_FIRMWARE], "falhou: Interrompido pelo usuário");
    // The clean-up is no step of the update: nothing claims progress after the abort.
    EXPECT_EQ(finais[ETAPA_RESETAR], "");
    EXPECT_EQ(finais[ETAPA_RESTAURAR_CONFIGURACOES], "");
    EXPECT_FALSE(equipamento.EmBootLoader());
    // The two flags do not exclude each other: one says the run blanked the server, the other that
    // it was given back.
    EXPECT_TRUE(r.ServidorRetirado);
    EXPECT_TRUE(r.ServidorDevolvido);
    EXPECT_FALSE(r.ForaDaAplicacao);
    EXPECT_TRUE(r.Recuperacao.empty());
    EXPECT_EQ(r.Mensagem, "Atualização interrompida pelo usuário.\nO servidor do equipamento foi restaurado.");
    const std::vector<std::string> escritas = teste::Escritas(equipamento);
    // The configuration and the server were written back although the restore step was not
    // reported.
    ASSERT_GE(escritas.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(escritas.end() - 3, escritas.end()),
              (std::vector<std::string>{"config 1 = 12 permanente", "config 1 = 12", "servidor 10.1.0.1 #0"}));
    EXPECT_FALSE(Registrou("<<< FIM ATUALIZAÇÃO 1:2345:6789:7: "));
}

TEST_F(AtualizacaoTest, ADeviceThatStaysInItsBootLoaderAfterAnAbortGetsTheRecoveryCommands)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    // The clean-up after the abort asks the device to leave its boot loader and gets nowhere, so
    // neither the application nor the server can be brought back by the run itself.
    equipamento.IgnorarEncerrar = true;
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);
    observador.AoProgresso = [&trabalhador](int maximo, int posicao) {
        if (maximo == 7 && posicao == 3) trabalhador.Abortar();
    };

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Abortado);
    EXPECT_TRUE(equipamento.EmBootLoader());
    EXPECT_TRUE(r.ForaDaAplicacao);
    EXPECT_FALSE(r.ServidorDevolvido);
    // The order matters: the device has to be in its application again before the restore command
    // can write its server.
    EXPECT_EQ(r.Recuperacao,
              (std::vector<std::string>{"zeda-cli bootloader leave 10.1.0.20", "zeda-cli restore 10.1.0.20"}));
    EXPECT_NE(r.Mensagem.find("O equipamento ficou no boot loader, sem a aplicação. Para trazê-lo de volta: "
                              "zeda-cli bootloader leave 10.1.0.20 e depois zeda-cli restore 10.1.0.20"),
              std::string::npos)
        << r.Mensagem;
    // The file the restore command needs holds the server of before.
    EXPECT_EQ(LerArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(SERIE_TEXTO)).Dados.IPServidor,
              teste::IP("10.1.0.1"));
}

TEST_F(AtualizacaoTest, ADeviceFoundInItsBootLoaderIsRestoredFromAnOldFileOnlyWhenTheUserSaysSo)
{
    // Value and default differ (5 and 4), so the writes below can be traced to this file.
    std::ofstream(CaminhoArquivoConfigEquipamento(SERIE_TEXTO), std::ios::binary)
        << "[IPData]\r\nServerIP=10.1.0.9\r\nServerMAC=00:aa:bb:cc:dd:ee\r\n[Devices]\r\nValue1=5\r\nDefault1=4\r\n";
    // Both passes use the same serial number and so the same old file, but each has a device at
    // its own address, so the writes of one do not mix with the other's.
    for (const bool sim : {true, false}) {
        SCOPED_TRACE(sim);
        EquipamentoFirmwareFalso equipamento(amb.rede, sim ? "10.1.0.20" : "10.1.0.21");
        equipamento.DefinirBootLoader(true);
        ObservadorTeste observador;
        observador.Resposta = sim;
        ParametrosAtualizacao p = parametros(sim ? "10.1.0.20" : "10.1.0.21");
        // The worker is told the state through the parameters. It has to agree with
        // DefinirBootLoader above, which puts the fake device in it.
        p.EmBootLoader = true;
        TThreadAtualizacao trabalhador(p, observador);

        const ResultadoAtualizacao r = trabalhador.Executar();
        EXPECT_FALSE(r.Falhou);
        EXPECT_EQ(r.VersaoAntes, "");  // a boot loader does not tell the application's version
        EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Atualizado);
        // Declining the old file does not spoil the update: the outcome is still Atualizado, and
        // the message adds how to restore the server by hand.
        EXPECT_EQ(r.Mensagem, sim ? "1.00.41"
                                  : "1.00.41\nO servidor do equipamento não foi restaurado. Para restaurá-lo: "
                                    "zeda-cli restore 10.1.0.21");
        EXPECT_EQ(observador.Perguntas(), std::vector<std::string>{kPerguntaArquivoAntigo});
        const std::vector<std::string> finais = observador.Finais();
        // The save step fails because there is no application to ask, yet the run goes on to send
        // all seven blocks.
        EXPECT_EQ(finais[ETAPA_SALVAR_CONFIGURACOES], "falhou: Sem aplicação - não é possível ler as configurações");
        EXPECT_EQ(finais[ETAPA_INVOCAR_BOOT_LOADER], "concluída");
        EXPECT_EQ(equipamento.Blocos().size(), 7u);
        const std::vector<std::string> escritas = teste::Escritas(equipamento);
        if (sim) {
            EXPECT_EQ(finais[ETAPA_RESTAURAR_CONFIGURACOES], "concluída");
            ASSERT_GE(escritas.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(escritas.end() - 3, escritas.end()),
                      (std::vector<std::string>{"config 1 = 4 permanente", "config 1 = 5", "servidor 10.1.0.9 #0"}));
        } else {
            EXPECT_EQ(finais[ETAPA_RESTAURAR_CONFIGURACOES], "falhou: Você deve restaurar configurações manualmente");
            // The value 5 comes from the old file, so its absence shows that the file was left
            // unused after the "no".
            EXPECT_EQ(std::count(escritas.begin(), escritas.end(), "config 1 = 5"), 0);
        }
    }
}

TEST_F(AtualizacaoTest, AnAbortReleasesAPendingQuestionAndEndsTheRunUnreported)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.DefinirBootLoader(true);
    ObservadorTeste observador;
    // With no answer set, the observer records the question and leaves it open, so only the abort
    // can release the worker.
    observador.Resposta.reset();
    ParametrosAtualizacao p = parametros("10.1.0.20");
    p.EmBootLoader = true;
    TThreadAtualizacao trabalhador(p, observador);

    // Runs on the worker's own thread. Executar would keep this test waiting on a question that
    // nobody answers.
    trabalhador.Iniciar();
    ASSERT_TRUE(observador.AguardarPergunta());
    EXPECT_FALSE(trabalhador.AguardarFim(std::chrono::milliseconds(50)));  // the worker waits for the answer
    trabalhador.Abortar();
    ASSERT_TRUE(trabalhador.AguardarFim(std::chrono::seconds(30)));
    // Read once AguardarFim has confirmed the end, so the result is no longer changing.
    const ResultadoAtualizacao r = trabalhador.Resultado();
    EXPECT_FALSE(r.Concluida);
    EXPECT_FALSE(observador.Fim().has_value());
    // The abort counts as a "no" to the question, which gives the same step text as declining it.
    EXPECT_EQ(observador.Finais()[ETAPA_RESTAURAR_CONFIGURACOES],
              "falhou: Você deve restaurar configurações manualmente");
    // The server the run blanked after the reset was never known: the
    // result points at the restore command rather than claiming it back.
    EXPECT_TRUE(r.ServidorRetirado);
    EXPECT_FALSE(r.ServidorDevolvido);
    EXPECT_EQ(r.Recuperacao, std::vector<std::string>{"zeda-cli restore 10.1.0.20"});
}

TEST_F(AtualizacaoTest, AnOrim40GetsItsFirmwareAsTheFileNAAndOnlyItsNetworkDataSaved)
{
    // The command bench's device with a file system; the bench runs the
    // network, so its clock paces the routines.
    teste::BancadaComandos bancada;
    teste::EquipamentoTransferencia transferencia(bancada);
    bancada.modelo = 4;
    transferencia.TamanhoPedaco = 128;
    DefinirRelogioDriver(bancada.amb.relogio);
    // The device installs "NA" when the session that uploaded it closes.
    transferencia.DefinirRoteiro([&bancada](const teste::SubOperacao& sub) {
        // The version changes at the close and not when the data arrives, so an update that left
        // the session open would still find 1.00.40.
        if (sub.Numero == 4) bancada.dispositivo->Versao = "1.00.41";
        return false;
    });
    ObservadorTeste observador;
    ParametrosAtualizacao p = parametros("10.1.0.20");
    p.FamiliaArquivos = true;
    TThreadAtualizacao trabalhador(p, observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_FALSE(r.Falhou);
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Atualizado);
    EXPECT_EQ(r.VersaoAntes, "1.00.40");
    EXPECT_EQ(r.Mensagem, "1.00.41");
    std::vector<std::string> esperadas = kTodasConcluidas;
    esperadas[ETAPA_INVOCAR_BOOT_LOADER] = "concluída: Não necessário";
    EXPECT_EQ(observador.Finais(), esperadas);
    EXPECT_EQ(transferencia.NomeEnvio, "NA");
    // The whole file arrives, including the 104 bytes after the last full block that an update by
    // blocks leaves out.
    EXPECT_EQ(transferencia.Envio, m_firmware);
    EXPECT_FALSE(transferencia.SessaoAberta);
    EXPECT_EQ(bancada.Contar(5, 17), 0u);  // no boot loader for this family

    std::ifstream arquivo(CaminhoArquivoConfigEquipamento(SERIE_TEXTO), std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("[IPData]"), std::string::npos);
    EXPECT_EQ(texto.find("[Devices]"), std::string::npos);
    EXPECT_EQ(bancada.Contar(5, 12), 0u);  // no configuration was read
}

TEST_F(AtualizacaoTest, ADeviceThatComesBackWithItsOldVersionEndsAsUnchanged)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.VersaoNova = equipamento.Versao;  // the image was data to it
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    // Concluida and Falhou are both true here: the run went through all its steps, but what it
    // achieved counts as a failure. The outcome Inalterado sets this apart from a run that broke
    // off with an error.
    EXPECT_TRUE(r.Concluida);
    EXPECT_TRUE(r.Falhou);
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Inalterado);
    EXPECT_EQ(r.VersaoAntes, "1.00.40");
    EXPECT_EQ(r.VersaoDepois, "1.00.40");
    const std::string texto = "O firmware não foi alterado: o equipamento continua com a versão 1.00.40.";
    EXPECT_EQ(r.Mensagem, texto);
    EXPECT_EQ(observador.Fim(), std::make_pair(true, texto));
    EXPECT_EQ(observador.Finais(), kTodasConcluidas);  // every step did what it should
}

TEST_F(AtualizacaoTest, ARefusedImageBringsTheDeviceBackAndRestoresItBeforeTheRunFails)
{
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.DefinirConfiguracao(1, 12, 12);
    equipamento.RecusarBlocos = true;
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Falhou);
    EXPECT_EQ(r.Etapa, ETAPA_ATUALIZAR_FIRMWARE);
    // The version is known after the failure because the device is brought back to its application
    // and asked again.
    EXPECT_EQ(r.VersaoDepois, "1.00.40");
    // The message has several parts, so each is looked for on its own.
    EXPECT_NE(r.Mensagem.find("O firmware NÃO FOI atualizado."), std::string::npos) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("O servidor do equipamento foi restaurado."), std::string::npos) << r.Mensagem;
    // Unlike after an abort, bringing the device back is reported here as the regular steps, which
    // end well although the update step failed.
    const std::vector<std::string> finais = observador.Finais();
    EXPECT_EQ(finais[ETAPA_ATUALIZAR_FIRMWARE], "falhou: Arquivo de firmware impróprio");
    EXPECT_EQ(finais[ETAPA_RESETAR], "concluída");
    EXPECT_EQ(finais[ETAPA_RESTAURAR_CONFIGURACOES], "concluída");
    EXPECT_FALSE(equipamento.EmBootLoader());
    EXPECT_EQ(teste::Escritas(equipamento).back(), "servidor 10.1.0.1 #0");
    EXPECT_TRUE(r.Recuperacao.empty());
}

TEST_F(AtualizacaoTest, AFileThatCannotGoIsRefusedBeforeTheDeviceIsAskedAnything)
{
    struct Caso {
        const char* nome;
        std::size_t tamanho;  // of the file written; SIZE_MAX: no file at all
        bool tftp;
        const char* mensagem;  // the start of the refusal
    };
    // The two long files pass the limit of 16-bit block numbers by one. 0xFFFF * 128 + 128 bytes
    // make 65536 blocks of 128. 0xFFFF * 512 bytes fill 65535 TFTP blocks exactly, and TFTP ends
    // such a file with an extra empty block, number 65536.
    const Caso casos[] = {
        {"empty", 0, false, "Arquivo de firmware vazio: "},
        {"lessThanOneBlock", 100, false, "Arquivo de firmware corrompido: 100 bytes, menos que um bloco"},
        {"missing", SIZE_MAX, false, "Falha ao abrir o arquivo de firmware: "},
        {"tooLongForTheBlockNumbers", 0xFFFFu * 128 + 128, false, "Arquivo de firmware grande demais"},
        {"tooLongForTftp", 0xFFFFu * 512, true, "Arquivo de firmware grande demais"},
    };
    // One device serves all the cases, so the single check after the loop covers every one of
    // them.
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // SIZE_MAX is a marker and not a size to write: a small file is written instead, and the
        // path is then pointed at a name that does not exist.
        ParametrosAtualizacao p = parametros("10.1.0.20", c.tamanho == SIZE_MAX ? 10 : c.tamanho);
        if (c.tamanho == SIZE_MAX) p.ArquivoFirmware = Pasta() + "/missing.bin";
        p.FamiliaTFTP = c.tftp;
        ObservadorTeste observador;
        TThreadAtualizacao trabalhador(p, observador);

        const ResultadoAtualizacao r = trabalhador.Executar();
        EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Falhou);
        EXPECT_EQ(r.Etapa, ETAPA_ATUALIZAR_FIRMWARE);
        // rfind with position 0 matches only at the start, so the rest of the message is left
        // open.
        EXPECT_EQ(r.Mensagem.rfind(c.mensagem, 0), 0u) << r.Mensagem;
        // The other steps stay empty: the file is checked before the first step is reported,
        // although the refusal is booked on the update step.
        std::vector<std::string> esperadas(NUMERO_ETAPAS);
        esperadas[ETAPA_ATUALIZAR_FIRMWARE] = "falhou: " + r.Mensagem;
        EXPECT_EQ(observador.Finais(), esperadas);
        EXPECT_FALSE(r.ServidorRetirado);
    }
    // Without arguments this lists every command received, so not even an identification was sent.
    EXPECT_TRUE(equipamento.Dispositivo().Recebidos().empty());
}

TEST_F(AtualizacaoTest, AServerBlankedByAnEarlierRunIsNotSavedOverTheGoodOneInTheFile)
{
    // An earlier run ended without giving the server back; its file holds the good one.
    DadosIP antigo;
    antigo.IPServidor = teste::IP("10.1.0.9");
    antigo.MACServidor = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
    GravarArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(SERIE_TEXTO), antigo, {});
    EquipamentoFirmwareFalso equipamento(amb.rede, "10.1.0.20");
    equipamento.DefinirServidor(Bytes{0, 0, 0, 0}, Mac{});
    ObservadorTeste observador;
    TThreadAtualizacao trabalhador(parametros("10.1.0.20"), observador);

    const ResultadoAtualizacao r = trabalhador.Executar();
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Atualizado);
    const ConteudoConfigEquipamento salvo = LerArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(SERIE_TEXTO));
    EXPECT_EQ(salvo.Dados.IPServidor, teste::IP("10.1.0.9"));
    EXPECT_EQ(salvo.Dados.MACServidor, antigo.MACServidor);
    EXPECT_EQ(teste::Escritas(equipamento).back(), "servidor 10.1.0.9 #0");
    EXPECT_TRUE(Registrou("-- servidor 0.0.0.0 no equipamento: mantido o do arquivo (servidor = 10.1.0.9)"));
}

// ---------------------------------------------------------------- the TFTP family

class AtualizacaoTftpTest : public AtualizacaoTest {
protected:
    // A VT-R3 on the in-memory network at 127.0.0.1, whose boot loader's
    // TFTP server listens on loopback.
    ResultadoAtualizacao atualizar(teste::ServidorTftpTeste& tftp, EquipamentoFirmwareFalso& equipamento,
                                   ObservadorTeste& observador)
    {
        // The system picks the port anew for each test server, so it has to be set before every
        // run.
        DefinirPortaTFTP(tftp.Porta());
        // One address serves two networks: the fake device answers on it in memory, while the TFTP
        // server listens on the real loopback.
        ParametrosAtualizacao p = parametros("127.0.0.1");
        p.FamiliaTFTP = true;
        TThreadAtualizacao trabalhador(p, observador);
        (void)equipamento;
        // The device is not used here directly, but it has to exist for as long as the run lasts.
        return trabalhador.Executar();
    }
};

TEST_F(AtualizacaoTftpTest, TheServerBlankedForTheUpdateIsPutBackAtTheRestoreStep)
{
    teste::ServidorTftpTeste tftp;
    EquipamentoFirmwareFalso equipamento(amb.rede, "127.0.0.1", 3);
    ObservadorTeste observador;

    const ResultadoAtualizacao r = atualizar(tftp, equipamento, observador);
    EXPECT_FALSE(r.Falhou);
    EXPECT_EQ(r.Mensagem, "1.00.41");
    std::vector<std::string> esperadas = kTodasConcluidas;
    // This family has no configurations to save or restore, and the two steps still count as
    // concluded.
    esperadas[ETAPA_SALVAR_CONFIGURACOES] = "concluída: Não necessário";
    esperadas[ETAPA_RESTAURAR_CONFIGURACOES] = "concluída: Não necessário";
    EXPECT_EQ(observador.Finais(), esperadas);

    EXPECT_TRUE(tftp.Completo());
    // TFTP carries the file to its last byte: 1000 bytes go as 512 and 488.
    EXPECT_EQ(tftp.Recebido(), m_firmware);
    EXPECT_GE(tftp.Leituras(), 1);  // the "$$$" probe found the boot loader
    // Blanked before the update and again after the reset, then put back with
    // the address and MAC read at the start.
    EXPECT_EQ(teste::Escritas(equipamento),
              (std::vector<std::string>{"servidor 0.0.0.0 #0", "servidor 0.0.0.0 #0", "servidor 10.1.0.1 #0"}));
    // Escritas() shows the server's IP but not its MAC, so the MAC is checked on the recorded
    // command.
    EXPECT_EQ(equipamento.Servidores().back().MAC, (Mac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    // The server was given back, so there is nothing left to keep in a file. When that fails, as
    // in the next test, the file is there.
    EXPECT_FALSE(fs::exists(CaminhoArquivoConfigEquipamento(SERIE_TEXTO)));
}

TEST_F(AtualizacaoTftpTest, AServerThatCannotBePutBackFailsTheRestoreStepAndTheRun)
{
    teste::ServidorTftpTeste tftp;
    EquipamentoFirmwareFalso equipamento(amb.rede, "127.0.0.1", 3);
    // Drops just the command that puts the server back. Byte 8 is zero when the server is blanked,
    // so that command still gets its answer and the run reaches the restore step. The size check
    // comes first so that the byte exists.
    equipamento.Ignorar = [](const teste::ComandoRecebido& c) {
        return c.Formato == 4 && c.Codigo == 2 && c.Parametros.size() >= 12 && c.Parametros[8] != 0;
    };
    ObservadorTeste observador;

    const ResultadoAtualizacao r = atualizar(tftp, equipamento, observador);
    EXPECT_TRUE(r.Falhou);
    // The error comes first and the recovery command on a second line; the step's own text further
    // down holds just the error.
    EXPECT_EQ(r.Mensagem, "Timeout (cmd 4, 2)\nO servidor do equipamento não foi restaurado. Para restaurá-lo: "
                          "zeda-cli restore 127.0.0.1");
    EXPECT_EQ(r.Etapa, ETAPA_RESTAURAR_CONFIGURACOES);
    // The restore command finds the server read at the start in the file.
    EXPECT_EQ(LerArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(SERIE_TEXTO)).Dados.IPServidor,
              teste::IP("10.1.0.1"));
    EXPECT_EQ(observador.Finais()[ETAPA_RESTAURAR_CONFIGURACOES], "falhou: Timeout (cmd 4, 2)");
    EXPECT_TRUE(Registrou("== RestaurarServidor: ERRO Timeout (cmd 4, 2)"));
}

TEST_F(AtualizacaoTftpTest, ABootLoaderThatRejectsTheFileGetsTheDeviceBackWithItsServer)
{
    // The TFTP server still answers the read probe, so the boot loader is found and the refusal
    // comes at the write.
    teste::ServidorTftpTeste tftp("Arquivo corrompido");
    EquipamentoFirmwareFalso equipamento(amb.rede, "127.0.0.1", 3);
    ObservadorTeste observador;

    const ResultadoAtualizacao r = atualizar(tftp, equipamento, observador);
    EXPECT_TRUE(r.Falhou);
    EXPECT_EQ(r.Desfecho, DesfechoAtualizacao::Falhou);
    EXPECT_EQ(r.Etapa, ETAPA_ATUALIZAR_FIRMWARE);
    EXPECT_EQ(r.Mensagem, "O firmware NÃO FOI atualizado. Verifique se o arquivo está correto para este número de "
                          "série e se não está corrompido.\nO servidor do equipamento foi restaurado.");
    const std::vector<std::string> finais = observador.Finais();
    // The step gives the worker's own wording, not the boot loader's text "Arquivo corrompido".
    EXPECT_EQ(finais[ETAPA_ATUALIZAR_FIRMWARE], "falhou: Arquivo de firmware corrompido");
    EXPECT_EQ(finais[ETAPA_RESETAR], "concluída");
    EXPECT_EQ(finais[ETAPA_RESTAURAR_CONFIGURACOES], "concluída");
    // The refusal came while the device was in its boot loader, so the run had to bring it back
    // before the server could be written.
    EXPECT_FALSE(equipamento.EmBootLoader());
    EXPECT_EQ(teste::Escritas(equipamento).back(), "servidor 10.1.0.1 #0");
    EXPECT_TRUE(Registrou("== AtualizarFirmware: ERRO: Arquivo de firmware corrompido"));
}

}  // namespace
}  // namespace zeda
