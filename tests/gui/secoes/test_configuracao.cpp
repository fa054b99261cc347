// The configuration page against a simulated ORIM40: the configuration file
// through the editor and the grid and back, the text of odd files, a
// numbered configuration read and changed, and the operating mode.

#include "BancadaSecoes.h"

#include "support/Format.h"
#include "ui/tests/TSecaoConfiguracao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace zeda::gui {
namespace {

class PaginaConfiguracao : public BancadaSecoes {
protected:
    // The window is shown so that isVisible() means something in the tests, and the state is
    // filled by ativar() before the section hears of the activation.
    void abrir(const std::string& campos = {})
    {
        iniciar("ORIM40", campos);
        m_secao = new TSecaoConfiguracao(*m_contexto);
        m_contexto->Hospedar(PaginaTestes::Configuracao, m_secao);
        m_contexto->Paginas()->show();
        m_contexto->ativar();
        m_secao->AoAtivar();
    }
    template <class T> T* c(const char* nome) { return control<T>(*m_secao, nome); }
    QString editor() { return c<QPlainTextEdit>("memArquivoCA")->toPlainText(); }
    // Gives name and value of each row in order. Both cells of every row must exist, even when the
    // value is still empty.
    std::vector<std::pair<QString, QString>> grade()
    {
        auto* g = c<QTableWidget>("sgrCA");
        std::vector<std::pair<QString, QString>> linhas;
        for (int i = 0; i < g->rowCount(); ++i) linhas.emplace_back(g->item(i, 0)->text(), g->item(i, 1)->text());
        return linhas;
    }
    // Asks the simulator itself, so a test sees what reached the device and not what the page
    // shows.
    std::string mostrar(const char* secao)
    {
        return controle(Format("show %s:%d %s", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, secao}));
    }

    TSecaoConfiguracao* m_secao = nullptr;
};

using Linhas = std::vector<std::pair<QString, QString>>;

TEST_F(PaginaConfiguracao, FileGoesThroughTheGridAndBack)
{
    abrir();
    // The comment line and "=x", which has no name, must not become grid rows, yet they have to
    // survive the edits and the saving.
    colocarNoEquipamento("CA", "# comentário\r\n=x\r\nMode=1\r\nCard=2\r\n");
    c<QPushButton>("btnLerCA")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_EQ(editor(), QStringLiteral("# comentário\n=x\nMode=1\nCard=2\n"));
    EXPECT_FALSE(c<QPushButton>("btnSalvarCA")->isEnabled());

    auto* g = c<QTableWidget>("sgrCA");
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("Opção"));
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));
    EXPECT_EQ(g->columnWidth(0), 210);
    EXPECT_EQ(g->columnWidth(1), 210);
    EXPECT_EQ(grade(), (Linhas{{QStringLiteral("Mode"), QStringLiteral("1")}, {QStringLiteral("Card"), QStringLiteral("2")}}));

    c<QToolButton>("btnVerGrade")->click();
    // The grid and the text take each other's place; only one is shown at a time.
    EXPECT_TRUE(c<QWidget>("pnlGrade")->isVisible());
    EXPECT_FALSE(c<QWidget>("memArquivoCA")->isVisible());
    // A value edited in the grid changes its line of the text.
    g->item(1, 1)->setText(QStringLiteral("5"));
    // Row 1 is Card, the fourth line of the text, because the lines without an option have no row.
    // The edit makes the text differ from what was read, and that enables saving.
    EXPECT_TRUE(c<QPushButton>("btnSalvarCA")->isEnabled());
    // A new option: a name differing only in case selects the row; a new
    // name reaches the text once it has a value.
    c<QPushButton>("btnCriarOpcao")->click();
    // "mode" matches the existing "Mode" without regard to case, so no row is added and row 0
    // becomes the current one.
    c<QLineEdit>("edtNomeOpcao")->setText(QStringLiteral("mode"));
    c<QPushButton>("btnAdicionarOpcao")->click();
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 0);
    c<QPushButton>("btnCriarOpcao")->click();
    // The blanks around the name are cut off, and the row is created as "Language".
    c<QLineEdit>("edtNomeOpcao")->setText(QStringLiteral(" Language "));
    c<QPushButton>("btnAdicionarOpcao")->click();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("Language"));
    EXPECT_EQ(editor(), QStringLiteral("# comentário\n=x\nMode=1\nCard=5"));  // the last line break goes with the edit
    // Until now the new option existed only as a row. With its value set, "Language=en" is
    // appended to the text.
    g->item(2, 1)->setText(QStringLiteral("en"));
    EXPECT_EQ(editor(), QStringLiteral("# comentário\n=x\nMode=1\nCard=5\nLanguage=en"));

    c<QPushButton>("btnSalvarCA")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    // Saving turns each line break into CR LF and ends the last line with one too, though the
    // editor's text has none there. This is why reading the file back gives a final line break
    // that was not in the editor before.
    EXPECT_EQ(lerDoEquipamento("CA"), "# comentário\r\n=x\r\nMode=1\r\nCard=5\r\nLanguage=en\r\n");
    EXPECT_FALSE(c<QPushButton>("btnSalvarCA")->isEnabled());

    // Read again, it is what was saved.
    c<QPlainTextEdit>("memArquivoCA")->clear();
    // The editor was emptied first, so the text compared below can come only from the device.
    c<QPushButton>("btnLerCA")->click();
    EXPECT_EQ(editor(), QStringLiteral("# comentário\n=x\nMode=1\nCard=5\nLanguage=en\n"));
    EXPECT_NE(mostrar("files").find("session=closed"), std::string::npos);
}

TEST_F(PaginaConfiguracao, OddFilesStillReadAsText)
{
    abrir();
    struct Caso {
        std::string bytes;
        QString texto;
    };
    // In turn: a missing final line break is not added, a UTF-8 byte order mark is dropped, the
    // three bytes of the euro sign become one character, and FF, which is never valid in UTF-8,
    // becomes '?'. "B" is a separate literal because the hexadecimal escape before it would
    // otherwise take it in as another digit.
    const Caso casos[] = {
        {"Mode=1\nCard=2", QStringLiteral("Mode=1\nCard=2")},
        {"\xEF\xBB\xBFMode=1", QStringLiteral("Mode=1")},
        {"A\xE2\x82\xAC" "B", QString::fromUtf8("A\xE2\x82\xAC" "B")},
        {"A\xFF" "B", QStringLiteral("A?B")},
    };
    for (const Caso& caso : casos) {
        colocarNoEquipamento("CA", caso.bytes);
        c<QPushButton>("btnLerCA")->click();
        EXPECT_EQ(editor(), caso.texto);
    }
    // "Outro..." reads another file of the device.
    colocarNoEquipamento("CB", "Printer=1");
    // Choosing the file also reads it at once, with no click on the read button, and its name goes
    // into the group's title.
    m_secao->usarArquivo(QStringLiteral("CB"));
    EXPECT_EQ(editor(), QStringLiteral("Printer=1"));
    EXPECT_EQ(c<QWidget>("grpArquivoCA")->property("title").toString(), QStringLiteral("Arquivo de configuração(CB)"));
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
}

TEST_F(PaginaConfiguracao, NumberedConfigurationReadAndChanged)
{
    abrir("cfg7=300/300");
    c<QToolButton>("btnVerNumericas")->click();
    EXPECT_TRUE(c<QWidget>("pnlNumerico")->isVisible());
    EXPECT_FALSE(c<QWidget>("grpArquivoCA")->isVisible());
    auto* numero = c<QComboBox>("cboNumConfiguracao");
    // The entries start at number 1, so index 6 is configuration 07.
    ASSERT_EQ(numero->count(), 17);
    EXPECT_TRUE(numero->itemText(6).startsWith(QStringLiteral("07 - ")));
    numero->setCurrentIndex(6);
    EXPECT_EQ(m_secao->numeroConfiguracao(), 7);
    c<QPushButton>("btnLerConfiguracao")->click();
    EXPECT_EQ(c<QLineEdit>("edtConfiguracaoValor")->text(), QStringLiteral("300"));
    // 300 is 1 * 256 + 44, and 44 is 2C, so four digits give 012C.
    EXPECT_EQ(c<QLineEdit>("edtConfiguracaoValorHexa")->text(), QStringLiteral("012C"));

    // The decimal typed by the user shows in hexadecimal, and goes to the device.
    auto* decimal = c<QLineEdit>("edtConfiguracaoValor");
    // The digits are typed as keys because setText() does not emit textEdited(), the signal for
    // changes made by a user. 123 is 7 * 16 + 11, hence 007B.
    decimal->clear();
    decimal->setFocus();
    typeText(decimal, QStringLiteral("123"));
    EXPECT_EQ(c<QLineEdit>("edtConfiguracaoValorHexa")->text(), QStringLiteral("007B"));
    c<QPushButton>("btnAlterarConfiguracao")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    // The blank before the 7 keeps number 17 from matching, and the slash marks the end of the
    // first value.
    EXPECT_NE(mostrar("configs").find(" 7=0x007B/"), std::string::npos) << mostrar("configs");

    // A text that is not a number is not sent.
    decimal->setText(QStringLiteral("12x"));
    c<QPushButton>("btnAlterarConfiguracao")->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("'12x' não é um valor inteiro válido"));
    // The device still holds the 123 from before, so the refused text did not reach it.
    EXPECT_NE(mostrar("configs").find(" 7=0x007B/"), std::string::npos);
    numero->setEditText(QStringLiteral("abc"));
    // Text without a number gives -1, which callers must tell apart from a configuration number.
    EXPECT_EQ(m_secao->numeroConfiguracao(), -1);
}

TEST_F(PaginaConfiguracao, OperatingModeFollowsStatusWordOne)
{
    abrir();
    struct Caso {
        const char* status1;
        bool offLine;
        bool onLine;
    };
    // The top hexadecimal digit tells the cases apart: 0 reads as offline, 1 as online and 2 as
    // neither, with both buttons off. 0x0FFF has every lower bit set and is still offline.
    const Caso casos[] = {{"0x2345", false, false}, {"0x1000", false, true}, {"0x0FFF", true, false}};
    for (const Caso& caso : casos) {
        // Names the value in any failure of this round, since all rounds share the same checks.
        SCOPED_TRACE(caso.status1);
        ASSERT_EQ(controle(Format("set %s:%d status1=%s", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, caso.status1})).rfind("ok", 0), 0u);
        c<QPushButton>("btnLerModo")->click();
        EXPECT_EQ(c<QToolButton>("btnModoOffLine")->isChecked(), caso.offLine);
        EXPECT_EQ(c<QToolButton>("btnModoOnLine")->isChecked(), caso.onLine);
    }
    c<QToolButton>("btnModoOnLine")->click();
    // Checked on the device, because the button's own state would not show that the command
    // arrived.
    EXPECT_NE(mostrar("status").find("mode=online"), std::string::npos) << mostrar("status");
    c<QToolButton>("btnModoOffLine")->click();
    EXPECT_NE(mostrar("status").find("mode=offline"), std::string::npos) << mostrar("status");
    // The two modes exclude each other: choosing offline must also release the online button.
    EXPECT_FALSE(c<QToolButton>("btnModoOnLine")->isChecked());
}

}  // namespace
}  // namespace zeda::gui
