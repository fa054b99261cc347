// The tests window's serial, card-reader and PWM groups against the simulated
// fleet: a serial command's bytes reaching the device, a card block read whose
// card comes back into the card field, a key refused before anything is sent,
// and the Helion's PWM panel reading, storing and testing a channel.

#include "BancadaTestes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace zeda::gui {
namespace {

// Each test works one group of controls and then reads, through `secao`, what the simulated device
// recorded for it. Where a device needs a special starting state, its fleet line is extended and
// the fleet started before `abrir`, which would otherwise start the standard one. Commands that
// must be refused are checked by a `received` count that has not moved, so the order of the steps
// within a test matters.
class TesteEtc : public BancadaTestes {
protected:
    std::string secao(const std::string& modelo, const std::string& nome)
    {
        return controle("show " + ipDoModelo(modelo) + " " + nome);
    }
};

TEST_F(TesteEtc, ASerialCommandsBytesReachTheDevice)
{
    abrir("VT-R1");
    c<QLineEdit>("edtPortaSerial")->setText(QStringLiteral("1"));
    c<QLineEdit>("edtTextoComandoSerial")->setText(QStringLiteral("AB1"));
    c<QPushButton>("btnEnviarSerial")->click();
    c<QPushButton>("btnEnviarAck")->click();
    c<QPushButton>("btnEnviarNak")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    // Each entry is port, length and bytes in hexadecimal: "AB1" is 41 42 31, three bytes on port
    // 1. The other two buttons send one byte each to the same port, in the order clicked.
    EXPECT_EQ(secao("VT-R1", "serial"), "ok received=3 1:3:414231 1:1:06 1:1:0F");

    c<QLineEdit>("edtPortaSerial")->setText(QStringLiteral("x"));
    c<QPushButton>("btnEnviarSerial")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("\"x\" não é um número inteiro válido."));
    // The first 13 characters are exactly "ok received=3", so the bad port added no fourth
    // command.
    EXPECT_EQ(secao("VT-R1", "serial").substr(0, 13), "ok received=3");
}

TEST_F(TesteEtc, ACardBlockReadBringsTheCardIntoItsField)
{
    std::vector<std::string> linhas = frota();
    for (std::string& linha : linhas)
        if (linha.find("model=ORIM40") != std::string::npos) linha += " card=0xDEADBEEF";
    iniciarFrota(linhas);
    abrir("ORIM40");
    EXPECT_FALSE(c<QLineEdit>("edtDadosGravarCartao")->isHidden());
    c<QComboBox>("cboBlocoMiFARE")->setCurrentIndex(4);
    c<QPushButton>("btnEnviarMiFARE")->click();
    EXPECT_EQ(secao("ORIM40", "mifare"), "ok received=1 last=2,1,4,0x00000000,0,FFFFFFFFFFFF");
    auto* cartao = c<QLineEdit>("edtNumSerieCartaoMiFARE");
    // The card 0xDEADBEEF appears lowest byte first: EF BE AD DE. The field may be filled after
    // the click has returned, so it is polled for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cartao->text() == QStringLiteral("EFBEADDE"); }, 10000))
        << cartao->text().toStdString();

    // A key with two spaces is refused; "2 - Gravar" sends nothing.
    c<QLineEdit>("edtChaveMiFARE")->setText(QStringLiteral("FF FF  FF FF FF FF"));
    c<QPushButton>("btnEnviarMiFARE")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Chave inválida"));
    // A good key is put back first, so that the unsent command below cannot be put down to the
    // key.
    c<QLineEdit>("edtChaveMiFARE")->setText(QStringLiteral("FF FF FF FF FF FF"));
    c<QComboBox>("cboComandoMiFARE")->setCurrentIndex(2);
    c<QPushButton>("btnEnviarMiFARE")->click();
    EXPECT_EQ(secao("ORIM40", "mifare").substr(0, 13), "ok received=1");
    // One message in total, from the refused key. The second attempt raised none.
    EXPECT_EQ(m_mensagens.texts().size(), 1);
}

TEST_F(TesteEtc, TheVtR1sCardGroupHasNoDataField)
{
    abrir("VT-R1");
    EXPECT_TRUE(c<QLineEdit>("edtDadosGravarCartao")->isHidden());
    EXPECT_TRUE(c<QWidget>("grpPWM")->isHidden());
}

TEST_F(TesteEtc, ThePwmPanelReadsStoresAndTestsAChannel)
{
    std::vector<std::string> linhas = frota();
    // A starting value other than zero, so that the end of the test can tell a restored
    // configuration from one left at zero.
    for (std::string& linha : linhas)
        if (linha.find("model=Helion") != std::string::npos) linha += " cfg1=0x0100";
    iniciarFrota(linhas);
    abrir("Helion");
    ASSERT_FALSE(c<QWidget>("grpPWM")->isHidden());
    auto* canal = c<QComboBox>("cboCanalPWM");
    EXPECT_EQ(c<QLabel>("lblDispositivoPWM")->text(), QStringLiteral("Solenóide 1"));
    canal->setCurrentIndex(1);
    c<QPushButton>("btnLerPWM")->click();
    EXPECT_EQ(c<QLineEdit>("edtValorAtaquePWM")->text(), QStringLiteral("255"));
    EXPECT_EQ(c<QLineEdit>("edtValorSustentacaoPWM")->text(), QStringLiteral("128"));
    EXPECT_EQ(c<QLineEdit>("edtTempoAtaquePWM")->text(), QStringLiteral("50"));
    EXPECT_EQ(c<QLineEdit>("edtTempoDecairPWM")->text(), QStringLiteral("200"));
    c<QCheckBox>("chkHexaPWM")->click();
    // The same 255 as above, shown as four hexadecimal digits.
    EXPECT_EQ(c<QLineEdit>("edtValorAtaquePWM")->text(), QStringLiteral("00FF"));

    // Stored as the permanent option in hexadecimal.
    c<QCheckBox>("chkPermanentePWM")->click();
    c<QPushButton>("btnAlterarPWM")->click();
    // The two values go out in hexadecimal, but the times, 50 and 200, stay decimal. PWM1 matches
    // the channel index chosen above.
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Alterou opção no CA:\r\nPWM1=0x00FF,0x0080,50,200"));
    EXPECT_NE(secao("Helion", "options").find("PWM1=0x00FF,0x0080,50,200"), std::string::npos)
        << secao("Helion", "options");

    // Read as hexadecimal because that box is still ticked: 1FFFF is 131071, above the limit of
    // 65535.
    c<QLineEdit>("edtValorAtaquePWM")->setText(QStringLiteral("1FFFF"));
    c<QPushButton>("btnAlterarPWM")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Valor deve estar entre 0 e 65535"));

    // The solenoid test holds the turnstile off while its message is up.
    canal->setCurrentIndex(0);
    std::string durante;
    // The hook runs while the message is up, the one moment at which the configuration can be
    // caught in its test state. It refers to locals of this test, so it has to be replaced before
    // they go.
    setMessageHook([&](const QString& texto) {
        m_mensagens.clear();
        durante = secao("Helion", "configs");
        EXPECT_EQ(texto, QStringLiteral("Testando solenóide da catraca.\r\nClique OK para voltar a operação normal."));
    });
    c<QPushButton>("btnTestarPWM")->click();
    setMessageHook([](const QString&) {});
    // The current value of configuration 1 is 0x0000 during the test and must be back at 0x0100
    // once the message is closed.
    EXPECT_NE(durante.find(" 1=0x0000/"), std::string::npos) << durante;
    EXPECT_NE(secao("Helion", "configs").find(" 1=0x0100/"), std::string::npos);
    EXPECT_NE(secao("Helion", "outputs").find(" d5="), std::string::npos) << secao("Helion", "outputs");
}

}  // namespace
}  // namespace zeda::gui
