/*
 * Keeps a table as a grid that owns rows, which own cells, and tells one callback when something
 * changes. Each cell and row has a plain pointer back to its holder, and a change climbs through
 * these from cell to row to grid, where notify reports it or remembers it. Cells and rows not yet
 * added have no holder, so filling them first and adding them afterwards causes a single report.
 * Column positions are never set directly: they follow from the order and spans of the cells in a
 * row.
 */
#include "support/TGrade.h"

#include <algorithm>
#include <stdexcept>

namespace zeda {

// ---------------------------------------------------------------- TCelula

TCelula::TCelula(std::string text, int span, std::uint16_t style)
    : m_text(std::move(text)), m_span(span), m_style(style)
{
    // With spans of at least 1, start columns rise strictly within a row, which the searches in
    // TLinha rely on to stop early.
    if (span < 1) throw std::invalid_argument("Célula deve ter pelo menos uma coluna");
}

void TCelula::setText(std::string text)
{
    m_text = std::move(text);
    changed();
}

void TCelula::setFontColour(Cor colour)
{
    m_fontColour = colour;
    changed();
}

void TCelula::setStyle(std::uint16_t style)
{
    m_style = style;
    changed();
}

void TCelula::changed()
{
    if (m_row) m_row->changed();
}

// ---------------------------------------------------------------- TLinha

TLinha::~TLinha() = default;

// Cells with spans 1 and 2 start at columns 0 and 1, and the next one at 3. The returned reference
// survives later additions, since the vector moves only the owning pointers.
TCelula& TLinha::addCell(std::unique_ptr<TCelula> cell)
{
    if (!cell) throw std::invalid_argument("TLinha::addCell: null cell");
    cell->m_column = m_totalSpan;
    cell->m_row = this;
    m_totalSpan += cell->m_span;
    m_cells.push_back(std::move(cell));
    // Must follow the update of m_totalSpan, from which the grid widens its column count.
    changed();
    return *m_cells.back();
}

TCelula& TLinha::addText(std::string text, int span, std::uint16_t style)
{
    return addCell(std::make_unique<TCelula>(std::move(text), span, style));
}

TCelula* TLinha::cellAt(int column) const
{
    for (const auto& cell : m_cells) {
        if (cell->m_column == column) return cell.get();
        if (cell->m_column > column) break;
    }
    return nullptr;
}

// For a cell at column 1 with span 2, column 2 finds it here, while cellAt(2) gives null.
TCelula* TLinha::cellCovering(int column) const
{
    for (const auto& cell : m_cells) {
        if (column >= cell->m_column && column < cell->m_column + cell->m_span) return cell.get();
        if (cell->m_column > column) break;
    }
    return nullptr;
}

void TLinha::changed()
{
    if (m_grid) m_grid->rowChanged(*this);
}

// Needed after the order of the cells has changed. The total span stays the same, so neither it
// nor the grid's column count is touched.
void TLinha::renumberCells()
{
    int column = 0;
    for (auto& cell : m_cells) {
        cell->m_column = column;
        column += cell->m_span;
    }
}

// ---------------------------------------------------------------- TGrade

TGrade::~TGrade() = default;

TLinha& TGrade::addRow(std::unique_ptr<TLinha> row)
{
    if (!row) throw std::invalid_argument("TGrade::addRow: null row");
    row->m_grid = this;
    // Taken before the row is appended, when the count equals its future index.
    row->m_number = rowCount();
    m_rows.push_back(std::move(row));
    TLinha& added = *m_rows.back();
    m_columnCount = std::max(m_columnCount, added.m_totalSpan);
    notify();
    return added;
}

// The row joins the grid only when complete, so the callback runs once. A null cell makes addCell
// throw before the grid has changed.
TLinha& TGrade::addRow(std::vector<std::unique_ptr<TCelula>> cells)
{
    auto row = std::make_unique<TLinha>();
    for (auto& cell : cells)
        row->addCell(std::move(cell));
    return addRow(std::move(row));
}

TLinha& TGrade::addTextRow(bool bold, const std::vector<std::string>& texts)
{
    auto row = std::make_unique<TLinha>();
    const std::uint16_t style = bold ? ESTILO_NEGRITO : 0;
    for (const auto& text : texts)
        row->addText(text, 1, style);
    return addRow(std::move(row));
}

TLinha* TGrade::row(int index) const
{
    if (index < 0 || index >= rowCount()) return nullptr;
    return m_rows[static_cast<std::size_t>(index)].get();
}

TCelula* TGrade::cellAt(int rowIndex, int column) const
{
    const TLinha* r = row(rowIndex);
    return r ? r->cellAt(column) : nullptr;
}

TCelula* TGrade::cellCovering(int rowIndex, int column) const
{
    const TLinha* r = row(rowIndex);
    return r ? r->cellCovering(column) : nullptr;
}

void TGrade::deleteRows(int first, int last)
{
    // Only the limits are clamped: in a grid of 5 rows, -3 to 1 deletes rows 0 and 1, and 7 to 9
    // deletes nothing.
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (last < first) return;
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    for (int i = first; i < rowCount(); ++i)
        m_rows[static_cast<std::size_t>(i)]->m_number = i;
    // The deleted rows may have held the largest span, and the other paths only ever raise the
    // column count.
    recountColumns();
    notify();
}

void TGrade::clear()
{
    // On an empty grid the range is 0 to -1, so deleteRows returns without a report.
    deleteRows(0, rowCount() - 1);
}

std::string TGrade::asText() const
{
    std::string text;
    for (const auto& row : m_rows) {
        int previousColumn = 0;
        for (const auto& cell : row->m_cells) {
            // TABs follow columns and not cells: after a cell of span 2 at column 0, the next one
            // is preceded by two TABs.
            text.append(static_cast<std::size_t>(cell->column() - previousColumn), '\t');
            text += cell->text();
            previousColumn = cell->column();
        }
        text += "\r\n";
    }
    return text;
}

// The grid reports once after all rows are done, and not at all if no row qualified. Moving column
// 0 to 2 turns A B C into B C A.
void TGrade::moveColumn(int from, int to)
{
    if (from == to) return;
    bool moved = false;
    for (auto& row : m_rows) {
        auto& cells = row->m_cells;
        auto findSingle = [&cells](int column) {
            return std::find_if(cells.begin(), cells.end(), [column](const std::unique_ptr<TCelula>& c) {
                return c->column() == column && c->span() == 1;
            });
        };
        auto source = findSingle(from);
        auto target = findSingle(to);
        // A row where either column is missing or belongs to a spanning cell keeps its order.
        if (source == cells.end() || target == cells.end()) continue;
        // Rotating the range moves one cell and shifts the ones between it
        // and the target by one place.
        if (source < target) {
            std::rotate(source, source + 1, target + 1);
        } else {
            std::rotate(target, source, source + 1);
        }
        // The cells still carry their old start columns after the rotation, and the searches need
        // them ascending.
        row->renumberCells();
        moved = true;
    }
    if (moved) notify();
}

void TGrade::setUpdating(bool on)
{
    m_updating = on;
    // Something is pending only if a change came while updating was off. m_updating is set first,
    // because notify would otherwise just mark the change again.
    if (on && m_pending) notify();
}

// Works in two passes, since the shortfall of a spanning cell is known only once the single-column
// cells have set their widths. Indexing is in range because m_columnCount is at least the total
// span of each row.
std::vector<int> TGrade::columnWidths(const TextWidth& textWidth, int digitWidth, int minimum) const
{
    std::vector<int> widths(static_cast<std::size_t>(m_columnCount), minimum);
    for (const auto& row : m_rows) {
        for (const auto& cell : row->m_cells) {
            if (cell->span() != 1) continue;
            auto& w = widths[static_cast<std::size_t>(cell->column())];
            w = std::max(w, textWidth(*cell) + digitWidth);
        }
    }
    // Spanning cells that do not fit share the missing width evenly among
    // their columns; the first columns take the remainder.
    for (const auto& row : m_rows) {
        for (const auto& cell : row->m_cells) {
            if (cell->span() == 1) continue;
            const auto first = static_cast<std::size_t>(cell->column());
            const auto count = static_cast<std::size_t>(cell->span());
            int have = 0;
            for (std::size_t c = first; c < first + count; ++c)
                have += widths[c];
            // Columns already widened for an earlier spanning cell count here at their new width.
            // A shortfall of 10 over 3 columns adds 4, 3 and 3.
            const int missing = textWidth(*cell) + digitWidth - have;
            if (missing <= 0) continue;
            const int share = missing / cell->span();
            int remainder = missing % cell->span();
            for (std::size_t c = first; c < first + count; ++c) {
                widths[c] += share + (remainder > 0 ? 1 : 0);
                if (remainder > 0) --remainder;
            }
        }
    }
    return widths;
}

// Taking the maximum is enough, because a row never loses cells.
void TGrade::rowChanged(const TLinha& row)
{
    m_columnCount = std::max(m_columnCount, row.m_totalSpan);
    notify();
}

void TGrade::notify()
{
    if (!m_updating) {
        m_pending = true;
        return;
    }
    // Cleared before the callback runs, so a setUpdating(true) inside it does not report the same
    // change again. A callback that alters the grid while updating is on is entered again from
    // within itself.
    m_pending = false;
    if (m_onChange) m_onChange();
}

void TGrade::recountColumns()
{
    m_columnCount = 0;
    for (const auto& row : m_rows)
        m_columnCount = std::max(m_columnCount, row->m_totalSpan);
}

}  // namespace zeda
