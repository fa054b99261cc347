/*
 * Drives a real status bar with simulated mouse input and checks its panel widths, click signals
 * and hints. The fixture shows the bar at a known width, and the tests aim at panel centres taken
 * from the bar's own rectangles.
 */
#include "ui/main/TBarraStatus.h"

#include "GuiTest.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zeda {
namespace {

class BarraStatusTest : public ::testing::Test {
protected:
    BarraStatusTest()
    {
        m_barra.resize(600, m_barra.sizeHint().height());
        // Panels 0 to 2 get a hint and panel 3 gets none, which the last hint check needs.
        for (int i = 0; i < 3; ++i)
            m_barra.definirDica(i, QStringLiteral("dica %1").arg(i));
        m_barra.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_barra));
    }

    QPoint centro(int painel) const { return m_barra.retanguloPainel(painel).center(); }

    TBarraStatus m_barra;
};

TEST_F(BarraStatusTest, PanelTwoTakesWhatTheOthersAndTheMarginLeave)
{
    EXPECT_EQ(m_barra.larguraPainel(0), 100);
    EXPECT_EQ(m_barra.larguraPainel(1), 50);
    // 600 - 292 leaves 308 for panel 2; at 800 it gets 508.
    EXPECT_EQ(m_barra.larguraPainel(2), 600 - 100 - 50 - 70 - 72);
    EXPECT_EQ(m_barra.retanguloPainel(3).right(), 599);  // the last panel reaches the edge
    m_barra.resize(800, m_barra.height());
    EXPECT_EQ(m_barra.larguraPainel(2), 800 - 100 - 50 - 70 - 72);
    // 200 - 292 would be -92, so the width has to stop at zero.
    m_barra.resize(200, m_barra.height());
    EXPECT_EQ(m_barra.larguraPainel(2), 0);
}

TEST_F(BarraStatusTest, ClicksNameThePanelAndADoubleClickIsNoFurtherClick)
{
    QSignalSpy cliques(&m_barra, &TBarraStatus::painelClicado);
    QSignalSpy duplos(&m_barra, &TBarraStatus::duploClique);
    for (int painel = 0; painel < TBarraStatus::NUM_PAINEIS; ++painel)
        QTest::mouseClick(&m_barra, Qt::LeftButton, Qt::NoModifier, centro(painel));
    // Stops here on a wrong count, since at() below needs four recorded signals.
    ASSERT_EQ(cliques.count(), 4);
    for (int painel = 0; painel < 4; ++painel)
        EXPECT_EQ(cliques.at(painel).at(0).toInt(), painel);

    cliques.clear();
    QTest::mouseDClick(&m_barra, Qt::LeftButton, Qt::NoModifier, centro(2));
    EXPECT_EQ(duplos.count(), 1);
    EXPECT_LE(cliques.count(), 1);  // the press before the double click only
}

TEST_F(BarraStatusTest, HintFollowsThePanelUnderThePointer)
{
    QTest::mouseMove(&m_barra, centro(1));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_barra.dicaAtual() == QStringLiteral("dica 1"); }));
    QTest::mouseMove(&m_barra, centro(2));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_barra.dicaAtual() == QStringLiteral("dica 2"); }));
    QTest::mouseMove(&m_barra, centro(3));
    // Moving to a panel without a hint must empty the text, not keep "dica 2".
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_barra.dicaAtual().isEmpty(); }));
}

}  // namespace
}  // namespace zeda
