// The configurations window and its fleet view against the simulated fleet:
// the server takeover around reads, writes to several devices with one that
// does not answer, the configuration file, the pop-up editor and the keyboard
// moves, and opening it from the main window.

#include "BancadaPrincipal.h"

#include "app/ArquivoIni.h"
#include "ui/common/TBrevanorGrid.h"
#include "ui/common/TFormExpandeOpcoes.h"
#include "ui/main/TFormComparacaoFrota.h"
#include "ui/main/TFormConfiguracoes.h"
#include "ui/main/TFormConfirmacao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>

#include <set>

namespace zeda::gui {
namespace {

// A VT-R1 whose server is another computer, a VT-R3 served by this
// workstation, and a VT-R1 made silent by the tests that need one.
constexpr const char* kOutro = "10.250.1.1";
constexpr const char* kNosso = "10.250.1.2";
constexpr const char* kMudo = "10.250.1.3";

// The silent device stands in the middle, so results for the third one prove that work goes on
// past a failure. The order is not that of the serials, so a sorted list would show up in the
// tests.
const std::vector<DispositivoConfiguracao> kTres{{"1:1:1:1", kOutro}, {"1:1:1:3", kMudo}, {"1:1:1:2", kNosso}};

// Opens the configurations window straight from a device list, without the main window, and checks
// the results both in its controls and in the simulated devices. Only the last test goes through
// the main window.
class Configuracoes : public BancadaPrincipal {
protected:
    void SetUp() override
    {
        // The tests expect these values back: 0x1234 shows as 4660, and the server address and MAC
        // of kOutro must be the same after each takeover.
        iniciarFrota({
            std::string("ip=") + kOutro +
                " serial=1:1:1:1 model=VT-R1 server=10.9.9.9 servermac=00:11:22:33:44:55 cfg5=0x1234 cfg2=0x400",
            std::string("ip=") + kNosso + " serial=1:1:1:2 model=VT-R3 server=10.250.0.1 cfg5=0x1234",
            std::string("ip=") + kMudo + " serial=1:1:1:3 model=VT-R1 cfg5=0x1111",
        });
    }
    ~Configuracoes() override
    {
        // The confirmation hook is global and holds references to a test's locals, so it must not
        // stay set for the next test.
        m_configs.reset();
        TFormConfirmacao::setHook({});
    }

    TFormConfiguracoes& abrirConfig(const std::vector<DispositivoConfiguracao>& dispositivos)
    {
        m_configs = std::make_unique<TFormConfiguracoes>(dispositivos);
        m_configs->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_configs.get()));
        return *m_configs;
    }
    template <class T> T* cc(const QString& nome) { return m_configs->findChild<T*>(nome); }
    template <class T> T* cc(const char* nome) { return cc<T>(QString::fromLatin1(nome)); }
    // Row controls carry a two-digit number: prefix "btnLer" and n = 5 give "btnLer05". Rows run
    // from 1 to 16. The result is null when a row has no such control, which the pop-up test uses
    // to check which rows can be expanded.
    template <class T> T* linhaCtl(const char* prefixo, int n)
    {
        return cc<T>(QString::fromLatin1(prefixo) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    std::string servidor(const char* endereco)
    {
        const std::string net = m_frota->Control(std::string("show ") + endereco + " net");
        const std::size_t i = net.find("server0=");
        return i == std::string::npos ? net : net.substr(i + 8, net.find(' ', i) - i - 8);
    }
    std::string configs(const char* endereco) { return m_frota->Control(std::string("show ") + endereco + " configs"); }

    std::unique_ptr<TFormConfiguracoes> m_configs;
};

TEST_F(Configuracoes, ReadingTakesTheServerOverAndGivesItBackAlsoOnFailure)
{
    abrirConfig({{"1:1:1:1", kOutro}});
    EXPECT_EQ(m_configs->windowTitle(), QStringLiteral("Configurações para 1:1:1:1"));
    EXPECT_FALSE(cc<QPushButton>("btnComparar")->isVisible());

    // Answers come late, so the test can watch the server entry during the read.
    ASSERT_EQ(m_frota->Control(std::string("delay ") + kOutro + " 150").substr(0, 2), "ok");
    // Keeps each distinct server entry seen during the read. The read runs an event loop while it
    // waits, so the 20 ms timer fires several times within a 150 ms delay. The zeroed entry proves
    // the takeover, which has been undone by the time the click returns.
    std::set<std::string> vistos;
    QTimer espia;
    QObject::connect(&espia, &QTimer::timeout, &espia, [&] { vistos.insert(servidor(kOutro)); });
    espia.start(20);
    QTest::mouseClick(linhaCtl<QPushButton>("btnLer", 5), Qt::LeftButton);
    espia.stop();
    // 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 5)->text(), QStringLiteral("4660"));
    EXPECT_EQ(linhaCtl<QLineEdit>("edtHexa", 5)->text(), QStringLiteral("1234"));
    EXPECT_FALSE(linhaCtl<QCheckBox>("chkConfig", 5)->isChecked());  // a read marks nothing
    EXPECT_TRUE(vistos.count("0.0.0.0/00:00:00:00:00:00")) << "the workstation never took the server over";
    EXPECT_EQ(servidor(kOutro), "10.9.9.9/00:11:22:33:44:55");
    m_frota->Control(std::string("delay ") + kOutro + " 0");

    // "Ler todas" stops at the first failure; the server still comes back.
    ASSERT_EQ(m_frota->Control(std::string("refuse ") + kOutro + " 12"), "ok 1");
    m_mensagens.clear();
    // Row 5 still holds 4660 from the single read; it is cleared so that the loop can require all
    // sixteen rows to be empty.
    linhaCtl<QLineEdit>("edtDecimal", 5)->clear();
    QTest::mouseClick(cc<QPushButton>("btnLerTodas"), Qt::LeftButton);
    EXPECT_EQ(m_mensagens.texts().size(), 1);
    for (int n = 1; n <= 16; ++n)
        EXPECT_TRUE(linhaCtl<QLineEdit>("edtDecimal", n)->text().isEmpty()) << n;
    EXPECT_EQ(servidor(kOutro), "10.9.9.9/00:11:22:33:44:55");

    // Without the fault every row is read.
    QTest::mouseClick(cc<QPushButton>("btnLerTodas"), Qt::LeftButton);
    // Still the one message of the failed run: this run must add none. The test does not withdraw
    // the refusal, so it counts on the failed run having used it up.
    EXPECT_EQ(m_mensagens.texts().size(), 1);
    EXPECT_EQ(linhaCtl<QLineEdit>("edtHexa", 2)->text(), QStringLiteral("0400"));
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 5)->text(), QStringLiteral("4660"));
    for (int n = 1; n <= 16; ++n)
        EXPECT_FALSE(linhaCtl<QLineEdit>("edtDecimal", n)->text().isEmpty()) << n;
}

// Unlike reading all, saving all does not stop at a failure: each marked row is tried on each
// device, and every attempt leaves one log line.
TEST_F(Configuracoes, SaveAllWithASilentDeviceLogsErrorsWhileTheOthersChange)
{
    ASSERT_EQ(m_frota->Control(std::string("silent ") + kMudo + " on"), "ok 1");
    abrirConfig(kTres);
    EXPECT_EQ(m_configs->windowTitle(), QStringLiteral("Configurar múltiplos coletores"));
    auto* serie = cc<QComboBox>("cboNumSerie");
    ASSERT_EQ(serie->count(), 3);
    EXPECT_EQ(serie->itemText(1), QStringLiteral("1:1:1:3"));
    EXPECT_EQ(serie->currentIndex(), 0);

    QStringList perguntas;
    // Takes the place of the confirmation dialog: the returned value is the user's answer. The
    // question must come with "no" as its default.
    TFormConfirmacao::setHook([&](const QString& pergunta, bool yesIsDefault, const QString&) {
        EXPECT_FALSE(yesIsDefault);
        perguntas << pergunta;
        return true;
    });
    // Nothing marked: nothing is sent.
    QTest::mouseClick(cc<QPushButton>("btnSalvTodas"), Qt::LeftButton);
    // The check for marked rows comes before the question, so the hook must not have been called
    // yet.
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Marque pelo menos uma configuração para alterar."));
    EXPECT_TRUE(perguntas.isEmpty());

    // Typing a decimal value marks its row and writes the hexadecimal edit.
    typeText(linhaCtl<QLineEdit>("edtDecimal", 3), QStringLiteral("7"));
    // 300 is 256 + 44, hence 012C. The text goes in as key events because typing is what marks a
    // row; in the file test, setText on a hexadecimal edit leaves its row unmarked.
    typeText(linhaCtl<QLineEdit>("edtDecimal", 6), QStringLiteral("300"));
    EXPECT_TRUE(linhaCtl<QCheckBox>("chkConfig", 3)->isChecked());
    EXPECT_EQ(linhaCtl<QLineEdit>("edtHexa", 6)->text(), QStringLiteral("012C"));

    // Taken while the log is closed; the errors of the save open it, and the animation is measured
    // against these two values.
    const QSize tamanho = m_configs->size();
    const int fechado = m_configs->painelLog()->height();
    m_mensagens.clear();
    QTest::mouseClick(cc<QPushButton>("btnSalvTodas"), Qt::LeftButton);
    EXPECT_EQ(perguntas, textosDe({"Salvar todas as configurações marcadas para todos os equipamentos?"}));
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Houve erros na atualização."}));

    const QStringList log = cc<QPlainTextEdit>("mmoLog")->toPlainText().split(QLatin1Char('\n'));
    // Three devices times two marked configurations, grouped by device in the order of kTres.
    ASSERT_EQ(log.size(), 6) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("1:1:1:1: alterou config. 3: valor 7 (0007)"));
    EXPECT_EQ(log[1], QStringLiteral("1:1:1:1: alterou config. 6: valor 300 (012C)"));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("ERRO 1:1:1:3 alterando config. 3: "))) << log[2].toStdString();
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("ERRO 1:1:1:3 alterando config. 6: "))) << log[3].toStdString();
    EXPECT_EQ(log[4], QStringLiteral("1:1:1:2: alterou config. 3: valor 7 (0007)"));
    EXPECT_EQ(log[5], QStringLiteral("1:1:1:2: alterou config. 6: valor 300 (012C)"));
    // Saved permanently on the devices that answer.
    for (const char* endereco : {kOutro, kNosso}) {
        // Both values of the pair must be the new one. The leading space keeps " 3=" from matching
        // the end of "13=".
        EXPECT_NE(configs(endereco).find(" 3=0x0007/0x0007 "), std::string::npos) << configs(endereco);
        EXPECT_NE(configs(endereco).find(" 6=0x012C/0x012C "), std::string::npos) << configs(endereco);
    }
    EXPECT_EQ(servidor(kOutro), "10.9.9.9/00:11:22:33:44:55");

    // The log panel opens in 5-pixel steps while the window keeps its size.
    EXPECT_TRUE(m_configs->logAberto());
    // The opening is still under way when the click returns, so a 1 ms timer can collect the
    // heights it passes through.
    std::set<int> alturas;
    QTimer espia;
    QObject::connect(&espia, &QTimer::timeout, &espia, [&] { alturas.insert(m_configs->painelLog()->height()); });
    espia.start(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_configs->animandoLog(); }, 2000));
    espia.stop();
    EXPECT_GT(m_configs->painelLog()->height(), fechado + 50);
    // The last step may be shorter than 5 pixels, so the final height is accepted as it is. With a
    // closed height of 20, heights of 25 and 30 pass, while 27 passes only as the final one.
    for (int a : alturas)
        EXPECT_TRUE((a - fechado) % 5 == 0 || a == m_configs->painelLog()->height()) << a;
    EXPECT_EQ(m_configs->size(), tamanho);
    // The toggle closes it again.
    QTest::mouseClick(cc<QToolButton>("btnLog"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_configs->animandoLog(); }, 2000));
    // Closing must end at exactly the starting height, with no remainder left from the shorter
    // last step.
    EXPECT_EQ(m_configs->painelLog()->height(), fechado);
    EXPECT_EQ(m_configs->size(), tamanho);
}

TEST_F(Configuracoes, FileStoresAndLoadsValuesAndMarks)
{
    abrirConfig({{"1:1:1:2", kNosso}});
    // Three different rows: 1 has a value and a mark, 16 only a value, 5 only a mark. The file has
    // to keep value and mark apart.
    typeText(linhaCtl<QLineEdit>("edtDecimal", 1), QStringLiteral("291"));
    linhaCtl<QLineEdit>("edtHexa", 16)->setText(QStringLiteral("00FF"));  // a value, not marked
    linhaCtl<QCheckBox>("chkConfig", 5)->setChecked(true);                // marked, no value
    const QString arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("cfg.ini"));
    m_configs->salvarArquivo(arquivo);

    const ArquivoIni ini = ArquivoIni::Carregar(arquivo.toStdString());
    EXPECT_EQ(ini.LerValor("Configuration", "Value1"), "291");
    EXPECT_EQ(ini.LerValor("Configuration", "Use1"), "1");
    // Values are stored in decimal whichever edit they came from: 00FF is written as 255.
    EXPECT_EQ(ini.LerValor("Configuration", "Value16"), "255");
    EXPECT_EQ(ini.LerValor("Configuration", "Use16"), "0");
    // An empty edit writes no key at all, so loading can tell "no value" from 0.
    EXPECT_FALSE(ini.LerValor("Configuration", "Value5").has_value());
    EXPECT_EQ(ini.LerValor("Configuration", "Use5"), "1");

    // Everything changed, then the file brings it back.
    for (int n = 1; n <= 16; ++n) {
        // Fills every row and marks the even ones, so loading has to undo something in each case:
        // row 5 must become empty and marked, row 16 must lose its mark, and row 1 must gain one.
        linhaCtl<QLineEdit>("edtHexa", n)->setText(QStringLiteral("0009"));
        linhaCtl<QCheckBox>("chkConfig", n)->setChecked(n % 2 == 0);
    }
    m_configs->carregarArquivo(arquivo);
    EXPECT_EQ(linhaCtl<QLineEdit>("edtHexa", 1)->text(), QStringLiteral("0123"));
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 1)->text(), QStringLiteral("291"));
    EXPECT_TRUE(linhaCtl<QLineEdit>("edtHexa", 5)->text().isEmpty());
    EXPECT_TRUE(linhaCtl<QLineEdit>("edtDecimal", 5)->text().isEmpty());
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 16)->text(), QStringLiteral("255"));
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(linhaCtl<QCheckBox>("chkConfig", n)->isChecked(), n == 1 || n == 5) << n;

    // A file that does not exist is reported by an exception, so callers have to be ready to catch
    // it.
    EXPECT_THROW(m_configs->carregarArquivo(arquivo + QStringLiteral(".nao")), std::exception);
}

TEST_F(Configuracoes, PopUpEditorChangesTheHexadecimalEditWithoutMarkingTheRow)
{
    abrirConfig({{"1:1:1:2", kNosso}});
    // Only some rows have a pop-up editor; a null result is the expected answer for rows 3 and 16.
    EXPECT_EQ(linhaCtl<QToolButton>("btnExpandir", 3), nullptr);
    EXPECT_NE(linhaCtl<QToolButton>("btnExpandir", 14), nullptr);
    EXPECT_EQ(linhaCtl<QToolButton>("btnExpandir", 16), nullptr);

    QLineEdit* hexa = linhaCtl<QLineEdit>("edtHexa", 2);
    hexa->setText(QStringLiteral("0400"));
    QTest::mouseClick(linhaCtl<QToolButton>("btnExpandir", 2), Qt::LeftButton);
    // The editor is a pop-up and not a modal dialog: the click returns while it is open, so it can
    // be used directly here, without onNextModal.
    auto* editor = qobject_cast<TFormExpandeOpcoes*>(QApplication::activePopupWidget());
    ASSERT_NE(editor, nullptr);
    // The editor opens with its top left corner at the lower left corner of the edit it changes.
    EXPECT_EQ(editor->pos(), hexa->mapToGlobal(QPoint(0, hexa->height())));
    EXPECT_EQ(editor->grupo()->title(), QStringLiteral("02-Ativação"));
    auto* geral = editor->findChild<QCheckBox*>(QStringLiteral("chkOpcao0"));
    ASSERT_NE(geral, nullptr);
    EXPECT_EQ(geral->text(), QStringLiteral("Ativação geral"));
    EXPECT_FALSE(geral->isChecked());
    geral->click();
    // Ticking option 0 sets bit 0 and keeps the others: 0x0400 becomes 0x0401, which is 1025. The
    // decimal edit follows, but the row stays unmarked.
    EXPECT_EQ(hexa->text(), QStringLiteral("0401"));
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 2)->text(), QStringLiteral("1025"));
    EXPECT_FALSE(linhaCtl<QCheckBox>("chkConfig", 2)->isChecked());
    // A QPointer turns null when its object is deleted, which a plain pointer cannot show. The
    // wait gives the event loop time for the deletion; until it is reassigned below, editor must
    // not be used.
    QPointer<TFormExpandeOpcoes> vivo(editor);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnFechar")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vivo.isNull(); }, 2000));  // closed and freed

    // A field: "Modo operação" of configuration 1 typed beyond its options.
    linhaCtl<QLineEdit>("edtHexa", 1)->setText(QStringLiteral("0321"));
    QTest::mouseClick(linhaCtl<QToolButton>("btnExpandir", 1), Qt::LeftButton);
    editor = qobject_cast<TFormExpandeOpcoes*>(QApplication::activePopupWidget());
    ASSERT_NE(editor, nullptr);
    auto* modo = editor->findChild<QLineEdit*>(QStringLiteral("edtCampo0"));
    auto* lista = editor->findChild<QComboBox*>(QStringLiteral("cboCampo0"));
    ASSERT_TRUE(modo && lista);
    // The field starts at bit 8: 0x0321 shifted right by 8 is 3, which is also the index of the
    // option shown in the list.
    EXPECT_EQ(modo->text(), QStringLiteral("3"));
    EXPECT_EQ(lista->currentIndex(), 3);
    // 12 has no entry in the list, so the list shows none (-1), yet the value is still written: 12
    // is hexadecimal C, giving 0C21 with the low byte 21 untouched.
    modo->setText(QStringLiteral("12"));
    EXPECT_EQ(lista->currentIndex(), -1);
    EXPECT_EQ(linhaCtl<QLineEdit>("edtHexa", 1)->text(), QStringLiteral("0C21"));
    EXPECT_FALSE(linhaCtl<QCheckBox>("chkConfig", 1)->isChecked());
    editor->close();
}

TEST_F(Configuracoes, KeysMoveBetweenTheRowsControls)
{
    abrirConfig({{"1:1:1:2", kNosso}});
    // Compares by widget, so it is also false when the row has no such control but something else
    // has the focus.
    auto foco = [this](const char* prefixo, int n) {
        return QApplication::focusWidget() == linhaCtl<QWidget>(prefixo, n);
    };
    QLineEdit* dec3 = linhaCtl<QLineEdit>("edtDecimal", 3);
    dec3->setFocus();
    typeText(dec3, QStringLiteral("12"));
    QTest::keyClick(dec3, Qt::Key_Up);
    EXPECT_TRUE(foco("edtDecimal", 2));
    // Up and Down stay in the same column, so this returns to the decimal edit of row 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // caret at the end
    EXPECT_TRUE(foco("edtHexa", 3));
    // Right leaves an edit only from the end of its text; before that it just moves the caret. The
    // edit holds 000C by now, from the 12 typed beside it, so End comes first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(foco("btnAlterar", 3));  // row 3 has no expand button
    linhaCtl<QLineEdit>("edtHexa", 2)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(foco("btnExpandir", 2));
    linhaCtl<QLineEdit>("edtHexa", 1)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // nothing above the first row
    EXPECT_TRUE(foco("edtHexa", 1));
    // The mirror case: Left leaves an edit only from the start of its text, so each step to the
    // left needs Home first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_TRUE(foco("edtDecimal", 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_TRUE(foco("btnLer", 1));

    dec3->setFocus();
    dec3->selectAll();
    // F2 drops the selection and keeps the text, so the next character typed would not replace the
    // whole value.
    QTest::keyClick(dec3, Qt::Key_F2);
    EXPECT_FALSE(dec3->hasSelectedText());
    EXPECT_EQ(dec3->text(), QStringLiteral("12"));
}

TEST_F(Configuracoes, FleetViewMarksTheCellsThatDifferAndTheUnreadDevice)
{
    // Gives configuration 7 a value on one device that the others do not have, so there is a
    // difference to mark.
    ASSERT_EQ(m_frota->Control(std::string("set ") + kNosso + " cfg7=99"), "ok 1");
    ASSERT_EQ(m_frota->Control(std::string("silent ") + kMudo + " on"), "ok 1");
    abrirConfig(kTres);
    ASSERT_TRUE(cc<QPushButton>("btnComparar")->isVisible());
    bool visto = false;
    // The devices are read before the view opens, in event loops of their own.
    QTimer espera;
    // onNextModal would look once, before the reads are over and the view exists. This timer keeps
    // looking until the view is the active modal widget, then stops itself so that the checks run
    // once.
    QObject::connect(&espera, &QTimer::timeout, &espera, [&] {
        auto* frota = qobject_cast<TFormComparacaoFrota*>(QApplication::activeModalWidget());
        if (!frota) return;
        espera.stop();
        QWidget& dialogo = *frota;
        visto = true;
        // Devices in the columns: 1:1:1:1, 1:1:1:3 (silent), 1:1:1:2.
        EXPECT_EQ(frota->grade().grade().cellAt(0, 3)->text(), "1:1:1:2");
        // marcada() takes the configuration and the device counted from 0, while the grid has a
        // heading column first: device 2 is grid column 3. Configuration 7 is marked for the
        // device with 99 and not for the first one.
        EXPECT_TRUE(frota->marcada(7, 2));
        EXPECT_FALSE(frota->marcada(7, 0));
        EXPECT_FALSE(frota->marcada(5, 2));
        // A device that was not read does not count as different, although its cell has no value.
        EXPECT_FALSE(frota->marcada(7, 1));
        EXPECT_EQ(frota->grade().grade().cellAt(5, 1)->text(), "4660 (1234)");
        EXPECT_EQ(frota->grade().grade().cellAt(5, 2)->text(), "-");
        // Row 17 comes after the sixteen configurations and tells how the read of each device
        // ended.
        EXPECT_EQ(frota->grade().grade().cellAt(17, 1)->text(), "ok");
        EXPECT_EQ(frota->grade().grade().cellAt(17, 2)->text().rfind("ERRO: ", 0), 0u);
        QTest::mouseClick(dialogo.findChild<QPushButton*>(QStringLiteral("btnCopiarCSV")), Qt::LeftButton);
        const QStringList csv = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Closed before the ASSERT below, which would leave the lambda on failure: with the dialog
        // still open, the click that opened it would not return.
        dialogo.close();
        // The lines are the heading and sixteen configurations, so the index equals the
        // configuration number. The row with the read results is not copied.
        ASSERT_EQ(csv.size(), 18);  // 17 lines and the empty text after the last end of line
        EXPECT_EQ(csv[0], QStringLiteral("config,name,1:1:1:1,1:1:1:3,1:1:1:2"));
        // The device that was not read gives an empty field here, where the grid shows "-".
        EXPECT_EQ(csv[5], QStringLiteral("5,Tempo heartbeat,4660,,4660"));
        EXPECT_TRUE(csv[7].endsWith(QStringLiteral(",,99"))) << csv[7].toStdString();
    });
    // Has to start before the click, which returns only after the view is closed.
    espera.start(20);
    QTest::mouseClick(cc<QPushButton>("btnComparar"), Qt::LeftButton);
    // Without this the test would pass with none of the checks in the timer having run.
    EXPECT_TRUE(visto);
    EXPECT_EQ(servidor(kOutro), "10.9.9.9/00:11:22:33:44:55");

    // "Ler" reads from the device chosen in the list.
    cc<QComboBox>("cboNumSerie")->setCurrentIndex(2);
    // Entry 2 is 1:1:1:2, the only device given 99, so the value read also proves which device was
    // asked.
    QTest::mouseClick(linhaCtl<QPushButton>("btnLer", 7), Qt::LeftButton);
    EXPECT_EQ(linhaCtl<QLineEdit>("edtDecimal", 7)->text(), QStringLiteral("99"));
    EXPECT_EQ(m_configs->serieAtual(), "1:1:1:2");
}

TEST_F(Configuracoes, MainWindowOpensItForTheSelectedRows)
{
    abrir();
    c<QAction>("mnuSelecionarTodos")->trigger();
    bool aberta = false;
    // Set before the click, because the click does not return until the dialog is closed. That
    // also keeps the captured locals alive while the action runs.
    onNextModal([&](QWidget& dialogo) {
        aberta = true;
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Configurar múltiplos coletores"));
        auto* serie = dialogo.findChild<QComboBox*>(QStringLiteral("cboNumSerie"));
        ASSERT_NE(serie, nullptr);
        // All three devices of SetUp are listed in the main window and selected, so each must
        // reach the dialog's list.
        EXPECT_EQ(serie->count(), 3);
        dialogo.close();
    });
    QTest::mouseClick(c<QToolButton>("btnConfigs"), Qt::LeftButton);
    EXPECT_TRUE(aberta);

    c<QTreeWidget>("lstEquipamentos")->clearSelection();
    m_mensagens.clear();
    // The menu entry this time, with no row selected: a message has to come instead of a window
    // with no device.
    c<QAction>("mnuConfiguracoes")->trigger();
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Selecione pelo menos um coletor"}));
}

}  // namespace
}  // namespace zeda::gui
