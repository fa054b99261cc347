/*
 * Exercises the search options dialog from typed input to stored settings. The fixture opens it on
 * sample settings, replaces name resolution with a table and captures messages, so most tests run
 * without a network or a blocking message box. Tests find the controls by object name and act
 * through mouse and key events, then compare edits, grid rows, focus and messages. The last two
 * tests build their own dialog: one goes through the modal run call, the other uses the system's
 * name resolution.
 */
#include "ui/main/TFormConfiguracoesBusca.h"

#include "ui/common/TBrevanorGrid.h"

#include "GuiTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace zeda {
namespace {

using gui::control;

// The two networks differ in both columns, so a swapped or wrong row shows up in comparisons. The
// firmware name is there to prove that storing leaves it alone.
TConfiguracaoGeralZEDA sampleSettings()
{
    TConfiguracaoGeralZEDA config;
    config.ArquivoFirmware = "fw.bin";
    config.Portas = {6000, 6001};
    config.Redes = {{"10.0.0.0", "255.0.0.0"}, {"192.168.7.0", "255.255.255.0"}};
    return config;
}

// The search options dialog, shown, with a name resolver that answers from
// a table on the next turn of the event loop.
class BuscaTest : public ::testing::Test {
protected:
    BuscaTest() : m_dialog(sampleSettings())
    {
        m_dialog.setResolver([this](const QString& name, QObject* context, std::function<void(const QString&)> done) {
            const auto found = m_names.find(name);
            // A name missing from the table yields a null string, which the dialog has to report
            // as not found.
            const QString answer = found == m_names.end() ? QString() : found->second;
            // Answering later keeps the waiting state observable after the click. With context as
            // the receiver, Qt drops the call if that object is destroyed first.
            QTimer::singleShot(0, context, [done = std::move(done), answer] { done(answer); });
        });
        m_dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }

    template <class T> T* c(const char* name) { return control<T>(m_dialog, name); }

    void typeInto(const char* edit, const QString& text)
    {
        // Without clearing, the keys would be added to the text already there.
        c<QLineEdit>(edit)->clear();
        QTest::keyClicks(c<QLineEdit>(edit), text);
    }

    void click(const char* button) { QTest::mouseClick(c<QPushButton>(button), Qt::LeftButton); }

    std::vector<std::string> gridRow(int row)
    {
        std::vector<std::string> texts;
        // A null row skips the loop and gives an empty vector, so a comparison fails instead of
        // crashing.
        const TLinha* linha = grid().grade().row(row);
        for (int i = 0; linha && i < linha->cellCount(); ++i)
            texts.push_back(linha->cell(i).text());
        return texts;
    }

    TBrevanorGrid& grid() { return *c<TBrevanorGrid>("sgrRedes"); }

    // The resolver reads this table through the fixture. Members are destroyed in reverse order,
    // so the dialog goes first and the table and message capture outlive it.
    std::map<QString, QString> m_names;
    gui::CapturedMessages m_messages;
    TFormConfiguracoesBusca m_dialog;
};

TEST_F(BuscaTest, OpensWithTheSettings)
{
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Opções para buscar coletores"));
    EXPECT_EQ(c<QLineEdit>("edtPortas")->text(), QStringLiteral("6000,6001"));
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"192.168.7.0", "255.255.255.0"}));
    // The first row is current from the start, which is why removing is possible without a click.
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_TRUE(c<QPushButton>("btnRemover")->isEnabled());
    EXPECT_FALSE(c<QPushButton>("btnAdicionar")->isEnabled());
    EXPECT_FALSE(c<QPushButton>("btnResolver")->isEnabled());
    // The grid's first column ends where the mask edit begins.
    EXPECT_EQ(grid().columnWidth(0), c<QLineEdit>("edtMascara")->x() - c<QLineEdit>("edtEndereco")->x());
}

TEST_F(BuscaTest, AddChecksAddressMaskAndCombination)
{
    struct Case {
        const char* address;
        const char* mask;
        const char* message;  // null: added
        const char* focus;
    };
    const Case cases[] = {
        {"10.1.2", "255.255.255.0", "Endereço de rede inválido.", "edtEndereco"},
        {"10.1.2.0", "255.255.255.256", "Máscara de rede inválida.", "edtMascara"},
        {"10.1.2.0", "255.255.0.0", "Combinação inválida de IP/máscara.", "edtEndereco"},
        {"10.1.2.0", "255.255.255.0", nullptr, "edtEndereco"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mask);
        m_messages.clear();
        // A rejected case leaves its mask in the edit. It has to go before the address is typed,
        // or the button would already be enabled at the next check.
        c<QLineEdit>("edtMascara")->clear();
        typeInto("edtEndereco", QString::fromLatin1(k.address));
        EXPECT_FALSE(c<QPushButton>("btnAdicionar")->isEnabled());  // the mask is still empty
        typeInto("edtMascara", QString::fromLatin1(k.mask));
        ASSERT_TRUE(c<QPushButton>("btnAdicionar")->isEnabled());
        click("btnAdicionar");
        EXPECT_EQ(m_dialog.focusWidget()->objectName(), QString::fromLatin1(k.focus));
        if (k.message) {
            EXPECT_EQ(m_messages.texts(), QStringList{QString::fromUtf8(k.message)});
            EXPECT_EQ(grid().rowCount(), 2);
            EXPECT_EQ(c<QLineEdit>("edtEndereco")->text(), QString::fromLatin1(k.address));  // kept for correction
        } else {
            EXPECT_TRUE(m_messages.texts().isEmpty());
            ASSERT_EQ(grid().rowCount(), 3);
            EXPECT_EQ(gridRow(2), (std::vector<std::string>{"10.1.2.0", "255.255.255.0"}));
            // The added row becomes the current one, so a remove right after would take it back.
            EXPECT_EQ(grid().currentRow(), 2);
            EXPECT_TRUE(c<QLineEdit>("edtEndereco")->text().isEmpty());
            EXPECT_TRUE(c<QLineEdit>("edtMascara")->text().isEmpty());
        }
    }
}

TEST_F(BuscaTest, RemoveRefillsTheEditsForCorrection)
{
    // Mouse events for the cells belong to the viewport, and the row position is its top edge;
    // half a row height further down lands safely inside row 1.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                      QPoint(5, grid().rowViewportPosition(1) + TBrevanorGrid::ALTURA_LINHA / 2));
    ASSERT_EQ(grid().currentRow(), 1);
    click("btnRemover");
    EXPECT_EQ(c<QLineEdit>("edtEndereco")->text(), QStringLiteral("192.168.7.0"));
    EXPECT_EQ(c<QLineEdit>("edtMascara")->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(grid().rowCount(), 1);

    // No click is needed in between: the remaining row has become current. Its values overwrite
    // those of the first removal in the edits.
    click("btnRemover");
    EXPECT_EQ(c<QLineEdit>("edtEndereco")->text(), QStringLiteral("10.0.0.0"));
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_FALSE(c<QPushButton>("btnRemover")->isEnabled());

    click("btnAdicionar");  // the edits hold the last removed network: it goes back
    EXPECT_EQ(gridRow(0), (std::vector<std::string>{"10.0.0.0", "255.0.0.0"}));
    EXPECT_TRUE(c<QPushButton>("btnRemover")->isEnabled());
}

TEST_F(BuscaTest, ResolvedNameFillsTheAddressAndAnEmptyMask)
{
    m_names[QStringLiteral("servidor.local")] = QStringLiteral("10.9.8.7");
    // Blanks alone do not count as a name.
    typeInto("edtNomeDNS", QStringLiteral("   "));
    EXPECT_FALSE(c<QPushButton>("btnResolver")->isEnabled());
    // The table holds the name without blanks, so the lookup succeeds only if the dialog trims the
    // text before asking the resolver.
    typeInto("edtNomeDNS", QStringLiteral(" servidor.local "));
    ASSERT_TRUE(c<QPushButton>("btnResolver")->isEnabled());

    click("btnResolver");
    // The answer is still queued here, so the disabled button and its waiting text can be checked.
    EXPECT_FALSE(c<QPushButton>("btnResolver")->isEnabled());
    EXPECT_EQ(c<QPushButton>("btnResolver")->text(), QStringLiteral("Aguarde..."));
    ASSERT_TRUE(QTest::qWaitFor([this] { return c<QPushButton>("btnResolver")->isEnabled(); }));
    EXPECT_EQ(c<QPushButton>("btnResolver")->text(), QStringLiteral("Resolver"));
    EXPECT_EQ(c<QLineEdit>("edtEndereco")->text(), QStringLiteral("10.9.8.7"));
    // An empty mask is filled with the one that covers just the resolved address.
    EXPECT_EQ(c<QLineEdit>("edtMascara")->text(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(m_dialog.focusWidget()->objectName(), QStringLiteral("edtEndereco"));

    // A mask already typed stays.
    typeInto("edtMascara", QStringLiteral("255.255.255.0"));
    click("btnResolver");
    ASSERT_TRUE(QTest::qWaitFor([this] { return c<QPushButton>("btnResolver")->isEnabled(); }));
    EXPECT_EQ(c<QLineEdit>("edtMascara")->text(), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(BuscaTest, UnknownNameIsReported)
{
    // The table is empty in this test, so any name would fail.
    typeInto("edtNomeDNS", QStringLiteral("ninguem"));
    click("btnResolver");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_messages.texts().isEmpty(); }));
    EXPECT_EQ(m_messages.last(), QStringLiteral("O nome 'ninguem' não foi encontrado no DNS."));
    EXPECT_EQ(m_dialog.focusWidget()->objectName(), QStringLiteral("edtNomeDNS"));
    EXPECT_TRUE(c<QPushButton>("btnResolver")->isEnabled());
    EXPECT_EQ(c<QPushButton>("btnResolver")->text(), QStringLiteral("Resolver"));
    EXPECT_TRUE(c<QLineEdit>("edtEndereco")->text().isEmpty());
}

TEST_F(BuscaTest, BadPortsKeepTheDialogOpen)
{
    // Both numbers fit in 16 bits, so the refusal comes from the dialog's own port rules and not
    // from the number format.
    typeInto("edtPortas", QStringLiteral("6000,5548"));
    click("btnOK");
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Portas inválidas na lista.")});
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.focusWidget()->objectName(), QStringLiteral("edtPortas"));

    // The blank after the comma is accepted and does not reach the stored list.
    typeInto("edtPortas", QStringLiteral("7000, 7001"));
    click("btnOK");
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    TConfiguracaoGeralZEDA config = sampleSettings();
    // This extra network must vanish on storing; if store appended rows instead of replacing them,
    // the comparison below would fail.
    config.Redes.push_back({"1.2.3.4", "255.255.255.255"});
    m_dialog.store(config);
    EXPECT_EQ(config.Portas, (TDynArrayPorts{7000, 7001}));
    EXPECT_EQ(config.Redes, sampleSettings().Redes);  // replaced by the grid's rows, in order
    EXPECT_EQ(config.ArquivoFirmware, "fw.bin");
}

TEST(BuscaRun, AcceptWritesBackCancelLeavesUntouched)
{
    gui::CapturedMessages messages;
    TConfiguracaoGeralZEDA config = sampleSettings();
    // Registered beforehand because run does not return until the dialog closes. The callback must
    // therefore press a button itself.
    gui::onNextModal([](QWidget& dialog) {
        control<QLineEdit>(dialog, "edtPortas")->setText(QStringLiteral("9000"));
        // The range includes both ends: 0 to 0 removes one row and leaves the second network.
        control<TBrevanorGrid>(dialog, "sgrRedes")->grade().deleteRows(0, 0);
        QTest::mouseClick(control<QPushButton>(dialog, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(TFormConfiguracoesBusca::run(config));
    EXPECT_EQ(config.Portas, sampleSettings().Portas);
    EXPECT_EQ(config.Redes, sampleSettings().Redes);

    // The callback serves one dialog only, so the second run needs its own.
    gui::onNextModal([](QWidget& dialog) {
        control<QLineEdit>(dialog, "edtPortas")->setText(QStringLiteral("9000"));
        control<TBrevanorGrid>(dialog, "sgrRedes")->grade().deleteRows(0, 0);
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(TFormConfiguracoesBusca::run(config));
    EXPECT_EQ(config.Portas, TDynArrayPorts{9000});
    EXPECT_EQ(config.Redes, (TListaConfiguracoesRede{{"192.168.7.0", "255.255.255.0"}}));
}

// Runs only inside a private network namespace (see CMakeLists.txt): the
// system's resolution answers "localhost" from the hosts file and cannot
// reach any name server for an unknown name.
TEST(SystemResolver, ResolvesThroughTheSystem)
{
    gui::CapturedMessages messages;
    // No setResolver call follows, so the dialog keeps its built-in lookup.
    TFormConfiguracoesBusca dialog(TConfiguracaoGeralZEDA{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = control<QLineEdit>(dialog, "edtNomeDNS");
    auto* resolve = control<QPushButton>(dialog, "btnResolver");

    name->setText(QStringLiteral("localhost"));
    QTest::mouseClick(resolve, Qt::LeftButton);
    // The click must disable the button before it returns, or this wait would end at once with the
    // old state. The limit is 30 seconds because a real lookup can take longer than the default
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([resolve] { return resolve->isEnabled(); }, 30000));
    EXPECT_EQ(control<QLineEdit>(dialog, "edtEndereco")->text(), QStringLiteral("127.0.0.1"));

    // The .invalid domain is reserved and never resolves.
    name->setText(QStringLiteral("nome-que-nao-existe.invalid"));
    QTest::mouseClick(resolve, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([resolve] { return resolve->isEnabled(); }, 30000));
    EXPECT_EQ(messages.last(), QStringLiteral("O nome 'nome-que-nao-existe.invalid' não foi encontrado no DNS."));
}

}  // namespace
}  // namespace zeda
