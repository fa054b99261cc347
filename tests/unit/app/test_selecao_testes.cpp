// The tests window's device selection and layout rules, and its test driver
// over the in-memory network.

#include "app/SelecaoTestes.h"
#include "app/TTestDriver.h"
#include "protocol/TConectorVTR1.h"
#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

TEST(SelecaoTestes, KnownDevicesComeFirstAndTakeTheStoredFolder)
{
    const TListaConfigVTR1 conhecidos = {{"1:2:3:4", "10.0.0.4", 5546, false, {}},
                                         {"1:2:3:5", "10.0.0.5", 6000, false, {}}};
    const TListaConfigVTR1 armazenados = {{"9:9:9:9", "10.9.9.9", 5546, true, "/a"},
                                          {"1:2:3:5", "10.1.1.5", 5546, true, "/pasta5"},
                                          {"8:8:8:8", "10.8.8.8", 5600, false, {}}};
    const TListaConfigVTR1 esperado = {{"1:2:3:4", "10.0.0.4", 5546, false, {}},
                                       {"1:2:3:5", "10.0.0.5", 6000, false, "/pasta5"},
                                       {"9:9:9:9", "10.9.9.9", 5546, true, "/a"},
                                       {"8:8:8:8", "10.8.8.8", 5600, false, {}}};
    EXPECT_EQ(MesclarSelecao(conhecidos, armazenados), esperado);
    // With no known devices the stored list must come back unchanged, marks and folders included.
    EXPECT_EQ(MesclarSelecao({}, armazenados), armazenados);
}

// Saving goes the other way from the merge: the direct-query mark comes from the stored entry with
// the same serial, while the address comes from the entry being saved. A serial that was never
// stored keeps the mark it arrived with.
TEST(SelecaoTestes, SavingKeepsTheStoredDirectQueryMark)
{
    const TListaConfigVTR1 armazenados = {{"1:2:3:5", "10.1.1.5", 5546, true, {}}};
    EXPECT_TRUE(EntradaParaGuardar({"1:2:3:5", "10.0.0.5", 6000, false, {}}, armazenados).ConsultarDireto);
    EXPECT_FALSE(EntradaParaGuardar({"1:2:3:6", "10.0.0.6", 5546, false, {}}, armazenados).ConsultarDireto);
    EXPECT_EQ(EntradaParaGuardar({"1:2:3:5", "10.0.0.5", 6000, false, {}}, armazenados).EnderecoIP, "10.0.0.5");
}

TEST(SelecaoTestes, SerialInEitherFormBecomesDecimal)
{
    struct Caso {
        const char* texto;
        const char* canonica;  // nullptr: no serial
    };
    // The dashed form holds four hexadecimal groups and the colon form holds decimal ones: 0929
    // becomes 2345, 1A85 becomes 6789 and 0063 becomes 99, with leading zeros dropped. Text in
    // neither form, the empty string included, gives no value.
    for (const Caso& c : {Caso{"0001-0929-1A85-0007", "1:2345:6789:7"}, Caso{"1:2345:6789:7", "1:2345:6789:7"},
                          Caso{"0001-0002-0003-0063", "1:2:3:99"}, Caso{"xyz", nullptr}, Caso{"", nullptr}}) {
        const std::optional<std::string> r = SerieCanonica(c.texto);
        if (c.canonica) {
            EXPECT_EQ(r, std::optional<std::string>(c.canonica)) << c.texto;
        } else {
            EXPECT_FALSE(r.has_value()) << c.texto << " gave " << r.value_or("");
        }
    }
}

TEST(SelecaoTestes, TypeLabelAndTabsByModel)
{
    struct Caso {
        int modelo;
        const char* rotulo;
        bool imagem, etc, arquivos;
    };
    // Label and tabs treat the high bit differently: 0x85 has the label of model 5 but the tabs of
    // an unknown model. Models 0, 6 and 9 show that fallback, which is "?" with image and etc but
    // no files.
    for (const Caso& c :
         {Caso{1, "VT-R1", true, true, false}, Caso{2, "VT-R2", true, true, false},
          Caso{3, "VT-R3", false, false, true}, Caso{4, "ORIM40", true, true, true},
          Caso{5, "PAXEL", true, false, true}, Caso{6, "?", true, true, false}, Caso{7, "TIRSO", true, true, true},
          Caso{8, "Helion", true, true, true}, Caso{0x85, "PAXEL", true, true, false}, Caso{0, "?", true, true, false},
          Caso{9, "?", true, true, false}}) {
        EXPECT_EQ(RotuloTipo(c.modelo), c.rotulo) << c.modelo;
        const AbasModelo abas = AbasDoModelo(c.modelo);
        EXPECT_EQ(abas.Imagem, c.imagem) << c.modelo;
        EXPECT_EQ(abas.Etc, c.etc) << c.modelo;
        EXPECT_EQ(abas.Arquivos, c.arquivos) << c.modelo;
    }
}

TEST(SelecaoTestes, StressRowsShowThePortOnlyWhenNotTheDefault)
{
    const std::vector<LinhaStress> linhas =
        LinhasStress({{"1:2:3:4", "10.0.0.4", 5546, false, {}}, {"1:2:3:5", "10.0.0.5", 6000, false, {}}});
    // 5546 is the default port, so the first row shows the bare address while 6000 is appended to
    // the second. The last two columns start empty.
    const std::vector<LinhaStress> esperado = {{"1:2:3:4", "10.0.0.4", "", ""}, {"1:2:3:5", "10.0.0.5:6000", "", ""}};
    EXPECT_EQ(linhas, esperado);
}

TEST(TestDriver, ReceivesTheCaptureOnlyWhileStarted)
{
    teste::AmbienteRede amb{1};
    TTestDriver driver;
    driver.Conector().DefinirIP("10.1.0.20");
    std::vector<std::int32_t> imagens;
    std::vector<std::int32_t> quadros;
    driver.SetImageCallback([&](GrayImagePtr imagem, std::int32_t leitor) {
        EXPECT_NE(imagem, nullptr);
        imagens.push_back(leitor);
    });
    // The size argument must agree with the buffer, so a consumer can rely on either one.
    driver.SetVideoCallback([&](Bytes buffer, std::int32_t tamanho) {
        EXPECT_EQ(static_cast<std::int32_t>(buffer.size()), tamanho);
        quadros.push_back(tamanho);
    });

    driver.Start();
    ASSERT_TRUE(driver.Conector().Iniciado());
    TCapturadorVTR1* captura = driver.Conector().Captura();
    ASSERT_NE(captura, nullptr);
    // Holding a shared pointer keeps the receiver alive after Stop, which lets the test deliver a
    // late frame through the same object the capture had.
    const std::shared_ptr<IReceptorImagem> receptor = captura->ReceptorImagem();
    ASSERT_NE(receptor, nullptr);
    receptor->ImagemRecebida(NewGrayImage(4, 4, 500), 2);
    // Video arrives through a second interface of the same receiver, found by a dynamic cast, so
    // the receiver must implement both interfaces.
    auto* video = dynamic_cast<IReceptorVideo*>(receptor.get());
    ASSERT_NE(video, nullptr);
    video->QuadroRecebido(Bytes(10, 0xFF), 4, 1, 10, 4);
    EXPECT_EQ(imagens, std::vector<std::int32_t>{2});
    EXPECT_EQ(quadros, std::vector<std::int32_t>{10});

    // A frame the capture finishes after Stop reaches nobody.
    driver.Stop();
    EXPECT_FALSE(driver.Conector().Iniciado());
    receptor->ImagemRecebida(NewGrayImage(4, 4, 500), 3);
    video->QuadroRecebido(Bytes(5, 0), 4, 1, 5, 4);
    EXPECT_EQ(imagens.size(), 1u);
    EXPECT_EQ(quadros.size(), 1u);

    // Without callbacks the driver drops what it gets.
    driver.SetImageCallback({});
    // This calls the driver directly. Invoking an empty std::function throws
    // std::bad_function_call, so the test fails if the driver runs the callback without checking
    // it.
    driver.ImagemRecebida(NewGrayImage(4, 4, 500), 1);
    EXPECT_EQ(imagens.size(), 1u);
}

TEST(TestDriver, StressFlagResetsTheRetransmissionCount)
{
    teste::AmbienteRede amb{2};
    TTestDriver driver;
    // Nobody answers at this address: the read uses its retransmissions.
    driver.Conector().DefinirIP("10.1.0.99");
    driver.Conector().DefinirTimeout(300);
    driver.Start();
    EXPECT_THROW(driver.Conector().LerRelogio(), EComunicadorVTR1);
    // The count must be above zero before the flag is set, otherwise the zero checked below would
    // not prove a reset.
    EXPECT_GT(driver.RetransmissionCounter(), 0);
    driver.SetStressFlag(true);
    EXPECT_TRUE(driver.StressFlag());
    EXPECT_EQ(driver.RetransmissionCounter(), 0);
}

}  // namespace
}  // namespace zeda
