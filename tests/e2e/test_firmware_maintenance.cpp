// zeda-cli's maintenance commands around the boot loader: entering it (by
// the block family's wait and by the TFTP boot loader's sign of life),
// leaving it, and the full reset that brings the device back with its server.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

bool InBootLoader(SimulatedFleet& fleet, const std::string& device)
{
    return fleet.Control("show " + device).find(" mode=boot ") != std::string::npos;
}

TEST_F(FirmwareTest, TheBootLoaderIsEnteredAndLeftAndAFullResetKeepsTheServer)
{
    const std::string r3 = "10.250.1.2";
    SimulatedFleet fleet({Format("ip=%s serial=7:8:0:1 model=VT-R1 version=1.00.31 %s", {kDevice, kServer}),
                          Format("ip=%s serial=7:8:0:2 model=VT-R3 version=1.00.31", {r3})},
                         {}, &m_ns);
    for (const std::string& device : {std::string(kDevice), r3}) {
        CommandResult enter = Cli({"bootloader", "enter", device});
        ASSERT_EQ(enter.exitCode, 0) << device << "\n" << enter.out << enter.err;
        EXPECT_NE(enter.out.find("o boot loader respondeu"), std::string::npos) << enter.out;
        EXPECT_TRUE(InBootLoader(fleet, device)) << device;

        CommandResult leave = Cli({"bootloader", "leave", device});
        ASSERT_EQ(leave.exitCode, 0) << device << "\n" << leave.out << leave.err;
        EXPECT_NE(leave.out.find("a aplicação respondeu: versão 1.00.31"), std::string::npos) << leave.out;
        EXPECT_FALSE(InBootLoader(fleet, device)) << device;
    }

    // A device that stays silent after the end command is reported.
    ASSERT_EQ(Cli({"bootloader", "enter", kDevice}).exitCode, 0);
    fleet.Control(std::string("silent ") + kDevice + " on");
    EXPECT_EQ(Cli({"--timeout", "300", "bootloader", "leave", kDevice}).exitCode, 1);
    fleet.Control(std::string("silent ") + kDevice + " off");
    fleet.Control(std::string("mode ") + kDevice + " app");

    CommandResult reset = Cli({"reset", kDevice});
    ASSERT_EQ(reset.exitCode, 0) << reset.out << reset.err;
    ExpectInOrder(reset.out, {"servidor guardado: 10.250.0.99 / 00:11:22:33:44:55", "o boot loader respondeu",
                              "a aplicação respondeu: versão 1.00.31", "servidor devolvido"});
    EXPECT_FALSE(InBootLoader(fleet, kDevice));
    EXPECT_NE(ReadSettings(fleet).server.find(kServerShown), std::string::npos);
}

}  // namespace
}  // namespace zeda::e2e
