#include "ui/common/TBrevanorGrid.h"

#include "GuiTest.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

class GridTest : public ::testing::Test {
protected:
    GridTest() { m_grid.resize(320, 200); }

    void show()
    {
        m_grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_grid));
    }

    // Colour near the right end of a cell, away from its text.
    QColor colourAt(const QImage& image, int row, int column) const
    {
        const int x = m_grid.columnViewportPosition(column) + m_grid.columnWidth(column) - 4;
        const int y = m_grid.rowViewportPosition(row) + TBrevanorGrid::ALTURA_LINHA / 2;
        return image.pixelColor(x, y);
    }

    QPoint centreOf(int row, int column) const
    {
        return {m_grid.columnViewportPosition(column) + m_grid.columnWidth(column) / 2,
                m_grid.rowViewportPosition(row) + TBrevanorGrid::ALTURA_LINHA / 2};
    }

    TBrevanorGrid m_grid;
    TGrade& m_model = m_grid.grade();
};

TEST_F(GridTest, FollowsTheModelAndKeepsTheCurrentCellWhileItExists)
{
    QSignalSpy current(&m_grid, &TBrevanorGrid::currentCellChanged);
    m_model.addTextRow(false, {"a", "b"});
    m_model.addTextRow(false, {"c", "d"});
    EXPECT_EQ(m_grid.rowCount(), 2);
    EXPECT_EQ(m_grid.columnCount(), 2);
    EXPECT_EQ(m_grid.currentRow(), 0);  // the first cell became current

    m_grid.setCurrentCell(1, 1);
    m_model.addTextRow(false, {"e", "f", "g"});
    EXPECT_EQ(m_grid.columnCount(), 3);
    EXPECT_EQ(std::make_pair(m_grid.currentRow(), m_grid.currentColumn()), std::make_pair(1, 1));
    EXPECT_EQ(m_grid.model()->data(m_grid.model()->index(2, 2)).toString(), QStringLiteral("g"));

    m_model.deleteRows(1, 2);
    EXPECT_EQ(m_grid.rowCount(), 1);
    EXPECT_EQ(std::make_pair(m_grid.currentRow(), m_grid.currentColumn()), std::make_pair(0, 0));

    current.clear();
    m_model.clear();
    EXPECT_EQ(m_grid.currentRow(), -1);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), -1);  // listeners learn that nothing is current

    // A new model replaces the old one.
    auto other = std::make_unique<TGrade>();
    other->addTextRow(false, {"x"});
    m_grid.setGrade(std::move(other));
    EXPECT_EQ(m_grid.rowCount(), 1);
    EXPECT_EQ(m_grid.grade().row(0)->cell(0).text(), "x");
}

TEST_F(GridTest, ClickInsideASpanningCellSelectsTheWholeCell)
{
    auto& row = m_model.addTextRow(false, {"a"});
    row.addText("spanning", 2);
    m_model.addTextRow(false, {"b", "c", "d"});
    show();

    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, centreOf(0, 2));
    EXPECT_EQ(m_grid.currentRow(), 0);
    EXPECT_EQ(m_grid.currentCellColumns(), std::make_pair(1, 2));

    m_grid.setCurrentCell(0, 2);  // selecting a covered column programmatically too
    EXPECT_EQ(m_grid.currentColumn(), 1);
}

TEST_F(GridTest, ArrowKeysGoToTheNearestCellStart)
{
    // Row 0: A | B B | C    Row 1: D | E | F | G    Row 2: H H | I | J    Row 3: K | L
    auto& r0 = m_model.addTextRow(false, {"A"});
    r0.addText("B", 2);
    r0.addText("C");
    m_model.addTextRow(false, {"D", "E", "F", "G"});
    auto& r2 = m_model.addRow(std::make_unique<TLinha>());
    r2.addText("H", 2);
    r2.addText("I");
    r2.addText("J");
    m_model.addTextRow(false, {"K", "L"});

    struct Step {
        Qt::Key key;
        int row;
        int column;
    };
    m_grid.setCurrentCell(1, 1);
    const Step steps[] = {
        {Qt::Key_Down, 3, 1},   // row 2 has no cell starting at column 1
        {Qt::Key_Up, 1, 1},     //
        {Qt::Key_Up, 0, 1},     // onto the spanning B
        {Qt::Key_Right, 0, 3},  // past the span
        {Qt::Key_Left, 0, 1},   // back to B's start
        {Qt::Key_Down, 1, 1},   //
        {Qt::Key_Right, 1, 2},  //
        {Qt::Key_Down, 2, 2},   // I
        {Qt::Key_Left, 2, 0},   // H spans 0-1
        {Qt::Key_Right, 2, 2},  //
    };
    for (const Step& step : steps) {
        QTest::keyClick(&m_grid, step.key);
        EXPECT_EQ(std::make_pair(m_grid.currentRow(), m_grid.currentColumn()), std::make_pair(step.row, step.column))
            << "after key " << step.key;
    }
}

TEST_F(GridTest, RowColoursFollowFixedAlternatingMarkedAndCurrentRows)
{
    for (int i = 0; i < 7; ++i)
        m_model.addTextRow(false, {std::to_string(i), "x"});
    m_grid.setFixedRows(1);
    m_grid.setAlternarCores(true);
    const QColor odd(200, 30, 30);
    m_grid.setCorLinhasImpares(odd);
    show();
    m_grid.setCurrentCell(1, 0);  // the selected cell is in column 0; column 1 shows the row colour

    const QPalette& palette = m_grid.palette();
    QImage image = m_grid.viewport()->grab().toImage();
    EXPECT_EQ(colourAt(image, 0, 1), palette.color(QPalette::Button));
    for (int row = 1; row < 7; ++row) {
        EXPECT_EQ(colourAt(image, row, 1), row % 2 == 0 ? odd : palette.color(QPalette::Base)) << "row " << row;
    }
    EXPECT_EQ(colourAt(image, 1, 0), palette.color(QPalette::Highlight));  // the selected cell itself

    m_grid.setMarkedRows(QStringLiteral("00010"));
    m_grid.setDestacarLinha(true);
    m_grid.setCurrentCell(5, 0);
    image = m_grid.viewport()->grab().toImage();
    EXPECT_EQ(colourAt(image, 3, 1), m_grid.CorLinhasMarcadas());
    EXPECT_EQ(colourAt(image, 5, 1), palette.color(QPalette::Highlight));  // the whole current row
    EXPECT_EQ(colourAt(image, 4, 1), odd);

    // The marked row's text is drawn in the marked (white) text colour, not
    // the default dark one: look for a light pixel on the blue background.
    bool markedText = false;
    const QRect cell(m_grid.columnViewportPosition(0), m_grid.rowViewportPosition(3), m_grid.columnWidth(0),
                     TBrevanorGrid::ALTURA_LINHA);
    for (int x = cell.left(); x <= cell.right() && !markedText; ++x) {
        for (int y = cell.top(); y <= cell.bottom() && !markedText; ++y) {
            const QColor c = image.pixelColor(x, y);
            markedText = c.red() > 200 && c.green() > 200;
        }
    }
    EXPECT_TRUE(markedText);
}

TEST_F(GridTest, RowsBeyondTheModelComeFromOnPegLinhaThroughASmallCache)
{
    m_model.addTextRow(false, {"held"});
    std::vector<int> asked;
    m_grid.setOnPegLinha([&asked](TBrevanorGrid&, int row) {
        asked.push_back(row);
        auto linha = std::make_unique<TLinha>();
        linha->addText("peg " + std::to_string(row));
        return linha;
    });
    m_grid.setRowCount(40);
    m_grid.resize(200, 60);  // three rows visible: the cache keeps 10
    show();
    asked.clear();

    ASSERT_NE(m_grid.linha(0), nullptr);
    EXPECT_TRUE(asked.empty());  // the model's own row
    EXPECT_EQ(m_grid.linha(20)->cell(0).text(), "peg 20");
    EXPECT_EQ(m_grid.model()->data(m_grid.model()->index(20, 0)).toString(), QStringLiteral("peg 20"));
    EXPECT_EQ(asked, std::vector<int>{20});  // the second use came from the cache

    for (int row = 21; row < 31; ++row)
        m_grid.linha(row);
    asked.clear();
    m_grid.linha(30);
    m_grid.linha(21);
    EXPECT_TRUE(asked.empty());
    m_grid.linha(20);  // the oldest was dropped
    EXPECT_EQ(asked, std::vector<int>{20});
    EXPECT_EQ(m_grid.linha(40), nullptr);  // beyond the row count
}

TEST_F(GridTest, AutoFitMeasuresBoldTextsAndKeepsAMinimum)
{
    const std::string text = "Texto razoavelmente longo";
    m_model.addTextRow(true, {text, ""});
    m_model.addTextRow(false, {"x"});
    m_grid.autoFitColumns();

    QFont bold = m_grid.font();
    bold.setBold(true);
    const QFontMetrics normal(m_grid.font());
    EXPECT_EQ(m_grid.columnWidth(0), QFontMetrics(bold).horizontalAdvance(QString::fromStdString(text)) +
                                         normal.horizontalAdvance(QLatin1Char('9')));
    EXPECT_EQ(m_grid.columnWidth(1), std::max(10, normal.horizontalAdvance(QLatin1Char('9'))));
}

}  // namespace
}  // namespace zeda
