/*
 * Tests the two checks made on a firmware file before it is sent: whether its name suits the
 * listed devices, and whether its size fits the chosen transfer path. ConferirModeloFirmware
 * returns no value when it accepts and the full refusal text otherwise, which mensagem() rebuilds
 * for comparison. LerArquivoFirmware returns either the content or an error, and is tried with
 * temporary files right at the limits.
 */
#include "app/ConferenciaFirmware.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Spells out the whole refusal, line breaks included, so a change to any word of it fails the
// tests.
std::string mensagem(const char* serie, const char* modelo, const char* arquivo, const char* alvo)
{
    return std::string("O equipamento ") + serie + " é um " + modelo + ",\r\nmas o arquivo de firmware\r\n  " + arquivo +
           "\r\né para " + alvo + " - não vai funcionar.";
}

TEST(ConferirModeloFirmware, RefusesFilesBuiltForAnotherModel)
{
    struct Case {
        const char* modelo;
        const char* versao;
        const char* arquivo;
        const char* mostrado;  // the model the refusal names; null: accepted
        const char* alvo;
    };
    // The name ORI is enough to mark a file as meant for ORIM40. A device's own name does not
    // excuse a second one: ORIM40_TIRSO.bin is refused on an ORIM40. With <2> in its version, a
    // PAXEL counts as PAXEL40 and needs that name in the file, so even a neutral fw.bin is
    // refused. VT-R1 and names not known exactly, such as orim40, are let through.
    const Case cases[] = {
        {"PAXEL", "1.2", "fw_ORI_1.imb", "PAXEL", "ORIM40"},
        {"ORIM40", "1.2", "PAXEL_3.bin", "ORIM40", "PAXEL"},
        {"TIRSO", "1.2", "PAXEL_3.bin", "TIRSO", "PAXEL"},
        {"PAXEL", "1.2", "fw_TIRSO.bin", "PAXEL", "TIRSO"},
        {"ORIM40", "1.2", "ORIM40_TIRSO.bin", "ORIM40", "TIRSO"},
        {"PAXEL", "1.2<2>", "fw.bin", "PAXEL40", "PAXEL novo(v.3)"},
        {"PAXEL", "1.2<2>", "paxel40_1.bin", "PAXEL40", "PAXEL novo(v.3)"},  // case-sensitive
        {"PAXEL", "1.2<2>", "PAXEL40_1.bin", nullptr, nullptr},
        {"ORIM40", "1.2", "ORIM40.bin", nullptr, nullptr},
        {"PAXEL", "1.2", "PAXEL.bin", nullptr, nullptr},
        {"TIRSO", "1.2", "TIRSO.bin", nullptr, nullptr},
        {"VT-R1", "1.2", "PAXEL_ORI_TIRSO.bin", nullptr, nullptr},
        {"orim40", "1.2", "XEL.bin", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modelo) + " / " + c.versao + " / " + c.arquivo);
        const std::vector<EquipamentoFirmware> lista{{"00:00:01", c.modelo, c.versao}};
        const auto resultado = ConferirModeloFirmware(lista, c.arquivo);
        if (c.mostrado == nullptr) {
            // The text after << is evaluated only on failure, which is when the optional holds
            // something to print.
            EXPECT_FALSE(resultado.has_value()) << *resultado;
        } else {
            ASSERT_TRUE(resultado.has_value());
            EXPECT_EQ(*resultado, mensagem("00:00:01", c.mostrado, c.arquivo, c.alvo));
        }
    }
}

TEST(ConferirModeloFirmware, NamesTheFirstMismatchingDeviceInListOrder)
{
    // The VT-R1 is passed over and both later devices mismatch, but only the first of them is
    // named.
    const std::vector<EquipamentoFirmware> lista{
        {"00:00:01", "VT-R1", "1.0"}, {"00:00:02", "TIRSO", "1.0"}, {"00:00:03", "PAXEL", "1.0"}};
    const auto resultado = ConferirModeloFirmware(lista, "ORI.bin");
    ASSERT_TRUE(resultado.has_value());
    EXPECT_EQ(*resultado, mensagem("00:00:02", "TIRSO", "ORI.bin", "ORIM40"));
}

// The sizes right at each path's limits: one byte either side decides.
TEST(LerArquivoFirmware, TakesEachPathUpToItsLimitAndNotOneByteMore)
{
    struct Case {
        const char* nome;
        CaminhoFirmware via;
        std::uint64_t tamanho;
        bool aceito;
    };
    const std::uint64_t maxBlocos = TamanhoMaximoFirmware(CaminhoFirmware::Blocos);
    // Sending by blocks needs at least one whole block of 128 bytes, while a single byte is enough
    // for the other two paths.
    const Case cases[] = {
        {"oneBlock", CaminhoFirmware::Blocos, 128, true},
        {"lessThanABlock", CaminhoFirmware::Blocos, 127, false},
        {"lastNameableBlock", CaminhoFirmware::Blocos, maxBlocos, true},
        {"oneBlockTooMany", CaminhoFirmware::Blocos, maxBlocos + 1, false},
        {"oneByteByTftp", CaminhoFirmware::TFTP, 1, true},
        {"oneByteUploaded", CaminhoFirmware::Arquivo, 1, true},
        {"emptyUploaded", CaminhoFirmware::Arquivo, 0, false},
    };
    // That is 8388607 bytes; one more would complete another block, number 65535, which is
    // refused.
    EXPECT_EQ(maxBlocos, 65535u * 128 + 127);  // blocks 0 .. 65534 whole, and a tail
    // A TFTP transfer ends with a block shorter than 512 bytes, so the last of 65535 blocks can
    // carry 511 at most.
    EXPECT_EQ(TamanhoMaximoFirmware(CaminhoFirmware::TFTP), 65535u * 512 - 1);
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string caminho =
        (std::filesystem::temp_directory_path() / ("zeda-fw-" + std::to_string(getpid()) + ".bin")).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        {
            // The inner scope closes the stream, so all bytes are on file before the read.
            // Truncating matters because the cases reuse one path, and a short case would
            // otherwise keep the tail of a longer one.
            std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
            const std::string bytes(c.tamanho, 'x');
            arquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const ArquivoFirmware lido = LerArquivoFirmware(caminho, c.via);
        EXPECT_EQ(!lido.Erro.has_value(), c.aceito) << lido.Erro.value_or("");
        if (c.aceito) {
            EXPECT_EQ(lido.Conteudo.size(), c.tamanho);
        }
    }
    std::filesystem::remove(caminho);
    // A directory is not a readable file and must come back as an error.
    EXPECT_TRUE(LerArquivoFirmware(std::filesystem::temp_directory_path().string(), CaminhoFirmware::Arquivo).Erro);
}

}  // namespace
}  // namespace zeda
