/*
 * Drives the dialog for adding a device by hand through its widgets, found by object name, and
 * reads the outcome from the captured messages, the focus and the dialog result. Refused input
 * must leave the dialog open with the focus on the faulty field. An accepted device is also
 * written to a settings file and loaded again, which shows the form in which it is kept.
 */
#include "ui/main/TFormNovoEquipamento.h"

#include "GuiTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace zeda {
namespace {

using gui::control;

class NovoEquipamentoTest : public ::testing::Test {
protected:
    NovoEquipamentoTest()
    {
        // The clicks and the visibility checks need a window that is really on screen.
        m_dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }

    template <class T> T* c(const char* name) { return control<T>(m_dialog, name); }

    void fill(const char* ip, const char* serial)
    {
        c<QLineEdit>("edtIP")->setText(QString::fromLatin1(ip));
        c<QLineEdit>("edtNumSerie")->setText(QString::fromLatin1(serial));
    }

    void ok() { QTest::mouseClick(c<QPushButton>("btnOk"), Qt::LeftButton); }

    gui::CapturedMessages m_messages;
    TFormNovoEquipamento m_dialog;
};

TEST_F(NovoEquipamentoTest, RefusesBadFieldsInOrder)
{
    struct Case {
        const char* ip;
        const char* serial;
        const char* port;  // null: "Padrão" stays checked
        const char* message;
        const char* focus;
    };
    // The second case has a bad address and a bad serial, and only the address is reported, which
    // fixes the order of the checks. In the serials, "1:2:3:4:5" has one group too many and 70000
    // exceeds the 65535 that fits a 16-bit group. An empty port is refused and not replaced by the
    // default.
    const Case cases[] = {
        {"10.0.0", "1:2345:6789:7", nullptr, "Informe um IP válido.", "edtIP"},
        {"10.0.0.300", "lixo", nullptr, "Informe um IP válido.", "edtIP"},
        {"10.0.0.5", "1:2:3:4:5", nullptr, "Informe um número de série válido.", "edtNumSerie"},
        {"10.0.0.5", "1:2345:6789:70000", nullptr, "Informe um número de série válido.", "edtNumSerie"},
        {"10.0.0.5", "1:2345:6789:7", "70000", "Informe uma porta válida (inteiro entre 0 e 65535)", "edtPorta"},
        {"10.0.0.5", "1:2345:6789:7", "-1", "Informe uma porta válida (inteiro entre 0 e 65535)", "edtPorta"},
        {"10.0.0.5", "1:2345:6789:7", "", "Informe uma porta válida (inteiro entre 0 e 65535)", "edtPorta"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ip) + " " + k.serial);
        // All cases share one dialog, so old messages are dropped to make sure each click gives
        // exactly one.
        m_messages.clear();
        fill(k.ip, k.serial);
        c<QCheckBox>("chkPadrao")->setChecked(k.port == nullptr);
        if (k.port) c<QLineEdit>("edtPorta")->setText(QString::fromLatin1(k.port));
        ok();
        // The messages have accented letters and are decoded as UTF-8, unlike the plain ASCII
        // inputs.
        EXPECT_EQ(m_messages.texts(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_EQ(m_dialog.focusWidget()->objectName(), QString::fromLatin1(k.focus));
        EXPECT_TRUE(m_dialog.isVisible());
    }
}

TEST_F(NovoEquipamentoTest, PadraoControlsThePortEdit)
{
    auto* port = c<QLineEdit>("edtPorta");
    auto* standard = c<QCheckBox>("chkPadrao");
    EXPECT_TRUE(standard->isChecked());
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(port->text(), QStringLiteral("5546"));

    QTest::mouseClick(standard, Qt::LeftButton);
    EXPECT_TRUE(port->isEnabled());
    EXPECT_EQ(m_dialog.focusWidget(), port);
    // Selects the present "5546" so that the typed digits replace it.
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(port, QStringLiteral("6000"));
    // Ticking the box again discards the typed 6000 and restores the default port.
    QTest::mouseClick(standard, Qt::LeftButton);
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(port->text(), QStringLiteral("5546"));
}

TEST_F(NovoEquipamentoTest, StoresTheSerialInItsCanonicalForm)
{
    // The groups are 16-bit words in hexadecimal: 0929 is 2345 and 1A85 is 6789, so this is the
    // serial 1:2345:6789:7.
    fill("192.168.0.20", "0001-0929-1A85-0007");  // the hexadecimal form
    QTest::mouseClick(c<QCheckBox>("chkPadrao"), Qt::LeftButton);
    // Hexadecimal 1770 is 6000.
    c<QLineEdit>("edtPorta")->setText(QStringLiteral("$1770"));  // integer fields accept "$" hexadecimal
    ok();
    ASSERT_EQ(m_dialog.result(), QDialog::Accepted);
    const TInfoColetorVTR1& device = m_dialog.device();
    EXPECT_EQ(device.EnderecoIP, "192.168.0.20");
    EXPECT_EQ(device.Porta, 6000);
    // Each word is kept high byte first, so 2345 becomes 0x09, 0x29.
    EXPECT_EQ(device.Info.NumSerie, (NumSerie{0x00, 0x01, 0x09, 0x29, 0x1A, 0x85, 0x00, 0x07}));

    // The stored entry, read back from a settings file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zeda-gui-" + std::to_string(::getpid()) + ".ini");
    // The process id in the file name keeps test processes that run at the same time from sharing
    // a file.
    SalvarConfigVTR1(manualDeviceEntry(device), file.string());
    const TListaConfigVTR1 stored = CarregarConfigsVTR1(file.string());
    // Removed before the checks, because a failing ASSERT returns at once and would leave the file
    // behind.
    std::filesystem::remove(file);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].NumSerie, "1:2345:6789:7");
    EXPECT_EQ(stored[0].EnderecoIP, "192.168.0.20");
    EXPECT_EQ(stored[0].Porta, 6000);
    EXPECT_TRUE(stored[0].ConsultarDireto);
}

}  // namespace
}  // namespace zeda
