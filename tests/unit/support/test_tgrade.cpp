/*
 * Exercises the grid model through a fixture whose change callback bumps a counter, so tests can
 * check both the resulting state and how many notifications an operation raised. Rows hold cells,
 * a cell may span several columns, and its column follows from the spans before it. Edits to a
 * cell or a row reach the grid's callback as well. Some tests reset the counter after their
 * set-up, so that it counts the later operations alone.
 */
#include "support/TGrade.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeda {
namespace {

// A model that counts its change notifications.
class GradeTest : public ::testing::Test {
protected:
    GradeTest()
    {
        m_grade.setOnChange([this] { ++m_changes; });
    }

    // The texts of a row's cells with their columns, "text@column".
    std::vector<std::string> layout(int row) const
    {
        std::vector<std::string> out;
        const TLinha* r = m_grade.row(row);
        // A missing row comes back as a null pointer, which this condition turns into an empty
        // list.
        for (int i = 0; r && i < r->cellCount(); ++i) {
            out.push_back(r->cell(i).text() + "@" + std::to_string(r->cell(i).column()));
        }
        return out;
    }

    TGrade m_grade;
    int m_changes = 0;
};

TEST_F(GradeTest, ColumnCountFollowsTheWidestRow)
{
    m_grade.addTextRow(false, {"a", "b"});
    m_grade.addTextRow(true, {"c", "d"});
    EXPECT_EQ(m_grade.columnCount(), 2);
    m_grade.addTextRow(false, {"e", "f", "g"});
    EXPECT_EQ(m_grade.columnCount(), 3);
    EXPECT_EQ(m_changes, 3);

    // A cell added to a row already in the grid raises the count and notifies.
    m_grade.row(0)->addText("wide", 3);
    // The two cells of the row take one column each and the new one takes three: 2 + 3 = 5.
    EXPECT_EQ(m_grade.row(0)->totalSpan(), 5);
    EXPECT_EQ(m_grade.columnCount(), 5);
    EXPECT_EQ(m_changes, 4);

    // Text rows: single-column cells in consecutive columns, bold as asked.
    const TLinha& bold = *m_grade.row(1);
    EXPECT_EQ(bold.number(), 1);
    EXPECT_EQ(bold.grid(), &m_grade);
    EXPECT_TRUE(bold.cell(1).bold());
    EXPECT_FALSE(m_grade.row(2)->cell(0).bold());
    EXPECT_EQ(bold.cell(0).row(), &bold);
}

TEST_F(GradeTest, CellsAreFoundByStartOrByCoverage)
{
    auto& row = m_grade.addTextRow(false, {"a"});
    row.addText("span", 2);
    row.addText("z");
    // Columns: a=0, span=1..2, z=3.
    EXPECT_EQ(m_grade.cellAt(0, 1)->text(), "span");
    EXPECT_EQ(m_grade.cellAt(0, 2), nullptr);
    EXPECT_EQ(m_grade.cellCovering(0, 2)->text(), "span");
    EXPECT_EQ(m_grade.cellCovering(0, 3)->text(), "z");
    EXPECT_EQ(m_grade.cellCovering(0, 4), nullptr);
    EXPECT_EQ(m_grade.cellCovering(1, 0), nullptr);
    EXPECT_EQ(m_grade.row(-1), nullptr);
    EXPECT_EQ(m_grade.row(1), nullptr);
}

TEST_F(GradeTest, SpanBelowOneIsRefused)
{
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
    try {
        TCelula cell("x", 0);
        FAIL() << "a cell without columns was created";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Célula deve ter pelo menos uma coluna");
    }
    EXPECT_THROW(TCelula("x", -1), std::invalid_argument);
}

TEST_F(GradeTest, DeleteRowsClampsRenumbersAndRecounts)
{
    for (int i = 0; i < 7; ++i)
        m_grade.addTextRow(false, {std::to_string(i)});
    m_grade.row(5)->addText("wide", 4);  // the only row wider than 1
    ASSERT_EQ(m_grade.columnCount(), 5);
    m_changes = 0;

    // An end past the last row is cut back to it: 5..100 removes rows 5 and 6 of the seven. The
    // wide row goes with them, so the column count must be worked out again from the rows left.
    // The whole range raises one notification.
    m_grade.deleteRows(5, 100);
    EXPECT_EQ(m_grade.rowCount(), 5);
    EXPECT_EQ(m_grade.columnCount(), 1);
    EXPECT_EQ(m_changes, 1);

    // Both ends are inclusive: taking 1 and 2 out of 0..4 leaves the old rows 0, 3 and 4, which
    // must then be numbered 0, 1 and 2.
    m_grade.deleteRows(1, 2);
    ASSERT_EQ(m_grade.rowCount(), 3);
    const char* expected[] = {"0", "3", "4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_grade.row(i)->cell(0).text(), expected[i]);
        EXPECT_EQ(m_grade.row(i)->number(), i);
    }

    m_changes = 0;
    // A last row below the first is an empty range: nothing goes and no notification is raised.
    m_grade.deleteRows(2, 1);
    m_grade.deleteRows(3, 10);  // nothing from 3 on
    EXPECT_EQ(m_grade.rowCount(), 3);
    EXPECT_EQ(m_changes, 0);

    m_grade.clear();
    EXPECT_EQ(m_grade.rowCount(), 0);
    EXPECT_EQ(m_grade.columnCount(), 0);
}

TEST_F(GradeTest, DeletedRowReleasesItsObject)
{
    auto data = std::make_shared<int>(42);
    m_grade.addTextRow(false, {"a"}).setObject(data);
    // One reference is held here and one by the row.
    EXPECT_EQ(data.use_count(), 2);
    m_grade.deleteRows(0, 0);
    EXPECT_EQ(data.use_count(), 1);
}

TEST_F(GradeTest, TextExportPutsOneTabPerColumnBetweenCells)
{
    std::vector<std::unique_ptr<TCelula>> cells;
    cells.push_back(std::make_unique<TCelula>("first", 2));
    cells.push_back(std::make_unique<TCelula>("second"));
    m_grade.addRow(std::move(cells));
    m_grade.addTextRow(false, {"x", "", "z"});
    m_grade.addRow(std::make_unique<TLinha>());
    // The gap between two cells is as many tabs as the left one has columns, so "first" is
    // followed by two. The empty middle cell still keeps its place, the last cell gets no tab, and
    // a row without cells gives a bare line break.
    EXPECT_EQ(m_grade.asText(), "first\t\tsecond\r\nx\t\tz\r\n\r\n");
}

TEST_F(GradeTest, MoveColumnOnlyWhereBothEndsAreSingleCells)
{
    m_grade.addTextRow(false, {"A", "B", "C", "D"});
    auto& spanning = m_grade.addTextRow(false, {"a"});
    spanning.addText("bc", 2);
    spanning.addText("d");
    m_grade.addTextRow(false, {"p", "q"});  // no column 3
    m_changes = 0;

    // Each row is decided on its own, yet the whole move notifies once. Row 2 has no column 2 and
    // keeps its order.
    m_grade.moveColumn(0, 2);
    EXPECT_EQ(layout(0), (std::vector<std::string>{"B@0", "C@1", "A@2", "D@3"}));
    EXPECT_EQ(layout(1), (std::vector<std::string>{"a@0", "bc@1", "d@3"}));  // column 2 is inside a span
    EXPECT_EQ(m_changes, 1);

    // Here columns 3 and 0 are single cells in both row 0 and row 1, so both rows change.
    m_grade.moveColumn(3, 0);
    EXPECT_EQ(layout(0), (std::vector<std::string>{"D@0", "B@1", "C@2", "A@3"}));
    // The spanning cell shifts right by one as a whole.
    EXPECT_EQ(layout(1), (std::vector<std::string>{"d@0", "a@1", "bc@2"}));
    EXPECT_EQ(layout(2), (std::vector<std::string>{"p@0", "q@1"}));
}

TEST_F(GradeTest, UpdateSwitchFoldsChangesIntoOneNotification)
{
    // Passing false holds notifications back and passing true releases them: pending changes,
    // however many, become one call, and none pending gives no call.
    m_grade.setUpdating(false);
    m_grade.setUpdating(true);
    EXPECT_EQ(m_changes, 0);  // nothing changed meanwhile

    m_grade.setUpdating(false);
    m_grade.addTextRow(false, {"a"});
    m_grade.addTextRow(false, {"b"});
    m_grade.row(0)->cell(0).setText("changed");
    EXPECT_EQ(m_changes, 0);
    m_grade.setUpdating(true);
    EXPECT_EQ(m_changes, 1);

    // Cell edits notify through their row.
    m_grade.row(1)->cell(0).setFontColour(0x0000FF);
    EXPECT_EQ(m_changes, 2);
}

TEST_F(GradeTest, ColumnWidthsFitTextsAndSpans)
{
    // Every character is 7 pixels wide, as is the digit 9.
    const auto width = [](const TCelula& c) { return static_cast<int>(c.text().size()) * 7; };
    m_grade.addTextRow(false, {"abc", "", "a"});
    auto& row = m_grade.addTextRow(false, {"x"});
    row.addText(std::string(10, 'w'), 2);  // 70 + 7 over columns 1 and 2
    // Column 0 fits "abc" with 21 pixels plus the 7 of a digit, 28. The spanning text needs 77, so
    // columns 1 and 2 are widened until together they give exactly that: 37 + 40.
    EXPECT_EQ(m_grade.columnWidths(width, 7), (std::vector<int>{28, 37, 40}));

    // A spanning cell that fits leaves its columns alone.
    TGrade fits;
    fits.addTextRow(false, {"aaaaaaaaa", "b"});
    fits.addRow(std::make_unique<TLinha>()).addText("cc", 2);
    // The single cells ask for 63 + 7 = 70 and 7 + 7 = 14. "cc" needs 14 + 7 = 21, well under the
    // 84 both columns already offer.
    EXPECT_EQ(fits.columnWidths(width, 7), (std::vector<int>{70, 14}));
}

}  // namespace
}  // namespace zeda
