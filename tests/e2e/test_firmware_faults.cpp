// zeda-cli's firmware update when things go wrong or need the user: a refused
// first block among several devices, a device already in its boot loader
// (the restore question answered both ways), an abort while the firmware
// goes over, and the refusals made before anything is sent.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ArquivoConfigEquipamento.h"
#include "protocol/wire/Codec.h"
#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

// Puts the firmware command through refusals, lost readers, questions and an interruption, then
// checks its output, its exit code and the state the device was left in. A test starts a fleet,
// writes an image with MakeFirmware, sets a fault where it needs one, runs the command, and reads
// back what the device received and how it is configured. Saved configurations are kept by serial
// outside the fleet, so the tests that depend on them clear or plant that file before the command
// starts.
const char* const kSecond = "10.250.1.2";

TEST_F(FirmwareTest, ARefusedFirstBlockFailsThatDeviceAloneAndRestoreBringsItsSettingsBack)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:2:0:1 model=VT-R1 version=1.00.31 cfg3=77/8 %s", {kDevice, kServer}),
                          Format("ip=%s serial=7:2:0:2 model=VT-R2 version=1.00.31 cfg4=5/5", {kSecond})},
                         {}, &m_ns);
    // A file left for the same serial by an earlier run could otherwise satisfy the restore at the
    // end of this test.
    ForgetSavedConfiguration("7:2:0:1");
    ForgetSavedConfiguration("7:2:0:2");
    const std::string image = m_folder.Path("fw.bin");
    // 4096 bytes are exactly 32 blocks of 128, so no tail is left unsent and the received image
    // can be compared with the whole file.
    MakeFirmware(image, "1.00.41", "", 4 * 1024);
    const DeviceSettings before = ReadSettings(fleet);
    // rfind with position 0 is a starts-with test. The fault is set for the first device only, and
    // before the command starts, because block 0 is the first one sent.
    ASSERT_EQ(fleet.Control(std::string("block ") + kDevice + " refuse 0").rfind("ok", 0), 0u);

    // One failed device is enough for exit code 1, even though the other one is updated.
    CommandResult r = Cli({"firmware", kDevice, kSecond, "--file", image, "--yes"}, std::chrono::minutes(2));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // The first device stops after the firmware step; the second one follows.
    const std::string first = r.out.substr(0, r.out.find(kSecond));
    // The text in first ends where the second address first appears. Steps 4 and 5 do run for the
    // second device, so looking for their absence in the whole output would fail.
    ExpectInOrder(first, {"(1 de 2)", "[3] Atualizando firmware... FALHOU: Arquivo de firmware impróprio",
                          "O firmware NÃO FOI atualizado."});
    EXPECT_EQ(first.find("[4]"), std::string::npos) << first;
    EXPECT_EQ(first.find("[5]"), std::string::npos) << first;
    ExpectInOrder(r.out,
                  {"(2 de 2)", "[5] Restaurando configurações... ok", "Atualizado com sucesso. Versão: 1.00.41"});
    EXPECT_NE(r.err.find(std::string(kDevice) + ": O firmware NÃO FOI atualizado."), std::string::npos) << r.err;
    EXPECT_EQ(ReadSettings(fleet).version, "1.00.31");
    EXPECT_EQ(ReadSettings(fleet, kSecond).version, "1.00.41");
    EXPECT_EQ(ReceivedFirmware(fleet, kSecond), ReadWholeFile(image));

    // The boot-loader round trip put the first device's configurations back
    // to their defaults and the update had blanked its server: the file saved
    // before the update gives both back.
    const DeviceSettings failed = ReadSettings(fleet);
    // These two checks give the restore its meaning: had the settings survived the failed update,
    // the comparison after it would prove nothing.
    EXPECT_NE(failed.configs, before.configs);
    EXPECT_EQ(failed.server.find(kServerShown), std::string::npos) << failed.server;
    // No file is named, so the command itself has to find what the update saved for this device.
    CommandResult restore = Cli({"restore", kDevice});
    ASSERT_EQ(restore.exitCode, 0) << restore.out << restore.err;
    const DeviceSettings after = ReadSettings(fleet);
    EXPECT_EQ(after.configs, before.configs);
    EXPECT_EQ(after.server, before.server);
}

TEST_F(FirmwareTest, AFingerprintReaderLostForGoodFailsTheRunAfterThreeRetries)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:7:0:1 model=VT-R1 version=1.00.31 cfg3=77/8 %s", {kDevice, kServer})},
                         {}, &m_ns);
    ForgetSavedConfiguration("7:7:0:1");
    const std::string image = m_folder.Path("fw.bin");
    MakeFirmware(image, "1.00.45", "VT-R1", 4 * 1024);
    const DeviceSettings before = ReadSettings(fleet);
    // Checking the reply makes a fault the simulator did not accept fail here, and not later as an
    // update that succeeds unexpectedly.
    ASSERT_EQ(fleet.Control(std::string("readers ") + kDevice + " lose auto forever").rfind("ok", 0), 0u);

    CommandResult r = Cli({"firmware", kDevice, "--file", image, "--yes", "--verbose"}, std::chrono::minutes(3));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const char* const message = "Os leitores de impressão digital podem não estar funcionando. Favor resetar a placa.";
    // The order matters: the retries count down, the settings are still restored, and only then
    // does the reader message close the run.
    ExpectInOrder(r.out, {"[3] Atualizando firmware... ok", "ERRADO - mais 3 tentativas", "ERRADO - mais 1 tentativas",
                          "[5] Restaurando configurações... ok", message});
    // A transfer reported as ok must not turn into a success message when the readers stay lost.
    EXPECT_EQ(r.out.find("Atualizado com sucesso"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(std::string(kDevice) + ": " + message), std::string::npos) << r.err;
    // The firmware went over and the settings came back all the same.
    EXPECT_EQ(ReceivedFirmware(fleet), ReadWholeFile(image));
    const DeviceSettings after = ReadSettings(fleet);
    EXPECT_EQ(after.configs, before.configs);
    EXPECT_EQ(after.server, before.server);
}

// A device in its boot loader has no configurations to save; the update asks
// whether to restore those of an older file.
class BootLoaderDeviceTest : public FirmwareTest {
protected:
    // Starts the device in its boot loader and plants the file an earlier update would have left,
    // so that both tests reach the restore question with something to restore.
    void SetUp() override
    {
        m_fleet = std::make_unique<SimulatedFleet>(
            std::vector<std::string>{Format("ip=%s serial=7:3:0:1 model=VT-R1 mode=boot %s", {kDevice, kServer})},
            std::vector<std::string>{}, &m_ns);
        // The older file: a server and configuration 3 of its own.
        DadosIP dados;
        TextoParaIP("10.250.0.77", dados.IPServidor);
        dados.MACServidor = {0, 0x77, 0, 0, 0, 0x77};
        // The index is the configuration number less one, so configs[2] is configuration 3. Its
        // values 55 and 9 are shown by the simulator as 0x0037 and 0x0009, which the tests look
        // for.
        std::vector<ConfiguracaoSalva> configs(16, ConfiguracaoSalva{0, 0});
        configs[2] = {55, 9};
        // Must be the path the command itself uses for this serial, and be written before it runs,
        // or there is no older file to offer.
        GravarArquivoConfigEquipamento(ConfigFileOfCli("7:3:0:1"), dados, configs);
        MakeFirmware(m_image, "1.00.42", "VT-R1", 4 * 1024);
    }
    // Runs after a failed assertion too, so the planted file does not reach a later test or run.
    void TearDown() override { ForgetSavedConfiguration("7:3:0:1"); }

    // Built in SetUp because it needs the namespace of the base class. As a member of the derived
    // class it is destroyed first, while the namespace it points to still exists.
    std::unique_ptr<SimulatedFleet> m_fleet;
    // Base members are constructed first, so m_folder is ready here. This is only the path; SetUp
    // writes the image.
    const std::string m_image = m_folder.Path("fw.bin");
};

TEST_F(BootLoaderDeviceTest, RestoringTheOlderFileWhenTheUserAgrees)
{
    CommandResult r = Cli({"firmware", kDevice, "--file", m_image, "--yes"}, std::chrono::minutes(2));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Step 2 is expected ahead of step 1, as the order of this list is what is checked. --yes also
    // answers the restore question, which is printed with its answer sim.
    ExpectInOrder(r.out,
                  {"(VT-R1, boot loader)", "[2] Invocando bootloader... ok",
                   "[1] Salvando configurações... FALHOU: Sem aplicação - não é possível ler as configurações",
                   "[3] Atualizando firmware... ok", "Deseja restaurar as configurações de um arquivo antigo? sim",
                   "[5] Restaurando configurações... ok", "Atualizado com sucesso. Versão: 1.00.42"});
    EXPECT_EQ(ReceivedFirmware(*m_fleet), ReadWholeFile(m_image));
    const std::string configs = m_fleet->Control(std::string("show ") + kDevice + " configs");
    // The leading space keeps the search from matching configuration 13.
    EXPECT_NE(configs.find(" 3=0x0037/0x0009"), std::string::npos) << configs;
    EXPECT_NE(m_fleet->Control(std::string("show ") + kDevice + " net").find("server0=10.250.0.77/00:77:00:00:00:77"),
              std::string::npos);
}

TEST_F(BootLoaderDeviceTest, LeavingTheSettingsAloneWhenTheUserRefuses)
{
    // Without a terminal the command asks nothing and sends nothing.
    CommandResult piped = Cli({"firmware", kDevice, "--file", m_image});
    EXPECT_EQ(piped.exitCode, 2) << piped.out << piped.err;
    EXPECT_NE(piped.err.find("--yes"), std::string::npos) << piped.err;
    // A reply starting with <err means that the device has no received image. This has to be
    // checked before the terminal session below, which does send one.
    EXPECT_NE(ReceivedFirmware(*m_fleet).rfind("<err", 0), std::string::npos);

    // On a terminal, and without --yes, the same command asks its questions and waits for the
    // answers.
    TerminalSession t({CliPath(), "firmware", kDevice, "--file", m_image});
    ASSERT_TRUE(t.Expect("Tem certeza que quer atualizar o firmware dos equipamentos selecionados? [s/N]",
                         std::chrono::seconds(20)))
        << t.Output();
    t.Type("s");
    // Each answer is typed only once its question has appeared. This one follows the transfer,
    // hence the longer wait.
    ASSERT_TRUE(t.Expect("Deseja restaurar as configurações de um arquivo antigo? [s/N]", std::chrono::minutes(1)))
        << t.Output();
    t.Type("n");
    // Declining the restore still counts as a successful update: step 5 is printed as FALHOU, yet
    // the exit code is 0.
    EXPECT_EQ(t.Wait(std::chrono::seconds(30)), 0) << t.Output();
    ExpectInOrder(t.Output(), {"[5] Restaurando configurações... FALHOU: Você deve restaurar configurações manualmente",
                               "Atualizado com sucesso. Versão: 1.00.42"});
    EXPECT_EQ(ReceivedFirmware(*m_fleet), ReadWholeFile(m_image));
    const std::string configs = m_fleet->Control(std::string("show ") + kDevice + " configs");
    // Configuration 3 must not hold the 55 of the older file, which shows that the refusal was
    // respected.
    EXPECT_EQ(configs.find(" 3=0x0037/"), std::string::npos) << configs;
}

TEST_F(FirmwareTest, CtrlCDuringTheTransferEndsTheRunBeforeTheReset)
{
    // Slow answers keep the block transfer going long enough to interrupt it.
    SimulatedFleet fleet({Format("ip=%s serial=7:4:0:1 model=VT-R1 version=1.00.31 delay=2 %s", {kDevice, kServer})},
                         {}, &m_ns);
    ForgetSavedConfiguration("7:4:0:1");
    const std::string image = m_folder.Path("fw.bin");
    // 512 KiB make 4096 blocks of 128 bytes, against 32 in the other tests, so the transfer is
    // still running when the signal arrives.
    MakeFirmware(image, "1.00.43", "VT-R1", 512 * 1024);

    // Started without waiting for its end, so the test can follow the output and interrupt at a
    // known step.
    Process cli({CliPath(), "firmware", kDevice, "--file", image, "--yes"});
    std::string out;
    bool transferring = false;
    // Also ends when no further line comes, which leaves transferring false and fails the
    // assertion below.
    while (auto line = cli.ReadLine(std::chrono::seconds(60))) {
        out += *line + "\n";
        // Progress goes to stderr (and not at all into a pipe): the step
        // line tells that the transfer has begun.
        if (line->find("[3] Atualizando firmware... em andamento") != std::string::npos) {
            transferring = true;
            break;
        }
    }
    // Without this check the signal could hit an earlier step, and the missing steps 4 and 5 would
    // say nothing about the transfer.
    ASSERT_TRUE(transferring) << out << cli.Stderr();
    kill(cli.Pid(), SIGINT);
    // Reads on to the end, so that the absence of steps 4 and 5 is checked on the complete output.
    while (auto line = cli.ReadLine(std::chrono::seconds(30)))
        out += *line + "\n";
    // 130 is 128 plus 2, the number of SIGINT: the usual shell code for an interrupted command.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 130);
    EXPECT_NE(cli.Stderr().find("update aborted"), std::string::npos) << cli.Stderr();
    EXPECT_EQ(out.find("[4]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[5]"), std::string::npos) << out;
    // Nothing undoes the earlier steps: the device stays in its boot loader.
    EXPECT_NE(fleet.Control(std::string("show ") + kDevice).find(" mode=boot "), std::string::npos);
    EXPECT_EQ(ReadSettings(fleet).version, "1.00.31");
}

TEST_F(FirmwareTest, RefusalsComeBeforeAnythingIsSent)
{
    // The devices differ in the version suffix: the one with <2> is named PAXEL40 in the refusal
    // below, though both are configured as PAXEL.
    SimulatedFleet fleet({Format("ip=%s serial=7:5:0:1 model=PAXEL version=1.00.37 %s", {kDevice, kServer}),
                          Format("ip=%s serial=7:5:0:2 model=PAXEL version=1.00.37<2>", {kSecond})},
                         {}, &m_ns);
    // Both images are made with the same arguments and differ only in file name, yet the messages
    // name different target models. The names are therefore part of the test and must not be
    // changed freely.
    const std::string orim = m_folder.Path("fw-ORI.bin");
    MakeFirmware(orim, "1.00.44", "", 1024);
    const std::string plain = m_folder.Path("fw-PAXEL.bin");
    MakeFirmware(plain, "1.00.44", "", 1024);

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // A missing or unreadable file exits with 2, a file unfit for a device with 1. The first case
    // has no --yes either, so the complaint about the file must come before the one about
    // confirmation.
    const std::vector<Case> cases = {
        {{"firmware", kDevice}, 2, "Arquivo de firmware não foi carregado."},
        {{"firmware", kDevice, "--file", m_folder.Path("missing.bin"), "--yes"},
         2,
         "Falha ao abrir o arquivo de firmware"},
        {{"firmware", kDevice, "--file", orim, "--yes"},
         1,
         "O equipamento 7:5:0:1 é um PAXEL,\r\nmas o arquivo de firmware\r\n  fw-ORI.bin\r\né para ORIM40 - não vai "
         "funcionar."},
        // The newer board among several stops the whole update.
        {{"firmware", kDevice, kSecond, "--file", plain, "--yes"},
         1,
         "O equipamento 7:5:0:2 é um PAXEL40,\r\nmas o arquivo de firmware\r\n  fw-PAXEL.bin\r\né para PAXEL "
         "novo(v.3)"},
    };
    for (const auto& c : cases) {
        CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Not even the first step line may appear, as the refusal has to end the command before
        // any device is handled.
        EXPECT_EQ(r.out.find("[0]"), std::string::npos) << r.out;
    }
    // All cases share this fleet, so one check at the end covers them. The server is read as well
    // because an update that had begun would have blanked it.
    EXPECT_NE(ReceivedFirmware(fleet).rfind("<err", 0), std::string::npos);
    EXPECT_NE(ReadSettings(fleet).server.find(kServerShown), std::string::npos);
}

}  // namespace
}  // namespace zeda::e2e
