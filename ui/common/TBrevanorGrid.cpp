/*
 * Adapts a TGrade to Qt's table view, where a cell may cover several columns and a handler may
 * supply further rows. The Qt model, the delegate and the cursor movement read cells through
 * linha, which tries the TGrade, then the cache, then the handler. A change in the TGrade goes
 * through modelChanged to relayout, which resets the Qt model, sets the spans again and restores
 * the current cell and scroll position; setRowCount takes the same path with its own count. The
 * colour and marking setters just repaint.
 */
#include "ui/common/TBrevanorGrid.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zeda {

// ---------------------------------------------------------------- model adapter

// The Qt side of the model: sizes, the text of each cell start, and which
// rows can be selected. The cells themselves stay in the TGrade.
class TBrevanorGrid::Modelo : public QAbstractTableModel {
public:
    explicit Modelo(TBrevanorGrid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    // A table's cells have no children, so a valid parent gets 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_grid.m_rowCount; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_grid.m_columnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const TLinha* linha = m_grid.linha(index.row());
        // cellAt finds a cell that starts at this column; a column merely covered by a spanning
        // cell yields null and so no text.
        const TCelula* cell = linha ? linha->cellAt(index.column()) : nullptr;
        return cell ? QVariant(QString::fromStdString(cell->text())) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        if (index.row() < m_grid.m_fixedRows) return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    void reset(int rows, int columns)
    {
        // The counts live in the grid but are assigned only here, between begin and end, so that
        // the view drops its old layout along with them. Negative counts become 0.
        beginResetModel();
        m_grid.m_rowCount = std::max(rows, 0);
        m_grid.m_columnCount = std::max(columns, 0);
        endResetModel();
    }

private:
    TBrevanorGrid& m_grid;
};

// ---------------------------------------------------------------- drawing

class TBrevanorGrid::Delegado : public QStyledItemDelegate {
public:
    explicit Delegado(TBrevanorGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TBrevanorGrid& m_grid;
};

// Fills the background before looking for a cell, so a place without one still gets its row's
// colour. The first state that applies wins: highlight, mark, fixed row, alternate colour, base.
void TBrevanorGrid::Delegado::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int row = index.row();
    const QPalette& palette = option.palette;
    const bool highlighted =
        (m_grid.m_destacarLinha && row == m_grid.currentRow()) || (option.state & QStyle::State_Selected) != 0;
    const bool marked = m_grid.isRowMarked(row);

    QColor background;
    if (highlighted) {
        background = palette.color(QPalette::Highlight);
    } else if (marked) {
        background = m_grid.m_corLinhasMarcadas;
    } else if (row < m_grid.m_fixedRows) {
        background = palette.color(QPalette::Button);
    } else if (m_grid.m_alternarCores && (row - m_grid.m_fixedRows) % 2 == 1) {
        // Parity counts from the first row after the fixed ones: with 1 fixed row, row 1 gives 0
        // and stays plain, row 2 gives 1 and is coloured here.
        background = m_grid.m_corLinhasImpares;
    } else {
        background = palette.color(QPalette::Base);
    }

    // The view uses the same painter for other cells, so the pen and font set below must be undone
    // by restore.
    painter->save();
    // The view hands a spanning cell the union of its columns' rectangles.
    const QRect rect = option.rect;
    painter->fillRect(rect, background);

    const TLinha* linha = m_grid.linha(row);
    const TCelula* cell = linha ? linha->cellAt(index.column()) : nullptr;
    if (cell) {
        const QString text = QString::fromStdString(cell->text());
        QColor textColour = palette.color(QPalette::Text);
        if (highlighted) {
            textColour = palette.color(QPalette::HighlightedText);
        } else if (marked) {
            textColour = m_grid.m_corTextoMarcado;
        } else if (cell->fontColour() != COR_TEXTO_PADRAO) {
            // A cell's own colour applies only where neither highlight nor mark has replaced the
            // background.
            textColour = QColor::fromRgb(cell->fontColour());
        }

        const std::uint16_t style = cell->style();
        if (style & ESTILO_IMAGEM) {
            // An image cell gets no borders or text from here; without a handler only its
            // background shows.
            if (m_grid.m_onDesenharImagem) m_grid.m_onDesenharImagem(m_grid, *painter, rect, text);
        } else {
            // Borders keep the palette's text colour even on highlighted or marked rows; the
            // cell's text colour is set after them.
            painter->setPen(palette.color(QPalette::Text));
            if (style & ESTILO_BORDA_ESQUERDA) painter->drawLine(rect.topLeft(), rect.bottomLeft());
            if (style & ESTILO_BORDA_INFERIOR) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            if (style & ESTILO_BORDA_DIREITA) painter->drawLine(rect.topRight(), rect.bottomRight());
            if (style & ESTILO_BORDA_SUPERIOR) painter->drawLine(rect.topLeft(), rect.topRight());

            QFont font = option.font;
            font.setBold(cell->bold());
            painter->setFont(font);
            painter->setPen(textColour);
            Qt::Alignment alignment = Qt::AlignLeft;
            if (style & ESTILO_DIREITA) alignment = Qt::AlignRight;
            // Tested last, so centring wins when a cell carries both flags.
            if (style & ESTILO_CENTRO) alignment = Qt::AlignHCenter;
            painter->drawText(rect.adjusted(2, 0, -2, 0), static_cast<int>(alignment | Qt::AlignVCenter), text);
        }
    }
    painter->restore();
}

// ---------------------------------------------------------------- TBrevanorGrid

// The adapter and the delegate are Qt children of the view, which frees them.
TBrevanorGrid::TBrevanorGrid(QWidget* parent)
    : QTableView(parent), m_grade(std::make_unique<TGrade>()), m_modelo(new Modelo(*this))
{
    // Read once from the palette: a later palette change does not reach this colour.
    m_corLinhasImpares = palette().color(QPalette::Midlight);
    m_corLinhasMarcadas = QColor(Qt::blue);
    m_corTextoMarcado = QColor(Qt::white);

    setModel(m_modelo);
    setItemDelegate(new Delegado(*this));
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);  // the style's minimum would widen narrow columns
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(ALTURA_LINHA);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Connected last, when the Qt model that relayout resets is already attached to the view.
    m_grade->setOnChange([this] { modelChanged(); });
}

TBrevanorGrid::~TBrevanorGrid()
{
    // The TGrade is destroyed after this body has run; detaching it first keeps it from calling
    // into a grid that is being torn down.
    m_grade->setOnChange({});
}

void TBrevanorGrid::setGrade(std::unique_ptr<TGrade> grade)
{
    // grade() and the methods here dereference m_grade unchecked, so null is replaced by an empty
    // model.
    if (!grade) grade = std::make_unique<TGrade>();
    m_grade->setOnChange({});
    m_grade = std::move(grade);
    m_grade->setOnChange([this] { modelChanged(); });
    // Supplied rows belong to the old content. They must go before modelChanged, which would set
    // spans from them again.
    m_cache.clear();
    modelChanged();
}

void TBrevanorGrid::setRowCount(int rows)
{
    // Changes the number of rows shown, not the TGrade; linha asks the handler for those past its
    // end.
    relayout(rows, m_columnCount);
}

void TBrevanorGrid::setFixedRows(int rows)
{
    m_fixedRows = std::max(rows, 0);
    viewport()->update();
}

void TBrevanorGrid::setCorLinhasImpares(const QColor& colour)
{
    m_corLinhasImpares = colour;
    viewport()->update();
}

void TBrevanorGrid::setAlternarCores(bool on)
{
    m_alternarCores = on;
    viewport()->update();
}

void TBrevanorGrid::setDestacarLinha(bool on)
{
    m_destacarLinha = on;
    viewport()->update();
}

void TBrevanorGrid::setCorLinhasMarcadas(const QColor& colour)
{
    m_corLinhasMarcadas = colour;
    viewport()->update();
}

void TBrevanorGrid::setCorTextoMarcado(const QColor& colour)
{
    m_corTextoMarcado = colour;
    viewport()->update();
}

void TBrevanorGrid::setOnPegLinha(PegLinha handler)
{
    m_onPegLinha = std::move(handler);
    // Rows from the previous handler would otherwise keep answering for the new one. Pointers
    // obtained from linha for such rows end here.
    m_cache.clear();
    viewport()->update();
}

void TBrevanorGrid::setMarkedRows(const QString& marks)
{
    m_markedRows = marks;
    viewport()->update();
}

bool TBrevanorGrid::isRowMarked(int row) const
{
    // Rows past the end of the string count as unmarked: with "01", row 1 is marked and row 5 is
    // not.
    return row >= 0 && row < m_markedRows.size() && m_markedRows.at(row) == QLatin1Char('1');
}

int TBrevanorGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TBrevanorGrid::currentColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TBrevanorGrid::setCurrentCell(int row, int column)
{
    const QModelIndex index = cellStartIndex(row, column);
    // A row or column outside the table gives an invalid index and leaves the current cell as it
    // was.
    if (index.isValid()) setCurrentIndex(index);
}

std::pair<int, int> TBrevanorGrid::currentCellColumns() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return {-1, -1};
    const TCelula* cell = m_grade->cellCovering(current.row(), current.column());
    if (!cell) return {current.column(), current.column()};
    // A cell at column 2 with span 3 gives {2, 4}.
    return {cell->column(), cell->column() + cell->span() - 1};
}

void TBrevanorGrid::autoFitColumns()
{
    const QFontMetrics normal(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const auto widths = m_grade->columnWidths(
        [&](const TCelula& cell) {
            // Measures with the weight that paint will use, since bold text is usually wider.
            return (cell.bold() ? bold : normal).horizontalAdvance(QString::fromStdString(cell.text()));
        },
        normal.horizontalAdvance(QLatin1Char('9')));
    for (std::size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
}

const TLinha* TBrevanorGrid::linha(int row)
{
    // The TGrade comes first, so a cached row with the same number is ignored once the model holds
    // that row.
    if (const TLinha* held = m_grade->row(row)) return held;
    if (!m_onPegLinha || row < 0 || row >= m_rowCount) return nullptr;
    for (const auto& [number, cached] : m_cache) {
        if (number == row) return cached.get();
    }
    auto supplied = m_onPegLinha(*this, row);
    // A null answer is not cached, so the handler is asked again on the next call for this row.
    if (!supplied) return nullptr;
    m_cache.emplace_back(row, std::move(supplied));
    const TLinha* added = m_cache.back().second.get();
    // A viewport 400 high gives 400 / 18 + 2 = 24 rows; the minimum is 10. The oldest rows go
    // first, so the one just added survives, but a pointer from an earlier call may end when
    // another row is fetched.
    const std::size_t limit =
        static_cast<std::size_t>(std::max(10, viewport()->height() / ALTURA_LINHA + 2));  // +1 partly visible
    while (m_cache.size() > limit)
        m_cache.pop_front();
    // Spans cannot change while the view paints; they follow right after.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            // Searches the cache again because the row may have been dropped before this queued
            // call runs.
            for (const auto& [number, cached] : m_cache) {
                if (number == row) applySpans(row, *cached);
            }
        },
        Qt::QueuedConnection);
    return added;
}

// Moves between cell starts instead of single columns. Cases not settled here, such as Left, Up or
// Down from a spanning cell, go to QTableView.
QModelIndex TBrevanorGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const TLinha* currentRowCells = current.isValid() ? linha(current.row()) : nullptr;
    if (!currentRowCells) return QTableView::moveCursor(cursorAction, modifiers);
    const int row = current.row();
    const int column = current.column();
    const TCelula* cell = currentRowCells->cellCovering(column);
    const bool spanning = cell && cell->span() > 1;

    switch (cursorAction) {
    case MoveRight: {
        // From a cell at column 2 with span 3 the search starts at column 5. With no further cell
        // start the cursor stays put.
        const int target = nearestCellStart(row, spanning ? cell->column() + cell->span() : column + 1, 1);
        return target >= 0 ? m_modelo->index(row, target) : current;
    }
    case MoveLeft:
        if (!spanning) {
            const int target = nearestCellStart(row, column - 1, -1);
            return target >= 0 ? m_modelo->index(row, target) : current;
        }
        break;
    case MoveUp:
    case MoveDown:
        if (!spanning) {
            const int step = cursorAction == MoveUp ? -1 : 1;
            // Passes over rows with no cell starting in this column and stops short of the fixed
            // rows. Fetching rows may drop the current one from the cache, so its cell is not used
            // after this point.
            for (int r = row + step; r >= m_fixedRows && r < m_rowCount; r += step) {
                const TLinha* other = linha(r);
                if (other && other->cellAt(column)) return m_modelo->index(r, column);
            }
            return current;
        }
        break;
    default:
        break;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TBrevanorGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A highlighted row is wider than the cells the view repaints by itself.
    if (m_destacarLinha) viewport()->update();
    emit currentCellChanged(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
}

void TBrevanorGrid::modelChanged()
{
    relayout(m_grade->rowCount(), m_grade->columnCount());
}

void TBrevanorGrid::relayout(int rows, int columns)
{
    // Position and scroll values are taken first because the reset clears the current index.
    const QModelIndex current = currentIndex();
    const int currentRowBefore = current.isValid() ? current.row() : -1;
    const int currentColumnBefore = current.isValid() ? current.column() : -1;
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();

    m_modelo->reset(rows, columns);
    // Needs the new counts from reset, and must precede setCurrentCell so that the view knows the
    // spans.
    applySpans();

    // With no previous cell the row is -1, which fails the first test as m_fixedRows is at least
    // 0. The fallback is then the first row that is not fixed.
    if (currentRowBefore >= m_fixedRows && currentRowBefore < m_rowCount && currentColumnBefore < m_columnCount) {
        setCurrentCell(currentRowBefore, currentColumnBefore);
    } else if (m_rowCount > m_fixedRows && m_columnCount > 0) {
        setCurrentCell(m_fixedRows, 0);
    } else if (currentRowBefore >= 0) {
        // A model reset clears the current index without a signal, so its loss is announced here.
        emit currentCellChanged(-1, -1);
    }
    // Comes after setCurrentCell, which can scroll the view to the cell.
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    viewport()->update();
}

void TBrevanorGrid::applySpans()
{
    // Removes the spans of supplied rows as well, hence the second loop over the cache; it skips
    // rows the TGrade now holds or that are no longer shown.
    clearSpans();
    for (int row = 0; row < m_grade->rowCount(); ++row)
        applySpans(row, *m_grade->row(row));
    for (const auto& [row, cached] : m_cache) {
        if (row >= m_grade->rowCount() && row < m_rowCount) applySpans(row, *cached);
    }
}

void TBrevanorGrid::applySpans(int row, const TLinha& cells)
{
    for (int i = 0; i < cells.cellCount(); ++i) {
        const TCelula& cell = cells.cell(i);
        // Cuts a span at the last column: with 6 columns, a cell at 4 with span 3 gets 2. A result
        // of 1 or less needs no setSpan.
        const int span = std::min(cell.span(), m_columnCount - cell.column());
        if (span > 1) setSpan(row, cell.column(), 1, span);
    }
}

int TBrevanorGrid::nearestCellStart(int row, int from, int step)
{
    const TLinha* cells = linha(row);
    if (!cells) return -1;
    // A start outside the table, such as -1 when moving left from column 0, skips the loop and
    // gives -1; there is no wrapping.
    for (int column = from; column >= 0 && column < m_columnCount; column += step) {
        if (cells->cellAt(column)) return column;
    }
    return -1;
}

QModelIndex TBrevanorGrid::cellStartIndex(int row, int column)
{
    const TLinha* cells = linha(row);
    // Column 4 inside a cell at 2 with span 3 becomes 2; a column without a cell is kept.
    if (const TCelula* cell = cells ? cells->cellCovering(column) : nullptr) column = cell->column();
    return m_modelo->index(row, column);
}

}  // namespace zeda
