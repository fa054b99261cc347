// The main window's actions: hand-added devices, the firmware file, the ARP
// cache, the device password panel, the about box and the actions still to
// come (the actions that drive a device are in test_dispositivo.cpp).

#include "BancadaPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "app/ConfiguracaoZEDA.h"
#include "app/RegistroDriver.h"
#include "support/VersaoArquivo.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TListaEquipamentos.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdint>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeda::gui {
namespace {

// While it lives, this thread acts without the right to change the network
// (CAP_NET_ADMIN leaves its effective set), as a user who is not an
// administrator would; the right comes back at the end.
class SemDireitoDeRede {
public:
    SemDireitoDeRede() : m_retirado(definir(false)) {}
    ~SemDireitoDeRede()
    {
        if (m_retirado) definir(true);
    }
    SemDireitoDeRede(const SemDireitoDeRede&) = delete;
    SemDireitoDeRede& operator=(const SemDireitoDeRede&) = delete;

    bool retirado() const { return m_retirado; }

private:
    static bool definir(bool efetivo)
    {
        __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct dados[2]{};
        if (::syscall(SYS_capget, &cabecalho, dados) != 0) return false;
        std::uint32_t& conjunto = dados[CAP_NET_ADMIN / 32].effective;
        const std::uint32_t bit = 1u << (CAP_NET_ADMIN % 32);
        conjunto = efetivo ? (conjunto | bit) : (conjunto & ~bit);
        return ::syscall(SYS_capset, &cabecalho, dados) == 0;
    }

    bool m_retirado;
};

class AcoesPrincipal : public BancadaPrincipal {
protected:
    ~AcoesPrincipal() override { TFormConfirmacao::setHook({}); }

    TListaEquipamentos* lista() { return c<TListaEquipamentos>("lstEquipamentos"); }
};

TEST_F(AcoesPrincipal, HandAddedDevicesAreQueriedStoredAndDeleted)
{
    // A stored device that does not answer, and a device on a port discovery
    // does not search.
    TConfiguracaoVTR1 mudo;
    mudo.NumSerie = "7:7:7:7";
    mudo.EnderecoIP = "10.250.1.6";
    mudo.Porta = PORTA_COMANDOS;
    mudo.ConsultarDireto = true;
    SalvarConfigVTR1(mudo, arquivoConfig());
    std::vector<std::string> linhas = frota();
    linhas.push_back("ip=10.250.1.5 port=6000 serial=1:2345:6789:256 model=ORIM40 version=1.00.37f1 cpu=7");
    iniciarFrota(linhas);
    abrir();
    ASSERT_EQ(janela().manuais().size(), 1u);
    const QStringList semResposta = textos("7:7:7:7");
    ASSERT_EQ(semResposta.size(), NUM_COLUNAS_LISTA);
    EXPECT_EQ(semResposta[COL_VERSAO], QStringLiteral("?"));
    EXPECT_EQ(semResposta[COL_MAC], QStringLiteral("???"));
    EXPECT_EQ(semResposta[COL_IP], QStringLiteral("10.250.1.6"));
    EXPECT_EQ(imagem("7:7:7:7"), IMG_MANUAL);
    EXPECT_EQ(linha("1:2345:6789:256"), nullptr);

    // The serial typed in its hexadecimal form.
    onNextModal([](QWidget& dialogo) {
        control<QLineEdit>(dialogo, "edtIP")->setText(QStringLiteral("10.250.1.5"));
        control<QLineEdit>(dialogo, "edtNumSerie")->setText(QStringLiteral("0001-0929-1A85-0100"));
        control<QCheckBox>(dialogo, "chkPadrao")->setChecked(false);
        control<QLineEdit>(dialogo, "edtPorta")->setText(QStringLiteral("6000"));
        QTest::mouseClick(control<QPushButton>(dialogo, "btnOk"), Qt::LeftButton);
    });
    c<QAction>("mnuAdicionarEquipamento")->trigger();
    const QStringList adicionado = textos("1:2345:6789:256");
    ASSERT_EQ(adicionado.size(), NUM_COLUNAS_LISTA);
    EXPECT_EQ(adicionado[COL_TIPO], QStringLiteral("ORIM40"));
    EXPECT_EQ(adicionado[COL_VERSAO], QStringLiteral("1.00.37f1"));
    EXPECT_EQ(adicionado[COL_IP], QStringLiteral("10.250.1.5:6000"));
    EXPECT_EQ(adicionado[COL_CPU], QStringLiteral("OrangePi One"));
    EXPECT_EQ(adicionado[COL_MAC], QStringLiteral("02:5a:0a:fa:01:05"));
    EXPECT_EQ(imagem("1:2345:6789:256"), IMG_MANUAL);
    TListaConfigVTR1 guardados = CarregarConfigsVTR1(arquivoConfig());
    const TConfiguracaoVTR1* guardado = BuscarConfigPorNumSerie(guardados, "1:2345:6789:256");
    ASSERT_NE(guardado, nullptr);
    EXPECT_EQ(guardado->EnderecoIP, "10.250.1.5");
    EXPECT_EQ(guardado->Porta, 6000);
    EXPECT_TRUE(guardado->ConsultarDireto);

    // Delete asks first and only for a hand-added row.
    QStringList perguntas;
    bool resposta = false;
    TFormConfirmacao::setHook([&](const QString& pergunta, bool sim, const QString&) {
        EXPECT_FALSE(sim);
        perguntas << pergunta;
        return resposta;
    });
    lista()->setFocus();
    lista()->setCurrentItem(linha("1:2345:6789:7"));
    QTest::keyClick(lista(), Qt::Key_Delete);
    EXPECT_TRUE(perguntas.isEmpty());
    lista()->setCurrentItem(linha("1:2345:6789:256"));
    QTest::keyClick(lista(), Qt::Key_Delete);
    EXPECT_EQ(perguntas, textosDe({"Excluir o equipamento 1:2345:6789:256?"}));
    EXPECT_NE(linha("1:2345:6789:256"), nullptr);
    resposta = true;
    QTest::keyClick(lista(), Qt::Key_Delete);
    EXPECT_EQ(linha("1:2345:6789:256"), nullptr);
    guardados = CarregarConfigsVTR1(arquivoConfig());
    EXPECT_EQ(BuscarConfigPorNumSerie(guardados, "1:2345:6789:256"), nullptr);
    EXPECT_NE(BuscarConfigPorNumSerie(guardados, "7:7:7:7"), nullptr);
    EXPECT_EQ(janela().manuais().size(), 1u);
}

TEST_F(AcoesPrincipal, FirmwareFileChoiceIsShownAndSaved)
{
    iniciarFrota();
    abrir();
    const QString arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("VTR3.imb"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    onNextModal([arquivo](QWidget& dialogo) {
        auto* escolha = qobject_cast<QFileDialog*>(&dialogo);
        ASSERT_NE(escolha, nullptr);
        EXPECT_EQ(escolha->windowTitle(), QStringLiteral("Carregar arquivo de firmware"));
        EXPECT_EQ(escolha->nameFilters(), QStringList{QStringLiteral("Firmware files (*.imb *.bin)")});
        escolha->selectFile(arquivo);
        QMetaObject::invokeMethod(escolha, "accept");
    });
    // A double click on the status bar chooses it too.
    auto* status = c<TBarraStatus>("stbStatus");
    QTest::mouseDClick(status, Qt::LeftButton, Qt::NoModifier, status->retanguloPainel(2).center());
    EXPECT_EQ(status->texto(2), arquivo);
    EXPECT_EQ(janela().configuracao().ArquivoFirmware, arquivo.toStdString());
    EXPECT_EQ(CarregarConfiguracaoGeral(arquivoConfig()).ArquivoFirmware, arquivo.toStdString());
}

TEST_F(AcoesPrincipal, KeyPanelSetsAndClearsTheDevicePassword)
{
    iniciarFrota();
    abrir();
    auto* chave = c<QToolButton>("btnChave");
    auto* painel = c<QWidget>("pnlChave");
    auto* edit = c<QLineEdit>("edtChave");
    EXPECT_FALSE(painel->isVisible());
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::mouseClick(c<QPushButton>("btnUsarChave"), Qt::LeftButton);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_FALSE(chave->isChecked());
    EXPECT_EQ(SenhaEquipamento(), "abc");

    // A password no device could derive a key from: the handler's exception
    // is shown, the panel stays open to correct it and the password is kept.
    QTest::mouseClick(chave, Qt::LeftButton);
    typeText(edit, QStringLiteral("漢"));
    m_mensagens.clear();
    QTest::mouseClick(c<QPushButton>("btnUsarChave"), Qt::LeftButton);
    ASSERT_EQ(m_mensagens.texts().size(), 1);
    EXPECT_TRUE(m_mensagens.last().contains(QStringLiteral("\"漢\""))) << m_mensagens.last().toStdString();
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(chave->isChecked());
    EXPECT_EQ(SenhaEquipamento(), "abc");
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_FALSE(painel->isVisible());

    // Pressing again starts from an empty edit; Enter uses it.
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(SenhaEquipamento(), "");

    // Releasing the button only hides the panel.
    QTest::mouseClick(chave, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(SenhaEquipamento(), "");
}

TEST_F(AcoesPrincipal, MenuActionsAnswerWithTheirMessages)
{
    iniciarFrota();
    abrir();
    c<QAction>("mnuSobre")->trigger();
    EXPECT_EQ(m_mensagens.last().split(QLatin1Char('\n')).mid(0, 2),
              (QStringList{QStringLiteral("Brevanor Hardware Manager"),
                           QStringLiteral("Versão ") + QString::fromStdString(VersaoArquivo())}));

    // The discovery's secured probes went to the devices by unicast, so the
    // table holds their entries. Without the right to delete them the
    // administrator message comes alone.
    {
        SemDireitoDeRede semDireito;
        ASSERT_TRUE(semDireito.retirado());
        m_mensagens.clear();
        c<QAction>("mnuLimparARP")->trigger();
        EXPECT_EQ(m_mensagens.texts(),
                  textosDe({"Você deve executar esse programa como administrador para limpar a tabela ARP."}));
    }
    // The test runs as the owner of its network namespace, so it may clear it.
    c<QAction>("mnuLimparARP")->trigger();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Tabela ARP foi apagada com êxito."));

    m_mensagens.clear();
    c<QAction>("mnuInvocarBootLoader")->trigger();  // the main menu's entry has no action
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();

    auto* status = c<TBarraStatus>("stbStatus");
    QTest::mouseClick(status, Qt::LeftButton, Qt::NoModifier, status->retanguloPainel(1).center());
    EXPECT_TRUE(janela().multiJanela());
    EXPECT_EQ(status->texto(1), QStringLiteral("MJ: sim"));
    EXPECT_TRUE(status->rebaixado(1));
    QTest::mouseClick(status, Qt::LeftButton, Qt::NoModifier, status->retanguloPainel(1).center());
    EXPECT_EQ(status->texto(1), QStringLiteral("MJ: não"));
}

}  // namespace
}  // namespace zeda::gui
