// The main window's list against a simulated fleet: Reload, columns and
// pictures, the address caption, selection kept across reloads, copying,
// the configuration and status view.

#include "BancadaPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TListaEquipamentos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace zeda::gui {
namespace {

// Compares what the list shows with what the simulated fleet answers: cell texts, pictures,
// sorting, selection, clipboard text and the grids that follow the selected row. Each test starts
// the fleet, opens the window, which fills the list, and then acts through the same buttons, keys
// and actions as a user. Rows are looked up by serial number, so most checks do not depend on the
// sort order. The selection is shared state: the details and the configuration view follow it, and
// selecionar() moves it.
class ListaPrincipal : public BancadaPrincipal {
protected:
    TListaEquipamentos* lista() { return c<TListaEquipamentos>("lstEquipamentos"); }
    QString titulo(int coluna) { return lista()->headerItem()->text(coluna); }
    void selecionar(const char* serie)
    {
        lista()->clearSelection();
        lista()->setCurrentItem(linha(serie));
    }
};

TEST_F(ListaPrincipal, ReloadFillsEveryColumnAndPicture)
{
    iniciarFrota();
    abrir();
    // Checked first because a busy port also leaves the list unfilled, and the failure would then
    // look like missing devices.
    ASSERT_FALSE(janela().portaEmUsoVisivel());
    ASSERT_EQ(lista()->quantidade(), 4);
    EXPECT_EQ(textos("1:2345:6789:7"),
              textosDe({"1:2345:6789:7", "VT-R3", "1.00.31", "10.250.1.1", "00:0a:0b:0c:0d:0e", "2", "7", "AT91SAM9g20",
                        "10.250.0.1", "255.255.0.0", "10.250.0.254"}));
    const QStringList boot = textos("1:2:3:4");
    // Guards the indexing below, since operator[] on a QStringList needs an index within its size.
    ASSERT_EQ(boot.size(), NUM_COLUNAS_LISTA);
    EXPECT_EQ(boot[COL_TIPO], QStringLiteral("VT-R1"));
    // A device in its boot loader has no application version to show, so the cell holds dashes
    // while the boot loader version is filled.
    EXPECT_EQ(boot[COL_VERSAO], QStringLiteral("---"));
    EXPECT_EQ(boot[COL_VERSAO_BL], QStringLiteral("4"));
    EXPECT_EQ(boot[COL_CPU], QStringLiteral("dsPIC33FJ256GP506"));

    EXPECT_EQ(imagem("1:2345:6789:7"), IMG_APLICACAO);
    EXPECT_EQ(imagem("1:2:3:4"), IMG_BOOT_LOADER);
    EXPECT_EQ(imagem("1:2:3:5"), IMG_ANTIGO);     // 1.00.15
    EXPECT_EQ(imagem("1:2:3:6"), IMG_SEM_SONDA);  // 1.00.30 without an answer to the secured probe

    // Sorted by serial number; the first row is selected and detailed.
    EXPECT_EQ(lista()->linha(0)->text(0), QStringLiteral("1:2:3:4"));
    // The parts of a serial sort as numbers: 2 comes before 2345. Compared by character code,
    // "1:2345" would come first, because '3' is lower than ':'.
    EXPECT_EQ(lista()->linha(3)->text(0), QStringLiteral("1:2345:6789:7"));
    EXPECT_EQ(lista()->primeiroSelecionado(), lista()->linha(0));
    EXPECT_EQ(c<QLabel>("lblDetalhes")->text(), QStringLiteral("1:2:3:4 - mais informações"));
    EXPECT_EQ(c<QLineEdit>("edtCPU")->text(), QStringLiteral("dsPIC33FJ256GP506"));

    EXPECT_EQ(titulo(COL_IP), QStringLiteral("IP"));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(3), QStringLiteral("4 equipamento(s)"));
    EXPECT_TRUE(c<QToolButton>("btnAtualizar")->isEnabled());
    EXPECT_TRUE(c<QAction>("mnuSelecionarTodos")->isEnabled());

    // These columns start hidden, yet textos() above still returned their values: hiding a column
    // does not empty it.
    for (int col : {COL_MAC, COL_VERSAO_HW, COL_VERSAO_BL, COL_CPU, COL_MASCARA, COL_GATEWAY})
        EXPECT_FALSE(lista()->colunaVisivel(col)) << col;
    EXPECT_EQ(lista()->columnWidth(COL_SERVIDOR), 100);
    for (int col = COL_NUM_SERIE; col <= COL_IP; ++col)
        EXPECT_GE(lista()->columnWidth(col), 100) << col;
    QTest::mouseClick(c<QToolButton>("btnColunaCPU"), Qt::LeftButton);
    EXPECT_TRUE(lista()->colunaVisivel(COL_CPU));
    // A column can count as visible and still have no width, so both are checked.
    EXPECT_GT(lista()->columnWidth(COL_CPU), 0);
    // The button toggles, so the second click must hide the column again.
    QTest::mouseClick(c<QToolButton>("btnColunaCPU"), Qt::LeftButton);
    EXPECT_FALSE(lista()->colunaVisivel(COL_CPU));
}

TEST_F(ListaPrincipal, AnotherPortCaptionsTheAddressColumnAndTheSelectionSurvivesReload)
{
    iniciarFrota();
    abrir();
    // This is not the first row, which the window selects by itself on opening, so a selection
    // lost in the reload would show.
    selecionar("1:2:3:6");
    {
        // A device on port 5600 of this namespace, searched as an extra port.
        e2e::SimulatedFleet outraPorta({"ip=127.0.0.2 serial=3:0:0:1 model=Helion version=1.00.36 port=5600"});
        recarregarEEsperar();
        EXPECT_EQ(titulo(COL_IP), QStringLiteral("IP:Porta"));
        EXPECT_EQ(textos("3:0:0:1").value(COL_IP), QStringLiteral("127.0.0.2:5600"));
        // The row is looked up again after the reload, so the check holds whether the reload keeps
        // the items or builds new ones.
        EXPECT_EQ(lista()->primeiroSelecionado(), linha("1:2:3:6"));
        EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(3), QStringLiteral("5 equipamento(s)"));

        // Header clicks sort by that column: addresses as numbers.
        QHeaderView* cabecalho = lista()->header();
        // Sent to the viewport, where a header receives its mouse events. The point lies 10 pixels
        // inside the section, away from the edge that would start a resize.
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cabecalho->sectionViewportPosition(COL_IP) + 10, cabecalho->height() / 2));
        // By serial this row stood fourth, so finding it first shows that the click changed the
        // sort column.
        EXPECT_EQ(lista()->linha(0)->text(0), QStringLiteral("1:2345:6789:7"));  // 10.250.1.1
        EXPECT_EQ(lista()->linha(4)->text(0), QStringLiteral("3:0:0:1"));        // 127.0.0.2
    }
    // The extra fleet ended with the block above, so this reload no longer finds port 5600 and the
    // caption must go back to the plain form.
    recarregarEEsperar();
    EXPECT_EQ(titulo(COL_IP), QStringLiteral("IP"));
    EXPECT_EQ(lista()->quantidade(), 4);
}

TEST_F(ListaPrincipal, CopyListPutsTheVisibleColumnsOnTheClipboard)
{
    iniciarFrota();
    abrir();
    // Emptied first, so that text left from before cannot pass for the copied list.
    QApplication::clipboard()->clear();
    lista()->setFocus();
    QTest::keyClick(lista(), Qt::Key_C, Qt::ControlModifier);
    // Each cell is followed by a tab, the last one too, so lines end in tab and newline. The empty
    // server of 1:2:3:4 gives two tabs in a row after 10.250.1.2.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Nº Série\tTipo\tVersão\tIP\tServidor\t\n"
                             "1:2:3:4\tVT-R1\t---\t10.250.1.2\t\t\n"
                             "1:2:3:5\tVT-R1\t1.00.15\t10.250.1.3\t10.9.9.9\t\n"
                             "1:2:3:6\tTIRSO\t1.00.30\t10.250.1.4\t10.250.0.1\t\n"
                             "1:2345:6789:7\tVT-R3\t1.00.31\t10.250.1.1\t10.250.0.1\t\n"));

    // "Selecionar todos" (Ctrl+A) selects every row.
    QTest::keyClick(lista(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(lista()->selecionadosEmOrdem().size(), 4);
}

TEST_F(ListaPrincipal, ConfigStatusViewReadsOnlyDevicesServedByThisWorkstation)
{
    iniciarFrota();
    abrir();
    auto* grupo = c<QGroupBox>("grpConfigStatus");
    auto* configs = c<QTableWidget>("grdConfiguracoes");
    auto* status = c<QTableWidget>("grdStatus");
    // A grid cell that was never filled has no item; it reads as empty text, the same as a cleared
    // one.
    auto celula = [](QTableWidget* grade, int l, int col) {
        return grade->item(l, col) ? grade->item(l, col)->text() : QString();
    };
    EXPECT_FALSE(grupo->isVisible());

    selecionar("1:2:3:6");
    c<QAction>("mnuVerConfigStatus")->trigger();
    EXPECT_TRUE(grupo->isVisible());
    EXPECT_EQ(grupo->title(), QStringLiteral("Configurações"));
    // Configurations run across, four to a row: row 3, column 3 holds number 3 * 4 + 3 + 1 = 16.
    // Status entries run downwards, so 02 is in row 1, column 0.
    EXPECT_EQ(celula(configs, 0, 0), QStringLiteral("01 - 0012   |   0034"));
    EXPECT_EQ(celula(configs, 0, 1), QStringLiteral("02 - 0005"));
    EXPECT_TRUE(celula(configs, 3, 3).startsWith(QStringLiteral("16 - ")));
    EXPECT_EQ(celula(status, 0, 0), QStringLiteral("01 - 1000"));
    EXPECT_EQ(celula(status, 1, 0), QStringLiteral("02 - ABCD"));

    selecionar("1:2:3:5");  // its server is another machine
    EXPECT_EQ(grupo->title(), QStringLiteral("Configurações - SERVIDOR DIFERENTE"));
    // The cells held the values of 1:2:3:6 a moment ago, so this shows that they are cleared and
    // not left under another device's title.
    EXPECT_TRUE(celula(configs, 0, 0).isEmpty());
    EXPECT_TRUE(celula(status, 0, 0).isEmpty());

    selecionar("1:2345:6789:7");
    EXPECT_EQ(grupo->title(), QStringLiteral("N/A"));

    c<QAction>("mnuVerConfigStatus")->trigger();
    EXPECT_FALSE(grupo->isVisible());
}

}  // namespace
}  // namespace zeda::gui
