// The "Config. IP" page in the tests window against simulated devices: the
// fields each model shows, a new address something already answers on is
// refused, and a change sent by serial number is read back at the new address.

#include "BancadaTestes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace zeda::gui {
namespace {

class RedeTestes : public BancadaTestes {
protected:
    RedeTestes()
    {
        // 10.251.0.5 lives on the devices' side behind a route: reachable,
        // but no ARP answer for it reaches the console, as for an address
        // nobody holds.
        std::string dentro;
        for (const std::string& parte : s_rede->Inside({"ip", "addr", "replace", "10.251.0.5/32", "dev", "zd0"}))
            dentro += parte + " ";
        e2e::Shell(dentro);
        e2e::Shell("ip route replace 10.251.0.0/16 via 10.250.1.1 dev zc0");
    }

    void mostrarPagina()
    {
        janela().Paginas()->setCurrentWidget(janela().Pagina(PaginaTestes::ConfigurarIP));
    }
};

TEST_F(RedeTestes, NetmaskAndGatewayForSetBAndServerMacForTheOthers)
{
    struct Caso {
        const char* modelo;
        bool conjuntoB;
    };
    for (const Caso& caso : {Caso{"TIRSO", true}, Caso{"VT-R3", false}, Caso{"VT-R1", false}}) {
        abrir(caso.modelo);
        for (const char* nome : {"edtMascaraRede", "chkMascaraRede", "edtMascaraRedeAtu", "edtEnderecoIPGateway",
                                 "chkNenhumGateway", "edtEnderecoIPGatewayAtu"}) {
            EXPECT_EQ(!c<QWidget>(nome)->isHidden(), caso.conjuntoB) << caso.modelo << " " << nome;
        }
        for (const char* nome : {"edtMacDestino", "chkMacAutomatico", "edtMacDestinoAtu"})
            EXPECT_EQ(!c<QWidget>(nome)->isHidden(), !caso.conjuntoB) << caso.modelo << " " << nome;
        EXPECT_EQ(c<QLineEdit>("edtConfigIPNumeroSerie")->text().toStdString(), serieDoModelo(caso.modelo));
        EXPECT_EQ(c<QLineEdit>("edtEnderecoIPTerminal")->text().toStdString(), ipDoModelo(caso.modelo));
        EXPECT_EQ(c<QLineEdit>("edtEnderecoIPTerminalAtu")->text().toStdString(), ipDoModelo(caso.modelo));
        m_janela.reset();
    }
}

TEST_F(RedeTestes, AnAddressAlreadyAnsweringIsRefusedAndAGoodOneIsReadBack)
{
    abrir("TIRSO");
    mostrarPagina();
    const std::string ip = ipDoModelo("TIRSO");
    c<QCheckBox>("chkAlterarIPServidor")->setChecked(false);
    auto* novoIP = c<QLineEdit>("edtEnderecoIPTerminal");
    auto* configurar = c<QPushButton>("btnConfigurarIP");

    // The PAXEL of the window's list answers there.
    novoIP->setText(QString::fromStdString(ipDoModelo("PAXEL")));
    m_mensagens.clear();
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_EQ(m_mensagens.last().toStdString(), "Conflito de IP: " + ipDoModelo("PAXEL") +
                                                    "\nJá existe um computador ou equipamento com esse IP na "
                                                    "rede.\n(Equipamento: " +
                                                    serieDoModelo("PAXEL") + ")");
    EXPECT_NE(controle("show " + ip + " net").find("ip=" + ip + " "), std::string::npos);

    // Broadcast by serial number, with a mask and no gateway; read back there.
    novoIP->setText(QStringLiteral("10.251.0.5"));
    QTest::mouseClick(c<QCheckBox>("chkMascaraRede"), Qt::LeftButton);
    c<QLineEdit>("edtMascaraRede")->setText(QStringLiteral("255.255.0.0"));
    QTest::mouseClick(c<QCheckBox>("chkUsaGateway"), Qt::LeftButton);
    QTest::mouseClick(c<QCheckBox>("chkNenhumGateway"), Qt::LeftButton);
    m_mensagens.clear();
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_EQ(c<QLabel>("lblConfigIPTeste")->text(), QStringLiteral("OK! Teste funcionou"));
    EXPECT_EQ(janela().EnderecoTexto(), QStringLiteral("10.251.0.5"));
    EXPECT_EQ(c<QLineEdit>("edtEnderecoIPTerminalAtu")->text(), QStringLiteral("10.251.0.5"));
    EXPECT_NE(controle("show 10.251.0.5 net").find("mask=255.255.0.0 gateway=0.0.0.0"), std::string::npos)
        << controle("show 10.251.0.5 net");
    // The selection entry went to the settings with the new address.
    const TListaConfigVTR1 guardados = CarregarConfigsVTR1(arquivoConfig());
    const TConfiguracaoVTR1* salvo = BuscarConfigPorNumSerie(guardados, serieDoModelo("TIRSO"));
    ASSERT_NE(salvo, nullptr);
    EXPECT_EQ(salvo->EnderecoIP, "10.251.0.5");

    // The page's serial in another form reads back as a failed test.
    c<QLineEdit>("edtConfigIPNumeroSerie")->setText(QStringLiteral("0001-0002-0003-0005"));
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_EQ(c<QLabel>("lblConfigIPTeste")->text(),
              QStringLiteral("Teste falhou: IP 10.251.0.5 retornou num.série 1:2:3:5 mas deveria ser "
                             "0001-0002-0003-0005"));
}

}  // namespace
}  // namespace zeda::gui
