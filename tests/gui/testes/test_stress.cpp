// The stress group of the tests window against the simulated fleet: three
// ticked devices, one silenced mid-run, failures counted while the others go
// on; the stop ends every worker and switches the answering devices off;
// nothing ticked; deactivation stops a run.

#include "BancadaTestes.h"
#include "app/TesteStress.h"
#include "ui/tests/TSecaoStress.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QCheckBox>
#include <QLabel>

#include <chrono>
#include <iostream>

namespace zeda::gui {
namespace {

// In the list, column 0 holds the serial number and the tick, column 1 the address, column 2 the
// good commands and column 3 the failures. The tests read progress from these cells, so they also
// cover the refresh that fills them.
class StressJanela : public BancadaTestes {
protected:
    QTreeWidgetItem* linha(const std::string& modelo)
    {
        auto* lista = c<QTreeWidget>("lsvStress");
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            if (lista->topLevelItem(i)->text(0) == QString::fromStdString(serieDoModelo(modelo)))
                return lista->topLevelItem(i);
        }
        // ADD_FAILURE records the failure without ending the test, and the caller gets the null;
        // numero() and the tests use the result directly, so they need a model that is in the
        // fleet.
        ADD_FAILURE() << "no row for " << modelo;
        return nullptr;
    }
    // An empty cell converts to 0, so a row that has counted nothing yet can be compared like the
    // others.
    int numero(const std::string& modelo, int coluna) { return linha(modelo)->text(coluna).toInt(); }
    const TTesteStress* teste() { return janela().findChild<TSecaoStress*>(QStringLiteral("secStress"))->Teste(); }
};

TEST_F(StressJanela, ASilencedDeviceCountsFailuresWhileTheOthersGoOnAndStopEndsEveryWorker)
{
    abrir("PAXEL");
    auto* lista = c<QTreeWidget>("lsvStress");
    ASSERT_EQ(lista->topLevelItemCount(), static_cast<int>(frota().size()));
    // Choosing the device ticked its own row only.
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const bool proprio = lista->topLevelItem(i)->text(0) == QString::fromStdString(serieDoModelo("PAXEL"));
        EXPECT_EQ(lista->topLevelItem(i)->checkState(0) == Qt::Checked, proprio) << i;
    }
    EXPECT_EQ(linha("ORIM40")->text(1), QString::fromStdString(ipDoModelo("ORIM40")));
    linha("ORIM40")->setCheckState(0, Qt::Checked);
    linha("Helion")->setCheckState(0, Qt::Checked);

    auto* botao = c<QPushButton>("btnStress");
    botao->click();
    ASSERT_TRUE(botao->isChecked());
    EXPECT_EQ(botao->text(), QStringLiteral("Parar"));
    EXPECT_TRUE(c<QTimer>("tmrStress")->isActive());
    // Waiting this way keeps the event loop running, which the refresh timer needs to update the
    // cells. All three devices must be well under way before one is silenced.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return numero("PAXEL", 2) > 20 && numero("ORIM40", 2) > 20 && numero("Helion", 2) > 20; }, 60000));
    // An unticked row stays blank instead of showing 0, which numero() could not tell apart.
    EXPECT_EQ(linha("VT-R1")->text(2), QString());

    ASSERT_EQ(controle("silent " + ipDoModelo("ORIM40") + " on"), "ok 1");
    // The counts are taken after the silence began, so any growth beyond them happened while
    // ORIM40 was not answering.
    const int paxel = numero("PAXEL", 2);
    const int helion = numero("Helion", 2);
    // Two failures, not one, show that the worker goes on trying after its first failure and give
    // the others time to advance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return numero("ORIM40", 3) >= 2; }, 60000));
    EXPECT_GT(numero("PAXEL", 2), paxel);
    EXPECT_GT(numero("Helion", 2), helion);
    EXPECT_EQ(numero("PAXEL", 3), 0);
    EXPECT_EQ(numero("Helion", 3), 0);

    const auto antes = std::chrono::steady_clock::now();
    // Nothing below waits or runs the event loop, so the click itself must end the workers,
    // silenced device included, before it returns. The time taken is only printed and has no
    // limit.
    botao->click();
    std::cout << "[ measured ] stop with a silenced device: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count()
              << " ms" << std::endl;
    EXPECT_FALSE(botao->isChecked());
    EXPECT_EQ(botao->text(), QStringLiteral("Iniciar"));
    EXPECT_FALSE(c<QTimer>("tmrStress")->isActive());
    ASSERT_NE(teste(), nullptr);
    EXPECT_FALSE(teste()->Rodando());
    EXPECT_EQ(teste()->TrabalhadoresVivos(), 0);

    // The display shows the final counters, the rows included.
    const ContagemStress t = teste()->Totais();
    EXPECT_EQ(c<QLabel>("lblTotalComandos")->text().toUInt(), t.Total);
    EXPECT_EQ(c<QLabel>("lblComandosErro")->text().toUInt(), t.Erros);
    // The rows must add up to the totals: good commands over the three ticked devices, and
    // failures from ORIM40 alone.
    EXPECT_EQ(static_cast<unsigned>(numero("PAXEL", 2) + numero("ORIM40", 2) + numero("Helion", 2)), t.OK);
    EXPECT_EQ(static_cast<unsigned>(numero("ORIM40", 3)), t.Erros);
    EXPECT_TRUE(c<QLabel>("lblTempoDecorrido")->text().contains(QStringLiteral("(desde ")));
    // ORIM40 is left out because it is still silent. Comparing rfind at position 0 with 0 is a
    // test for the start of the reply.
    for (const char* modelo : {"PAXEL", "Helion"}) {
        const std::string saidas = controle("show " + ipDoModelo(modelo) + " outputs");
        EXPECT_EQ(saidas.rfind("ok outputs=0x00000000 ", 0), 0u) << modelo << ": " << saidas;
    }
    // The window's own connector is still in service.
    EXPECT_TRUE(janela().findChild<QCheckBox*>(QStringLiteral("chkAtivarComunicacao"))->isChecked());
}

TEST_F(StressJanela, NothingTickedShowsTheMessageAndLeavesTheButtonUp)
{
    abrir("VT-R3");
    // Opening the window ticked the chosen device's own row, so unticking it leaves nothing
    // selected.
    linha("VT-R3")->setCheckState(0, Qt::Unchecked);
    auto* botao = c<QPushButton>("btnStress");
    botao->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Marque pelo menos um terminal para stress"));
    EXPECT_FALSE(botao->isChecked());
    EXPECT_EQ(botao->text(), QStringLiteral("Iniciar"));
    EXPECT_FALSE(c<QTimer>("tmrStress")->isActive());
}

TEST_F(StressJanela, SwitchingCommunicationOffStopsARunningTest)
{
    abrir("TIRSO");
    auto* botao = c<QPushButton>("btnStress");
    botao->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return numero("TIRSO", 2) > 5; }, 60000));
    // Communication goes off in mid-run without the stop button being pressed; the run must still
    // end its workers and switch the outputs off before the click returns.
    c<QCheckBox>("chkAtivarComunicacao")->click();
    EXPECT_FALSE(botao->isChecked());
    EXPECT_FALSE(c<QTimer>("tmrStress")->isActive());
    EXPECT_EQ(teste()->TrabalhadoresVivos(), 0);
    const std::string saidas = controle("show " + ipDoModelo("TIRSO") + " outputs");
    EXPECT_EQ(saidas.rfind("ok outputs=0x00000000 ", 0), 0u) << saidas;
}

}  // namespace
}  // namespace zeda::gui
