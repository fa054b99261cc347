/*
 * Checks how a device's report turns into a row of text cells. The row tests start from report(),
 * alter what they need and compare the result of LinhaDe. The origin decides the layout: an
 * application answer shows its own data, a boot loader answer a fixed model and dashes, and an
 * unknown origin little more than the address.
 */
#include "app/ColunasEquipamento.h"

#include <gtest/gtest.h>

namespace zeda {
namespace {

TInfoColetorVTR1 report(std::uint16_t origem, std::uint16_t modelo, std::string versao)
{
    TInfoColetorVTR1 r;
    r.EnderecoIP = "10.0.0.7";
    r.Porta = 5546;
    r.Info.Origem = origem;
    r.Info.Modelo = modelo;
    r.Info.VersaoHardware = 3;
    r.Info.VersaoBootLoader = 9;
    r.Info.CPU = 5;
    // Each pair of bytes is one big-endian number of the serial: 0x0001, 0x0929, 0x1A85 and 0x0007
    // give 1:2345:6789:7.
    r.Info.NumSerie = {0x00, 0x01, 0x09, 0x29, 0x1A, 0x85, 0x00, 0x07};
    r.Versao = std::move(versao);
    r.Rede.MAC = {0x00, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e};
    TextoParaIP("255.255.255.0", r.Rede.Mascara);
    return r;
}

TEST(ColunasEquipamento, ApplicationAnswerFillsEveryColumn)
{
    auto r = report(ORIGEM_APLICACAO, 4, "1.00.31");
    TextoParaIP("10.0.0.1", r.Rede.IPServidor);
    LinhaEquipamento l = LinhaDe(r);
    EXPECT_EQ(l.NumSerie, "1:2345:6789:7");
    std::array<std::string, 11> expected = {"ORIM40", "1.00.31", "10.0.0.7", "00:0a:0b:0c:0d:0e", "3", "9",
                                            "AT91SAM9g20", "10.0.0.1", "255.255.255.0", "", ""};
    EXPECT_EQ(l.SubItens, expected);
    EXPECT_FALSE(l.Antigo);
}

TEST(ColunasEquipamento, BootLoaderShowsFirstModelAndDashes)
{
    LinhaEquipamento l = LinhaDe(report(ORIGEM_BOOT_LOADER, 6, ""));
    // Model 6 was reported, yet the fixed name wins. The COL_ constants count from 1 and SubItens
    // from 0, hence the subtraction.
    EXPECT_EQ(l.SubItens[COL_TIPO - 1], "VT-R1");
    EXPECT_EQ(l.SubItens[COL_VERSAO - 1], "---");
}

TEST(ColunasEquipamento, UnknownOriginShowsOnlyQuestionMarkAndAddress)
{
    auto r = report(7, 4, "1.00.31");
    // Port 6000 appears after the address, while the 5546 set by report() is left out in the first
    // test.
    r.Porta = 6000;
    LinhaEquipamento l = LinhaDe(r);
    EXPECT_EQ(l.SubItens[COL_TIPO - 1], "?");
    EXPECT_EQ(l.SubItens[COL_IP - 1], "10.0.0.7:6000");
    for (int c : {COL_VERSAO, COL_MAC, COL_CPU, COL_MASCARA}) EXPECT_EQ(l.SubItens[static_cast<std::size_t>(c - 1)], "");
}

TEST(ColunasEquipamento, OldDevicesAreMarked)
{
    EXPECT_TRUE(LinhaDe(report(ORIGEM_APLICACAO, 1, "1.00.17")).Antigo);
    EXPECT_FALSE(LinhaDe(report(ORIGEM_APLICACAO, 1, "1.00.18")).Antigo);
    auto semBL = report(ORIGEM_APLICACAO, 1, "1.00.31");
    // Boot loader version 0 is enough to mark a device as old, whatever its application version.
    semBL.Info.VersaoBootLoader = 0;
    EXPECT_TRUE(LinhaDe(semBL).Antigo);
}

TEST(ColunasEquipamento, NamesOfCodesOutsideTheTables)
{
    EXPECT_EQ(NomeModelo(0), "");
    EXPECT_EQ(NomeModelo(8), "Helion");
    EXPECT_EQ(NomeModelo(9), "Desconhecido(9)");
    EXPECT_EQ(NomeCPU(7), "OrangePi One");
    EXPECT_EQ(NomeCPU(8), "Desconhecido(8)");
}

}  // namespace
}  // namespace zeda
