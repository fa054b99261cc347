// The tests window's image page against the simulated fleet: a grey image
// turned a quarter and back, colour frames shown and a damaged one ignored
// (both handed to the window's notifier as the image port hands them over),
// video capture and its state on page show, the hidden capture panel, and
// sounds played from the numbered files of a folder.

#include "BancadaTestes.h"

#include "protocol/RegistrosComando.h"
#include "protocol/TConectorVTR1.h"
#include "support/GrayImage.h"
#include "ui/common/TNotificador.h"

#include <cstdio>

#include <jpeglib.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zeda::gui {
namespace {

class TesteImagem : public BancadaTestes {
protected:
    std::string ip() const { return ipDoModelo("ORIM40"); }
    // The grey level of a pixel of what the image picture shows.
    int cinza(int x, int y) { return qGray(c<QLabel>("imgImagem")->pixmap().toImage().pixel(x, y)); }
};

TEST_F(TesteImagem, AGreyImageTurnsAQuarterAndBackWithoutANewImage)
{
    abrir("ORIM40");
    c<QTabWidget>("pctGeral")->setCurrentIndex(0);
    // 300 wide, 400 high, every pixel telling where it is.
    auto imagem = std::make_shared<TGrayImage>(*NewGrayImage(300, 400, 500));
    const auto bruto = [](int x, int y) { return (x + 3 * y) & 0xFF; };
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            imagem->Rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(bruto(x, y));
    janela().Notificador().notify(std::make_unique<TNotificacao>(1, imagem, "2"));
    auto* tamanho = c<QLabel>("lblTamanhoImagem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tamanho->text() == QStringLiteral("300 x 400"); }, 10000))
        << tamanho->text().toStdString();
    // "Mostrar automatic." brought the page forward.
    EXPECT_EQ(c<QTabWidget>("pctGeral")->currentWidget()->objectName(), QStringLiteral("tbsImagem"));
    EXPECT_EQ(c<QLabel>("lblOrigem")->text(), QStringLiteral("2"));
    EXPECT_TRUE(c<QPushButton>("btnSalvarImagem")->isEnabled());
    EXPECT_EQ(cinza(7, 5), bruto(7, 5));

    c<QCheckBox>("chkRodar90")->click();
    EXPECT_EQ(tamanho->text(), QStringLiteral("400 x 300"));
    // The top-right pixel of the image is the top-left one of the turned picture.
    EXPECT_EQ(cinza(0, 0), bruto(299, 0));
    EXPECT_EQ(cinza(399, 299), bruto(0, 399));

    c<QCheckBox>("chkRodar90")->click();
    EXPECT_EQ(tamanho->text(), QStringLiteral("300 x 400"));
    EXPECT_EQ(cinza(7, 5), bruto(7, 5));

    c<QPushButton>("btnLimparImagem")->click();
    EXPECT_FALSE(c<QPushButton>("btnSalvarImagem")->isEnabled());
    EXPECT_EQ(tamanho->text(), QStringLiteral("0 x 0"));
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
}

// A baseline JPEG of a 64 x 48 picture, red on the left, blue on the right.
Bytes jpegDeTeste()
{
    jpeg_compress_struct c{};
    jpeg_error_mgr erro{};
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &buffer, &tamanho);
    c.image_width = 64;
    c.image_height = 48;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> linha(64 * 3);
    for (std::size_t x = 0; x < 64; ++x)
        linha[x * 3 + (x < 32 ? 0 : 2)] = 255;
    for (int y = 0; y < 48; ++y) {
        JSAMPROW p = linha.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    Bytes saida(buffer, buffer + tamanho);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return saida;
}

// The whole path: a frame the device sends on the image port is assembled by
// the window's connector and shown on the page.
TEST_F(TesteImagem, AGreyImageFromTheDeviceReachesThePage)
{
    abrir("ORIM40");
    auto* tamanho = c<QLabel>("lblTamanhoImagem");
    const QString antes = tamanho->text();
    ASSERT_EQ(controle("image " + ip()).rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tamanho->text() != antes && !tamanho->text().isEmpty(); }, 15000))
        << controle("show " + ip());
    // The sensor's 416 x 302 frame, converted as zeda-cli image converts it.
    EXPECT_EQ(tamanho->text(), QStringLiteral("284 x 320"));
    // Every piece was acknowledged: the device finished the frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return campoDoSimulador(ip(), "frames_completed") == "1"; }, 5000))
        << controle("show " + ip());
}

TEST_F(TesteImagem, AColourFrameIsShownAndADamagedOneLeavesItSilently)
{
    abrir("ORIM40");
    const Bytes jpeg = jpegDeTeste();
    janela().Notificador().notify(
        std::make_unique<TNotificacao>(3, std::make_shared<Bytes>(jpeg), std::to_string(jpeg.size())));
    auto* video = c<QLabel>("imgVideo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !video->isHidden() && video->pixmap().size() == QSize(64, 48); }, 10000));
    EXPECT_TRUE(c<QLabel>("imgImagem")->isHidden());
    EXPECT_TRUE(c<QPushButton>("btnVideo")->isChecked());
    const qint64 mostrado = video->pixmap().cacheKey();

    Bytes danificado(2000, 0x5A);
    danificado[0] = 0xFF;
    danificado[1] = 0xD8;
    janela().Notificador().notify(
        std::make_unique<TNotificacao>(3, std::make_shared<Bytes>(danificado), std::to_string(danificado.size())));
    QTest::qWait(400);
    EXPECT_EQ(video->pixmap().cacheKey(), mostrado);
    EXPECT_TRUE(!video->isHidden());
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();

    // "Impressão" and "Vídeo" choose the picture.
    c<QPushButton>("btnImpressao")->click();
    EXPECT_TRUE(video->isHidden());
    c<QPushButton>("btnVideo")->click();
    EXPECT_TRUE(!video->isHidden());
}

TEST_F(TesteImagem, VideoCaptureAndTheContinuousStateShownWithThePage)
{
    abrir("ORIM40");
    auto* abas = c<QTabWidget>("pctGeral");
    abas->setCurrentWidget(c<QWidget>("tbsImagem"));
    c<QPushButton>("btnCapturarVideo")->click();
    EXPECT_NE(controle("show " + ip() + " capture").find("frames=1"), std::string::npos);
    // Switched on from elsewhere: the box follows when the page is shown again.
    abas->setCurrentIndex(0);
    janela().Conector().CapturarVideo(VIDEO_CONTINUO_LIGAR);
    abas->setCurrentWidget(c<QWidget>("tbsImagem"));
    auto* continuo = c<QCheckBox>("chkVideoContinuo");
    EXPECT_TRUE(continuo->isVisible());
    EXPECT_TRUE(continuo->isChecked());
    continuo->click();
    EXPECT_NE(controle("show " + ip() + " capture").find("continuous=off"), std::string::npos);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
}

TEST_F(TesteImagem, TheHiddenCapturePanelSendsTheCaptureOptions)
{
    abrir("PAXEL");
    c<QTabWidget>("pctGeral")->setCurrentWidget(c<QWidget>("tbsImagem"));
    auto* painel = c<QWidget>("pnlCaptura");
    auto* tipo = c<QWidget>("pnlTipoImagem");
    ASSERT_TRUE(tipo->isVisible());
    const auto teclas = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    QTest::mouseClick(tipo, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_FALSE(painel->isVisible());
    QTest::mouseClick(tipo, Qt::LeftButton, teclas, QPoint(2, 2));
    ASSERT_TRUE(painel->isVisible());

    const std::string ip = ipDoModelo("PAXEL");
    c<QCheckBox>("chkAjusteFixo")->click();
    c<QSpinBox>("spnGanho")->setValue(17);
    c<QSpinBox>("spnTempoIntegracao")->setValue(12);
    const std::string opcoes = controle("show " + ip + " options");
    for (const char* esperado : {"Debug.CapFixAdjust=1/0", "Debug.CapGain=17/255", "Debug.CapExposure=12000/100000"})
        EXPECT_NE(opcoes.find(esperado), std::string::npos) << esperado << " in " << opcoes;
    QTest::mouseClick(tipo, Qt::LeftButton, teclas, QPoint(2, 2));
    EXPECT_FALSE(painel->isVisible());
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
}

TEST_F(TesteImagem, VideoControlsOnlyForTheModelsWithACamera)
{
    abrir("VT-R1");
    EXPECT_TRUE(c<QPushButton>("btnCapturarVideo")->isHidden());
    EXPECT_TRUE(c<QWidget>("pnlTipoImagem")->isHidden());
    EXPECT_TRUE(c<QCheckBox>("chkVideoContinuo")->isHidden());
}

// ------------------------------------------------------------------ sound

void escreverWav(const std::string& caminho, std::uint16_t bits, const std::string& amostras)
{
    std::string cabecalho(46, '\0');
    cabecalho.replace(0, 4, "RIFF");
    cabecalho[34] = static_cast<char>(bits & 0xFF);
    cabecalho[35] = static_cast<char>(bits >> 8);
    std::ofstream(caminho, std::ios::binary) << cabecalho << amostras;
}

TEST_F(TesteImagem, ASixteenBitNumberedSoundIsSentAsItsHighBytes)
{
    abrir("ORIM40");
    std::mt19937 gerador(7);
    std::string amostras(2 * 900 + 1, '\0');
    for (char& ch : amostras)
        ch = static_cast<char>(gerador() & 0xFF);
    std::string altos;
    for (std::size_t i = 1; i < amostras.size(); i += 2)
        altos += amostras[i];
    const QString pasta = m_pasta.filePath(QStringLiteral("sons"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    escreverWav((pasta + QStringLiteral("/M13.wav")).toStdString(), 16, amostras);
    EXPECT_EQ(c<QPushButton>("btnSom12"), nullptr);

    c<QLineEdit>("edtNomePastaSom")->setText(pasta);
    c<QPushButton>("btnSom13")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controle("sound " + ip()).find("state=done") != std::string::npos; }, 10000))
        << controle("sound " + ip());
    // The device received one byte per 16-bit sample (the high bytes, as the
    // sound routine's own tests check byte for byte).
    EXPECT_NE(controle("sound " + ip()).find(" bytes=" + std::to_string(altos.size()) + " "), std::string::npos)
        << controle("sound " + ip());

    // A numbered file the folder lacks names its path.
    c<QPushButton>("btnSom00")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Erro abrindo arquivo: ") + pasta + QStringLiteral("/M00.wav"));
}

}  // namespace
}  // namespace zeda::gui
