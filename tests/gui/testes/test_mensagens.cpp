// The tests window's message page, PIN group and remote keypad against the
// simulated fleet: what the controls send is read back from the simulator.

#include "BancadaTestes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <string>
#include <vector>

namespace zeda::gui {
namespace {

class PaginaMensagens : public BancadaTestes {
protected:
    // The fleet with the PAXEL on its POS firmware.
    static std::vector<std::string> frotaComPOS()
    {
        // The extra fields go on the end of the PAXEL's line only, and the other devices stay as
        // frota() gives them. PosGroupsOnlyOnAPosTerminalAndTheActiveDisplayIsRead depends on the
        // values: cfg18=0x00FF must show as both displays, and cfg19=0xA0F0 with cfg20=0x0000 as a
        // text colour of green 0xF0 with no red or blue.
        std::vector<std::string> linhas = frota();
        for (std::string& l : linhas)
            if (contem(l, "model=PAXEL")) l += " version=1.00.40-POS cfg18=0x00FF cfg19=0xA0F0 cfg20=0x0000";
        return linhas;
    }
};

TEST_F(PaginaMensagens, AClockSetShowsTheDevicesNewTime)
{
    abrir("VT-R1");
    EXPECT_TRUE(c<QTimer>("tmrAtualizarRelogios")->isActive());
    EXPECT_EQ(c<QTimer>("tmrAtualizarRelogios")->interval(), 1000);
    auto* dataHora = c<QLineEdit>("edtDataHora");
    EXPECT_TRUE(dataHora->isReadOnly());
    // Unticking the box hands the field over to the user: it becomes editable and the timer stops,
    // so no tick can replace the text typed next.
    c<QCheckBox>("chkRelogioComputadorAtualizar")->click();
    EXPECT_FALSE(dataHora->isReadOnly());
    EXPECT_FALSE(c<QTimer>("tmrAtualizarRelogios")->isActive());

    dataHora->setText(QStringLiteral("05/06/2031 07:08:09"));
    c<QPushButton>("btnRelogioAjustar")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    // The seconds are left out of the comparison because the device clock runs on after being set;
    // from 07:08:09 there are 51 seconds before the minute changes.
    EXPECT_TRUE(c<QLineEdit>("edtRelogioTerminal")->text().startsWith(QStringLiteral("05/06/2031 07:08:")))
        << c<QLineEdit>("edtRelogioTerminal")->text().toStdString();
    // The page takes the day first, so 05/06/2031 has to arrive as 2031-06-05.
    EXPECT_TRUE(contem(controle("show 10.250.1.2 clock"), "clock=2031-06-05T07:08:"));

    // A text that is no date sends nothing.
    dataHora->setText(QStringLiteral("31/02/2031 07:08:09"));
    c<QPushButton>("btnRelogioAjustar")->click();
    // 31/02 has the right shape but names no real day, so the check has to go beyond the format.
    // The clock read next still shows the hour of the first setting, which proves that nothing was
    // sent.
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("\"31/02/2031 07:08:09\" não é uma data e hora válida."));
    EXPECT_TRUE(contem(controle("show 10.250.1.2 clock"), "clock=2031-06-05T07:"));

    // The device clock follows every second while "atualizar" is checked,
    // until communication goes off.
    controle("set 10.250.1.2 clock=0");
    // The computer's box was unticked above, so the timer now runs for the terminal's box alone.
    // Switching communication off must clear that box and stop the timer with it.
    c<QCheckBox>("chkRelogioTerminalAtualizar")->click();
    EXPECT_TRUE(c<QTimer>("tmrAtualizarRelogios")->isActive());
    c<QCheckBox>("chkAtivarComunicacao")->click();
    EXPECT_FALSE(c<QCheckBox>("chkRelogioTerminalAtualizar")->isChecked());
    EXPECT_FALSE(c<QTimer>("tmrAtualizarRelogios")->isActive());
}

TEST_F(PaginaMensagens, AMessageWithEscapesReachesTheDeviceDecoded)
{
    abrir("VT-R1");
    auto* texto = c<QLineEdit>("edtMensagemTexto");
    // Ten characters, two outside Latin-1.
    texto->setText(QStringLiteral("ab€c字defgh"));
    // The label counts characters, not encoded bytes: in UTF-8 this text would take 14, as € and 字
    // need three each.
    EXPECT_EQ(c<QLabel>("lblMensagemNumCaracteres")->text(), QStringLiteral("(10 caracteres)"));

    c<QLineEdit>("edtMensagemLinha")->setText(QStringLiteral("2"));
    c<QLineEdit>("edtMensagemColuna")->setText(QStringLiteral("3"));
    c<QCheckBox>("chkEscapes")->setChecked(true);
    c<QCheckBox>("chkMensagemTempo")->setChecked(false);
    // After C++ unescaping the field holds a\x41\nb with its backslashes, so the decoding is left
    // to the page.
    texto->setText(QStringLiteral("a\\x41\\nb"));
    c<QPushButton>("btnMensagemMostrar")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(contem(controle("show 10.250.1.2 messages"), "received=1 ")) << controle("show 10.250.1.2 messages");
    EXPECT_TRUE(contem(controle("show 10.250.1.2 messages"), " 3,2=61410A62/65535/on"));

    // A bad escape is named and nothing is sent; so is a line that is no number.
    texto->setText(QStringLiteral("ab\\"));
    c<QPushButton>("btnMensagemMostrar")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Escape inválido: \\"));
    texto->setText(QStringLiteral("ab\\x4"));
    c<QPushButton>("btnMensagemMostrar")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Escape inválido: \\x4"));
    // The text still holds the unfinished \x4, yet the message expected last is about the line
    // number.
    c<QLineEdit>("edtMensagemLinha")->setText(QStringLiteral("x"));
    c<QPushButton>("btnMensagemMostrar")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("\"x\" não é um número inteiro válido."));
    // Three clicks were refused since the first message, so the device's count must still be 1.
    EXPECT_TRUE(contem(controle("show 10.250.1.2 messages"), "received=1 "));

    // The time is sent in its low 16 bits.
    c<QLineEdit>("edtMensagemLinha")->setText(QStringLiteral("1"));
    c<QCheckBox>("chkMensagemTempo")->setChecked(true);
    c<QLineEdit>("edtMensagemTempo")->setText(QStringLiteral("70000"));
    texto->setText(QStringLiteral("z"));
    c<QPushButton>("btnMensagemMostrar")->click();
    // 70000 - 65536 = 4464, and 7A is the letter z. The column is still 3 from before, while the
    // line is now 1.
    EXPECT_TRUE(contem(controle("show 10.250.1.2 messages"), " 3,1=7A/4464/")) << controle("show 10.250.1.2 messages");
}

TEST_F(PaginaMensagens, PosGroupsOnlyOnAPosTerminalAndTheActiveDisplayIsRead)
{
    // The fleet has to be running with the POS fields before a window opens on it.
    iniciarFrota(frotaComPOS());
    abrir("VT-R1");
    // isHidden() reports whether the control itself was hidden, so it gives the right answer even
    // while the message page is not the current tab; isVisible() would be false there for every
    // control.
    for (const char* grupo : {"grpMostrarImagem", "grpCoresMensagens", "grpDisplayAtivo", "btnCalibracao"})
        EXPECT_TRUE(c<QWidget>(grupo)->isHidden()) << grupo;
    EXPECT_FALSE(c<QWidget>("grpCampoEdicao")->isHidden());
    EXPECT_FALSE(c<QWidget>("grpPin")->isHidden());
    c<QCheckBox>("chkAtivarComunicacao")->click();
    janela().close();

    abrir("PAXEL");
    for (const char* grupo : {"grpMostrarImagem", "grpCoresMensagens", "grpDisplayAtivo", "btnCalibracao"})
        EXPECT_FALSE(c<QWidget>(grupo)->isHidden()) << grupo;
    EXPECT_TRUE(c<QWidget>("grpPin")->isHidden());
    // Showing the page reads the active display and the colours.
    auto* abas = c<QTabWidget>("pctGeral");
    abas->setCurrentWidget(c<QWidget>("tbsMensagens"));
    EXPECT_TRUE(c<QPushButton>("btnDisplayAmbos")->isChecked());
    EXPECT_FALSE(c<QPushButton>("btnDisplayUsuario")->isChecked());
    EXPECT_EQ(c<QLabel>("pnlCoresExemplo")->palette().color(QPalette::WindowText), QColor(0, 0xF0, 0));

    c<QPushButton>("btnDisplayCliente")->click();
    // The click must reach the device as well as move the checked button: config 18 goes from the
    // fleet's 0x00FF to 0x00C2. The match stops at the slash, so the default value after it is
    // left open.
    EXPECT_TRUE(contem(controle("show 10.250.1.1 configs"), "18=0x00C2/")) << controle("show 10.250.1.1 configs");
    EXPECT_TRUE(c<QPushButton>("btnDisplayCliente")->isChecked());
    EXPECT_FALSE(c<QPushButton>("btnDisplayAmbos")->isChecked());

    c<QPushButton>("btnCoresDefinir")->click();
    // No colour was changed on the page, so the value read from the device must go back as the
    // same word.
    EXPECT_TRUE(contem(controle("show 10.250.1.1 configs"), "19=0xA0F0/"));
    c<QPushButton>("btnCalibracao")->click();
    EXPECT_TRUE(contem(controle("show 10.250.1.1 messages"), "calibrations=1"));
}

TEST_F(PaginaMensagens, InputFieldDefaultsAreSavedAndReadBack)
{
    abrir("VT-R1");
    c<QLineEdit>("edtEdicaoTamanho")->setText(QStringLiteral("12"));
    c<QLineEdit>("edtEdicaoFlags")->setText(QStringLiteral("01a0"));
    c<QCheckBox>("chkEdicaoSalvarDefault")->setChecked(true);
    c<QPushButton>("btnEdicaoDefinir")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(contem(controle("show 10.250.1.2 edit"), "column=1 line=5 size=12 "));
    EXPECT_TRUE(contem(controle("show 10.250.1.2 configs"), "13=0x0501/0x0501"));

    controle("set 10.250.1.2 cfg13=0x0A0B/0x0203");
    c<QLineEdit>("edtEdicaoFlags")->clear();
    c<QPushButton>("btnEdicaoLerDefault")->click();
    EXPECT_EQ(c<QLineEdit>("edtEdicaoLinha")->text(), QStringLiteral("2"));
    EXPECT_EQ(c<QLineEdit>("edtEdicaoColuna")->text(), QStringLiteral("3"));
    // The field was cleared before the read, so the flags come from what was saved; they return in
    // upper case although typed as 01a0.
    EXPECT_EQ(c<QLineEdit>("edtEdicaoFlags")->text(), QStringLiteral("01A0"));
    c<QPushButton>("btnEdicaoLerAtual")->click();
    EXPECT_EQ(c<QLineEdit>("edtEdicaoLinha")->text(), QStringLiteral("10"));
}

TEST_F(PaginaMensagens, PinsAndTheRemoteKeypad)
{
    abrir("VT-R1");
    c<QLineEdit>("edtPin")->setText(QStringLiteral("9876"));
    c<QComboBox>("cboPinTipo")->setCurrentText(QStringLiteral("2"));
    EXPECT_EQ(c<QLabel>("lblPinTipo")->text(), QStringLiteral("Timeout de notificação"));
    c<QPushButton>("btnPinProgramar")->click();
    // Clearing the field first means that 9876 can only come back through the read.
    c<QLineEdit>("edtPin")->clear();
    c<QPushButton>("btnPinLer")->click();
    EXPECT_EQ(c<QLineEdit>("edtPin")->text(), QStringLiteral("9876"));
    // A type without a known description shows a question mark instead of keeping the previous
    // text.
    c<QComboBox>("cboPinTipo")->setCurrentText(QStringLiteral("7"));
    EXPECT_EQ(c<QLabel>("lblPinTipo")->text(), QStringLiteral("?"));

    c<QWidget>("pnlTecladoRemoto")->show();
    auto* digitos = c<QLineEdit>("edtDigitos");
    // The x is dropped, both from the field and from what the device receives.
    QTest::keyClicks(digitos, QStringLiteral("7x"));
    EXPECT_EQ(digitos->text(), QStringLiteral("7"));
    QTest::keyClick(digitos, Qt::Key_Backspace);
    EXPECT_TRUE(digitos->text().isEmpty());
    c<QPushButton>("btnEntra")->click();
    // The device got 37 for the 7, 08 for Backspace and 0A for the Entra button, with one refresh
    // for each of the three keys. A 78 in between would mean that the x had been sent.
    EXPECT_TRUE(contem(controle("show 10.250.1.2 pins"), "typed=37080A refreshes=3"))
        << controle("show 10.250.1.2 pins");

    // Each click toggles the box, and the refresh timer has to follow it both ways.
    c<QCheckBox>("chkAutoRefresh")->click();
    EXPECT_TRUE(c<QTimer>("tmrDebugRefresh")->isActive());
    c<QCheckBox>("chkAutoRefresh")->click();
    EXPECT_FALSE(c<QTimer>("tmrDebugRefresh")->isActive());
}

}  // namespace
}  // namespace zeda::gui
